// Every way the application brings the editor forward, wired to the real editor window as the
// application wires it, starting from a minimised editor.
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include "app/MenuBarContentView.h"
#include "app/MenuBarExtra.h"
#include "editor/window/EditorWindowTestSupport.h"
#include "intake/ScreenshotImage.h"
#include "support/Patience.h"
#include "watch/ImageService.h"
#include "watch/WatchCoordinator.h"

namespace pelmora::testing {
namespace {

// The editor window of the editor-window tests, with the image service, the watch coordinator
// and the menu-bar window (no tray) each bringing it forward through the controller's show.
// What the user sees over the editor (the unsaved-work question, a toast) is recorded with
// whether the editor was on screen at that moment.
class EditorComesForward : public EditorWindow {
protected:
    QTemporaryDir watched;
    std::unique_ptr<ImageService> images;
    std::unique_ptr<WatchCoordinator> watch;
    std::unique_ptr<MenuBarExtra> menuBar;
    std::vector<std::string> seen;

    void SetUp() override {
        EditorWindow::SetUp();
        const auto model = [this]() -> EditorModel& { return *editor; };
        const auto show = [this] { controller->show(); };
        images = std::make_unique<ImageService>(model, show, runner);

        WatchCoordinator::Services w;
        w.standardDefaults = standardDefaults.get();
        w.runner = &runner;
        w.scheduler = &scheduler;
        w.model = model;
        w.showEditor = show;
        w.screenshotFolder = [this] { return std::filesystem::path(watched.path().toStdString()); };
        w.captureDestination = [] { return std::optional<std::string>(); };
        w.watcherTiming = {[] { return std::chrono::system_clock::now(); },
                           [](std::chrono::milliseconds) { return true; }};
        watch = std::make_unique<WatchCoordinator>(std::move(w));

        MenuBarContentView::Actions actions;
        actions.showEditor = show;
        menuBar = std::make_unique<MenuBarExtra>(*watch, std::move(actions), false);

        QObject::connect(editor, &EditorModel::toastChanged, controller.get(), [this] {
            if (editor->toast()) seen.push_back("toast " + editor->toast()->text + over());
        });
        alerts.whileShowing([this] { seenQuestion(); });
    }

    void TearDown() override {
        menuBar.reset();
        watch.reset();
        images.reset();
        EditorWindow::TearDown();
    }

    std::string over() const {
        return controller->windowOnScreen() ? " over the editor" : " with the editor out of sight";
    }
    void seenQuestion() {
        const bool overEditor = alerts.shownOver().back() == controller->window() && controller->windowOnScreen();
        seen.push_back(std::string("question") + (overEditor ? " over the editor" : " elsewhere"));
        // The next question is watched too.
        alerts.whileShowing([this] { seenQuestion(); });
    }

    // Minimised, with another window holding the keyboard.
    void minimiseEditor(QWidget& other) {
        controller->window()->showMinimized();
        other.show();
        other.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other, patientWaitMs));
        seen.clear();
    }

    // Hands `file` over as a later launch does and runs what follows to its end.
    void handOver(const std::filesystem::path& file) {
        auto answered = std::make_shared<bool>(false);
        images->openFiles({file}, [answered](const ImageService::Opening&) { *answered = true; });
        runner.runAll();
        EXPECT_TRUE(*answered) << file;
        finishAllRenders();
    }

    void openFromTheMenuBarWindow() {
        auto* content = menuBar->window()->findChild<MenuBarContentView*>();
        ASSERT_NE(content, nullptr);
        content->openEditorRow()->click();
    }

    // A new screenshot in the watched folder, once the watcher is ready, until it is on stage.
    void takeScreenshot() {
        runner.runAll();
        watch->start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return runner.waitingMain() >= 1; }, patientWaitMs));
        runner.runAll();
        const std::filesystem::path folder = watched.path().toStdString();
        writeFile(folder / "Screenshot from 2026-12-14 09-41-07.png", pngOf(64, 40));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                runner.runAll();
                return editor->sourceName() == "Screenshot from 2026-12-14 09-41-07";
            },
            patientWaitMs));
        finishAllRenders();
    }
};

TEST_F(EditorComesForward, EachWayRestoresTheMinimisedEditorActiveBeforeItsQuestionOrToast) {
    struct Way {
        const char* what;
        bool unsavedWork;
        std::function<void()> bring;
        // What came up over the editor, in order, once it was brought forward.
        std::vector<std::string> seen;
    };
    const Way ways[] = {
        {"the menu-bar window's Open Editor row", false, [this] { openFromTheMenuBarWindow(); }, {}},
        {"a damaged file handed over", true,
         [this] { handOver(writeFile(path("damaged.png"), pngHeader(20, 10))); },
         {"toast Could not read that image over the editor"}},
        {"an image handed over unsaved work", true,
         [this] {
             alerts.answer(3);   // Cancel: the work stays
             handOver(pngFile("handed.png"));
         },
         {"question over the editor"}},
        {"an image handed over", false, [this] { handOver(pngFile("other.png")); },
         {"toast Screenshot beautified over the editor"}},
        {"a new screenshot in the watched folder", false, [this] { takeScreenshot(); }, {}},
    };
    for (const Way& way : ways) {
        shotOnStage();
        if (way.unsavedWork) editPadding();
        QWidget other;
        minimiseEditor(other);

        way.bring();
        QWidget* window = controller->window();
        EXPECT_FALSE(window->isMinimized()) << way.what;
        EXPECT_TRUE(window->isVisible()) << way.what;
        EXPECT_TRUE(QTest::qWaitForWindowActive(window, patientWaitMs)) << way.what;
        EXPECT_EQ(seen, way.seen) << way.what;
    }
}

}  // namespace
}  // namespace pelmora::testing

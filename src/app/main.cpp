// Pelmora's entry point. One running instance per user: a later launch hands its request
// (come forward, open files, beautify) to the running one and exits. The first shows the
// editor, watches the screenshot folder and quits with Ctrl+Q or when the editor closes.

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <QApplication>
#include <QIcon>
#include <QKeySequence>
#include <QShortcut>
#include <QTimer>

#include "app/LaunchRequest.h"
#include "app/LaunchRequests.h"
#include "app/SingleInstance.h"
#include "editor/model/EditorModel.h"
#include "editor/panels/SaveLookPopover.h"
#include "editor/window/EditorWindowController.h"
#include "export/sheet/ExportPanel.h"
#include "feedback/FeedbackWindowController.h"
#include "intake/watch/ImageService.h"
#include "intake/watch/WatchCoordinator.h"
#include "platform/desktop/BundleInfo.h"
#include "platform/desktop/FileDialogs.h"
#include "platform/desktop/Pasteboard.h"
#include "platform/tasks/Scheduler.h"
#include "platform/tasks/Tasks.h"

namespace {

using namespace pelmora;

std::vector<std::string> argumentsAfterProgram(int argc, char** argv) {
    return {argv + std::min(argc, 1), argv + argc};
}

void printError(const std::string& text) { std::fprintf(stderr, "pelmora: %s\n", text.c_str()); }

// Quits once unsaved work is dealt with and the last pending output has ended.
void requestQuit(EditorModel& model) {
    if (!model.confirmDiscard(EditorModel::quitReason)) return;
    model.replyToTerminate([] { QCoreApplication::quit(); });
}

bool editorIsVisible() {
    const QWidget* window = EditorWindowController::shared().window();
    return window && window->isVisible() && !window->isMinimized();
}

// Ctrl+E and the bar's Export show the sheet on the editor window; the sheet's save-look link
// opens the same form the looks panel uses.
ExportPanelPresenter& exportSheet() {
    static ExportPanelPresenter presenter([] { return EditorWindowController::shared().window(); },
                                          {&platform::Scheduler::shared(), &platform::FileDialogs::shared()});
    presenter.setSaveLookForm([](std::function<void()> done) -> QWidget* {
        return new SaveLookPopover(EditorWindowController::shared().model(), std::move(done));
    });
    return presenter;
}

void connectFeedback(EditorWindowController& editor) {
    FeedbackWindowController::shared().setShotProvider(
        FeedbackWindowController::offerOf(editor.model(), editorIsVisible));
    editor.setFeedbackAction([] { FeedbackWindowController::shared().show(); });
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromStdString(platform::appDisplayName()));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/app/pelmora.svg")));
    // Windows are hidden, not destroyed, when they close; quitting is decided below.
    QApplication::setQuitOnLastWindowClosed(false);

    const auto parsed = LaunchRequest::parse(argumentsAfterProgram(argc, argv), std::filesystem::current_path());
    if (const auto* error = std::get_if<std::string>(&parsed)) {
        printError(*error);
        return 2;
    }
    const LaunchRequest& request = std::get<LaunchRequest>(parsed);

    SingleInstance instance;
    if (!instance.tryBecomePrimary()) {
        const SingleInstance::Forwarded forwarded = instance.forward(request);
        if (forwarded.kind == SingleInstance::Forwarded::Kind::unreachable) {
            printError("Pelmora is running but did not answer.");
            return 1;
        }
        if (forwarded.reply.error) {
            printError(*forwarded.reply.error);
            return 1;
        }
        return 0;
    }

    EditorWindowController::useExportSheet(&exportSheet());
    EditorWindowController& editor = EditorWindowController::shared();
    QObject::connect(&editor, &EditorWindowController::windowClosed, &app, &QCoreApplication::quit);
    connectFeedback(editor);

    const auto model = [&editor]() -> EditorModel& { return editor.model(); };
    const auto showEditor = [&editor] { editor.show(); };
    ImageService imageService(model, showEditor, platform::TaskRunner::shared());
    LaunchRequests requests(imageService, {.raise = showEditor, .clipboard = &platform::Pasteboard::general});
    instance.setHandler([&requests](const LaunchRequest& forwarded) { return requests.handle(forwarded); });

    WatchCoordinator& watch = WatchCoordinator::shared();
    watch.setEditor(model, showEditor);

    // Start-up runs once the event loop turns, so any question it asks has a loop to run in.
    QTimer::singleShot(0, &app, [&] {
        editor.show();
        watch.start();
        if (request.verb != LaunchRequest::Verb::activate) {
            if (const auto error = requests.handle(request).error) {
                printError(*error);
                QCoreApplication::exit(1);
                return;
            }
        }
        auto* quit = new QShortcut(QKeySequence::Quit, editor.window());
        quit->setContext(Qt::ApplicationShortcut);
        // The question may open a dialog: asked from a task, not inside the key's delivery.
        QObject::connect(quit, &QShortcut::activated, &editor, [&editor] {
            QTimer::singleShot(0, &editor, [&editor] { requestQuit(editor.model()); });
        });
    });
    return app.exec();
}

#pragma once

#include <QApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <QWheelEvent>
#include <QWindow>

#include "editor/model/OutputServicesTestSupport.h"
#include "editor/window/CompareButton.h"
#include "editor/window/DropPrompt.h"
#include "editor/window/EditorBar.h"
#include "editor/window/EditorStage.h"
#include "editor/window/EditorView.h"
#include "editor/window/EditorWindowController.h"
#include "editor/window/ShortcutsOverlay.h"
#include "editor/window/StageOverlay.h"
#include "editor/window/TitlebarFeedbackButton.h"
#include "editor/window/TransparentBackdrop.h"
#include "platform/ui/Motion.h"
#include "platform/ui/ViewPalette.h"
#include "platform/ui/WindowPlacement.h"
#include "support/ImageHeaders.h"
#include "render/RenderBeautified.h"
#include "support/ViewPictures.h"

namespace pelmora::testing {

// The editor window with its model on manual time and jobs and doubles for every desktop
// service. The bar column is a plain widget holding one text field; the cursor lock records
// what it was asked. Events go through the window as the platform delivers them.
class EditorWindow : public OutputServicesTest {
protected:
    std::unique_ptr<EditorWindowController> controller;
    QLineEdit* field = nullptr;
    std::vector<bool> cursorLocks;
    EditorModel* editor = nullptr;

    bool realRenders = false;
    // The application's own bar column instead of a plain strip with a text field.
    bool realBar = false;

    void SetUp() override {
        OutputServicesTest::SetUp();
        platform::Motion::setAnimationsOff(true);
        EditorWindowController::Services s;
        s.model = services();
        if (realRenders) {
            s.model.render = [](const platform::Image& source, const BeautifySettings& settings, double scale) {
                return std::optional(renderBeautified(source, settings, scale, std::nullopt, true));
            };
        }
        s.model.pasteboard = &pasteboard;
        s.model.alerts = &alerts;
        s.model.fileDialogs = &fileDialogs;
        s.model.workspace = &workspace;
        s.model.analytics = &analytics;
        s.model.exportSheet = &exportSheet;
        s.runner = &runner;
        s.pasteboard = &pasteboard;
        s.makeBar = [this](EditorModel& model, QWidget* parent) -> QWidget* {
            if (realBar) return new EditorBar(model, parent);
            // Like the real column it lies over the whole stage and takes the pointer only
            // where it shows something.
            auto* column = new QWidget(parent);
            field = new QLineEdit(column);
            field->setGeometry(10, 10, 200, 30);
            column->setMask(QRegion(field->geometry()));
            // Typed into only when a test gives it the focus.
            field->setFocusPolicy(Qt::ClickFocus);
            return column;
        };
        controller = std::make_unique<EditorWindowController>(s);
        standardLock = controller->lockCursor;
        controller->lockCursor = [this](bool on) { cursorLocks.push_back(on); };
        editor = &controller->model();
        controller->show();
        activate();
    }

    void TearDown() override {
        controller.reset();
        platform::Motion::setAnimationsOff(false);
    }

    // The lock the controller installs by itself, kept before the test replaces it.
    std::function<void(bool)> standardLock;

    void activate() { QApplication::setActiveWindow(controller->window()); }
    QWindow* window() { return controller->window()->windowHandle(); }
    EditorStage& stage() { return *controller->view()->stage(); }

    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(window(), k, modifiers);
        runner.runMain();
    }
    void key(char c, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(window(), c, modifiers);
        runner.runMain();
    }

    // A point of the stage in the window's coordinates.
    QPoint inWindow(QPointF stagePoint) { return stage().mapTo(controller->window(), stagePoint.toPoint()); }
    void click(QPointF stagePoint) {
        QTest::mouseClick(window(), Qt::LeftButton, {}, inWindow(stagePoint));
        runner.runMain();
    }
    void move(QPointF stagePoint, Qt::KeyboardModifiers modifiers = {}) {
        QTest::mouseMove(window(), inWindow(stagePoint));
        Q_UNUSED(modifiers);
    }
    void scroll(int angle) {
        const QPointF at(100, 100);
        QWheelEvent wheel(at, window()->mapToGlobal(at), {}, QPoint(0, angle), Qt::NoButton, {}, Qt::NoScrollPhase,
                          false);
        QCoreApplication::sendEvent(window(), &wheel);
    }

    // A shot on stage with its preview in, no tool chosen.
    void shotOnStage() {
        const auto shot = solidImage(640, 400, {200, 210, 220, 255});
        editor->loadShot(shot, shot, false);
        finishAllRenders();
        ASSERT_TRUE(editor->preview());
    }
    void editPadding() {
        auto settings = editor->settings();
        settings.padding += 10;
        editor->setSettings(settings);
        editor->commitHistoryStep();
    }
    void showShortcuts(bool shows) {
        auto guidance = editor->guidance();
        guidance.showsShortcuts = shows;
        editor->setGuidance(guidance);
    }
    QPointF pictureCentre() { return stage().pictureRect().center(); }
    QPointF margin() { return {5, 5}; }

    void drop(const QList<QUrl>& urls) {
        auto* data = new QMimeData;
        data->setUrls(urls);
        // As a drag does: the drop goes to the widget that took the drag when it entered.
        QDragEnterEvent enter(QPoint(200, 200), Qt::CopyAction, data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(controller->view(), &enter);
        QDropEvent event(QPointF(200, 200), Qt::CopyAction, data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(controller->view(), &event);
        delete data;
        runner.runAll();
    }
};

}  // namespace pelmora::testing

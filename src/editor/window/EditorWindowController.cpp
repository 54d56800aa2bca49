/*
 * Owns the editor model and its single top-level window, made on first show and kept hidden
 * between uses. While shown, an application-wide event filter watches events sent to the window's
 * native handle and turns key presses, wheel turns, pointer moves and clicks into model actions:
 * tilting by hand with a locked cursor, choosing tools, shortcuts, clearing and closing. Close and
 * activation changes come in through the EditorWindow subclass. Actions that may open a dialog or
 * close the window are posted to the main-thread task runner through later() instead of running
 * inside the event. A dialog of the window hiding schedules an attempt to give the keyboard back
 * to it.
 */
#include "editor/window/EditorWindowController.h"

#include <set>
#include <utility>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWindow>

#include "editor/panels/BorderColorPanel.h"
#include "editor/window/EditorBar.h"
#include "editor/window/TitlebarFeedbackButton.h"
#include "editor/window/WindowMetrics.h"
#include "platform/desktop/BundleInfo.h"
#include "platform/desktop/Pasteboard.h"
#include "platform/store/Defaults.h"
#include "platform/tasks/Tasks.h"
#include "platform/ui/CursorLock.h"
#include "platform/ui/Popover.h"
#include "platform/ui/WindowForward.h"
#include "platform/ui/WindowPlacement.h"
#include "render/BalanceEdges.h"

namespace pelmora {

namespace m = metrics::window;

// The editor's top-level window: it hands its close and activation events to the controller
// and otherwise only hosts the root view.
class EditorWindow : public QWidget {
public:
    // The controller owns this window and deletes it in its destructor.
    explicit EditorWindow(EditorWindowController& controller) : controller_(controller) {}

protected:
    void closeEvent(QCloseEvent* event) override {
        // A refused question leaves the window open and skips all the clean-up below.
        if (!controller_.windowShouldClose()) {
            event->ignore();
            return;
        }
        controller_.windowWillClose();
        event->accept();   // hides the window; it is kept for the next show
        // Emitted after the model has been cleared and the routing removed.
        emit controller_.windowClosed();
    }

    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::ActivationChange) {
            // Controls drawn by whether the window is active change all at once.
            update();
            // Losing activation ends an engaged tilt, keeping the angle.
            if (!isActiveWindow()) controller_.windowDidResignKey();
        }
        QWidget::changeEvent(event);
    }

private:
    EditorWindowController& controller_;
};

namespace {

// The application's bar column: clearing from the bar ends a tilt the way the window does
// and lets go of the colour dialog.
QWidget* makeStandardBar(EditorModel& model, QWidget* parent) {
    auto* bar = new EditorBar(model, parent);
    // Both hooks act on the shared controller and panel, not on the model this bar was given.
    bar->setClearHooks({
        .endTilt = [] { EditorWindowController::shared().disengage(true); },
        .detachBorderColorPanel = [] { BorderColorPanel::shared().detach(); },
    });
    return bar;
}

BarColumnFactory& sharedBarFactory() {
    // Services::application copies the factory, so a replacement made after the shared controller
    // exists does not reach it.
    static BarColumnFactory factory = makeStandardBar;
    return factory;
}

ExportSheetPresenter*& sharedExportSheet() {
    // Likewise copied into the model's services when the shared controller is built.
    static ExportSheetPresenter* sheet = nullptr;
    return sheet;
}

bool isDeleteKey(int key) { return key == Qt::Key_Backspace || key == Qt::Key_Delete; }
bool isReturnKey(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

// Whether a text input of the window has the keyboard focus and can be typed into.
bool isEditableTextField(const QWidget* widget) {
    // Read-only fields don't count, so plain-key shortcuts keep working while one has focus.
    if (auto* line = qobject_cast<const QLineEdit*>(widget)) return !line->isReadOnly();
    if (auto* spin = qobject_cast<const QAbstractSpinBox*>(widget)) return !spin->isReadOnly();
    if (auto* text = qobject_cast<const QTextEdit*>(widget)) return !text->isReadOnly();
    if (auto* plain = qobject_cast<const QPlainTextEdit*>(widget)) return !plain->isReadOnly();
    return false;
}

}  // namespace

EditorWindowController::Services EditorWindowController::Services::application(BarColumnFactory makeBar) {
    Services services;
    services.model = EditorModel::Services::application();
    services.model.exportSheet = sharedExportSheet();
    services.runner = &platform::TaskRunner::shared();
    services.pasteboard = &platform::Pasteboard::general();
    services.makeBar = std::move(makeBar);
    return services;
}

EditorWindowController::EditorWindowController(Services services, QObject* parent)
    : QObject(parent), services_(std::move(services)) {
    // Questions attach to the window only while it is visible and not minimised; otherwise they
    // get no window.
    services_.model.questionWindow = [this] { return windowOnScreen(); };
    model_ = std::make_unique<EditorModel>(services_.model);
    // A public member, so the cursor handling can be replaced; the default makes or drops a
    // CursorLock.
    lockCursor = [this](bool on) { standardLockCursor(on); };
    // The window's movability follows every change of tool.
    connect(model_.get(), &EditorModel::toolChanged, this, &EditorWindowController::applyFocusToolRule);
}

EditorWindowController::~EditorWindowController() {
    // The filter goes before the window, so no routed event reaches a controller being torn down.
    removeEventRouting();
    cursorLock_.reset();
    // window_ is a guarded pointer: null if the window is already gone, and deleting null does
    // nothing.
    delete window_.data();
}

EditorWindowController& EditorWindowController::shared() {
    // Built on first use and never destroyed.
    static auto* controller = new EditorWindowController(Services::application(sharedBarFactory()));
    return *controller;
}

void EditorWindowController::useBarColumn(BarColumnFactory makeBar) { sharedBarFactory() = std::move(makeBar); }

void EditorWindowController::useExportSheet(ExportSheetPresenter* sheet) { sharedExportSheet() = sheet; }

QWidget* EditorWindowController::window() const { return window_.data(); }

QWidget* EditorWindowController::windowOnScreen() const {
    return window_ && window_->isVisible() && !window_->isMinimized() ? window_.data() : nullptr;
}

void EditorWindowController::setFeedbackAction(std::function<void()> action) {
    feedbackAction_ = std::move(action);
    // Before the window exists the action is only stored; makeWindow hands it to the button when
    // creating it.
    if (feedbackButton_) feedbackButton_->setAction(feedbackAction_);
}

// ---- Showing ----

void EditorWindowController::show(const std::optional<platform::Image>& image) {
    if (image) {
        // The unaltered image goes first; the source has its edges balanced only while that
        // setting is stored.
        const platform::Image source = model_->storedBalanceEdges() ? balanceEdges(*image) : *image;
        model_->loadShot(*image, source, true);
    }
    // Made once; later shows reuse the hidden window.
    if (!window_) makeWindow();
    detachBorderColorPanel();
    // Restored from minimised too: what comes next (a question, a toast) is shown over it.
    platform::bringForward(*window_);
    model_->editorDidAppear();
    // Does nothing when routing is already installed.
    addEventRouting();
}

void EditorWindowController::makeWindow() {
    auto* window = new EditorWindow(*this);
    window->setObjectName(QStringLiteral("editorWindow"));
    window->setWindowTitle(QString::fromStdString(platform::appDisplayName()));
    window->setMinimumSize(m::minimumWidth, m::minimumHeight);
    // Within the screen's free area, so the title bar and the bar's buttons are never off it.
    platform::placeCentred(window, QSize(m::width, m::height), platform::screenForNewWindow());
    window->setMouseTracking(true);

    StageHooks hooks;
    hooks.disengage = [this](bool keep) { disengage(keep); };
    hooks.lockCursor = [this] { lockCursorForTilt(); };
    // Pasting from the drop prompt is deferred like the paste shortcut.
    hooks.paste = [this] { later([this] { paste(); }); };
    view_ = new EditorView(*model_, services_.makeBar, std::move(hooks), *services_.runner, window);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);

    feedbackButton_ = new TitlebarFeedbackButton(feedbackAction_);
    view_->setTitlebarAccessory(feedbackButton_);
    window_ = window;
    // The tool may have changed before the view existed, so the rule is applied once now.
    applyFocusToolRule();
}

// ---- Focus-tool rule: the focus tool drags on the shot, so the window then stays put ----

bool EditorWindowController::isFocusToolOn() const { return model_->tool() == EditorTool::focus; }

void EditorWindowController::applyFocusToolRule() {
    // The focus tool drags on the shot, so background drags must not move the window then.
    if (view_) view_->stage()->setMovableByBackground(!isFocusToolOn());
}

// ---- Tilting by hand and the cursor ----

void EditorWindowController::disengage(bool keep) {
    model_->disengageTilt(keep);
    // Unlocks the cursor only if the model reports the tilt ended.
    idleUnlock();
}

void EditorWindowController::idleUnlock() {
    // Guarded by the flag, so lockCursor(false) follows at most one lockCursor(true).
    if (cursorHidden_ && !model_->isEngaged()) {
        cursorHidden_ = false;
        lockCursor(false);
    }
}

void EditorWindowController::lockCursorForTilt() {
    // Repeated requests while hidden call lockCursor only once.
    if (cursorHidden_) return;
    cursorHidden_ = true;
    lockCursor(true);
}

void EditorWindowController::standardLockCursor(bool on) {
    if (on) {
        // The lock is bound to the window; resetting destroys it and releases the cursor.
        cursorLock_ = std::make_unique<platform::CursorLock>(window_.data());
    } else {
        cursorLock_.reset();
    }
}

// ---- Window events ----

void EditorWindowController::windowDidResignKey() {
    if (model_->isEngaged()) disengage(true);
}

bool EditorWindowController::windowShouldClose() { return model_->confirmDiscard(EditorModel::closeReason); }

void EditorWindowController::windowWillClose() {
    // Closing throws the tilt's angle away, unlike the other ways of ending it.
    disengage(false);
    removeEventRouting();
    detachBorderColorPanel();
    // Arrivals are cancelled before clearing, so none lands on the emptied model after close.
    model_->cancelArrivals();
    model_->clear();
    model_->editorDidDisappear(false);
}

void EditorWindowController::detachBorderColorPanel() { BorderColorPanel::shared().detach(); }

// ---- Dialogs ----

bool EditorWindowController::isDialogOfTheWindow(const QObject* object) const {
    const auto* widget = qobject_cast<const QWidget*>(object);
    // The window itself and non-window widgets never count.
    if (!window_ || !widget || !widget->isWindow() || widget == window_) return false;
    const Qt::WindowType type = widget->windowType();
    if (type != Qt::Dialog && type != Qt::Sheet) return false;
    // Only dialogs and sheets whose parent sits inside the editor window.
    return widget->parentWidget() && widget->parentWidget()->window() == window_;
}

void EditorWindowController::takeKeyboardBack() {
    // Nothing is taken while a modal widget is open or the window is hidden.
    if (!window_ || !window_->isVisible() || QApplication::activeModalWidget()) return;
    // Another of the application's windows in front keeps the keyboard.
    if (QWidget* active = QApplication::activeWindow(); active && active != window_ && active->isVisible()) return;
    // Without a window manager nobody else hands it back when the dialog goes.
    window_->activateWindow();
    // Repaints the controls drawn by the active state.
    window_->update();
}

// ---- Event routing ----

void EditorWindowController::addEventRouting() {
    if (routing_) return;
    qApp->installEventFilter(this);
    routing_ = true;
}

void EditorWindowController::removeEventRouting() {
    if (!routing_) return;
    // qApp can be gone during teardown at exit.
    if (qApp) qApp->removeEventFilter(this);
    routing_ = false;
}

bool EditorWindowController::eventFilter(QObject* watched, QEvent* event) {
    // Deferred so it runs after the hide has finished.
    if (event->type() == QEvent::Hide && isDialogOfTheWindow(watched)) later([this] { takeKeyboardBack(); });
    // Every event reaches the window before its widgets; seeing it there, once, is enough.
    if (!window_ || watched != window_->windowHandle()) return false;
    // Events for the window while another one is active pass untouched.
    if (QApplication::activeWindow() != window_) return false;
    return handleEvent(event);
}

bool EditorWindowController::handlePopoverEvent(platform::Popover& popover, QEvent* event) {
    // Escape closes the popover and stops there.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        popover.close();
        return true;
    }
    // Keys and the wheel are the popover's: its field, its list. Pointer presses still reach
    // the window, where a press outside the popover closes it.
    return false;
}

bool EditorWindowController::handleEvent(QEvent* event) {
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::Wheel) {
        // While a popover is open, keys and the wheel are handled only by the popover rule.
        platform::Popover* popover = platform::Popover::openWithin(window_);
        if (popover) return handlePopoverEvent(*popover, event);
    }
    bool swallow = false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Other buttons pass without ending a tilt.
        if (mouse->button() != Qt::LeftButton) return false;
        if (model_->isEngaged()) {
            disengage(true);
            // The matching release is swallowed as well.
            swallowRelease_ = true;
            swallow = true;
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        // The release of a click that ended a tilt reaches nothing either.
        swallow = std::exchange(swallowRelease_, false);
        return swallow;
    case QEvent::MouseMove: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QPointF global = mouse->globalPosition();
        std::optional<QPointF> motion;
        // With a lock the motion comes from it; otherwise it is the change from the last seen
        // position, and the first move after start gives none.
        if (cursorLock_) {
            motion = cursorLock_->motion(global);
        } else if (lastPointer_) {
            motion = global - *lastPointer_;
        }
        lastPointer_ = global;
        if (model_->isEngaged()) {
            if (motion) {
                const auto modifiers = mouse->modifiers();
                // Alt and Shift reach the model as the two modifier flags of the move.
                model_->moveTilt(motion->x(), motion->y(), modifiers & Qt::AltModifier, modifiers & Qt::ShiftModifier);
            }
            swallow = true;
        }
        break;
    }
    case QEvent::KeyPress: {
        const KeyPress key = keyPress(*static_cast<QKeyEvent*>(event));
        // A command shortcut first ends an engaged tilt, keeping the angle.
        if (model_->isEngaged() && key.command) disengage(true);
        swallow = handleKey(key);
        break;
    }
    case QEvent::Wheel: {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        // Momentum is never reported here: the desktop's scrolling has none to tell apart.
        const double delta = wheel->pixelDelta().y() != 0 ? wheel->pixelDelta().y() : wheel->angleDelta().y() / 12.0;
        model_->handleScroll(delta, false);
        swallow = true;
        break;
    }
    default:
        return false;
    }
    // Reached after presses, moves, keys and wheel turns, so a cursor hidden for a tilt that has
    // ended is shown again.
    idleUnlock();
    return swallow;
}

EditorWindowController::KeyPress EditorWindowController::keyPress(const QKeyEvent& event) {
    KeyPress press;
    press.key = event.key();
    // Control is the command modifier here.
    press.command = event.modifiers() & Qt::ControlModifier;
    press.shift = event.modifiers() & Qt::ShiftModifier;
    if (!press.command) {
        press.text = event.text().toStdString();
    } else if (press.key >= Qt::Key_A && press.key <= Qt::Key_Z) {
        const char letter = char('a' + (press.key - Qt::Key_A));
        press.text = std::string(1, press.shift ? char(letter - 'a' + 'A') : letter);
    } else if (press.key > Qt::Key_Space && press.key < 0x7f) {
        press.text = std::string(1, char(press.key));
    }
    return press;
}

bool EditorWindowController::isEditingText() const {
    return model_->isEditingValue() || (window_ && isEditableTextField(window_->focusWidget()));
}

bool EditorWindowController::handleKey(const KeyPress& key) {
    // While typing, plain keys belong to the field; command keys still go on.
    if (isEditingText() && !key.command) return false;

    // Escape does one thing, in order: hide the shortcuts, end a tilt discarding its angle, close
    // the window with no tool chosen, else deselect the tool.
    if (key.key == Qt::Key_Escape) {
        if (model_->guidance().showsShortcuts) {
            setShowsShortcuts(false);
        } else if (model_->isEngaged()) {
            disengage(false);
        } else if (!model_->tool()) {
            closeWindow();
        } else {
            model_->selectTool(std::nullopt);
        }
        return true;
    }
    // Deferred because clearing may ask first and open a dialog.
    if (isDeleteKey(key.key) && !key.command && model_->source()) {
        disengage(true);
        later([this] { clearStage(); });
        return true;
    }
    if (model_->isEngaged() && isReturnKey(key.key)) {
        disengage(true);
        return true;
    }
    if (key.command) return handleCommandKey(key);
    // Digits map to allEditorTools by position: "3" selects index 2.
    if (key.text.size() == 1 && key.text[0] >= '1' && key.text[0] <= '6') {
        model_->selectTool(allEditorTools[std::size_t(key.text[0] - '1')]);
        return true;
    }
    if (key.text == " ") {
        model_->stepWithinTool(key.shift);
        return true;
    }
    return handlePlainKey(key);
}

bool EditorWindowController::handleCommandKey(const KeyPress& key) {
    // Copy, cut, paste, select-all, undo and redo stay with a field being edited.
    static const std::set<std::string> textEditingKeys{"c", "x", "v", "a", "z", "Z"};
    if (isEditingText() && textEditingKeys.contains(key.text)) return false;

    const std::string& k = key.text;
    if (k == "c") {
        // Copies at the automatic ratio and scale 1.
        model_->copy(ExportPreset::ratio(ExportRatio::automatic, 1), true);
    } else if (k == "e") {
        later([this] { model_->exportImage(); });
    } else if (k == "s") {
        later([this] { model_->quickSave(); });
    } else if (k == "o") {
        later([this] { model_->open(); });
    } else if (k == "v") {
        later([this] { paste(); });
    } else if (k == "r") {
        model_->resetToStart();
    } else if (k == "z") {
        model_->undo();
    } else if (k == "Z") {
        model_->redo();
    } else if (k == "w") {
        closeWindow();
    } else if (k == "/") {
        toggleShortcuts();
    } else if (k == "l") {
        model_->showSaveLook();
    } else {
        return false;
    }
    return true;
}

bool EditorWindowController::handlePlainKey(const KeyPress& key) {
    const std::string& k = key.text;
    if (k == "d") {
        if (!model_->source()) return false;
        // Flips the stored setting, then has the model pick it up.
        services_.model.standardDefaults->set("looksIn3D", !model_->storedLooksIn3D());
        model_->syncLooksIn3D();
        return true;
    }
    if (k == "?") {
        toggleShortcuts();
        return true;
    }
    if (k == "/") {
        // Without Control, "/" only hides the shortcuts; it never shows them.
        if (!model_->guidance().showsShortcuts) return false;
        toggleShortcuts();
        return true;
    }
    if (k == "m") {
        if (model_->tool() != EditorTool::angle) return false;
        // Switches between automatic and manual, only while the angle tool is chosen.
        model_->setAngleMode(model_->mode() == AngleMode::automatic ? AngleMode::manual : AngleMode::automatic);
        return true;
    }
    return false;
}

// ---- Actions ----

void EditorWindowController::paste() { model_->paste(*services_.pasteboard); }

void EditorWindowController::toggleShortcuts() { setShowsShortcuts(!model_->guidance().showsShortcuts); }

void EditorWindowController::setShowsShortcuts(bool shows) {
    EditorGuidance guidance = model_->guidance();
    guidance.showsShortcuts = shows;
    model_->setGuidance(guidance);
}

void EditorWindowController::closeWindow() {
    later([this] {
        // Checked again when it runs, since the window may have closed meanwhile.
        if (window_ && window_->isVisible()) window_->close();
    });
}

void EditorWindowController::clearStage() {
    // The stage may have changed since the key was pressed.
    if (!model_->source()) return;
    // A refused question leaves the shot on stage.
    if (!model_->confirmDiscard(EditorModel::clearReason)) return;
    detachBorderColorPanel();
    model_->clearShot();
}

// Tasks are bound to this controller as their context object.
void EditorWindowController::later(std::function<void()> action) { services_.runner->onMain(this, std::move(action)); }

}  // namespace pelmora

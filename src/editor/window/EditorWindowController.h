#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QObject>
#include <QPointF>
#include <QPointer>

#include "editor/model/EditorModel.h"
#include "editor/window/EditorView.h"

class QEvent;
class QKeyEvent;
class QWidget;

namespace pelmora {

class EditorWindow;
class ExportSheetPresenter;
class TitlebarFeedbackButton;
namespace platform {
class CursorLock;
class Pasteboard;
class Popover;
class TaskRunner;
}  // namespace platform

// Owns the one editor window and the one editor model for the life of the application. It
// builds the window on the first show, keeps it when it is closed (closing hides it), and
// while the window is the active one turns every key press, left click, pointer motion and
// scroll into editor actions before the window's widgets see them. While the user tilts the
// shot by hand it hides the cursor and keeps pointer motion flowing.
//
// Control is written Ctrl, Option Alt. Actions that may open a dialog (the unsaved-work
// question, the open and save panels) run from a task on the main thread, never inside the
// event routing itself. Main thread only.
class EditorWindowController : public QObject {
    Q_OBJECT

public:
    // What the controller talks to besides its model.
    struct Services {
        EditorModel::Services model;
        platform::TaskRunner* runner = nullptr;
        platform::Pasteboard* pasteboard = nullptr;
        BarColumnFactory makeBar;
        // Wraps dialogs and file panels; never used here, only handed on.
        static Services application(BarColumnFactory makeBar);
    };

    explicit EditorWindowController(Services services, QObject* parent = nullptr);
    ~EditorWindowController() override;

    // The one controller, made on first use with the application's services and the bar
    // column given to useBarColumn().
    static EditorWindowController& shared();
    // The bar column the shared controller's window will show; call before shared().
    static void useBarColumn(BarColumnFactory makeBar);
    // The export sheet the shared controller's model shows; call before shared().
    static void useExportSheet(ExportSheetPresenter* sheet);

    EditorModel& model() { return *model_; }
    // The editor window; none until the first show.
    QWidget* window() const;
    // The editor window while it is shown and not minimised; none otherwise.
    QWidget* windowOnScreen() const;
    EditorView* view() const { return view_; }
    TitlebarFeedbackButton* feedbackButton() const { return feedbackButton_; }

    // Puts an image on the stage when one is given (edge-balanced when that preference is on),
    // builds the window on first use, brings it to the front and starts routing events.
    void show(const std::optional<platform::Image>& image = std::nullopt);
    // Ends a tilt by hand, keeping the new angle or going back to the one before; shows the
    // cursor again once no tilt is engaged.
    void disengage(bool keep);

    // The cursor lock: true hides the cursor and detaches it from pointer motion, false
    // undoes that. Replaceable; the standard one uses platform::CursorLock.
    std::function<void(bool)> lockCursor;
    bool cursorHidden() const { return cursorHidden_; }
    // What the feedback button does. Replaceable.
    void setFeedbackAction(std::function<void()> action);
    bool isRoutingEvents() const { return routing_; }

    // The window's own events.
    void windowDidResignKey();
    bool windowShouldClose();
    void windowWillClose();

signals:
    // The window was closed (hidden) after its will-close steps.
    void windowClosed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A key press as the routing reads it.
    struct KeyPress {
        int key = 0;
        std::string text;   // the key's characters without Ctrl; with Ctrl, derived from the key
        bool command = false;
        bool shift = false;
    };
    static KeyPress keyPress(const QKeyEvent& event);

    void makeWindow();
    void standardLockCursor(bool on);
    void lockCursorForTilt();
    bool isFocusToolOn() const;
    void applyFocusToolRule();
    bool isEditingText() const;
    bool handleEvent(QEvent* event);
    // While a popover is open, keys and the wheel are its own: Escape closes only the popover,
    // and other keys and the wheel pass to it untouched by the editor.
    bool handlePopoverEvent(platform::Popover& popover, QEvent* event);
    bool handleKey(const KeyPress& key);
    bool handleCommandKey(const KeyPress& key);
    bool handlePlainKey(const KeyPress& key);
    void idleUnlock();
    void paste();
    void toggleShortcuts();
    void setShowsShortcuts(bool shows);
    void closeWindow();
    void clearStage();
    void addEventRouting();
    void removeEventRouting();
    // Whether `object` is a dialog over the editor window: an alert, a file panel, a sheet.
    bool isDialogOfTheWindow(const QObject* object) const;
    // Gives the editor window the keyboard again, and repaints it, once a dialog it opened
    // ended and no other window of the application is in front.
    void takeKeyboardBack();
    // Releases the system colour dialog from any border-colour field.
    void detachBorderColorPanel();
    // Runs `action` from a task on the main thread, where dialogs may open.
    void later(std::function<void()> action);

    Services services_;
    std::unique_ptr<EditorModel> model_;
    QPointer<EditorWindow> window_;
    EditorView* view_ = nullptr;
    TitlebarFeedbackButton* feedbackButton_ = nullptr;
    std::function<void()> feedbackAction_;
    bool routing_ = false;
    bool cursorHidden_ = false;
    std::unique_ptr<platform::CursorLock> cursorLock_;
    std::optional<QPointF> lastPointer_;
    bool swallowRelease_ = false;
};

}  // namespace pelmora

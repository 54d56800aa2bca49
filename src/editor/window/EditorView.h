#pragma once

#include <functional>

#include <QColor>
#include <QPointer>
#include <QWidget>

#include "editor/window/EditorStage.h"

class QGraphicsOpacityEffect;
class QVariantAnimation;

namespace pelmora {

class EditorModel;
class ShortcutsOverlay;
namespace platform {
class TaskRunner;
struct ViewPalette;
}  // namespace platform

// Makes the editor bar column (toast, tip, tool panel and bar) for a model, as a child of the
// given parent.
using BarColumnFactory = std::function<QWidget*(EditorModel& model, QWidget* parent)>;

// The root view of the editor window, back to front: the stage colour over the whole window,
// the stage, the bar column at the bottom and, while it is asked for, the keyboard-shortcut
// overlay. A shot arriving in or leaving the stage fades the stage in; the overlay fades in
// and out. Image files dropped anywhere on it go to the model after the unsaved-work
// question, which is asked from a task on the main thread rather than inside the drop.
// Showing it asks the model for a fresh preview. Main thread only.
class EditorView : public QWidget {
    Q_OBJECT

public:
    EditorView(EditorModel& model, const BarColumnFactory& makeBar, StageHooks hooks, platform::TaskRunner& runner,
               QWidget* parent = nullptr);

    EditorStage* stage() const { return stage_; }
    QWidget* barColumn() const { return bar_; }
    // The overlay while it is shown or fading out; none otherwise.
    ShortcutsOverlay* shortcutsOverlay() const { return overlay_; }

    // Places a small control at the top-right corner, over everything but the overlay.
    void setTitlebarAccessory(QWidget* accessory);

    // The colour around the shot: light grey, or the darker under-page colour in dark mode.
    static QColor stageColor(const platform::ViewPalette& palette);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void layoutParts();
    void shotPresenceChanged();
    void showsShortcutsChanged();
    void fadeStageIn();

    EditorModel& model_;
    platform::TaskRunner& runner_;
    EditorStage* stage_;
    QWidget* bar_;
    QWidget* accessory_ = nullptr;
    ShortcutsOverlay* overlay_ = nullptr;
    QPointer<QVariantAnimation> stageFade_;
    QPointer<QVariantAnimation> overlayFade_;
    bool hadShot_ = false;
    bool overlayShown_ = false;
};

}  // namespace pelmora

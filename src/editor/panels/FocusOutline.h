#pragma once

#include <vector>

#include <QPainterPath>
#include <QWidget>

#include "look/FocusSettings.h"

namespace pelmora {

class EditorModel;

// The outline of the focus area and its handles over the picture, in the stage layer it is
// given as parent, which it always fills. A dark halo under a white line, solid with eight
// handles while the focus is on, dashed without handles while it is off; nothing without a
// shot, or while an armed area waits to be drawn. It draws only: the pointer passes through.
class FocusOutline : public QWidget {
    Q_OBJECT
public:
    FocusOutline(EditorModel& model, QWidget* layer);

    // What is drawn now, in layer points: the outline (empty when nothing is drawn) and the
    // handle centres (empty while the focus is off).
    QPainterPath outline() const;
    std::vector<QPointF> handles() const;
    // Draws the outline and handles as they are now, in layer points.
    void draw(QPainter& p) const;
    // The part of the layer the outline and its handles cover now; empty when nothing is drawn.
    QRect paintedRect() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Repaints only where the outline was and where it is now, so a drag does not redraw the
    // whole stage under it.
    void refresh();
    // Whether anything is drawn for this focus.
    static bool isShown(const FocusSettings& focus);
    void drawHalo(QPainter& p, const QPainterPath& path) const;
    void drawLine(QPainter& p, const QPainterPath& path, bool on) const;
    void drawHandles(QPainter& p, const std::vector<QPointF>& handles) const;

    EditorModel& model_;
    QRect shown_;
};

}  // namespace pelmora

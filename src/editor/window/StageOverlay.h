#pragma once

#include <functional>

#include <QPointF>
#include <QWidget>

namespace pelmora {

class EditorModel;

// The layer over the shot on the stage, exactly the picture's displayed frame. A single click
// on it reports where it landed, in its own coordinates (origin at the picture's top-left
// corner). While a tilt by hand is engaged it draws a thin light border inside the picture's
// edge. The focus tool's outline and its drags live on this layer too.
class StageOverlay : public QWidget {
    Q_OBJECT

public:
    StageOverlay(EditorModel& model, std::function<void(QPointF)> onTap, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void attachFocusTools();
    void drawEngagedBorder(QPainter& p) const;

    EditorModel& model_;
    std::function<void(QPointF)> onTap_;
    bool pressed_ = false;
};

}  // namespace pelmora

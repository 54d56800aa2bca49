#pragma once

#include <QObject>
#include <QPointF>

class QWidget;

namespace pelmora::platform {

// Follows the pointer over one widget: whether it is inside and where, in the widget's
// coordinates. Turns hover events on for the widget; it lives as long as the widget.
// Hiding or disabling the widget ends the hover.
class HoverTracker : public QObject {
    Q_OBJECT
public:
    explicit HoverTracker(QWidget* widget);

    bool isHovered() const { return hovered_; }
    QPointF position() const { return position_; }

signals:
    void hoveredChanged(bool hovered);
    void moved(QPointF position);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setHovered(bool hovered);

    QWidget* widget_;
    bool hovered_ = false;
    QPointF position_;
};

}  // namespace pelmora::platform

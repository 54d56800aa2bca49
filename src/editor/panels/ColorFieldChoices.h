#pragma once

#include <functional>
#include <optional>

#include <QWidget>

#include "editor/panels/ColorField.h"

namespace pelmora {

class BarButton;

// The body of the border colour popover: the title, the Match edge row (when offered), the
// chips in two rows of four and "Custom…". It draws the state it is given and reports picks.
class ColorFieldChoices : public QWidget {
    Q_OBJECT
public:
    struct State {
        QColor color;
        bool offersMatchEdge = false;
        bool matchesEdge = false;
        std::optional<RGBAColor> edgeColor;
    };

    explicit ColorFieldChoices(State state, QWidget* parent = nullptr);

    void setState(State state);
    const State& state() const { return state_; }

    // Where things are, in this widget's coordinates.
    QRectF matchEdgeRowRect() const;
    QRectF chipRect(int index) const;
    BarButton* customButton() const { return custom_; }

    QSize sizeHint() const override;

signals:
    void matchEdgeChosen();
    void chipChosen(int index);
    void customChosen();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    // Tops of each part, from the title down.
    struct Layout {
        double titleTop = 0;
        double titleHeight = 0;
        double matchTop = 0;
        double firstDivider = 0;
        double chipsTop = 0;
        double secondDivider = 0;
        double customTop = 0;
        double height = 0;
    };
    Layout layoutParts() const;
    void drawTitle(QPainter& p, const Layout& layout) const;
    void drawMatchEdgeRow(QPainter& p) const;
    void drawChips(QPainter& p) const;
    void drawDivider(QPainter& p, double y) const;

    State state_;
    BarButton* custom_;
};

}  // namespace pelmora

#pragma once

#include <QColor>
#include <QWidget>

class QPainter;

namespace pelmora {

// The checkerboard that stands for transparency. The top-left square is light; squares of the
// last row and column may be cut off by the edge.
class CheckerPattern : public QWidget {
public:
    // Squares of a side in pixels, or a third of the height (exactly three rows).
    struct Square {
        enum class Kind { points, thirdOfHeight };
        Kind kind = Kind::points;
        double side = 0;
        static Square points(double side) { return {Kind::points, side}; }
        static Square thirdOfHeight() { return {Kind::thirdOfHeight, 0}; }
    };

    CheckerPattern(Square square, QColor light, QColor dark, QWidget* parent = nullptr);

    // Paints the pattern into the rectangle of `size` at the painter's origin. A side that is
    // not positive paints the light colour alone.
    static void paint(QPainter& painter, QSizeF size, Square square, const QColor& light, const QColor& dark);

    // The editor stage's colours and the transparent swatch's dark colour.
    static QColor stageLight();
    static QColor stageDark();
    static QColor swatchDark();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Square square_;
    QColor light_;
    QColor dark_;
};

}  // namespace pelmora

#pragma once

#include <QRectF>

class QPainter;

namespace pelmora {

namespace platform {
struct ViewPalette;
}

// The outline around one choice of a grid of choices: 2 pixels of accent on the chosen one,
// 1 pixel of the primary colour at `faintOpacity` on the others, wholly inside `bounds`.
struct ChoiceOutline {
    bool isChosen = false;
    double cornerRadius = 0;
    double faintOpacity = 0;

    void paint(QPainter& painter, const QRectF& bounds, const platform::ViewPalette& colors) const;
};

}  // namespace pelmora

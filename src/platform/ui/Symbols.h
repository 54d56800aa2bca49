#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include <QColor>
#include <QPixmap>

#include "platform/ui/ViewFonts.h"

class QPainter;
class QPointF;
class QRectF;

namespace pelmora::platform {

// How one symbol is drawn: its point size (the system font size it stands beside), its weight
// (the stroke width) and its colours. With `secondary` set the symbol is drawn in palette
// style: the glyph of a filled symbol (the cross of "xmark.circle.fill") in `primary` on a
// shape in `secondary`; without it the glyph is cut out of the shape.
struct SymbolStyle {
    double pointSize = 13;
    FontWeight weight = FontWeight::regular;
    QColor primary = Qt::black;
    std::optional<QColor> secondary;
};

// The design's system symbols by name, drawn from the vendored icon set in resources/icons/.
// Drawing is vectorial at the target's device pixel ratio, so symbols are as sharp at scale 2
// as at scale 1. Main thread only (the cache is not locked).
class Symbols {
public:
    // True when `name` has an icon.
    static bool has(std::string_view name);
    // Every symbol name the views use.
    static std::vector<std::string_view> names();

    // Edge of the square a symbol occupies at `pointSize`, in whole pixels; the ink fills about
    // three quarters of it, as a glyph of that size does.
    static double boxSize(double pointSize);
    // Stroke width in pixels at scale 1 for a symbol of `pointSize` and `weight`.
    static double strokeWidth(double pointSize, FontWeight weight);

    // The symbol as a pixmap at `devicePixelRatio`; a null pixmap for an unknown name.
    static QPixmap pixmap(std::string_view name, const SymbolStyle& style, double devicePixelRatio);
    // Draws the symbol centred on `centre`, snapped to the device pixel grid. False for an
    // unknown name (nothing is drawn).
    static bool draw(QPainter& painter, std::string_view name, const QPointF& centre, const SymbolStyle& style);
    static bool draw(QPainter& painter, std::string_view name, const QRectF& frame, const SymbolStyle& style);
};

}  // namespace pelmora::platform

/*
 * Maps the design's symbol names to SVG files in the Qt resources, renders them at a given point
 * size, weight, colours and device pixel ratio, and hands out or draws the result. A request goes
 * from pixmap or draw through cachedSymbol, which checks its input and looks in an image cache,
 * then on a miss to renderSymbol. renderSymbol sizes a square of whole device pixels and scales
 * the stroke into the icons' 24-unit box. It then builds a shape layer and, for two-layer symbols,
 * a glyph layer through layerImage, each rendered from SVG text that renderLayer patches. Two
 * function-local static maps hold the raw SVG bytes per file and the finished images per style
 * key; nothing in this file removes entries from them.
 */
#include "platform/ui/Symbols.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>

#include <QFile>
#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <QSvgRenderer>

#include "platform/ui/DevicePixels.h"

namespace pelmora::platform {

namespace {

// Filled symbols with a glyph on a shape are drawn in two layers, so the glyph can be cut out
// (monochrome) or painted in its own colour (palette); the inset one overlays its shape.
enum class GlyphMode { none, cutOut, overlay };

// One table row: the shape file, an optional glyph file with its mode, and `glyphScale`, the glyph
// box's edge as a share of the symbol's edge. With `GlyphMode::none` the glyph fields are not
// read.
struct SymbolIcon {
    std::string_view name;
    const char* shape;
    const char* glyph = nullptr;
    GlyphMode mode = GlyphMode::none;
    double glyphScale = 1.0;
};

// At an 18 px symbol edge the cut glyph gets a centred box of 18 × 0.62 = 11.16 px.
constexpr double cutGlyphScale = 0.62;

// Names follow the design; files are in resources/icons/ (Tabler Icons, MIT).
constexpr std::array<SymbolIcon, 56> symbolTable = {{
    {"arrow.counterclockwise", "rotate"},
    {"arrow.left.and.right.righttriangle.left.righttriangle.right", "flip-horizontal"},
    {"arrow.triangle.2.circlepath", "refresh"},
    {"arrow.turn.down.right", "corner-down-right"},
    {"arrow.uturn.backward", "arrow-back-up"},
    {"arrow.uturn.forward", "arrow-forward-up"},
    {"bubble.left.and.text.bubble.right", "messages"},
    {"bubble.left.and.text.bubble.right.fill", "messages-filled"},
    {"camera.aperture", "aperture"},
    {"chart.bar.fill", "chart-bar-filled"},
    {"checkmark", "check"},
    {"checkmark.circle.fill", "circle-filled", "check", GlyphMode::cutOut, cutGlyphScale},
    {"chevron.down", "chevron-down"},
    {"circle.fill", "circle-filled"},
    {"circle.lefthalf.filled", "circle-half-left"},
    {"cube.transparent", "cube"},
    {"doc.on.clipboard", "clipboard-text"},
    {"doc.on.doc", "files"},
    {"ellipsis.circle", "dots-circle-horizontal"},
    {"ellipsis.circle.fill", "dots-circle-horizontal-filled"},
    {"envelope.fill", "mail-filled"},
    {"exclamationmark.triangle.fill", "alert-triangle-filled"},
    {"eyedropper.halffull", "color-picker"},
    {"folder", "folder"},
    {"folder.fill", "folder-filled"},
    {"gearshape", "settings"},
    {"globe", "world"},
    {"hand.raised.fill", "hand-stop"},
    {"info", "info-small"},
    {"info.circle", "info-circle"},
    {"keyboard", "keyboard"},
    {"ladybug", "bug"},
    {"ladybug.fill", "bug-filled"},
    {"lightbulb", "bulb"},
    {"lightbulb.fill", "bulb-filled"},
    {"macwindow", "app-window"},
    {"macwindow.badge.plus", "browser-plus"},
    {"paintpalette", "palette"},
    {"photo.badge.plus", "photo-plus"},
    {"plus", "plus"},
    {"plus.circle.fill", "circle-filled", "plus", GlyphMode::cutOut, cutGlyphScale},
    {"power", "power"},
    {"questionmark.circle", "help-circle"},
    {"questionmark.circle.fill", "help-circle-filled"},
    {"rotate.3d", "rotate-3d"},
    {"slider.horizontal.3", "adjustments-horizontal"},
    {"sparkles", "sparkles"},
    {"square.and.arrow.up", "share-2"},
    {"square.dashed.inset.filled", "square-dashed", "square-filled", GlyphMode::overlay, 0.5},
    {"square.fill", "square-filled"},
    {"square.on.square", "copy"},
    {"trash", "trash"},
    {"wand.and.stars", "wand"},
    {"xmark", "x"},
    {"xmark.circle.fill", "circle-filled", "x", GlyphMode::cutOut, cutGlyphScale},
    {"xmark.octagon.fill", "octagon-filled", "x", GlyphMode::cutOut, cutGlyphScale},
}};

// Linear scan, first match wins; nullptr for an unknown name, which the public calls turn into a
// null pixmap or false.
const SymbolIcon* find(std::string_view name) {
    const auto it = std::find_if(symbolTable.begin(), symbolTable.end(),
                                 [&](const SymbolIcon& icon) { return icon.name == name; });
    return it == symbolTable.end() ? nullptr : &*it;
}

// The icon set draws in a 24-unit box with a 2-unit stroke.
constexpr double iconUnits = 24;
// A 13-point symbol gets a box of ceil(13 × 4/3) = ceil(17.33) = 18 px.
constexpr double boxPerPoint = 4.0 / 3.0;

// Stroke width per point of size, by weight, lightest first.
constexpr std::array<double, 9> strokePerPoint = {0.055, 0.07, 0.085, 0.1, 0.115, 0.13, 0.15, 0.17, 0.19};

// Each file is read at most once. try_emplace inserts an empty entry before the open, so a file
// that fails to open stays cached as empty bytes and is not retried.
QByteArray iconSource(const char* file) {
    static std::unordered_map<std::string, QByteArray> sources;
    auto [it, inserted] = sources.try_emplace(file);
    if (inserted) {
        QFile svg(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(file)));
        if (svg.open(QIODevice::ReadOnly)) it->second = svg.readAll();
    }
    return it->second;
}

// Renders one layer in black at `strokeUnits`; colour comes later, so any alpha works.
void renderLayer(QPainter& painter, const char* file, const QRectF& box, double strokeUnits) {
    // A copy of the cached bytes, so the edits below leave the cache untouched (QByteArray
    // detaches on write).
    QByteArray source = iconSource(file);
    // Only the exact text stroke-width="2" is rewritten, with three decimals; a stroke written any
    // other way in a file keeps its width.
    source.replace("stroke-width=\"2\"", QByteArray("stroke-width=\"") + QByteArray::number(strokeUnits, 'f', 3) + "\"");
    // Ink is painted opaque black so that its alpha is pure coverage; layerImage later swaps in
    // the colour.
    source.replace("currentColor", "#000000");
    QSvgRenderer renderer(source);
    renderer.render(&painter, box);
}

// The image has the exact device pixel size, with its ratio set so drawing is in logical units.
// SourceIn then keeps each pixel's coverage and replaces its colour, so antialiased edges keep
// their partial alpha multiplied by the colour's.
QImage layerImage(const char* file, const QRectF& box, const QSize& pixels, double dpr, double strokeUnits,
                  const QColor& color) {
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderLayer(painter, file, box, strokeUnits);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(QRectF(QPointF(0, 0), QSizeF(pixels) / dpr), color);
    return image;
}

// The epsilon keeps float noise from adding a pixel: 18 × 1.5 gives 27, not 28. The edge is at
// least 1. Because of the ceil, the logical edge can exceed the box: box 18 at ratio 1.25 gives
// 22.5, edge 23 and logical 18.4. Stroke example: 13 pt regular is 1.3 px, which is 1.3 × 24 / 18
// ≈ 1.73 units in an 18 px box.
QImage renderSymbol(const SymbolIcon& icon, const SymbolStyle& style, double dpr) {
    const double box = Symbols::boxSize(style.pointSize);
    const int edge = std::max(1, static_cast<int>(std::ceil(box * dpr - 1e-9)));
    const QSize pixels(edge, edge);
    const double logical = edge / dpr;
    const QRectF full(0, 0, logical, logical);
    const double strokeUnits = Symbols::strokeWidth(style.pointSize, style.weight) * iconUnits / logical;

    // Only cut-out symbols use `secondary`: their shape takes it and their glyph takes `primary`;
    // overlay symbols ignore it.
    const bool palette = style.secondary.has_value() && icon.mode == GlyphMode::cutOut;
    QImage image = layerImage(icon.shape, full, pixels, dpr, strokeUnits,
                              palette ? *style.secondary : style.primary);
    if (icon.mode == GlyphMode::none) return image;

    // The glyph box is centred. Dividing by the scale undoes the shrink of the smaller box, and a
    // cut glyph is then widened by 15 %: 1.73 / 0.62 × 1.15 ≈ 3.22 units.
    const double glyphEdge = logical * icon.glyphScale;
    const QRectF glyphBox((logical - glyphEdge) / 2, (logical - glyphEdge) / 2, glyphEdge, glyphEdge);
    // The cut glyph keeps the symbol's stroke width, so it is as heavy as an outline symbol.
    const double glyphStroke = strokeUnits / icon.glyphScale * (icon.mode == GlyphMode::cutOut ? 1.15 : 1.0);
    const QImage glyph = layerImage(icon.glyph, glyphBox, pixels, dpr, glyphStroke, style.primary);
    QPainter painter(&image);
    // DestinationOut erases the shape wherever the glyph has ink, leaving a see-through hole. The
    // mode is reset before the palette glyph is painted into that hole in `primary`.
    if (icon.mode == GlyphMode::cutOut) {
        painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        painter.drawImage(QPointF(0, 0), glyph);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        if (palette) painter.drawImage(QPointF(0, 0), glyph);
    } else {
        // Overlay: the glyph is laid over the shape in `primary`, with no hole.
        painter.drawImage(QPointF(0, 0), glyph);
    }
    return image;
}

// The key has every style field and the ratio, joined by '|', with colours in hex, so a change to
// any of them renders a new image.
QString cacheKey(std::string_view name, const SymbolStyle& style, double dpr) {
    return QStringLiteral("%1|%2|%3|%4|%5|%6")
        .arg(QLatin1String(name.data(), static_cast<qsizetype>(name.size())))
        .arg(style.pointSize)
        .arg(static_cast<int>(style.weight))
        .arg(style.primary.rgba(), 0, 16)
        .arg(style.secondary ? style.secondary->rgba() : 0u, 0, 16)
        .arg(dpr);
}

}  // namespace

bool Symbols::has(std::string_view name) { return find(name) != nullptr; }

// In table order.
std::vector<std::string_view> Symbols::names() {
    std::vector<std::string_view> all;
    for (const SymbolIcon& icon : symbolTable) all.push_back(icon.name);
    return all;
}

double Symbols::boxSize(double pointSize) { return std::ceil(pointSize * boxPerPoint); }

// Indexed by the enum's position, so the 9 weights meet the 9 table entries: 13 pt bold is 13 ×
// 0.15 = 1.95 px.
double Symbols::strokeWidth(double pointSize, FontWeight weight) {
    return pointSize * strokePerPoint[static_cast<size_t>(weight)];
}

namespace {

// Images rather than pixmaps, so the cache may outlive the application object at exit.
const QImage* cachedSymbol(std::string_view name, const SymbolStyle& style, double dpr) {
    // The negated comparisons also reject NaN, so no image is rendered or cached for a bad size or
    // ratio.
    const SymbolIcon* icon = find(name);
    if (!icon || !(style.pointSize > 0) || !std::isfinite(style.pointSize) || !(dpr > 0) || !std::isfinite(dpr))
        return nullptr;
    // Never cleared; each distinct name, style and ratio adds one image.
    static std::unordered_map<QString, QImage> cache;
    const QString key = cacheKey(name, style, dpr);
    auto it = cache.find(key);
    // Renders only on the first request for a key. The returned address stays valid, because
    // unordered_map does not move its elements on insert.
    if (it == cache.end()) it = cache.emplace(key, renderSymbol(*icon, style, dpr)).first;
    return &it->second;
}

}  // namespace

// A fresh conversion from the cached image on every call.
QPixmap Symbols::pixmap(std::string_view name, const SymbolStyle& style, double devicePixelRatio) {
    const QImage* image = cachedSymbol(name, style, devicePixelRatio);
    return image ? QPixmap::fromImage(*image) : QPixmap();
}

bool Symbols::draw(QPainter& painter, std::string_view name, const QPointF& centre, const SymbolStyle& style) {
    // The ratio comes from the painter's device, so the same symbol drawn on screens of scale 1
    // and 2 uses two cache entries.
    const double dpr = devicePixelRatio(painter);
    const QImage* symbol = cachedSymbol(name, style, dpr);
    if (!symbol) return false;
    // Example of the snap: centre x 10.3, logical width 18, ratio 2 gives (10.3 − 9) × 2 = 2.6,
    // rounded to 3, so the left edge is at 1.5.
    const QSizeF size = QSizeF(symbol->size()) / dpr;
    // Whole device pixels, so strokes land where they did when the image was made.
    const QPointF topLeft(std::round((centre.x() - size.width() / 2) * dpr) / dpr,
                          std::round((centre.y() - size.height() / 2) * dpr) / dpr);
    painter.drawImage(topLeft, *symbol);
    return true;
}

// Centres the symbol on the frame; the frame's size does not scale it.
bool Symbols::draw(QPainter& painter, std::string_view name, const QRectF& frame, const SymbolStyle& style) {
    return draw(painter, name, frame.center(), style);
}

}  // namespace pelmora::platform

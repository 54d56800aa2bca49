/*
 * Loads the interface font once from a fixed file, falling back to the system's general font, at
 * one pixel per design unit. Font objects then scale design-unit outlines and advances by
 * pixelSize over that design size. glyphPath lays the glyphs along their kerned advances in y-down
 * pixels, and glyphBounds and path turn that result into y-up space.
 */
#include "platform/graphics/Font.h"

#include <cmath>

#include <QFontDatabase>

#include "platform/store/RegularFile.h"

namespace pelmora::platform {

namespace {

const char* const interfaceFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// 64 << 20 bytes, the 64 MB cap on a font file.
constexpr std::size_t fontFileLimit = std::size_t(64) << 20;

// Read once and shared read-only; QByteArray copies share the bytes.
const QByteArray& interfaceFontData() {
    // A function-local static, so the file is read once on first use; the language makes that
    // initialisation thread-safe.
    static const QByteArray data = readFontFile(interfaceFontFile);
    return data;
}

// Qt keeps glyph metrics in 1/64 pixel; at one pixel per design unit that is exact.
QRawFont designFont() {
    QRawFont font;
    if (!interfaceFontData().isEmpty()) font.loadFromData(interfaceFontData(), 1000, QFont::PreferNoHinting);
    if (!font.isValid()) font = QRawFont::fromFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    // Resetting the pixel size to unitsPerEm makes one pixel equal one design unit, which unit()
    // then divides by.
    if (font.isValid() && font.unitsPerEm() > 0) font.setPixelSize(font.unitsPerEm());
    return font;
}

}  // namespace

QByteArray readFontFile(const std::filesystem::path& file) {
    std::string bytes;
    if (readRegularFile(file, fontFileLimit, bytes) != FileReadOutcome::read) return {};
    return QByteArray::fromStdString(bytes);
}

std::optional<Font> Font::userInterface(double pixelSize) {
    if (!(pixelSize > 0) || !std::isfinite(pixelSize)) return std::nullopt;
    QRawFont design = designFont();
    if (!design.isValid() || !(design.pixelSize() > 0)) return std::nullopt;
    return Font(std::move(design), pixelSize);
}

QPainterPath Font::glyphPath(const QString& text) const {
    const QList<quint32> glyphs = design_.glyphIndexesForString(text);
    const QList<QPointF> advances =
        design_.advancesForGlyphIndexes(glyphs, QRawFont::KernedAdvances | QRawFont::UseDesignMetrics);
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    QPointF pen(0, 0);
    for (qsizetype i = 0; i < glyphs.size(); ++i) {
        path.addPath(design_.pathForGlyph(glyphs[i]).translated(pen));
        // If there are fewer advances than glyphs, the remaining glyphs stay at the last pen
        // position.
        if (i < advances.size()) pen += advances[i];
    }
    return QTransform::fromScale(unit(), unit()).map(path);
}

double Font::advanceWidth(const QString& text) const {
    const QList<quint32> glyphs = design_.glyphIndexesForString(text);
    double width = 0;
    for (const QPointF& a : design_.advancesForGlyphIndexes(glyphs, QRawFont::KernedAdvances | QRawFont::UseDesignMetrics))
        width += a.x();
    return width * unit();
}

Rect Font::glyphBounds(const QString& text) const {
    const QRectF box = glyphPath(text).boundingRect();  // y down from the baseline
    // The y-down box's bottom becomes the y-up minimum: ink from 700 above to 200 below the
    // baseline (y -700 to 200) gives origin y -200 and height 900.
    return {box.x(), -box.bottom(), box.width(), box.height()};
}

Path Font::path(const QString& text, Point origin) const {
    // Glyph outlines grow downward from the baseline; flip them into the y-up space.
    const QTransform toUp(1, 0, 0, -1, origin.x, origin.y);
    return Path::fromQPainterPath(toUp.map(glyphPath(text)));
}

}  // namespace pelmora::platform

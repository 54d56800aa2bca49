/*
 * Loads the font files once, from fixed paths, into Qt's application font database and builds
 * every view's QFont from the family names they register. The first call to any family getter or
 * to loaded runs the load. makeFont sets one configuration on each font: family list, no hinting,
 * antialiasing, a whole pixel size, weight and tracking. Named text styles are rows of a size and
 * weight table indexed by the enum.
 */
#include "platform/ui/ViewFonts.h"

#include <array>
#include <cmath>

#include <QFontDatabase>
#include <QStringList>

#include "platform/graphics/Font.h"

namespace pelmora::platform {

namespace {

const char* const interFolder = "/usr/share/fonts/opentype/inter/";
const char* const dejaVuFolder = "/usr/share/fonts/truetype/dejavu/";

const std::array<const char*, 9> interFiles = {
    "Inter-Thin.otf",   "Inter-ExtraLight.otf", "Inter-Light.otf",
    "Inter-Regular.otf", "Inter-Medium.otf",    "Inter-SemiBold.otf",
    "Inter-Bold.otf",   "Inter-ExtraBold.otf",  "Inter-Black.otf"};

// `complete` turns false as soon as any file fails, even when a family name was still found from
// another file.
struct LoadedFamilies {
    QString inter;
    QString digits;
    QString monospaced;
    bool complete = true;
};

// Qt would open the file itself, waiting forever on a named pipe; the bytes are read here.
QString addFont(const QString& path, bool& complete) {
    const QByteArray data = readFontFile(std::filesystem::path(path.toStdString()));
    const int id = data.isEmpty() ? -1 : QFontDatabase::addApplicationFontFromData(data);
    const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty()) {
        complete = false;
        return {};
    }
    return families.first();
}

const LoadedFamilies& families() {
    // Runs once, on first use; a static local's initialisation is done a single time.
    static const LoadedFamilies loaded = [] {
        LoadedFamilies f;
        for (const char* file : interFiles) {
            const QString family = addFont(QString(interFolder) + file, f.complete);
            // The first Inter file that loads supplies the family name; the others are only
            // registered.
            if (f.inter.isEmpty()) f.inter = family;
        }
        f.digits = addFont(QString(dejaVuFolder) + "DejaVuSans.ttf", f.complete);
        // The bold files are only registered, so their family's bold weights can be drawn from
        // them.
        addFont(QString(dejaVuFolder) + "DejaVuSans-Bold.ttf", f.complete);
        f.monospaced = addFont(QString(dejaVuFolder) + "DejaVuSansMono.ttf", f.complete);
        addFont(QString(dejaVuFolder) + "DejaVuSansMono-Bold.ttf", f.complete);
        return f;
    }();
    return loaded;
}

// Later families in the list cover characters the first lacks. The size is rounded to a whole
// pixel, half away from zero, with a floor of 1: 12.5 gives 13.
QFont makeFont(const QStringList& families, double pixelSize, FontWeight weight, double tracking) {
    QFont font;
    font.setFamilies(families);
    // Unhinted outlines: the same shapes and widths at scale 1 and 2, whatever fontconfig says.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferAntialias);
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixelSize))));
    font.setWeight(static_cast<QFont::Weight>(ViewFonts::qtWeight(weight)));
    font.setLetterSpacing(QFont::AbsoluteSpacing, tracking);
    return font;
}

// Sizes and weights of the named styles, in the design's order.
constexpr std::array<TextStyleMetrics, 11> styleTable = {{
    {26, FontWeight::regular},   // largeTitle
    {22, FontWeight::regular},   // title
    {17, FontWeight::regular},   // title2
    {15, FontWeight::regular},   // title3
    {13, FontWeight::semibold},  // headline
    {13, FontWeight::regular},   // body
    {12, FontWeight::regular},   // callout
    {11, FontWeight::regular},   // subheadline
    {10, FontWeight::regular},   // footnote
    {10, FontWeight::regular},   // caption
    {10, FontWeight::medium},    // caption2
}};

}  // namespace

int ViewFonts::qtWeight(FontWeight weight) {
    // Indexed by the enum's position: regular, the fourth weight, maps to 400.
    constexpr std::array<int, 9> weights = {100, 200, 300, 400, 500, 600, 700, 800, 900};
    return weights[static_cast<size_t>(weight)];
}

double ViewFonts::tracking(double pixelSize) {
    // Inter's published dynamic-metrics curve, in ems, turned into pixels.
    const double em = -0.0223 + 0.185 * std::exp(-0.1745 * pixelSize);
    return std::round(em * pixelSize * 100) / 100;
}

QFont ViewFonts::system(double pixelSize, FontWeight weight) {
    return makeFont({interFamily(), digitsFamily()}, pixelSize, weight, tracking(pixelSize));
}

// No tracking, so every digit keeps DejaVu's equal advance.
QFont ViewFonts::monospacedDigits(double pixelSize, FontWeight weight) {
    return makeFont({digitsFamily()}, pixelSize, weight, 0);
}

QFont ViewFonts::monospaced(double pixelSize, FontWeight weight) {
    return makeFont({monospacedFamily()}, pixelSize, weight, 0);
}

// The 11 rows follow the 11 enum values in order.
TextStyleMetrics ViewFonts::metrics(TextStyle style) { return styleTable[static_cast<size_t>(style)]; }

QFont ViewFonts::style(TextStyle style) { return system(metrics(style).pixelSize, metrics(style).weight); }

// Keeps the style's size and replaces only its weight.
QFont ViewFonts::style(TextStyle style, FontWeight weight) { return system(metrics(style).pixelSize, weight); }

QString ViewFonts::interFamily() { return families().inter; }
QString ViewFonts::digitsFamily() { return families().digits; }
QString ViewFonts::monospacedFamily() { return families().monospaced; }
bool ViewFonts::loaded() { return families().complete; }

}  // namespace pelmora::platform

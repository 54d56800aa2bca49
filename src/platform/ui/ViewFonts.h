#pragma once

#include <QFont>

namespace pelmora::platform {

// The weights of the design's system font, lightest first.
enum class FontWeight { ultraLight, thin, light, regular, medium, semibold, bold, heavy, black };

// The named text styles of the design.
enum class TextStyle {
    largeTitle, title, title2, title3, headline, body, callout, subheadline, footnote, caption, caption2
};

// One row of the text-style table: size in pixels (a design point is one pixel at scale 1)
// and the style's own weight.
struct TextStyleMetrics {
    double pixelSize;
    FontWeight weight;
    bool operator==(const TextStyleMetrics&) const = default;
};

// Fonts of every view. The system font is Inter; digits that must not jitter use DejaVu Sans,
// whose digits all share one advance; DejaVu Sans also supplies ⌘ ⇧ ⌫ and anything else Inter
// lacks. The font files are loaded from the Debian paths on first use, so sizes and widths
// don't depend on what fontconfig happens to prefer. Main thread only.
class ViewFonts {
public:
    // The system font at `pixelSize` pixels and `weight`, with the size's own tracking.
    static QFont system(double pixelSize, FontWeight weight = FontWeight::regular);
    // The same, for read-outs whose digits must keep their place as the number changes.
    static QFont monospacedDigits(double pixelSize, FontWeight weight = FontWeight::regular);
    // The monospaced font (DejaVu Sans Mono).
    static QFont monospaced(double pixelSize, FontWeight weight = FontWeight::regular);
    // A named text style, optionally at another weight.
    static QFont style(TextStyle style);
    static QFont style(TextStyle style, FontWeight weight);
    static TextStyleMetrics metrics(TextStyle style);

    // Letter spacing in pixels that keeps Inter as even at `pixelSize` as at its design size:
    // a little looser below 12 px, tighter for titles.
    static double tracking(double pixelSize);
    static int qtWeight(FontWeight weight);

    // The family names the loaded files registered; empty when a file was missing.
    static QString interFamily();
    static QString digitsFamily();
    static QString monospacedFamily();
    // True when every font file could be loaded.
    static bool loaded();
};

}  // namespace pelmora::platform

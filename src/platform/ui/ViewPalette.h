#pragma once

#include <QColor>
#include <QObject>

class QPainter;
class QPalette;
class QRectF;

namespace pelmora::platform {

// Named colours of the design that follow light and dark.
enum class NamedColor { red, orange, yellow, green, teal, blue, indigo, purple, pink, gray };

// Every colour a view paints with, resolved for one appearance. Dark when the palette's
// window colour is dark. Foreground levels are the palette's text colour at fixed opacities;
// the accent is the palette's highlight.
struct ViewPalette {
    bool isDark = false;
    QColor primary;
    QColor secondary;
    QColor tertiary;
    QColor quaternary;
    QColor separator;
    QColor accent;
    // The accent for text, links and glyphs drawn straight on the window or its material:
    // moved towards the text colour until it reads as well as body text should (4.5:1), since
    // many dark themes keep a highlight meant for fills behind white text.
    QColor accentText;
    QColor onAccent;
    QColor windowBackground;
    QColor controlBackground;
    // The body of popovers and floating panels: a step lighter than the window.
    QColor popoverBackground;
    // The translucent material's fill and its one-device-pixel hairline.
    QColor materialFill;
    QColor materialHairline;

    static ViewPalette from(const QPalette& palette);
    // The application palette's colours.
    static ViewPalette current();

    QColor named(NamedColor color) const;
    // The accent for text standing on `background` (opaque) rather than on the window, such
    // as an accent-tinted plate: moved towards the text colour until it reads as body text.
    QColor accentTextOn(const QColor& background) const;
    // `color` at `opacity` times its own alpha.
    static QColor withOpacity(QColor color, double opacity);
    // `top` laid over the opaque `bottom`: the opaque colour that shows.
    static QColor composited(const QColor& top, const QColor& bottom);

    // The stand-in for a translucent material: the fill, then a hairline one device pixel wide
    // just inside `rect`, both following `radius`.
    void paintMaterial(QPainter& painter, const QRectF& rect, double radius) const;
};

// The lightness below which a window colour counts as dark.
bool isDarkWindowColor(const QColor& window);

// The contrast ratio of two opaque colours, from 1 (the same) to 21 (black on white).
double contrastRatio(const QColor& a, const QColor& b);

// Tells views when the application's palette changed, so they rebuild their ViewPalette.
// One instance per application; made on first use.
class ViewPaletteWatcher : public QObject {
    Q_OBJECT
public:
    static ViewPaletteWatcher& shared();

signals:
    void paletteChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ViewPaletteWatcher();
};

// Light and dark palettes close to those of a well-made Linux desktop, used by tests and
// pictures to show both appearances.
QPalette lightViewPalette();
QPalette darkViewPalette();

}  // namespace pelmora::platform

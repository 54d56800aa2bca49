/*
 * Derives the views' colours from a QPalette, using its Active group only. The foreground levels
 * are the window text at falling opacities, the accent text is pushed towards the text colour
 * until it reads against the window, and there are popover and material colours with a hairline.
 * ViewPalette::current rebuilds all of this from the application palette on each call, and
 * ViewPaletteWatcher signals when that palette changes so views can re-read it. Also supplies two
 * fixed palettes, one light and one dark, and per-mode named colours.
 */
#include "platform/ui/ViewPalette.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>

#include "platform/ui/DevicePixels.h"

namespace pelmora::platform {

namespace {

// Opacity of each foreground level over the palette's text colour.
constexpr double primaryOpacity = 0.88;
constexpr double secondaryOpacity = 0.56;
constexpr double tertiaryOpacity = 0.30;
constexpr double quaternaryOpacity = 0.12;
constexpr double lightSeparatorOpacity = 0.12;
constexpr double darkSeparatorOpacity = 0.16;
// Nothing blurs what lies under a window's material here, so it covers nearly all of it: text
// behind a tool card must not be readable through it.
constexpr double materialOpacity = 0.97;
// The least contrast ratio readableOn accepts, the WCAG level for normal text.
constexpr double readableContrast = 4.5;
constexpr double lightHairlineOpacity = 0.14;
constexpr double darkHairlineOpacity = 0.22;
// HSL lightness on Qt's 0–255 scale; below this a window counts as dark.
constexpr int darkLightnessLimit = 128;
// A dark popover is moved 7 % of the way from the window colour towards white.
constexpr double darkPopoverLift = 0.07;

// Per-channel straight-line mix in sRGB: t = 0 gives `a` and t = 1 gives `b`. The result is always
// opaque.
QColor mixed(const QColor& a, const QColor& b, double t) {
    return QColor::fromRgbF(static_cast<float>(a.redF() + (b.redF() - a.redF()) * t),
                            static_cast<float>(a.greenF() + (b.greenF() - a.greenF()) * t),
                            static_cast<float>(a.blueF() + (b.blueF() - a.blueF()) * t));
}

struct NamedPair {
    QRgb light;
    QRgb dark;
};

// Saturated enough for white glyphs on top in light mode; lighter in dark mode so coloured
// text stays readable on a dark window.
constexpr std::array<NamedPair, 10> namedColors = {{
    {0xe01b24, 0xff6b6b},  // red
    {0xe66100, 0xffa348},  // orange
    {0xe5a50a, 0xf8d34a},  // yellow
    {0x26a269, 0x57e389},  // green
    {0x2190a4, 0x5bc8dd},  // teal
    {0x1c71d8, 0x78aeed},  // blue
    {0x4a55c7, 0x8f98f0},  // indigo
    {0x9141ac, 0xdc8add},  // purple
    {0xd56199, 0xf49ac1},  // pink
    {0x77767b, 0x9a9996},  // gray
}};

}  // namespace

bool isDarkWindowColor(const QColor& window) { return window.lightness() < darkLightnessLimit; }

// WCAG relative luminance; the ratio runs from 1 to 21, whichever colour comes first, and alpha is
// ignored. Black on white gives 1.05 / 0.05 = 21.
double contrastRatio(const QColor& a, const QColor& b) {
    const auto luminance = [](const QColor& c) {
        const auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

namespace {

// Steps 5 % at a time from `color` towards `towards` until the ratio reaches 4.5 or t passes 1,
// and returns the last mix tried, even if it still falls short. An already readable colour is
// returned unchanged, alpha included; any mix is opaque.
QColor readableOn(const QColor& color, const QColor& background, const QColor& towards) {
    QColor result = color;
    for (double t = 0.05; contrastRatio(result, background) < readableContrast && t <= 1.0; t += 0.05) {
        result = mixed(color, towards, t);
    }
    return result;
}

}  // namespace

// `primary` carries 88 % alpha; making it opaque lets the mix head for the full text colour.
QColor ViewPalette::accentTextOn(const QColor& background) const {
    QColor text = primary;
    text.setAlpha(255);
    return readableOn(accent, background, text);
}

// The top colour's alpha is the mix amount: alpha 0 gives `bottom`, 1 gives top's RGB. The
// bottom's own alpha is ignored.
QColor ViewPalette::composited(const QColor& top, const QColor& bottom) {
    return mixed(bottom, QColor(top.red(), top.green(), top.blue()), top.alphaF());
}

// Multiplies the colour's existing alpha: 0.88 on a colour at 50 % gives 44 %.
QColor ViewPalette::withOpacity(QColor color, double opacity) {
    color.setAlphaF(static_cast<float>(color.alphaF() * opacity));
    return color;
}

ViewPalette ViewPalette::from(const QPalette& palette) {
    ViewPalette p;
    p.windowBackground = palette.color(QPalette::Active, QPalette::Window);
    p.isDark = isDarkWindowColor(p.windowBackground);
    const QColor text = palette.color(QPalette::Active, QPalette::WindowText);
    p.primary = withOpacity(text, primaryOpacity);
    p.secondary = withOpacity(text, secondaryOpacity);
    p.tertiary = withOpacity(text, tertiaryOpacity);
    p.quaternary = withOpacity(text, quaternaryOpacity);
    p.separator = withOpacity(text, p.isDark ? darkSeparatorOpacity : lightSeparatorOpacity);
    p.accent = palette.color(QPalette::Active, QPalette::Highlight);
    p.accentText = readableOn(p.accent, p.windowBackground, text);
    p.onAccent = palette.color(QPalette::Active, QPalette::HighlightedText);
    p.controlBackground = palette.color(QPalette::Active, QPalette::Base);
    // A light popover uses the Base colour; a dark one is the window lifted towards white.
    p.popoverBackground = p.isDark ? mixed(p.windowBackground, Qt::white, darkPopoverLift) : p.controlBackground;
    p.materialFill = withOpacity(p.windowBackground, materialOpacity);
    p.materialHairline = withOpacity(text, p.isDark ? darkHairlineOpacity : lightHairlineOpacity);
    return p;
}

ViewPalette ViewPalette::current() { return from(QApplication::palette()); }

QColor ViewPalette::named(NamedColor color) const {
    const NamedPair& pair = namedColors[static_cast<size_t>(color)];
    return QColor::fromRgb(isDark ? pair.dark : pair.light);
}

// Fills the rounded body, then strokes the hairline just inside it; save and restore leave the
// caller's pen, brush and hints as they were.
void ViewPalette::paintMaterial(QPainter& painter, const QRectF& rect, double radius) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath body;
    body.addRoundedRect(rect, radius, radius);
    painter.fillPath(body, materialFill);
    // One device pixel wide, centred half of it inside the edge so it covers whole pixels.
    const double pixel = 1.0 / devicePixelRatio(painter);
    const double half = pixel / 2;
    QPainterPath edge;
    edge.addRoundedRect(rect.adjusted(half, half, -half, -half), radius - half, radius - half);
    painter.setPen(QPen(materialHairline, pixel));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(edge);
    painter.restore();
}

// Created on the first call and never deleted here; it watches only if an application object
// exists at that moment.
ViewPaletteWatcher& ViewPaletteWatcher::shared() {
    static ViewPaletteWatcher* watcher = new ViewPaletteWatcher();
    return *watcher;
}

ViewPaletteWatcher::ViewPaletteWatcher() {
    if (QCoreApplication* app = QCoreApplication::instance()) {
        setParent(app);
        app->installEventFilter(this);
    }
}

// Returns false, so the palette change still reaches everything else.
bool ViewPaletteWatcher::eventFilter(QObject* watched, QEvent* event) {
    if (watched == QCoreApplication::instance() && event->type() == QEvent::ApplicationPaletteChange)
        emit paletteChanged();
    return false;
}

namespace {

struct PaletteColours {
    QColor window, text, base, alternateBase, button;
};

// One text colour serves WindowText, Text and ButtonText; the placeholder is it at the tertiary
// opacity, and the highlight pair is the same in both palettes.
QPalette makePalette(const PaletteColours& c) {
    QPalette p;
    p.setColor(QPalette::Window, c.window);
    p.setColor(QPalette::WindowText, c.text);
    p.setColor(QPalette::Base, c.base);
    p.setColor(QPalette::AlternateBase, c.alternateBase);
    p.setColor(QPalette::Text, c.text);
    p.setColor(QPalette::Button, c.button);
    p.setColor(QPalette::ButtonText, c.text);
    p.setColor(QPalette::Highlight, QColor(0x35, 0x84, 0xe4));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::ToolTipBase, c.window);
    p.setColor(QPalette::ToolTipText, c.text);
    p.setColor(QPalette::PlaceholderText, ViewPalette::withOpacity(c.text, tertiaryOpacity));
    return p;
}

}  // namespace

QPalette lightViewPalette() {
    return makePalette({QColor(0xfa, 0xfa, 0xfa), QColor(0x1e, 0x1e, 0x20), Qt::white, QColor(0xf2, 0xf2, 0xf3),
                        QColor(0xec, 0xec, 0xee)});
}

QPalette darkViewPalette() {
    return makePalette({QColor(0x24, 0x24, 0x27), QColor(0xf4, 0xf4, 0xf5), QColor(0x1c, 0x1c, 0x1e),
                        QColor(0x2c, 0x2c, 0x30), QColor(0x36, 0x36, 0x3a)});
}

}  // namespace pelmora::platform

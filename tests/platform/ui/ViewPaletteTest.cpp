/*
 * Checks the colours ViewPalette derives from a QPalette, using the light and dark fixture
 * palettes, sometimes with the Highlight role replaced. It covers dark detection, the four
 * foreground levels, a material that hides what is drawn under it, and accent text that keeps the
 * highlight's hue while reaching a contrast ratio of at least 4.5 on the window or on another
 * backdrop. It also covers the compositing and contrast helpers, and a shared watcher that signals
 * whenever the application palette is replaced.
 */
#include "platform/ui/ViewPalette.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace pelmora::platform {
namespace {

TEST(ViewPalette, IsDarkWhenTheWindowColourIsDark) {
    EXPECT_FALSE(ViewPalette::from(lightViewPalette()).isDark);
    EXPECT_TRUE(ViewPalette::from(darkViewPalette()).isDark);
}

TEST(ViewPalette, ForegroundLevelsAreTheTextColourAtFallingOpacities) {
    for (const QPalette& palette : {lightViewPalette(), darkViewPalette()}) {
        const ViewPalette p = ViewPalette::from(palette);
        const QColor text = palette.color(QPalette::WindowText);
        // rgb() drops alpha, so this requires only the same colour as the window text; the opacity
        // order is checked on the next lines.
        for (const QColor& level : {p.primary, p.secondary, p.tertiary, p.quaternary}) EXPECT_EQ(level.rgb(), text.rgb());
        EXPECT_GT(p.primary.alpha(), p.secondary.alpha());
        EXPECT_GT(p.secondary.alpha(), p.tertiary.alpha());
        EXPECT_GT(p.tertiary.alpha(), p.quaternary.alpha());
        EXPECT_EQ(p.accent, palette.color(QPalette::Highlight));
    }
}

// Draws black and white text stand-ins under the material and answers how far apart they
// come out through it, in levels of one channel.
int showThrough(const ViewPalette& p) {
    // The two fills below cover the whole 40 x 20 picture, black on the left half and white on the
    // right. A sample at (10, 10) or (30, 10) therefore sees only the material laid over one of
    // them.
    QImage picture(40, 20, QImage::Format_ARGB32_Premultiplied);
    picture.fill(p.windowBackground);
    QPainter painter(&picture);
    painter.fillRect(0, 0, 20, 20, Qt::black);
    painter.fillRect(20, 0, 20, 20, Qt::white);
    // The material's rectangle reaches 10 pixels past the picture on every side, so both sample
    // points lie well inside it.
    p.paintMaterial(painter, QRectF(-10, -10, 60, 40), 4);
    painter.end();
    // Compares one channel only. 0 means the material shows nothing of what is beneath it, and 255
    // means it is fully see-through.
    return std::abs(qGreen(picture.pixel(10, 10)) - qGreen(picture.pixel(30, 10)));
}

TEST(ViewPalette, MaterialHidesTheTextUnderItWhereNothingBlursIt) {
    for (const QPalette& palette : {lightViewPalette(), darkViewPalette()}) {
        const ViewPalette p = ViewPalette::from(palette);
        // Compared by rgb(), so the fill may carry its own opacity but must have the window
        // background's colour.
        EXPECT_EQ(p.materialFill.rgb(), p.windowBackground.rgb());
        // Black on white under a card shows as a step of a few levels at most: not readable.
        EXPECT_LE(showThrough(p), 10) << p.isDark;
    }
}

TEST(ViewPalette, AccentTextReadsOnTheWindowWhateverTheThemesHighlight) {
    struct Case {
        const char* what;
        QPalette palette;
        QColor highlight;
    };
    const Case cases[] = {
        {"light, the usual blue", lightViewPalette(), QColor(0x35, 0x84, 0xe4)},
        {"dark, the usual blue", darkViewPalette(), QColor(0x35, 0x84, 0xe4)},
        {"dark, a deep blue meant for fills", darkViewPalette(), QColor(0x1d, 0x3f, 0x8a)},
        {"light, a pale highlight", lightViewPalette(), QColor(0x9c, 0xc8, 0xff)},
    };
    // Taken by value because the loop changes c.palette and the array is const.
    for (Case c : cases) {
        c.palette.setColor(QPalette::Highlight, c.highlight);
        const ViewPalette p = ViewPalette::from(c.palette);
        EXPECT_EQ(p.accent, c.highlight) << c.what;   // fills keep the theme's own colour
        // 4.5 is the bar that every accent-text check in this file uses.
        EXPECT_GE(contrastRatio(p.accentText, p.windowBackground), 4.5) << c.what;
        // Still the accent's hue, not plain text.
        EXPECT_NEAR(p.accentText.hsvHue(), c.highlight.hsvHue(), 8) << c.what;
    }
    // A highlight that already reads is left as it is.
    QPalette readable = darkViewPalette();
    // This colour meets the bar already, so accentText must come back unchanged rather than being
    // pushed further.
    readable.setColor(QPalette::Highlight, QColor(0x78, 0xae, 0xed));
    EXPECT_EQ(ViewPalette::from(readable).accentText, QColor(0x78, 0xae, 0xed));
}

TEST(ViewPalette, AccentTextOnAnotherBackdropReadsThereToo) {
    struct Case {
        const char* what;
        QPalette palette;
        QColor highlight;
        QColor backdrop;
    };
    const Case cases[] = {
        {"light, an accent-tinted plate", lightViewPalette(), QColor(0x35, 0x84, 0xe4), QColor(0xd9, 0xe6, 0xf5)},
        {"dark, a lighter card", darkViewPalette(), QColor(0x35, 0x84, 0xe4), QColor(0x3a, 0x3a, 0x3e)},
        {"dark, a deep blue plate", darkViewPalette(), QColor(0x1c, 0x3a, 0x8c), QColor(0x2e, 0x33, 0x42)},
    };
    for (Case c : cases) {
        c.palette.setColor(QPalette::Highlight, c.highlight);
        const ViewPalette p = ViewPalette::from(c.palette);
        // The window's accent text alone falls short on these backdrops.
        EXPECT_LT(contrastRatio(p.accentText, c.backdrop), 4.5) << c.what;
        const QColor text = p.accentTextOn(c.backdrop);
        EXPECT_GE(contrastRatio(text, c.backdrop), 4.5) << c.what;
        EXPECT_NEAR(text.hsvHue(), c.highlight.hsvHue(), 8) << c.what;
    }
}

TEST(ViewPalette, ACompositedColourIsTheTopAtItsOpacityOverTheBottom) {
    EXPECT_EQ(ViewPalette::composited(QColor(255, 255, 255, 0), QColor(10, 20, 30)), QColor(10, 20, 30));
    EXPECT_EQ(ViewPalette::composited(QColor(200, 100, 0), QColor(10, 20, 30)), QColor(200, 100, 0));
    // White at alpha 128 over black: 255 x 128 / 255 gives a red of about 128, and the result is
    // opaque.
    const QColor half = ViewPalette::composited(QColor(255, 255, 255, 128), QColor(0, 0, 0));
    EXPECT_NEAR(half.red(), 128, 1);
    EXPECT_EQ(half.alpha(), 255);
}

TEST(ViewPalette, ContrastRatioRunsFromOneToTwentyOne) {
    EXPECT_NEAR(contrastRatio(Qt::black, Qt::white), 21.0, 0.01);
    EXPECT_NEAR(contrastRatio(Qt::white, Qt::black), 21.0, 0.01);
    EXPECT_NEAR(contrastRatio(QColor(0x77, 0x77, 0x77), QColor(0x77, 0x77, 0x77)), 1.0, 0.001);
    // This grey lands just above 4.5, the threshold the accent tests rely on.
    EXPECT_NEAR(contrastRatio(QColor(0x76, 0x76, 0x76), Qt::white), 4.54, 0.02);
}

TEST(ViewPalette, NamedColoursAreLighterInDarkMode) {
    const ViewPalette light = ViewPalette::from(lightViewPalette());
    const ViewPalette dark = ViewPalette::from(darkViewPalette());
    for (NamedColor c : {NamedColor::red, NamedColor::orange, NamedColor::blue, NamedColor::gray})
        EXPECT_GT(dark.named(c).lightness(), light.named(c).lightness());
}

// This test changes the application-wide palette, then restores it so later tests see the
// original. That gives two replacements, and so two signals.
TEST(ViewPalette, WatcherTellsWhenTheApplicationPaletteChanges) {
    const QPalette before = QApplication::palette();
    QSignalSpy changed(&ViewPaletteWatcher::shared(), &ViewPaletteWatcher::paletteChanged);
    QApplication::setPalette(darkViewPalette());
    EXPECT_TRUE(ViewPalette::current().isDark);
    QApplication::setPalette(before);
    EXPECT_EQ(changed.count(), 2);
}

}  // namespace
}  // namespace pelmora::platform

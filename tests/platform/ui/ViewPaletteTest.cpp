#include "platform/ui/ViewPalette.h"

#include <QApplication>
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
        for (const QColor& level : {p.primary, p.secondary, p.tertiary, p.quaternary}) EXPECT_EQ(level.rgb(), text.rgb());
        EXPECT_GT(p.primary.alpha(), p.secondary.alpha());
        EXPECT_GT(p.secondary.alpha(), p.tertiary.alpha());
        EXPECT_GT(p.tertiary.alpha(), p.quaternary.alpha());
        EXPECT_EQ(p.accent, palette.color(QPalette::Highlight));
    }
}

TEST(ViewPalette, MaterialIsTheWindowColourSeenThrough) {
    const ViewPalette p = ViewPalette::from(darkViewPalette());
    EXPECT_EQ(p.materialFill.rgb(), p.windowBackground.rgb());
    EXPECT_NEAR(p.materialFill.alphaF(), 0.85, 0.01);
}

TEST(ViewPalette, NamedColoursAreLighterInDarkMode) {
    const ViewPalette light = ViewPalette::from(lightViewPalette());
    const ViewPalette dark = ViewPalette::from(darkViewPalette());
    for (NamedColor c : {NamedColor::red, NamedColor::orange, NamedColor::blue, NamedColor::gray})
        EXPECT_GT(dark.named(c).lightness(), light.named(c).lightness());
}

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

#include <cmath>

#include <QString>
#include <gtest/gtest.h>

#include "platform/graphics/Font.h"
#include "platform/graphics/GraphicsTestSupport.h"
#include "render/FrameRenderer.h"
#include "render/SyntheticImages.h"

namespace pelmora {
namespace {

using FrameRenderer::BrowserBarLayout;
using platform::Image;
using platform::Pixel8;
using platform::Rect;
using platform::testing_support::at;
using platform::testing_support::near;
using platform::testing_support::premultiplied;
using testing::solidImage;

const Pixel8 lightGrey{200, 200, 200, 255};

// The tool bar of a shot framed as a browser at scale 1, as the chrome lays it out.
struct Framed {
    FrameGeometry geometry;
    BrowserBarLayout tools;
    Image image;
};

Framed browser(int w, int h, bool render = true) {
    const FrameGeometry g = FrameRenderer::geometry({double(w), double(h)}, FrameStyle::browser);
    // The buttons end 5.59 diameters from the bar's left end.
    const double lightsEnd = g.barRect.minX() + 5.59 * 0.0208 * g.unit;
    Framed f{g, FrameRenderer::browserBarLayout(g.barRect, g.unit, lightsEnd), {}};
    if (render) f.image = FrameRenderer::framed(FrameStyle::browser, solidImage(w, h, lightGrey), 1, 0, 1);
    return f;
}

// The bar's own gradient at the centre of pixel row yUp, light variant.
Pixel8 barPixel(const Rect& bar, int yUp) {
    const auto& p = FrameRenderer::ChromePalette::light();
    const double t = (bar.maxY() - (yUp + 0.5)) / bar.height();
    const double v = p.barTop.red + (p.barBottom.red - p.barTop.red) * t;
    return premultiplied(v, v, v, 1);
}

double placeholderWidth(double fontSize) {
    const auto font = platform::Font::userInterface(fontSize);
    return font ? font->glyphBounds(QString::fromUtf8(FrameRenderer::placeholderText)).width() : 0;
}

TEST(BrowserBar, LayoutFollowsTheUnit) {
    // 1440 x 900: unit 1138.42, bar y 900 to 1002.
    const Framed f = browser(1440, 900, false);
    const BrowserBarLayout& t = f.tools;
    EXPECT_NEAR(t.k, 1.973, 0.001);
    EXPECT_NEAR(t.iconSize, 16.77, 0.01);
    EXPECT_NEAR(t.lineWidth, 2.86, 0.01);
    EXPECT_EQ(t.middleY, 951);
    ASSERT_TRUE(t.showsIcons);
    const double centres[] = {192.55, 267.53, 322.79, 1229.85, 1304.83, 1379.82};
    for (size_t i = 0; i < 6; ++i) EXPECT_NEAR(t.iconCentres[i], centres[i], 0.01) << "icon " << i;
    ASSERT_TRUE(t.field);
    // 0.42 of the width wins over the room between the icons.
    EXPECT_NEAR(t.field->minX(), 417.6, 1e-9);
    EXPECT_NEAR(t.field->width(), 604.8, 1e-9);
    EXPECT_NEAR(t.field->height(), 59.2, 0.01);
    EXPECT_NEAR(t.field->midY(), 951, 1e-9);
    EXPECT_NEAR(t.fieldCorner, 15.79, 0.01);
    EXPECT_NEAR(t.fontSize, 25.65, 0.01);
    EXPECT_TRUE(t.textOrigin);

    // A line width never below one frame unit.
    EXPECT_EQ(FrameRenderer::browserBarLayout({0, 0, 2000, 5}, 100, 0).lineWidth, 1);
}

TEST(BrowserBar, PartsAreDroppedWhenTheBarIsTooNarrow) {
    // 400 x 1600: no room between the icons, so only the buttons show.
    const Framed bare = browser(400, 1600);
    EXPECT_FALSE(bare.tools.showsIcons);
    EXPECT_FALSE(bare.tools.field);
    const Rect& bar = bare.geometry.barRect;
    const int m = int(bar.midY());
    const int lightsEnd = int(std::ceil(5.59 * 0.0208 * bare.geometry.unit));
    for (int x = lightsEnd + 1; x < 398; ++x)
        ASSERT_TRUE(near(at(bare.image, x, m), barPixel(bar, m), 1)) << "column " << x;

    // 500 x 1000: the icons, but the field would be narrower than 60 k.
    const Framed icons = browser(500, 1000);
    ASSERT_TRUE(icons.tools.showsIcons);
    EXPECT_FALSE(icons.tools.field);
    const Rect& bar2 = icons.geometry.barRect;
    const int m2 = int(bar2.midY());
    EXPECT_TRUE(near(at(icons.image, 250, m2), barPixel(bar2, m2), 1)) << "no field in the middle";
    // The share icon's shaft and the plus's bar run through the middle line.
    for (size_t i : {size_t(3), size_t(4)}) {
        const Pixel8 p = at(icons.image, int(icons.tools.iconCentres[i]), m2);
        EXPECT_LT(p.r + 30, barPixel(bar2, m2).r) << "icon " << i << " " << p;
    }
}

TEST(BrowserBar, PlaceholderShowsOnlyWhenItFitsWithRoom) {
    // Widen a 600-pixel-tall shot until the field appears, then until the text fits; the
    // text width is measured by the font engine at the bar's own fractional size.
    const int h = 600;
    int fieldOnly = 0, withText = 0;
    for (int w = 300; w < 2000 && !withText; w += 10) {
        const Framed f = browser(w, h, false);
        if (!f.tools.field) continue;
        const double k = f.tools.k;
        const bool fits = f.tools.field->width() - 26 * k > placeholderWidth(f.tools.fontSize);
        EXPECT_EQ(f.tools.textOrigin.has_value(), fits) << "width " << w;
        if (!fits && !fieldOnly) fieldOnly = w;
        if (fits) withText = w;
    }
    ASSERT_GT(fieldOnly, 0);
    ASSERT_GT(withText, 0);

    // An empty field: one plain grey across its middle.
    const Framed empty = browser(fieldOnly, h);
    const Rect field = *empty.tools.field;
    const int m = int(empty.tools.middleY);
    const double fieldGrey = FrameRenderer::ChromePalette::light().field.red;
    for (int x = int(field.minX() + empty.tools.fieldCorner); x < int(field.maxX() - empty.tools.fieldCorner); ++x)
        ASSERT_TRUE(near(at(empty.image, x, m), premultiplied(fieldGrey, fieldGrey, fieldGrey, 1), 1)) << x;

    // With text: ink inside the field, centred on it, as wide as the measured line.
    const Framed shown = browser(withText + 200, h);
    ASSERT_TRUE(shown.tools.textOrigin);
    const Rect f = *shown.tools.field;
    const Pixel8 plain = premultiplied(fieldGrey, fieldGrey, fieldGrey, 1);
    int left = 1 << 30, right = -1;
    const double corner = shown.tools.fieldCorner;
    for (int y = int(f.minY()) + 1; y < int(f.maxY()) - 1; ++y)
        for (int x = int(f.minX() + corner); x < int(f.maxX() - corner); ++x)
            if (!near(at(shown.image, x, y), plain, 8)) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    ASSERT_GE(right, left) << "no text drawn";
    const double inkWidth = right + 1 - left;
    EXPECT_NEAR(inkWidth, placeholderWidth(shown.tools.fontSize), 2);
    EXPECT_NEAR((left + right + 1) / 2.0, f.midX(), 1.5);
}

TEST(BrowserBar, DarkVariantUsesItsOwnGreys) {
    const Image out = FrameRenderer::framed(FrameStyle::browser, solidImage(1000, 600, {30, 30, 30, 255}), 1, 0, 1);
    const FrameGeometry g = FrameRenderer::geometry({1000, 600}, FrameStyle::browser);
    const BrowserBarLayout t = FrameRenderer::browserBarLayout(g.barRect, g.unit, 5.59 * 0.0208 * g.unit);
    ASSERT_TRUE(t.field);
    const double v = FrameRenderer::ChromePalette::dark().field.red;
    // Just inside the field's left end, clear of the text.
    EXPECT_TRUE(near(at(out, int(t.field->minX() + t.fieldCorner), int(t.middleY)), premultiplied(v, v, v, 1), 1));
}

}  // namespace
}  // namespace pelmora

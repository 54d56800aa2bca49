// Perspective warp and Lanczos scaling of filter images.
#include <cmath>

#include <QPainter>
#include <QTransform>
#include <gtest/gtest.h>

#include "platform/filters/FilterImage.h"
#include "FilterTestSupport.h"

namespace pelmora::platform {
namespace {

using namespace pelmora::platform::testing;


// Smooth enough that two bilinear samplers agree closely, varied enough to show misplacement.
Pixel8 smooth(int x, int y) {
    return {level(127 + 120 * std::sin(x / 9.0)), level(127 + 120 * std::cos(y / 7.0)), level(2 * (x + y) % 256),
            255};
}

// Signed distance-ish test: is p at least `margin` inside the convex quadrilateral?
bool deepInside(const std::array<Point, 4>& q, double x, double y, double margin) {
    double sign = 0;
    for (int i = 0; i < 4; ++i) {
        const Point a = q[std::size_t(i)], b = q[std::size_t((i + 1) % 4)];
        const double ex = b.x - a.x, ey = b.y - a.y;
        const double cross = (ex * (y - a.y) - ey * (x - a.x)) / std::hypot(ex, ey);
        if (sign == 0) sign = cross > 0 ? 1 : -1;
        if (cross * sign < margin) return false;
    }
    return true;
}

TEST(PerspectiveTransform, CornersOfTheExtentLeaveTheImageAsItIs) {
    const Image source = imageFrom(23, 17, smooth);
    const auto same = FilterImage::fromImage(source).perspectiveTransformed({0, 17}, {23, 17}, {23, 0}, {0, 0});
    EXPECT_EQ(same.extent(), Rect(0, 0, 23, 17));
    const Rendered out = render(same, {0, 0, 23, 17});
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 23; ++x) EXPECT_TRUE(near(out.at(x, y), smooth(x, y), 1)) << x << "," << y;
}

TEST(PerspectiveTransform, EachCornerLandsWhereItIsToldAndOutsideIsTransparent) {
    const auto image = FilterImage::fromImage(quadrants(40, 40));
    // A trapezoid narrowing towards the top, as a shot tilted back looks.
    const Point tl{30, 80}, tr{70, 80}, br{100, 0}, bl{0, 0};
    const auto warped = image.perspectiveTransformed(tl, tr, br, bl);
    EXPECT_EQ(warped.extent(), Rect(0, 0, 100, 80));
    const Rendered out = render(warped, {0, 0, 100, 80});
    EXPECT_EQ(out.at(5, 3), kRed);      // near bottom-left
    EXPECT_EQ(out.at(94, 3), kGreen);   // near bottom-right
    EXPECT_EQ(out.at(33, 76), kBlue);   // near top-left
    EXPECT_EQ(out.at(66, 76), kWhite);  // near top-right
    EXPECT_EQ(out.at(5, 70), kClear);   // left of the slanted edge
    EXPECT_EQ(out.at(95, 70), kClear);
    EXPECT_EQ(render(warped, {-5, -5, 1, 1}).at(-5, -5), kClear);
}

TEST(PerspectiveTransform, AgreesWithQPainterQuadToQuad) {
    const int w = 120, h = 90;
    const Image source = imageFrom(w, h, smooth);
    struct Case {
        const char* name;
        std::array<Point, 4> corners;  // bottom-left, bottom-right, top-right, top-left (y up)
    };
    const Case cases[] = {
        {"tilted back", {{{0, 0}, {160, 0}, {130, 100}, {30, 100}}}},
        {"panned", {{{0, 10}, {110, 0}, {110, 120}, {0, 100}}}},
        {"rolled and enlarged", {{{20, 0}, {190, 30}, {170, 150}, {0, 120}}}},
    };
    for (const Case& c : cases) {
        const auto [bl, br, tr, tl] = c.corners;
        const auto warped = FilterImage::fromImage(source).perspectiveTransformed(tl, tr, br, bl);
        const Rect e = warped.extent();
        const int ow = int(std::ceil(e.maxX())), oh = int(std::ceil(e.maxY()));
        const Rendered ours = render(warped, {0, 0, double(ow), double(oh)});

        // QPainter draws with y down: a filter-space point (x, y) is (x, oh - y) there.
        QImage theirs(ow, oh, QImage::Format_RGBA8888_Premultiplied);
        theirs.fill(Qt::transparent);
        QTransform transform;
        const QPolygonF from({QPointF(0, 0), QPointF(w, 0), QPointF(w, h), QPointF(0, h)});
        const QPolygonF to({QPointF(tl.x, oh - tl.y), QPointF(tr.x, oh - tr.y), QPointF(br.x, oh - br.y),
                            QPointF(bl.x, oh - bl.y)});
        ASSERT_TRUE(QTransform::quadToQuad(from, to, transform));
        {
            QPainter painter(&theirs);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.setTransform(transform);
            painter.drawImage(QPointF(0, 0), source.qImage());
        }
        int compared = 0, worst = 0;
        for (int y = 0; y < oh; ++y)
            for (int x = 0; x < ow; ++x) {
                if (!deepInside(c.corners, x + 0.5, y + 0.5, 2)) continue;
                const QColor q = theirs.pixelColor(x, oh - 1 - y);
                const Pixel8 p = ours.at(x, y);
                worst = std::max({worst, std::abs(p.r - q.red()), std::abs(p.g - q.green()),
                                  std::abs(p.b - q.blue()), std::abs(p.a - q.alpha())});
                ++compared;
            }
        EXPECT_GT(compared, ow * oh / 3) << c.name;
        EXPECT_LE(worst, 3) << c.name;
    }
}

TEST(PerspectiveTransform, RefusesWhatHasNoMapping) {
    const auto image = FilterImage::fromImage(quadrants(10, 10));
    const double nan = std::nan("");
    EXPECT_TRUE(image.perspectiveTransformed({0, 0}, {0, 0}, {0, 0}, {0, 0}).extent().isEmpty());
    EXPECT_TRUE(image.perspectiveTransformed({0, 10}, {5, 5}, {10, 0}, {0, 0}).extent().isEmpty() ||
                render(image.perspectiveTransformed({0, 10}, {5, 5}, {10, 0}, {0, 0}), {0, 0, 10, 10}).image.width() == 10);
    EXPECT_TRUE(image.perspectiveTransformed({nan, 10}, {10, 10}, {10, 0}, {0, 0}).extent().isEmpty());
    EXPECT_TRUE(image.clampedToExtent().perspectiveTransformed({0, 10}, {10, 10}, {10, 0}, {0, 0}).extent().isEmpty());
}

TEST(PerspectiveTransform, EvaluatesOnlyTheInputItsOutputMapsBackTo) {
    // An input far too large to evaluate whole: a small part of its warp still renders, from
    // the few pixels that part maps back to, and equals that part of a warp of a small input.
    const double side = 200000;
    const auto huge = FilterImage::fromColor(0.2, 0.4, 0.6, 1).cropped({0, 0, side, side});
    const Point tl{600, side}, tr{side, side - 900}, br{side - 300, 0}, bl{0, 700};
    const auto warped = huge.perspectiveTransformed(tl, tr, br, bl);
    const Rect part(side / 2, side / 2, 40, 30);
    const auto result = FilterContext::shared().render(warped, part);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->pixel(20, 15), (Pixel8{51, 102, 153, 255}));
    // Near an edge of the quadrilateral only the neighbours a sample reads come from the
    // input: the same as the warp of an image that repeats the colour everywhere near there.
    const Rendered corner = render(warped, {0, 690, 30, 30});
    EXPECT_EQ(corner.at(10, 719), (Pixel8{51, 102, 153, 255}));
    EXPECT_EQ(corner.at(0, 690), kClear);
}

TEST(LanczosScale, HalvingKeepsFlatAndLinearContentAndScalesTheExtent) {
    // Red is a horizontal ramp 10 + 4x, green a vertical one 20 + 3y, alpha opaque.
    const Image ramp = imageFrom(64, 48, [](int x, int y) {
        return Pixel8{std::uint8_t(10 + 4 * x / 2), std::uint8_t(20 + 3 * y / 2), 90, 255};
    });
    const auto halved = FilterImage::fromImage(ramp).lanczosScaled(0.5, 1);
    EXPECT_EQ(halved.extent(), Rect(0, 0, 32, 24));
    const Rendered out = render(halved, {0, 0, 32, 24});
    // Output centre o + 0.5 reads the input around 2 o + 1; a symmetric normalised kernel
    // reproduces a linear ramp there exactly (away from the borders).
    auto value = [](double centre, double base, double step) { return base + step * (centre - 0.5) / 2; };
    for (int y = 4; y < 20; y += 3)
        for (int x = 4; x < 28; x += 3) {
            const double rx = value(2 * x + 1, 10, 4), gy = value(2 * y + 1, 20, 3);
            EXPECT_TRUE(near(out.at(x, y), {level(rx), level(gy), 90, 255}, 2)) << x << "," << y;
        }
}

TEST(LanczosScale, AspectRatioScalesOnlyTheHorizontalFactor) {
    const Image source = imageFrom(40, 40, smooth);
    // Vertical factor 0.5, horizontal 0.5 x 2 = 1: columns stay where they were.
    const auto squeezed = FilterImage::fromImage(source).lanczosScaled(0.5, 2);
    EXPECT_EQ(squeezed.extent(), Rect(0, 0, 40, 20));
    const auto stretched = FilterImage::fromImage(source).lanczosScaled(2, 0.25);
    EXPECT_EQ(stretched.extent(), Rect(0, 0, 20, 80));
    // A uniform image resampled either way is the same uniform colour inside.
    const auto flat = FilterImage::fromImage(solidImage(30, 30, {40, 80, 120, 200}));
    for (auto [s, a] : {std::pair{0.5, 1.0}, {0.37, 1.6}, {2.0, 1.0}, {1.5, 0.5}}) {
        const auto scaled = flat.lanczosScaled(s, a);
        const Rendered out = render(scaled, scaled.extent());
        const Rect e = scaled.extent();
        EXPECT_EQ(out.at(int(e.width() / 2), int(e.height() / 2)), (Pixel8{40, 80, 120, 200})) << s << " " << a;
    }
}

TEST(LanczosScale, OvershootIsClampedSoColourNeverExceedsAlpha) {
    // Opaque white beside transparency, then a step from black to white under a uniform
    // half alpha: the colour rings past the alpha there unless it is clamped.
    const Pixel8 halfBlack{0, 0, 0, 128}, halfWhite{128, 128, 128, 128};
    const Image edges = imageFrom(64, 16, [&](int x, int) {
        if (x < 16) return Pixel8{255, 255, 255, 255};
        if (x < 32) return kClear;
        return x < 40 ? halfBlack : halfWhite;
    });
    for (double s : {0.5, 0.8, 1.7}) {
        const auto scaled = FilterImage::fromImage(edges).lanczosScaled(s, 1);
        const Rendered out = render(scaled, scaled.extent());
        for (int y = 0; y < out.image.height(); ++y)
            for (int x = 0; x < out.image.width(); ++x) {
                const Pixel8 p = out.image.pixel(x, y);
                ASSERT_TRUE(p.r <= p.a && p.g <= p.a && p.b <= p.a) << s << " at " << x << "," << y;
            }
        // Just past the step the colour overshoots and is held at the alpha.
        const int middle = int(8 * s);
        int lowest = 255, highest = 0;
        for (int x = int(std::ceil(40.5 * s)); x < int(48 * s); ++x) {
            EXPECT_EQ(out.at(x, middle).a, 128) << s << " at " << x;
            lowest = std::min<int>(lowest, out.at(x, middle).r);
            highest = std::max<int>(highest, out.at(x, middle).r);
        }
        EXPECT_GE(lowest, 110) << s;
        EXPECT_EQ(highest, 128) << s;
    }
}

TEST(LanczosScale, RefusesFactorsThatAreNotPositive) {
    const auto image = FilterImage::fromImage(quadrants(8, 8));
    for (auto [s, a] : {std::pair{0.0, 1.0}, {-1.0, 1.0}, {1.0, 0.0}, {std::nan(""), 1.0}, {1.0, INFINITY}})
        EXPECT_TRUE(image.lanczosScaled(s, a).extent().isEmpty()) << s << " " << a;
    EXPECT_EQ(image.lanczosScaled(1, 1).extent(), image.extent());
}

}  // namespace
}  // namespace pelmora::platform

#include <cmath>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/graphics/Font.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/GraphicsTestSupport.h"

namespace pelmora::platform {
namespace {

using namespace testing_support;

// One of everything a render draws: clip, gradient, shadowed fill, stroke, image and text.
Image drawScene() {
    GraphicsContext ctx = context(64, 48);
    ctx.setInterpolationQuality(InterpolationQuality::high);
    ctx.drawLinearGradient({{{0, {0.2, 0.4, 0.9, 1}}, {1, {0.9, 0.3, 0.1, 0.5}}}}, {0, 0}, {64, 48},
                           GradientExtension::both());
    ctx.saveState();
    ctx.clip(Path::roundedRect({4, 4, 56, 40}, 8, 8));
    ctx.setShadow({{2, -3}, 6, {0, 0, 0, 0.4}});
    ctx.setFillColor({1, 1, 1, 0.9});
    ctx.fillPath(Path::ellipse({10, 10, 30, 20}));
    ctx.restoreState();
    ctx.setLineWidth(1.5);
    ctx.strokePath(Path::roundedRect({1, 1, 62, 46}, 6, 6));
    ctx.drawImage(quadrants(), {40, 20, 20, 20});
    if (const auto font = Font::userInterface(9.75)) ctx.fillPath(font->path("Search", {6, 30}));
    return std::move(ctx).takeImage();
}

TEST(GraphicsThreads, ContextsOnSeveralThreadsDrawAsOnOne) {
    const Image reference = drawScene();
    std::vector<Image> results(4);
    std::vector<std::thread> threads;
    for (auto& result : results) threads.emplace_back([&result] { result = drawScene(); });
    for (auto& t : threads) t.join();
    for (const Image& result : results) {
        ASSERT_EQ(result.width(), reference.width());
        for (int y = 0; y < reference.height(); ++y)
            for (int x = 0; x < reference.width(); ++x)
                ASSERT_EQ(result.pixel(x, y), reference.pixel(x, y)) << x << "," << y;
    }
}

// A large drawing is shared between the render pool's threads, each painting a band of rows;
// what they paint from must not be shared behind their backs (a QPainterPath's copies share
// the conversion Qt makes of it on first use), or bytes change from one run to the next.
TEST(GraphicsThreads, LargeDrawingsGiveTheSameBytesEveryTime) {
    auto draw = [] {
        GraphicsContext ctx = context(1400, 1200);
        ctx.clip(Path::roundedRect({10.5, 20.25, 1370, 1150}, 160, 160));
        ctx.drawLinearGradient({{{0, {0.1, 0.2, 0.7, 0.9}}, {1, {0.8, 0.4, 0.1, 0.6}}}}, {0, 0}, {0, 1200},
                               GradientExtension::both());
        ctx.setFillColor({0.9, 0.1, 0.3, 0.7});
        for (int i = 0; i < 3; ++i) ctx.fillPath(Path::ellipse({-40.0 + 30 * i, 15.3, 1300, 1150}));
        // A star of many points, whose conversion takes long enough for threads to meet in it.
        Path star;
        constexpr int points = 4000;
        for (int k = 0; k < points; ++k) {
            const double angle = 2 * M_PI * k / points, radius = k % 2 ? 560 : 540;
            const Point at{700 + radius * std::cos(angle), 600 + radius * std::sin(angle)};
            k == 0 ? star.moveTo(at) : star.lineTo(at);
        }
        star.close();
        ctx.setFillColor({0.2, 0.8, 0.3, 0.5});
        ctx.fillPath(star);
        ctx.setLineWidth(40);
        ctx.strokePath(Path::roundedRect({100, 100, 1200, 1000}, 90, 90));
        return std::move(ctx).takeImage();
    };
    const Image first = draw();
    for (int run = 0; run < 12; ++run) {
        const Image again = draw();
        int differing = 0;
        for (int y = 0; y < first.height(); ++y)
            for (int x = 0; x < first.width(); ++x) differing += again.pixel(x, y) != first.pixel(x, y);
        ASSERT_EQ(differing, 0) << "run " << run;
    }
}

}  // namespace
}  // namespace pelmora::platform

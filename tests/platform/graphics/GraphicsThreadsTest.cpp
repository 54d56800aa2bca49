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

}  // namespace
}  // namespace pelmora::platform

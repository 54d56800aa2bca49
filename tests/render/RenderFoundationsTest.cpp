/*
 * Checks the text and equality of RenderError values. Also checks that the shared filter context
 * and the render colour space are each made once, even when eight threads ask for them at the same
 * moment.
 */
#include "render/RenderFoundations.h"

#include <limits>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "render/RenderError.h"

namespace pelmora {
namespace {

using platform::Size;
// Used to check how descriptions print non-finite payloads and how such payloads compare.
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

TEST(RenderError, DescriptionsGiveTheirPayloads) {
    struct Case { RenderError error; const char* text; };
    // Sizes in the empty-source error and the scale error print with one decimal. The canvas limit
    // shows whole numbers, so 20001.9 prints as 20001, and 1e300 prints as inf in the context
    // error. The separator is the multiplication sign U+00D7.
    const Case cases[] = {
        {RenderError::emptySource({0, 50}), "Screenshot has no pixels to render (0.0\u00D750.0)."},
        {RenderError::emptySource({-1.5, nan}),
         "Screenshot has no pixels to render (-1.5\u00D7nan)."},
        {RenderError::invalidScale(0), "Output scale must be positive and finite, got 0.0."},
        {RenderError::invalidScale(nan), "Output scale must be positive and finite, got nan."},
        {RenderError::invalidScale(-inf), "Output scale must be positive and finite, got -inf."},
        {RenderError::canvasTooLarge({20001, 9000}),
         "Output would be 20001\u00D79000, past the 20000px limit."},
        {RenderError::canvasTooLarge({20001.9, inf}),
         "Output would be 20001\u00D7inf, past the 20000px limit."},
        {RenderError::contextCreationFailed({64, 1e300}),
         "Could not create a 64\u00D7inf drawing context."},
        {RenderError::contextCreationFailed({nan, -inf}),
         "Could not create a nan\u00D7-inf drawing context."},
        {RenderError::unreadableImage(), "Could not read pixels from the screenshot."},
        {RenderError::perspectiveUnavailable(),
         "The perspective filter is unavailable on this system."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.error.description(), c.text);
        // what() must give exactly the same text as description().
        EXPECT_STREQ(c.error.what(), c.text);
    }
}

TEST(RenderError, EqualWhenCaseAndPayloadAre) {
    EXPECT_NE(RenderError::contextCreationFailed({64, 64}),
              RenderError::contextCreationFailed({64, 65}));
    EXPECT_EQ(RenderError::contextCreationFailed({64, 64}),
              RenderError::contextCreationFailed({64, 64}));
    EXPECT_EQ(RenderError::unreadableImage(), RenderError::unreadableImage());
    EXPECT_NE(RenderError::canvasTooLarge({64, 64}), RenderError::contextCreationFailed({64, 64}));
    // Payloads compare as doubles, so 0.0 equals -0.0, and a NaN payload makes two errors of the
    // same case unequal.
    EXPECT_EQ(RenderError::invalidScale(0.0), RenderError::invalidScale(-0.0));
    EXPECT_NE(RenderError::invalidScale(nan), RenderError::invalidScale(nan));
    EXPECT_NE(RenderError::unreadableImage(), RenderError::perspectiveUnavailable());
}

TEST(RenderFoundations, SharedObjectsAreMadeOnceEvenUnderConcurrentFirstUse) {
    std::vector<const void*> contexts(8), spaces(8);
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&, i] {
            // Each thread records the address it got, and all eight must match for the objects to
            // count as built once.
            contexts[i] = &sharedFilterContext();
            spaces[i] = &renderColorSpace();
        });
    }
    for (auto& t : threads) t.join();
    for (int i = 1; i < 8; ++i) {
        EXPECT_EQ(contexts[i], contexts[0]);
        EXPECT_EQ(spaces[i], spaces[0]);
    }
    EXPECT_EQ(renderColorSpace(), QColorSpace(QColorSpace::SRgb));
    // The shared filter context works in the same sRGB space that the renders use.
    EXPECT_EQ(sharedFilterContext().workingColorSpace(), renderColorSpace());
}

}  // namespace
}  // namespace pelmora

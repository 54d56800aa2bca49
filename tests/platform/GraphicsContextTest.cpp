/*
 * Checks only that making a 4 x 4 graphics context gives a result that tests true.
 */
#include "platform/GraphicsContext.h"

#include <gtest/gtest.h>

namespace pelmora::platform {
namespace {

TEST(GraphicsContext, Builds) {
    auto ctx = GraphicsContext::make(4, 4);
    ASSERT_TRUE(ctx);
}

}  // namespace
}  // namespace pelmora::platform

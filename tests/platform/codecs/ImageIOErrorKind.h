#pragma once

#include <functional>

#include <gtest/gtest.h>

#include "platform/codecs/ImageIOError.h"

namespace pelmora::platform::testing {

// The kind of the ImageIOError that `read` throws, after checking that it says something;
// a test failure when it throws none.
inline ImageIOError::Kind errorKindOf(const std::function<void()>& read) {
    try {
        read();
    } catch (const ImageIOError& error) {
        EXPECT_FALSE(error.message().empty());
        return error.kind();
    }
    ADD_FAILURE() << "no error";
    return ImageIOError::Kind::encodingFailed;
}

}  // namespace pelmora::platform::testing

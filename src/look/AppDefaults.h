#pragma once

#include "platform/store/Defaults.h"

namespace pelmora {

// The application's own preferences store, made once on first use: inside a test program the
// suite "com.dellowyn.korvane.tests" (in the test's own configuration folder), so tests never
// touch the user's preferences; the standard store otherwise, and also when that suite
// cannot be opened.
platform::Defaults& appDefaults();

}  // namespace pelmora

#pragma once

#include <string_view>

namespace pelmora::platform {

// True when two UTF-8 strings are canonically equivalent: the same text once both are
// decomposed, so "é" as one code point equals "e" followed by a combining acute accent.
// Bytes that are not valid UTF-8 are compared as bytes, so two different malformed
// strings never meet in a replacement character.
bool canonicallyEqual(std::string_view a, std::string_view b);

}  // namespace pelmora::platform

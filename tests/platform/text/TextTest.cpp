#include "platform/text/Text.h"

#include <string>

#include <gtest/gtest.h>

namespace pelmora::platform {
namespace {

TEST(Text, CanonicallyEquivalentStringsAreEqual) {
    struct Case { std::string a, b; bool equal; };
    const Case cases[] = {
        {"Studio", "Studio", true},
        {"Studio", "studio", false},
        {"", "", true},
        {"", "a", false},
        {"Caf\u00e9", "Cafe\u0301", true},            // precomposed vs decomposed acute
        {"Caf\u00e9", "Cafe", false},
        {"\u212b", "\u00c5", true},                   // angstrom sign is a singleton of Å
        {"a\u0323\u0307", "a\u0307\u0323", true},     // combining marks reorder by class
        {"a\u0301\u0300", "a\u0300\u0301", false},    // same class: order matters
        {"\ufb01", "fi", false},                      // ligature is only compatibility-equal
        {"\ufeffStudio", "Studio", false},            // a leading byte-order mark is text too
        {"\ufeff", "", false},
        {"\ufeffCaf\u00e9", "\ufeffCafe\u0301", true},
        {"\xff", "\xfe", false},                      // malformed bytes stay distinct
        {"\xff", "\xff", true},
        {"e\u0301\xff", "\u00e9\xff", false},         // malformed: bytes only
    };
    for (const auto& c : cases) {
        EXPECT_EQ(canonicallyEqual(c.a, c.b), c.equal) << c.a << " vs " << c.b;
        EXPECT_EQ(canonicallyEqual(c.b, c.a), c.equal) << c.b << " vs " << c.a;
    }
}

}  // namespace
}  // namespace pelmora::platform

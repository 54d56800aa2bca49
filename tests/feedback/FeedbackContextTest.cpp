#include "feedback/FeedbackContext.h"

#include <gtest/gtest.h>

namespace pelmora {
namespace {

TEST(FeedbackContextTest, SystemVersionsShowThePatchOnlyAboveZero) {
    EXPECT_EQ(FeedbackContext::versionText(14, 0, 0), "14.0");
    EXPECT_EQ(FeedbackContext::versionText(14, 5, 0), "14.5");
    EXPECT_EQ(FeedbackContext::versionText(14, 2, 1), "14.2.1");
    EXPECT_EQ(FeedbackContext::versionText(15, 0, 1), "15.0.1");
}

TEST(FeedbackContextTest, SystemVersionTextsAreReadFromTheirLeadingNumbers) {
    struct Case {
        const char* text;
        const char* version;
    } cases[] = {{"12", "12.0"},       {"24.04", "24.4"}, {"6.1.0-13-amd64", "6.1"},
                 {"6.1.2-arch", "6.1.2"}, {"rolling", "0.0"}, {"", "0.0"}};
    for (const auto& c : cases) EXPECT_EQ(FeedbackContext::versionText(c.text), c.version) << c.text;
}

TEST(FeedbackContextTest, TheBuildLineNamesVersionAndSystem) {
    const FeedbackContext facts{"1.4 (27)", "14.5", "Debian GNU/Linux 12 (bookworm)"};
    EXPECT_EQ(facts.sentWithLine(), QString::fromUtf8("Pelmora 1.4 (27) \u00B7 Debian GNU/Linux 12 (bookworm)"));
    const auto current = FeedbackContext::current();
    EXPECT_TRUE(current.appVersion.endsWith(")"));
    EXPECT_FALSE(current.macOSVersion.isEmpty());
}

}  // namespace
}  // namespace pelmora

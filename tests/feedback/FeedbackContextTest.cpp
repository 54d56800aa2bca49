/*
 * Tests FeedbackContext's text building: system versions formatted from three numbers or parsed
 * from a version text, the app version taken from bundle entries with fallbacks, and the one-line
 * build summary. current() is checked against the main bundle and for the shape of its fields.
 */
#include "feedback/FeedbackContext.h"

#include <map>

#include <gtest/gtest.h>

#include "platform/desktop/BundleInfo.h"

namespace pelmora {
namespace {

// The minor number is always shown and the patch only when it is above zero, so 14.0.0 gives
// "14.0" and 15.0.1 gives "15.0.1".
TEST(FeedbackContextTest, SystemVersionsShowThePatchOnlyAboveZero) {
    EXPECT_EQ(FeedbackContext::versionText(14, 0, 0), "14.0");
    EXPECT_EQ(FeedbackContext::versionText(14, 5, 0), "14.5");
    EXPECT_EQ(FeedbackContext::versionText(14, 2, 1), "14.2.1");
    EXPECT_EQ(FeedbackContext::versionText(15, 0, 1), "15.0.1");
}

// Each dot-separated part is read as a number until the first non-digit, so "24.04" gives 24.4 and
// "6.1.0-13-amd64" gives 6.1 once the zero patch is dropped. Text with no leading digits gives
// "0.0".
TEST(FeedbackContextTest, SystemVersionTextsAreReadFromTheirLeadingNumbers) {
    struct Case {
        const char* text;
        const char* version;
    } cases[] = {{"12", "12.0"},       {"24.04", "24.4"}, {"6.1.0-13-amd64", "6.1"},
                 {"6.1.2-arch", "6.1.2"}, {"rolling", "0.0"}, {"", "0.0"}};
    for (const auto& c : cases) EXPECT_EQ(FeedbackContext::versionText(c.text), c.version) << c.text;
}

// A missing entry, or one holding a number rather than a string, falls back to "0.0.0" for the
// version and "0" for the build.
TEST(FeedbackContextTest, AppVersionIsVersionAndBuildWithFallbacksForEitherMissing) {
    using platform::BundleInfo;
    using Entries = std::map<std::string, BundleInfo::Value, std::less<>>;
    const std::string version(BundleInfo::shortVersionKey), build(BundleInfo::versionKey);
    struct Case {
        const char* what;
        BundleInfo info;
        const char* text;
    } cases[] = {
        {"both", BundleInfo(Entries{{version, std::string("1.4")}, {build, std::string("27")}}), "1.4 (27)"},
        {"no build", BundleInfo(Entries{{version, std::string("1.4")}}), "1.4 (0)"},
        {"no version", BundleInfo(Entries{{build, std::string("27")}}), "0.0.0 (27)"},
        {"neither", BundleInfo(), "0.0.0 (0)"},
        {"numbers, not texts", BundleInfo(Entries{{version, std::int64_t(2)}, {build, std::int64_t(5)}}), "0.0.0 (0)"},
    };
    for (const Case& c : cases) EXPECT_EQ(FeedbackContext::appVersionText(c.info), c.text) << c.what;
    EXPECT_EQ(FeedbackContext::current().appVersion, FeedbackContext::appVersionText(BundleInfo::main()));
}

TEST(FeedbackContextTest, TheBuildLineNamesVersionAndSystem) {
    const FeedbackContext facts{"1.4 (27)", "14.5", "Debian GNU/Linux 12 (bookworm)"};
    // The line joins the app version and the system name with a middle dot; the second field, the
    // version number, is not part of it.
    EXPECT_EQ(facts.sentWithLine(), QString::fromUtf8("Pelmora 1.4 (27) \u00B7 Debian GNU/Linux 12 (bookworm)"));
    const auto current = FeedbackContext::current();
    EXPECT_TRUE(current.appVersion.endsWith(")"));
    EXPECT_FALSE(current.macOSVersion.isEmpty());
}

}  // namespace
}  // namespace pelmora

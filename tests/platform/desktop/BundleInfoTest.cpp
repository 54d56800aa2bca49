/*
 * Tests the app's info lookups over a BundleInfo map whose values may be strings, integers or
 * booleans. They cover the fixed fallbacks for missing or non-text keys and the trimming of info
 * strings. They also check the https and mailto link builders, which refuse malformed input by
 * returning an empty URL.
 */
#include <QUrl>
#include <gtest/gtest.h>

#include "platform/desktop/BundleInfo.h"

namespace pelmora::platform {
namespace {

// Reads this build's own info, which must carry a real version rather than the "0.0.0" fallback.
TEST(BundleInfo, ThisBuildIsCalledPelmoraAndCarriesItsProjectVersion) {
    EXPECT_EQ(appDisplayName(), "Pelmora");
    EXPECT_FALSE(appVersion().empty());
    EXPECT_NE(appVersion(), "0.0.0");
    EXPECT_FALSE(appBuildNumber().empty());
}

// CFBundleName is used only when the display name is absent or not a string. An empty string
// display name is kept as it is.
TEST(BundleInfo, DisplayNameFallsBackToTheNameWhenAbsentOrNotText) {
    EXPECT_EQ(appDisplayName(BundleInfo({{"CFBundleName", std::string("Short")}})), "Short");
    EXPECT_EQ(appDisplayName(BundleInfo({{"CFBundleDisplayName", std::int64_t(7)},
                                         {"CFBundleName", std::string("Short")}})),
              "Short");
    EXPECT_EQ(appDisplayName(BundleInfo({{"CFBundleDisplayName", std::string()},
                                         {"CFBundleName", std::string("Short")}})),
              "");
}

TEST(BundleInfo, MissingKeysGiveTheFixedFallbacks) {
    const BundleInfo empty;
    EXPECT_EQ(appDisplayName(empty), "App");
    EXPECT_EQ(appVersion(empty), "0.0.0");
    EXPECT_EQ(appBuildNumber(empty), "0");
    // Values that are not strings count as missing and give the same fallbacks.
    const BundleInfo numbers({{"CFBundleShortVersionString", std::int64_t(2)}, {"CFBundleVersion", true}});
    EXPECT_EQ(appVersion(numbers), "0.0.0");
    EXPECT_EQ(appBuildNumber(numbers), "0");
}

TEST(BundleInfo, InfoStringIsTrimmedAndAbsentForBlankOrNonText) {
    const BundleInfo info({{"key", std::string("  abc-123\n")},
                           {"blank", std::string(" \t\n ")},
                           {"number", std::int64_t(3)}});
    EXPECT_EQ(infoPlistString("key", info), "abc-123");
    EXPECT_EQ(infoPlistString("blank", info), std::nullopt);
    EXPECT_EQ(infoPlistString("number", info), std::nullopt);
    EXPECT_EQ(infoPlistString("missing", info), std::nullopt);
}

// Trimming treats Unicode spaces and line breaks as blank only at the ends, so the inner no-break
// space survives.
TEST(BundleInfo, InfoStringTrimsUnicodeSpacesAndLineBreaksButKeepsInnerOnes) {
    // No-break space, line separator, paragraph separator, next line, ideographic space.
    const BundleInfo info({{"key", std::string("\u00A0\u2028 abc\u00A0123\u2029\u0085\u3000")},
                           {"blank", std::string("\u00A0\u2028\u2029\r\n")}});
    EXPECT_EQ(infoPlistString("key", info), "abc\u00A0123");
    EXPECT_EQ(infoPlistString("blank", info), std::nullopt);
}

// Each link getter returns a reference to one object that is built once. The privacy settings link
// is empty here.
TEST(BundleInfo, LinksAreMadeOnceAndTheSameOnEveryUse) {
    EXPECT_EQ(&websiteURL(), &websiteURL());
    EXPECT_EQ(&privacyPolicyURL(), &privacyPolicyURL());
    EXPECT_EQ(&supportMailURL(), &supportMailURL());
    EXPECT_EQ(&apiBaseURL(), &apiBaseURL());
    EXPECT_TRUE(privacySettingsURL().isEmpty());
}

TEST(BundleInfo, LinksAreHttpsOnABareHostWithTheFixedPath) {
    EXPECT_EQ(httpsLink("example.com", "/pelmora/privacy").toString(), "https://example.com/pelmora/privacy");
    EXPECT_EQ(httpsLink("api.example.com:8443", "/korvane").toString(), "https://api.example.com:8443/korvane");
    // An empty host is refused, and so is one with a path, user part, space, leading hyphen or
    // fragment. A port is allowed.
    for (const char* host : {"", "example.com/evil", "user@example.com", "exa mple.com", "-x.com", "example.com#x"}) {
        EXPECT_TRUE(httpsLink(host, "/pelmora").isEmpty()) << host;
    }
}

TEST(BundleInfo, SupportLinkIsOneMailbox) {
    EXPECT_EQ(mailLink("help@example.com").toString(), "mailto:help@example.com");
    // Only a single address is accepted: one lacking an @, or with a query, a second address or a
    // space, gives an empty URL.
    for (const char* mailbox : {"", "help", "a@b.com?cc=c@d.com", "a@b.com,c@d.com", "a b@c.com"}) {
        EXPECT_TRUE(mailLink(mailbox).isEmpty()) << mailbox;
    }
}

}  // namespace
}  // namespace pelmora::platform

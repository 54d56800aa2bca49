/*
 * Checks how ExportSizeChoice turns an ExportPreset into a kind, a doubled flag and two custom
 * size texts, and then back into a preset. Typed width text is kept apart from the kind, so it
 * survives kind changes and only decides the size while custom is chosen. The change callback runs
 * on every setter call, while the Qt signals fire only on real changes.
 */
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "sheet/ExportSizeChoice.h"

namespace pelmora::testing {
namespace {

TEST(ExportSizeChoice, IsMadeFromEachKindOfPresetAndGivesItBack) {
    struct Case {
        ExportPreset preset;
        ExportSizeKind kind;
        bool doubled;
        const char* width;
        const char* height;
    };
    // Each non-custom preset shows 1600 and 900 as its custom texts. Only the ratio preset at
    // scale 2 reads as doubled, and the last check shows that each preset comes back unchanged.
    const Case cases[] = {
        {ExportPreset::ratio(ExportRatio::automatic, 2), ExportSizeKind::ratio(ExportRatio::automatic), true, "1600", "900"},
        {ExportPreset::ratio(ExportRatio::wide, 1), ExportSizeKind::ratio(ExportRatio::wide), false, "1600", "900"},
        {ExportPreset::custom({1280, 720}), ExportSizeKind::custom(), false, "1280", "720"},
        {ExportPreset::platform(ExportPlatform::youTube), ExportSizeKind::platform(ExportPlatform::youTube), false, "1600", "900"},
    };
    for (const Case& c : cases) {
        const ExportSizeChoice choice(c.preset);
        EXPECT_EQ(choice.kind(), c.kind);
        EXPECT_EQ(choice.doubled(), c.doubled);
        EXPECT_EQ(choice.customWidth(), c.width);
        EXPECT_EQ(choice.customHeight(), c.height);
        EXPECT_EQ(choice.preset(), c.preset);
    }
}

TEST(ExportSizeChoice, SwitchingToCustomWithoutTypingGivesSixteenHundredByNineHundred) {
    // Starting from a default preset with nothing typed, custom takes the 1600 × 900 that the
    // texts start with.
    ExportSizeChoice choice(ExportPreset{});
    choice.setKind(ExportSizeKind::custom());
    EXPECT_EQ(choice.preset(), ExportPreset::custom({1600, 900}));
}

TEST(ExportSizeChoice, TypedCustomTextsDecideTheSizeOnlyWhileCustomIsChosen) {
    struct Case {
        const char* width;
        std::optional<platform::Size> size;
    };
    // Widths from 64 to 8000 inclusive are accepted, so 63 and 8001 both fail. Empty, signed,
    // exponent, non-digit and multi-line texts also fail. A fraction rounds, so 64.5 gives 65, and
    // surrounding spaces are trimmed. The height stays at 900.
    const Case cases[] = {
        {"", std::nullopt},          {"0", std::nullopt},
        {"-5", std::nullopt},        {"1e9", std::nullopt},
        {"63", std::nullopt},        {"8001", std::nullopt},
        {"abc", std::nullopt},       {"\xEF\xBC\x98\xEF\xBC\x90\xEF\xBC\x90\xEF\xBC\x90", std::nullopt},  // ８０００
        {"1600\n900", std::nullopt}, {"1200\n", std::nullopt},
        {"64.5", platform::Size{65, 900}},
        {" 800 ", platform::Size{800, 900}},
        {"8000", platform::Size{8000, 900}},
    };
    for (const Case& c : cases) {
        ExportSizeChoice choice(ExportPreset::custom({1600, 900}));
        choice.setCustomWidth(c.width);
        EXPECT_EQ(choice.customWidth(), c.width) << "the text is kept as typed";
        if (c.size) {
            EXPECT_EQ(choice.preset(), ExportPreset::custom(*c.size)) << c.width;
        } else {
            EXPECT_FALSE(choice.preset()) << c.width;
        }
        // A ratio kind ignores the custom texts, so even after a rejected width it gives a valid
        // square preset at scale 1.
        choice.setKind(ExportSizeKind::ratio(ExportRatio::square));
        EXPECT_EQ(choice.preset(), ExportPreset::ratio(ExportRatio::square, 1)) << c.width;
        choice.setKind(ExportSizeKind::custom());
        EXPECT_EQ(choice.customWidth(), c.width) << "the text survives a trip to another kind";
    }
}

TEST(ExportSizeChoice, DoubledSetOnAPlatformShowsOnceARatioIsChosenAgain) {
    ExportSizeChoice choice(ExportPreset::platform(ExportPlatform::twitter));
    // Doubling leaves a platform preset unchanged, but the flag is kept and becomes scale 2 once a
    // ratio kind is chosen.
    choice.setDoubled(true);
    EXPECT_EQ(choice.preset(), ExportPreset::platform(ExportPlatform::twitter));
    choice.setKind(ExportSizeKind::ratio(ExportRatio::standard));
    EXPECT_EQ(choice.preset(), ExportPreset::ratio(ExportRatio::standard, 2));
}

TEST(ExportSizeChoice, EveryAssignmentCallsBackButOnlyRealChangesAreSignalled) {
    ExportSizeChoice choice(ExportPreset::ratio(ExportRatio::square, 1));
    int calls = 0;
    choice.setOnChange([&] { ++calls; });
    QSignalSpy kind(&choice, &ExportSizeChoice::kindChanged);
    QSignalSpy width(&choice, &ExportSizeChoice::customWidthChanged);

    // Choosing the kind already held still runs the callback once but emits no kindChanged.
    choice.setKind(ExportSizeKind::ratio(ExportRatio::square));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(kind.count(), 0);

    choice.setKind(ExportSizeKind::platform(ExportPlatform::dribbble));
    // A ratio preset already shows 1600 as its width text, so this call counts for the callback
    // but is not a width change. Only 1601 signals.
    choice.setCustomWidth("1600");
    choice.setCustomWidth("1601");
    EXPECT_EQ(calls, 4);
    EXPECT_EQ(kind.count(), 1);
    EXPECT_EQ(width.count(), 1);
}

TEST(ExportSizeChoice, KindsAreEqualByCaseAndPayload) {
    EXPECT_EQ(ExportSizeKind::ratio(ExportRatio::wide), ExportSizeKind::ratio(ExportRatio::wide));
    EXPECT_NE(ExportSizeKind::ratio(ExportRatio::wide), ExportSizeKind::ratio(ExportRatio::square));
    EXPECT_NE(ExportSizeKind::platform(ExportPlatform::twitter), ExportSizeKind::custom());
    EXPECT_EQ(ExportSizeKind::custom(), ExportSizeKind::custom());
}

}  // namespace
}  // namespace pelmora::testing

// Key caps keep the key as the design writes it and show it as this desktop names it.
#include "kit/Keycap.h"

#include <gtest/gtest.h>

#include "platform/ui/ViewFonts.h"

namespace pelmora {
namespace {

struct KeyCase {
    const char* key;     // as the design writes it
    const char* label;   // as the cap shows it
};

const KeyCase keyCases[] = {
    {"\u2318", "Ctrl"},
    {"\u21e7", "Shift"},
    {"\u2325", "Alt"},
    {"\u21e7 space", "Shift+space"},
    {"\u2318C", "Ctrl+C"},
    {"\u21e7\u2318Z", "Ctrl+Shift+Z"},
    {"esc", "esc"},
    {"1", "1"},
};

TEST(Keycap, ACapKeepsTheDesignsKeyAndShowsTheDesktopsName) {
    for (const auto& [key, label] : keyCases) {
        EXPECT_EQ(Keycap::labelFor(key), QString::fromUtf8(label)) << key;
        const Keycap cap(key);
        EXPECT_EQ(cap.key(), key);
        EXPECT_EQ(cap.label(), QString::fromUtf8(label)) << key;
    }
}

TEST(Keycap, AnInlineCapKeepsItsKeyWhileTextsShowAsWritten) {
    for (const auto& [key, label] : keyCases) {
        const InlinePart part = InlinePart::key(key);
        EXPECT_EQ(part.kind, InlinePart::Kind::keycap);
        EXPECT_EQ(part.text, QString::fromUtf8(key));
        EXPECT_EQ(part.label(), QString::fromUtf8(label)) << key;
    }
    // Symbols in plain words stay as they are.
    EXPECT_EQ(InlinePart::plain("\u2318 copies").label(), "\u2318 copies");
    EXPECT_EQ(InlinePart::secondary("\u21e7").label(), "\u21e7");
}

TEST(Keycap, AnInlineRunSizesACapByWhatItShows) {
    const InlineRun run({InlinePart::key("\u2318"), InlinePart::key("\u21e7 space")},
                        platform::ViewFonts::system(13), 4);
    ASSERT_EQ(run.partRects().size(), 2u);
    EXPECT_EQ(run.partRects()[0].size(), Keycap::capSize("Ctrl"));
    EXPECT_EQ(run.partRects()[1].size(), Keycap::capSize("Shift+space"));
    EXPECT_DOUBLE_EQ(run.size().width(), Keycap::capSize("Ctrl").width() + 4 + Keycap::capSize("Shift+space").width());
}

}  // namespace
}  // namespace pelmora

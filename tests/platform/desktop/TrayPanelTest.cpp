// The XEmbed tray's colour list as the tray manager announces it.
#include "platform/desktop/TrayPanel.h"

#include <vector>

#include <gtest/gtest.h>

namespace pelmora::platform {
namespace {

// Colours arrive as red, green, blue values of sixteen bits each. The top byte is taken, so 0x2020
// becomes 0x20, and a value above 0xffff clamps to 255. Fewer than three values give no colour.
TEST(TrayPanel, TheForegroundIsTheFirstOfTheTraysSixteenBitColours) {
    struct Case {
        const char* what;
        std::vector<std::uint32_t> colours;
        std::optional<QColor> foreground;
    };
    const Case cases[] = {
        {"a light panel text on a dark panel",
         {0xffff, 0xffff, 0xffff, 0xffff, 0, 0, 0xffff, 0x8000, 0, 0, 0xffff, 0},
         QColor(255, 255, 255)},
        {"channels in sixteen bits, not eight", {0x2020, 0x4040, 0x8080}, QColor(0x20, 0x40, 0x80)},
        {"a channel over the range is full", {0x1ffff, 0, 0}, QColor(255, 0, 0)},
        {"less than one colour", {0xffff, 0xffff}, std::nullopt},
        {"nothing", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        // Only the first three values matter; the rest of the list is ignored.
        const std::optional<QColor> foreground = trayForegroundFromColours(c.colours);
        ASSERT_EQ(foreground.has_value(), c.foreground.has_value()) << c.what;
        if (foreground) {
            // Compared by rgb(), so the test checks the colour value rather than how the QColor
            // was built.
            EXPECT_EQ(foreground->rgb(), c.foreground->rgb()) << c.what;
        }
    }
}

}  // namespace
}  // namespace pelmora::platform

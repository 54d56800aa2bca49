/*
 * Checks the pure placement helpers against a fixed frame allowance, then checks placeCentred on
 * the real primary screen. fittedSize shrinks a preferred size so that the window plus its frame
 * fits the free area, even below the minimum if it must. centredFramePosition and
 * framePositionInside give the frame's top-left corner, keeping the title bar inside the area
 * first.
 */
#include "platform/ui/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

namespace pelmora::platform {
namespace {

// Left, top, right and bottom decoration: the frame adds 8 to the width and 36 to the height.
const QMargins frame(4, 32, 4, 4);

struct FitCase {
    const char* what;
    QRect available;
    QSize preferred;
    QSize minimum;
    QSize fitted;
};

TEST(WindowPlacement, AWindowNeverOpensLargerThanTheFreeAreaOfItsScreen) {
    const FitCase cases[] = {
        {"room to spare", QRect(0, 0, 1920, 1200), QSize(980, 660), QSize(720, 520), QSize(980, 660)},
        {"1920 x 1200 at scale 2", QRect(0, 0, 960, 600), QSize(980, 660), QSize(720, 520), QSize(952, 564)},
        {"a panel takes the top", QRect(0, 28, 1366, 740), QSize(980, 660), QSize(720, 520), QSize(980, 660)},
        {"the minimum gives way too", QRect(0, 0, 640, 480), QSize(980, 660), QSize(720, 520), QSize(632, 444)},
        {"smaller than preferred is kept", QRect(0, 0, 1920, 1200), QSize(300, 200), QSize(100, 100), QSize(300, 200)},
        {"the minimum wins over a small preference", QRect(0, 0, 1920, 1200), QSize(300, 200), QSize(720, 520),
         QSize(720, 520)},
    };
    for (const FitCase& c : cases) {
        // At scale 2 the area is 960 x 600, so 980 x 660 becomes 960 - 8 by 600 - 36, which is 952
        // x 564. In a 640 x 480 area the result is 632 x 444, below the 720 x 520 minimum.
        EXPECT_EQ(fittedSize(c.preferred, c.minimum, c.available, frame), c.fitted) << c.what;
        const QPoint at = centredFramePosition(c.fitted, c.available, frame);
        const QRect framed(at, c.fitted.grownBy(frame));
        EXPECT_TRUE(c.available.contains(framed)) << c.what;
        // Centred: the free space left and right differs by at most a pixel.
        EXPECT_LE(std::abs((framed.left() - c.available.left()) - (c.available.right() - framed.right())), 1) << c.what;
    }
}

TEST(WindowPlacement, ATitleBarNeverGoesAboveTheAreaEvenWhenTheWindowCannotFit) {
    const QRect available(100, 40, 300, 200);
    // The framed window, 608 x 436, is larger than the 300 x 200 area, so the corner is pinned to
    // the area's top-left.
    const QPoint at = centredFramePosition(QSize(600, 400), available, frame);
    EXPECT_EQ(at, QPoint(100, 40));
}

TEST(WindowPlacement, AWindowPartlyOffItsAreaMovesBackAsLittleAsItCanTitleBarFirst) {
    struct Case {
        const char* what;
        QPoint at;   // the frame's corner
        QSize size;
        QPoint kept;
    };
    const QRect available(0, 28, 960, 572);
    const Case cases[] = {
        {"inside stays", QPoint(100, 60), QSize(520, 400), QPoint(100, 60)},
        {"below the bottom comes up", QPoint(100, 200), QSize(520, 400), QPoint(100, 164)},
        {"off the right comes left", QPoint(600, 60), QSize(520, 400), QPoint(432, 60)},
        {"a title bar above the top comes down", QPoint(-30, 0), QSize(520, 400), QPoint(0, 28)},
        {"taller than the area keeps its title bar on it", QPoint(100, 200), QSize(520, 700), QPoint(100, 28)},
    };
    // For example, the area's bottom is 600 and the framed height is 436, so a window below it
    // moves up to 164. Off the right, 960 - 528 gives 432. A window taller than 572 keeps its top
    // at 28.
    for (const Case& c : cases) EXPECT_EQ(framePositionInside(c.at, c.size, available, frame), c.kept) << c.what;
}

TEST(WindowPlacement, PlacingCentresTheWindowOnTheScreenWithinItsFreeArea) {
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect available = screen->availableGeometry();
    QWidget window;
    window.setMinimumSize(720, 520);
    // The oversized preference forces fitting to the screen. The minimum of 720 x 520 is then
    // checked to still hold.
    placeCentred(&window, QSize(4000, 3000), screen);
    const QRect framed(window.pos(), window.size().grownBy(frameAllowance(&window)));
    EXPECT_TRUE(available.contains(framed));
    EXPECT_LE(window.minimumWidth(), window.width());
    EXPECT_LE(window.minimumHeight(), window.height());
}

}  // namespace
}  // namespace pelmora::platform

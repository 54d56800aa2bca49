#include "kit/LinkButton.h"

#include <algorithm>
#include <cstdlib>

#include <QApplication>
#include <QColor>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QImage>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include "kit/ViewMetrics.h"
#include "platform/ui/ViewPalette.h"
#include "support/ViewPictures.h"

namespace pelmora {
namespace {

using platform::ViewPalette;
using testing_support::Appearance;
using testing_support::drawView;

namespace ring = metrics::focusRing;

// Whether any pixel of `image` inside `area` is near `color`, within a level or two of
// antialiasing.
bool showsNear(const QImage& image, const QRect& area, const QColor& color) {
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor seen = image.pixelColor(x, y);
            if (std::max({std::abs(seen.red() - color.red()), std::abs(seen.green() - color.green()),
                          std::abs(seen.blue() - color.blue())}) <= 3) {
                return true;
            }
        }
    }
    return false;
}

// A link is no stop for Tab unless made one; then it keeps room around its title for the
// ring, and its title moves into that room's middle. Made no stop again, the room goes.
TEST(LinkButton, KeepsRoomForItsRingOnlyWhileItIsAStopForTab) {
    LinkButton link("Website");
    const QFontMetricsF metrics(link.font());
    const QSize bare = link.sizeHint();
    EXPECT_EQ(link.focusPolicy(), Qt::NoFocus);
    EXPECT_GE(bare.width(), int(metrics.horizontalAdvance("Website")));

    link.setReachableByTab(true);
    EXPECT_EQ(link.focusPolicy(), Qt::TabFocus);
    const int beside = int(ring::outset + ring::textPadding);
    const int around = int(ring::outset);
    EXPECT_EQ(link.sizeHint(), bare + QSize(2 * beside, 2 * around));
    link.resize(link.sizeHint());
    EXPECT_EQ(link.titleRect(), QRectF(beside, around, bare.width(), bare.height()));

    link.setReachableByTab(false);
    EXPECT_EQ(link.focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(link.sizeHint(), bare);
}

// Reached by Tab, Space and Return press it once each; the ring shows in the accent around
// the title while it has the focus and goes with the focus, light and dark.
TEST(LinkButton, ReachedByTabItPressesWithSpaceOrReturnAndWearsTheRing) {
    QWidget window;
    auto* row = new QHBoxLayout(&window);
    auto* field = new QLineEdit(&window);
    auto* link = new LinkButton("Privacy policy", &window);
    link->setReachableByTab(true);
    row->addWidget(field);
    row->addWidget(link);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(window.isActiveWindow());

    field->setFocus(Qt::TabFocusReason);
    QTest::keyClick(&window, Qt::Key_Tab);
    ASSERT_TRUE(link->hasFocus());
    QSignalSpy clicked(link, &QAbstractButton::clicked);
    QTest::keyClick(link, Qt::Key_Space);
    EXPECT_EQ(clicked.count(), 1);
    QTest::keyClick(link, Qt::Key_Return);
    EXPECT_EQ(clicked.count(), 2);

    // To look at: at rest, and with the focus.
    field->setFocus(Qt::TabFocusReason);
    testing_support::writeViewPictures(window, "LinkButton-rest");
    link->setFocus(Qt::TabFocusReason);
    testing_support::writeViewPictures(window, "LinkButton-focused");

    // The ring's left side, in the room beside the title.
    const QRect ringSide(link->mapTo(&window, QPoint(0, int(ring::outset))),
                         QSize(int(ring::outset), int(link->titleRect().height())));
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        const ViewPalette colors = ViewPalette::from(appearance == Appearance::dark ? platform::darkViewPalette()
                                                                                    : platform::lightViewPalette());
        const QColor ringColor =
            ViewPalette::composited(ViewPalette::withOpacity(colors.accent, ring::opacity), colors.windowBackground);
        link->setFocus(Qt::TabFocusReason);
        EXPECT_TRUE(showsNear(drawView(window, 1, appearance), ringSide, ringColor));
        EXPECT_TRUE(showsNear(drawView(window, 2, appearance), QRect(ringSide.topLeft() * 2, ringSide.size() * 2),
                          ringColor));
        field->setFocus(Qt::TabFocusReason);
        EXPECT_FALSE(showsNear(drawView(window, 1, appearance), ringSide, ringColor));
    }
}

// Off screen there is nothing to fade: the link takes the end state at once.
TEST(LinkButton, FadesToItsEndAtOnceWhileItsWindowIsNotShown) {
    QWidget window;
    auto* link = new LinkButton("Save as default", &window);
    link->fadeTo(false, 0.2);
    EXPECT_TRUE(link->isHidden());
    EXPECT_FALSE(link->isFadedIn());
    link->fadeTo(true, 0.2);
    EXPECT_FALSE(link->isHidden());
    EXPECT_TRUE(link->isFadedIn());
}

}  // namespace
}  // namespace pelmora

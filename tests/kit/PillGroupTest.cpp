/*
 * Tests PillGroup. Clicking an option emits picked with its index, even for the current option.
 * The highlight follows whatever the chooser callback reports, and with motion on it slides there
 * while the labels cross-fade. The tests also cover the track and pill geometry, the room kept for
 * a focus ring when the group is reachable by Tab, a disabled group, and PillButton's hit area.
 * The fixture's group reads `chosen` through its callback, so a test changes `chosen` and calls
 * refresh to move the highlight.
 */
#include "kit/PillGroup.h"

#include <QSignalSpy>
#include <QTest>
#include <QVariantAnimation>
#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>

#include "kit/PillButton.h"
#include "kit/ViewMetrics.h"
#include "platform/ui/Motion.h"
#include "platform/ui/ViewPalette.h"
#include "support/ViewPictures.h"

namespace pelmora {
namespace {

class PillGroupTest : public ::testing::Test {
protected:
    void SetUp() override { platform::Motion::setAnimationsOff(true); }
    void TearDown() override { platform::Motion::setAnimationsOff(false); }

    // -1 matches no option.
    int chosen = 0;
    PillGroup group{{{{}, "PNG", true}, {{}, "JPEG", true}, {{}, "HEIF", true}}, [this](int i) { return i == chosen; }};
};

TEST_F(PillGroupTest, PickingAnOptionReportsItOnceAndMovesTheHighlight) {
    // Sizing to the hint keeps every option rect inside the widget, so the clicks land.
    group.resize(group.sizeHint());
    QSignalSpy picked(&group, &PillGroup::picked);
    // Without this connection the callback would still report option 0, and the highlight could
    // not follow the click.
    QObject::connect(&group, &PillGroup::picked, [this](int option) { chosen = option; });
    EXPECT_EQ(group.highlightRect(), group.optionRect(0));
    QTest::mouseClick(&group, Qt::LeftButton, {}, group.optionRect(2).center().toPoint());
    ASSERT_EQ(picked.count(), 1);
    EXPECT_EQ(picked.at(0).at(0).toInt(), 2);
    EXPECT_EQ(group.highlightRect(), group.optionRect(2));
}

TEST_F(PillGroupTest, LabelsTurnWithTheSlidingHighlightNotBeforeIt) {
    group.resize(group.sizeHint());
    group.show();
    platform::Motion::setAnimationsOff(false);
    EXPECT_EQ(group.labelLevel(0), 1);
    EXPECT_EQ(group.labelLevel(2), 0);
    chosen = 2;
    // refresh asks the callback again; with motion on, the highlight begins a slide instead of
    // jumping.
    group.refresh();
    QVariantAnimation* slide = group.slideAnimation();
    ASSERT_TRUE(slide);
    // At the start nothing has turned yet: the old label is still white, the new one primary.
    EXPECT_EQ(group.labelLevel(0), 1);
    EXPECT_EQ(group.labelLevel(2), 0);
    EXPECT_EQ(group.highlightRect(), group.optionRect(0));
    // At a sixth of the slide the new label is partway up and the old one partway down, with the
    // two levels summing to 1. The highlight has already left option 0.
    slide->setCurrentTime(slide->duration() / 6);
    EXPECT_GT(group.labelLevel(2), 0);
    EXPECT_LT(group.labelLevel(2), 1);
    EXPECT_NEAR(group.labelLevel(0) + group.labelLevel(2), 1, 1e-9);
    EXPECT_GT(group.highlightRect().left(), group.optionRect(0).left());
    slide->setCurrentTime(slide->duration());
    EXPECT_EQ(group.labelLevel(0), 0);
    EXPECT_EQ(group.labelLevel(2), 1);
    EXPECT_EQ(group.highlightRect(), group.optionRect(2));
}

// Option 0 is already chosen, yet the click still emits picked.
TEST_F(PillGroupTest, PickingTheChosenOptionReportsItAgain) {
    group.resize(group.sizeHint());
    QSignalSpy picked(&group, &PillGroup::picked);
    QTest::mouseClick(&group, Qt::LeftButton, {}, group.optionRect(0).center().toPoint());
    EXPECT_EQ(picked.count(), 1);
}

TEST_F(PillGroupTest, WithNothingChosenThereIsNoHighlightUntilOneIs) {
    // `chosen` is set before the local group is built, so no option matches at construction and
    // the highlight is empty.
    chosen = -1;
    PillGroup none({{{}, "Yes", true}, {{}, "No", true}}, [this](int i) { return i == chosen; });
    EXPECT_TRUE(none.highlightRect().isEmpty());
    chosen = 1;
    none.refresh();
    EXPECT_EQ(none.highlightRect(), none.optionRect(1));
}

TEST_F(PillGroupTest, PillsSitTwoPixelsApartInsideATwoPixelTrack) {
    PillGroup one({{{}, "Only", true}}, [](int) { return true; });
    // The track keeps 2 px on every side. A 24 px pill gives a 28 px tall group, and the width is
    // the pill plus 4.
    EXPECT_EQ(one.optionRect(0).topLeft(), QPointF(2, 2));
    EXPECT_EQ(one.optionRect(0).height(), 24);
    EXPECT_EQ(one.sizeHint().height(), 28);
    EXPECT_EQ(one.sizeHint().width(), int(one.optionRect(0).width()) + 4);
    // QRectF's right() is left + width, so the next pill starts exactly 2 px after the previous
    // one ends.
    EXPECT_EQ(group.optionRect(1).left(), group.optionRect(0).right() + 2);
}

// Reachable by Tab, the group keeps room around its track, where its focus ring goes while it
// has the focus; the track and its pills move in by that room.
TEST_F(PillGroupTest, AGroupReachableByTabWearsTheRingAroundItsTrack) {
    const int room = int(metrics::focusRing::outset);
    QWidget window;
    auto* row = new QHBoxLayout(&window);
    auto* field = new QLineEdit(&window);
    auto* reachable = new PillGroup({{{}, "PNG", true}, {{}, "JPEG", true}}, [this](int i) { return i == chosen; }, &window);
    row->addWidget(field);
    row->addWidget(reachable);
    // The hint and first rect are read before the change so the checks below measure only the
    // added room.
    const QSize wish = reachable->sizeHint();
    const QRectF first = reachable->optionRect(0);
    reachable->setReachableByTab(true);
    EXPECT_EQ(reachable->focusPolicy(), Qt::TabFocus);
    // The ring room is added on all four sides, and the pills move in by the same amount.
    EXPECT_EQ(reachable->sizeHint(), wish + QSize(2 * room, 2 * room));
    EXPECT_EQ(reachable->optionRect(0), first.translated(room, room));
    EXPECT_EQ(reachable->highlightRect(), reachable->optionRect(0));
    window.show();
    QApplication::setActiveWindow(&window);

    // In the middle of the left edge, just outside the track: the ring, or the window colour.
    const QPoint edge = reachable->mapTo(&window, QPoint(room - 2, reachable->height() / 2));
    for (const auto appearance : {testing_support::Appearance::light, testing_support::Appearance::dark}) {
        const platform::ViewPalette colors = platform::ViewPalette::from(
            appearance == testing_support::Appearance::dark ? platform::darkViewPalette() : platform::lightViewPalette());
        const QColor ring = platform::ViewPalette::composited(
            platform::ViewPalette::withOpacity(colors.accent, metrics::focusRing::opacity), colors.windowBackground);
        field->setFocus(Qt::TabFocusReason);
        QTest::keyClick(field, Qt::Key_Tab);
        ASSERT_TRUE(reachable->hasFocus());
        const QColor focused = testing_support::drawView(window, 1, appearance).pixelColor(edge);
        // Only red and blue are compared, with a summed tolerance of 8 levels.
        EXPECT_LE(std::abs(focused.red() - ring.red()) + std::abs(focused.blue() - ring.blue()), 8)
            << focused.name().toStdString() << " for " << ring.name().toStdString();
        field->setFocus(Qt::TabFocusReason);
        // With the focus elsewhere the pixel is exactly the window background: no ring is left
        // behind.
        EXPECT_EQ(testing_support::drawView(window, 1, appearance).pixelColor(edge), colors.windowBackground);
    }
}

TEST_F(PillGroupTest, ADisabledGroupDoesNotReact) {
    group.resize(group.sizeHint());
    group.setEnabled(false);
    QSignalSpy picked(&group, &PillGroup::picked);
    QTest::mouseClick(&group, Qt::LeftButton, {}, group.optionRect(1).center().toPoint());
    EXPECT_EQ(picked.count(), 0);
}

// The button's widget is larger than its pill. A click at (1,1) falls in the margin and must not
// click; only the pill's centre does.
TEST_F(PillGroupTest, APillButtonClicksOnlyOnItsPillNotOnItsShadowMargin) {
    PillButton button({{}, "Custom…", true});
    button.resize(button.sizeHint());
    QSignalSpy clicked(&button, &QAbstractButton::clicked);
    QTest::mouseClick(&button, Qt::LeftButton, {}, {1, 1});
    EXPECT_EQ(clicked.count(), 0);
    QTest::mouseClick(&button, Qt::LeftButton, {}, button.pillRect().center().toPoint());
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(button.pillRect().height(), 28);
}

}  // namespace
}  // namespace pelmora

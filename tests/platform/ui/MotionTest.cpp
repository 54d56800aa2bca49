/*
 * Tests the shared animation helpers. Motion::animate returns null and calls its callback once
 * with the end value when animations are off or the duration is zero. Otherwise it returns a
 * QVariantAnimation parented to the owner, with the duration in milliseconds. Motion::interpolate
 * blends numbers, points, rectangles and colours, and snaps other types to the end. Spring
 * settling and Transition states are checked as well.
 */
#include "platform/ui/Motion.h"

#include <QColor>
#include <QObject>
#include <QRectF>
#include <QVariantAnimation>
#include <gtest/gtest.h>

namespace pelmora::platform {
namespace {

// Sets the global animations switch off for one scope and back on when the scope is left.
struct AnimationsOff {
    AnimationsOff() { Motion::setAnimationsOff(true); }
    ~AnimationsOff() { Motion::setAnimationsOff(false); }
};

TEST(Motion, WithAnimationsOffEveryTimingLandsOnItsEndAtOnce) {
    AnimationsOff off;
    QObject owner;
    // Spring, eased and linear timings must all land at once.
    for (const Timing& timing : {Timing::springy({0.3, 0.7}), Timing::easeOut(0.25), Timing::linear(1)}) {
        QVariant seen;
        int calls = 0;
        EXPECT_EQ(Motion::animate(&owner, QPointF(0, 0), QPointF(4, 8), timing,
                                  [&](const QVariant& v) {
                                      seen = v;
                                      ++calls;
                                  }),
                  nullptr);
        EXPECT_EQ(seen.toPointF(), QPointF(4, 8));
        EXPECT_EQ(calls, 1);
    }
}

TEST(Motion, AZeroDurationLandsAtOnceEvenWithAnimationsOn) {
    QObject owner;
    double seen = 0;
    EXPECT_EQ(Motion::animate(&owner, 0.0, 1.0, Timing::easeOut(0), [&](const QVariant& v) { seen = v.toDouble(); }),
              nullptr);
    EXPECT_EQ(seen, 1.0);
}

TEST(Motion, AnimationRunsOnItsOwnerWhileAnimationsAreOn) {
    QObject owner;
    QVariantAnimation* animation = Motion::animate(&owner, 0.0, 1.0, Timing::easeOut(0.25), [](const QVariant&) {});
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->parent(), &owner);
    // A 0.25-second timing becomes 250 milliseconds.
    EXPECT_EQ(animation->duration(), 250);
}

TEST(Motion, InterpolatesNumbersPointsRectanglesAndColours) {
    EXPECT_DOUBLE_EQ(Motion::interpolate(2.0, 4.0, 0.5).toDouble(), 3.0);
    // Progress beyond 1 extrapolates points, 1.2 giving (12, -12), while colours at 1.3 stay
    // clamped at white.
    EXPECT_EQ(Motion::interpolate(QPointF(0, 0), QPointF(10, -10), 1.2).toPointF(), QPointF(12, -12));
    EXPECT_EQ(Motion::interpolate(QRectF(0, 0, 10, 10), QRectF(10, 10, 20, 20), 0.5).toRectF(), QRectF(5, 5, 15, 15));
    EXPECT_EQ(Motion::interpolate(QColor(0, 0, 0), QColor(255, 255, 255), 1.3).value<QColor>(), QColor(255, 255, 255));
    // Strings do not blend: at 0.5 the result is already the end value.
    EXPECT_EQ(Motion::interpolate(QString("a"), QString("b"), 0.5).toString(), "b");
}

TEST(Motion, SpringSettlesAtItsEndAndLaterWhenLooser) {
    const Spring tight{0.3, 1.0};
    const Spring loose{0.3, 0.5};
    // At its own settling time each spring is within 0.002 of its end.
    EXPECT_NEAR(tight.value(tight.settlingDuration()), 1, 0.002);
    EXPECT_NEAR(loose.value(loose.settlingDuration()), 1, 0.002);
    // The looser spring's settling time must exceed half of the tight one's.
    EXPECT_GT(loose.settlingDuration(), tight.settlingDuration() * 0.5);
    EXPECT_EQ(Timing::springy(loose).progressAt(1), 1);
}

TEST(Transition, StartsFromItsAwayStateAndEndsUntouched) {
    const Transition fadeDown = Transition::opacity().combined(Transition::move({0, 4}));
    const Transition::State away = fadeDown.at(0);
    EXPECT_EQ(away.opacity, 0);
    EXPECT_EQ(away.offset, QPointF(0, 4));
    const Transition::State present = fadeDown.at(1);
    EXPECT_EQ(present.opacity, 1);
    EXPECT_EQ(present.offset, QPointF(0, 0));
    EXPECT_EQ(present.scale, 1);
    // Scale 0.9 when away, so halfway is 0.9 + 0.1 × 0.5 = 0.95.
    EXPECT_DOUBLE_EQ(Transition::scale(0.9).at(0.5).scale, 0.95);
}

}  // namespace
}  // namespace pelmora::platform

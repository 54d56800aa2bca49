#pragma once

#include <functional>

#include <QPointF>
#include <QVariant>

class QObject;
class QPainter;
class QRectF;
class QVariantAnimation;

namespace pelmora::platform {

// A spring described as the design does: `response` is the period of the undamped
// oscillation in seconds, `dampingFraction` 1 for critical damping, less to overshoot.
struct Spring {
    double response = 0.5;
    double dampingFraction = 0.825;
    bool operator==(const Spring&) const = default;

    // Seconds until the motion is within a thousandth of its end and stays there.
    double settlingDuration() const;
    // Progress 0 → 1 of a damped oscillator released from rest at 0 towards 1, at time t.
    double value(double seconds) const;
};

// A timing: a spring, or an ease-out over a duration.
struct Timing {
    enum class Kind { spring, easeOut, linear };
    Kind kind = Kind::easeOut;
    Spring spring;
    double seconds = 0.25;

    static Timing springy(Spring s) { return {Kind::spring, s, s.settlingDuration()}; }
    static Timing easeOut(double seconds) { return {Kind::easeOut, {}, seconds}; }
    static Timing linear(double seconds) { return {Kind::linear, {}, seconds}; }

    int milliseconds() const;
    // Eased progress (0 → 1, a spring may overshoot) at `fraction` of the duration.
    double progressAt(double fraction) const;
};

// How a view enters or leaves: any mix of fading, moving by an offset and scaling about its
// centre. `at(p)` gives the state at progress p (0 = away, 1 = fully present).
struct Transition {
    double fromOpacity = 1;
    QPointF fromOffset;
    double fromScale = 1;

    static Transition opacity() { return {0, {}, 1}; }
    static Transition move(QPointF offset) { return {1, offset, 1}; }
    static Transition scale(double from) { return {1, {}, from}; }
    // Both transitions at once.
    Transition combined(const Transition& other) const;

    struct State {
        double opacity = 1;
        QPointF offset;
        double scale = 1;
    };
    State at(double progress) const;
    // Sets up `painter` so what is drawn next into `rect` appears in `state`.
    static void apply(QPainter& painter, const QRectF& rect, const State& state);
};

// Animations of every view. The one switch `setAnimationsOff` (tests and the reduced-motion
// setting) makes every animation jump to its end at once. Main thread only.
class Motion {
public:
    static bool animationsOff();
    static void setAnimationsOff(bool off);

    // Animates from `from` to `to` with `timing`, calling `apply` with each value; owned by
    // `owner`, deleted when it ends. With animations off, `apply(to)` runs at once and nothing
    // is returned.
    // Numbers, points, sizes, rectangles and colours can be animated.
    static QVariantAnimation* animate(QObject* owner, const QVariant& from, const QVariant& to, const Timing& timing,
                                      std::function<void(const QVariant&)> apply);

    // `from` + (`to` − `from`) × `progress` for the animatable types; `to` for any other type.
    static QVariant interpolate(const QVariant& from, const QVariant& to, double progress);
};

}  // namespace pelmora::platform

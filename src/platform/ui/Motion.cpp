/*
 * Holds the timing maths and the animation driver. Spring gives a damped step response, Timing
 * maps a plain 0..1 fraction to progress, and Transition turns progress into opacity, offset and
 * scale for a painter. Motion::animate runs a QVariantAnimation from 0 to 1 and interpolates the
 * given values by the Timing's progress, calling apply each step. A process-wide flag makes
 * animate apply the end value at once.
 */
#include "platform/ui/Motion.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <QColor>
#include <QEasingCurve>
#include <QPainter>
#include <QRectF>
#include <QSizeF>
#include <QVariantAnimation>

namespace pelmora::platform {

namespace {

// A function-local static, shared by every caller through animationsOff and setAnimationsOff.
bool& animationsOffFlag() {
    static bool off = false;
    return off;
}

constexpr double settleTolerance = 0.001;
constexpr double longestAnimation = 10.0;
// Critical damping settles later than its envelope alone says.
constexpr double criticalSettleFactor = 1.5;
// Floor on damping when estimating duration, so near-zero damping does not divide by nearly zero.
constexpr double leastDampingForDuration = 0.05;

double mix(double a, double b, double p) { return a + (b - a) * p; }

QPointF mix(const QPointF& a, const QPointF& b, double p) { return a + (b - a) * p; }

QColor mix(const QColor& a, const QColor& b, double p) {
    // Colours are mixed with progress clamped, since a spring overshoot could push channels
    // outside 0..1.
    const double q = std::clamp(p, 0.0, 1.0);
    return QColor::fromRgbF(static_cast<float>(mix(a.redF(), b.redF(), q)),
                            static_cast<float>(mix(a.greenF(), b.greenF(), q)),
                            static_cast<float>(mix(a.blueF(), b.blueF(), q)),
                            static_cast<float>(mix(a.alphaF(), b.alphaF(), q)));
}

}  // namespace

double Spring::value(double t) const {
    if (t <= 0) return 0;
    // A non-positive or NaN response jumps straight to the target.
    if (!(response > 0)) return 1;
    const double omega = 2 * std::numbers::pi / response;
    const double zeta = std::max(0.0, dampingFraction);
    if (zeta < 1) {
        const double wd = omega * std::sqrt(1 - zeta * zeta);
        const double envelope = std::exp(-zeta * omega * t);
        // Under-damped step response: it starts at 0 with zero slope, rings around 1 and settles
        // as the envelope decays.
        return 1 - envelope * (std::cos(wd * t) + zeta * omega / wd * std::sin(wd * t));
    }
    // Critically damped (over-damping is treated as critical): no overshoot.
    return 1 - std::exp(-omega * t) * (1 + omega * t);
}

double Spring::settlingDuration() const {
    if (!(response > 0) || !std::isfinite(response)) return 0;
    const double omega = 2 * std::numbers::pi / response;
    const double zeta = std::clamp(dampingFraction, leastDampingForDuration, 1.0);
    // Time for the envelope to fall to settleTolerance. For example, response 0.5 s and damping
    // 0.8 give omega about 12.57 and t = ln(1000)/(0.8×12.57) ≈ 0.69 s.
    double t = std::log(1 / settleTolerance) / (zeta * omega);
    if (dampingFraction >= 1) t *= criticalSettleFactor;
    return std::min(t, longestAnimation);
}

int Timing::milliseconds() const {
    // NaN or infinite seconds count as zero, which makes animate apply the end value at once.
    const double s = std::isfinite(seconds) ? std::clamp(seconds, 0.0, longestAnimation) : 0.0;
    return static_cast<int>(std::lround(s * 1000));
}

double Timing::progressAt(double fraction) const {
    const double f = std::clamp(fraction, 0.0, 1.0);
    switch (kind) {
    case Kind::linear:
        return f;
    case Kind::easeOut:
        return QEasingCurve(QEasingCurve::OutCubic).valueForProgress(f);
    case Kind::spring:
        // Spring progress is sampled at real elapsed seconds, and the last frame snaps to exactly
        // 1.
        return f >= 1 ? 1 : spring.value(f * milliseconds() / 1000.0);
    }
    return f;
}

Transition Transition::combined(const Transition& other) const {
    return {fromOpacity * other.fromOpacity, fromOffset + other.fromOffset, fromScale * other.fromScale};
}

// Example: fromOpacity 0, fromOffset (0, 20) and fromScale 0.9 at progress 0.5 give opacity 0.5,
// offset (0, 10) and scale 0.95.
Transition::State Transition::at(double progress) const {
    // Opacity stops at its ends; offset and scale follow a spring's overshoot.
    return {std::clamp(mix(fromOpacity, 1.0, progress), 0.0, 1.0), fromOffset * (1 - progress),
            mix(fromScale, 1.0, progress)};
}

void Transition::apply(QPainter& painter, const QRectF& rect, const State& state) {
    painter.setOpacity(painter.opacity() * std::clamp(state.opacity, 0.0, 1.0));
    painter.translate(state.offset);
    if (state.scale != 1) {
        const QPointF c = rect.center();
        painter.translate(c);
        painter.scale(state.scale, state.scale);
        painter.translate(-c);
    }
}

bool Motion::animationsOff() { return animationsOffFlag(); }

void Motion::setAnimationsOff(bool off) { animationsOffFlag() = off; }

QVariant Motion::interpolate(const QVariant& from, const QVariant& to, double p) {
    // Values of different types cannot be mixed, so the end value is used as it is; the same holds
    // for types not listed below.
    if (from.typeId() != to.typeId()) return to;
    switch (to.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return mix(from.toDouble(), to.toDouble(), p);
    case QMetaType::Int:
        // Ints are mixed as doubles and rounded: 0 to 5 at progress 0.5 gives 2.5, which rounds to
        // 3.
        return static_cast<int>(std::lround(mix(from.toInt(), to.toInt(), p)));
    case QMetaType::QPointF:
        return mix(from.toPointF(), to.toPointF(), p);
    case QMetaType::QSizeF: {
        const QPointF s = mix(QPointF(from.toSizeF().width(), from.toSizeF().height()),
                              QPointF(to.toSizeF().width(), to.toSizeF().height()), p);
        return QSizeF(s.x(), s.y());
    }
    case QMetaType::QRectF: {
        const QRectF a = from.toRectF(), b = to.toRectF();
        return QRectF(mix(a.topLeft(), b.topLeft(), p), mix(a.bottomRight(), b.bottomRight(), p));
    }
    case QMetaType::QColor:
        return mix(from.value<QColor>(), to.value<QColor>(), p);
    default:
        return to;
    }
}

QVariantAnimation* Motion::animate(QObject* owner, const QVariant& from, const QVariant& to, const Timing& timing,
                                   std::function<void(const QVariant&)> apply) {
    if (animationsOff() || timing.milliseconds() == 0) {
        apply(to);
        return nullptr;
    }
    // The animation runs a plain fraction; the timing turns it into progress, so a spring can
    // overshoot, which an easing curve cannot express.
    auto* animation = new QVariantAnimation(owner);
    animation->setDuration(timing.milliseconds());
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    QObject::connect(animation, &QVariantAnimation::valueChanged, animation,
                     [apply, timing, from, to](const QVariant& fraction) {
                         apply(interpolate(from, to, timing.progressAt(fraction.toDouble())));
                     });
    // The animation deletes itself once it stops or finishes, although the owner also parents it.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    return animation;
}

}  // namespace pelmora::platform

/*
 * Shows pan, tilt and roll as signed one-decimal degree texts in three fixed-width columns.
 * showAngles() runs on each settings change and, if any text changed, keeps the old texts. It then
 * swaps at once while the model is engaged or on the first call; otherwise it starts a spring
 * animation that drives roll_ from 0 to 1. paintEvent() draws from texts_, previous_ and roll_,
 * sliding and cross-fading only the columns whose text differs.
 */
#include "editor/panels/AngleReadout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QVariantAnimation>

#include "editor/model/EditorModel.h"
#include "platform/ui/Motion.h"
#include "platform/ui/ViewFonts.h"
#include "platform/ui/ViewPalette.h"

namespace pelmora {

using platform::FontWeight;
using platform::ViewFonts;
using platform::ViewPalette;

namespace {

namespace m {
constexpr double columnGap = 14;
constexpr double columnWidth = 62;
constexpr double lineGap = 1;
constexpr double labelSize = 10;
constexpr double valueSize = 15;
constexpr double autoRollOpacity = 0.42;
// How far a rolling digit travels, as a share of its line.
constexpr double rollTravel = 0.5;
const platform::Spring rollSpring{0.2, 0.85};
}  // namespace m

QString text(const char* english) { return QCoreApplication::translate("AnglePanel", english); }

QFont labelFont() { return ViewFonts::system(m::labelSize); }
QFont valueFont() { return ViewFonts::monospacedDigits(m::valueSize, FontWeight::semibold); }

}  // namespace

AngleReadout::AngleReadout(EditorModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    connect(&model_, &EditorModel::settingsChanged, this, &AngleReadout::showAngles);
    connect(&model_, &EditorModel::isSnappedChanged, this, qOverload<>(&QWidget::update));
    connect(&model_, &EditorModel::modeChanged, this, qOverload<>(&QWidget::update));
    showAngles();
    // showAngles() has just filled texts_; copying it into previous_ makes the first paint draw
    // every column still.
    previous_ = texts_;
}

QString AngleReadout::valueText(double degrees) {
    // The C library's rounding, so halves go the way printf takes them everywhere.
    char digits[32];
    // For example, 12.34 gives "+12.3°", 0 gives "+0.0°" and -0.04 gives "-0.0°", since printf
    // keeps the sign of a negative value that rounds to zero.
    std::snprintf(digits, sizeof digits, "%+.1f", degrees);
    return QString::fromLatin1(digits) + QChar(0x00b0);
}

void AngleReadout::showAngles() {
    const TiltSettings& tilt = model_.settings().tilt;
    const std::array<QString, 3> next{valueText(tilt.pan), valueText(tilt.tilt), valueText(tilt.roll)};
    // Unchanged texts return early, so a settings change that leaves the angles alone does not
    // restart the roll.
    if (next == texts_) return;
    // A running roll is stopped, and previous_ takes the texts last meant to be shown, not the
    // half-drawn frame.
    if (rolling_) rolling_->stop();
    previous_ = texts_;
    texts_ = next;
    // previous_ is empty only on the first call from the constructor, which must not animate in
    // from nothing.
    if (model_.isEngaged() || previous_[0].isEmpty()) {
        // Following the pointer: the number is simply the new one.
        roll_ = 1;
        update();
        return;
    }
    roll_ = 0;
    // rolling_ is a QPointer, so it is null once the animation object is gone, and the stop above
    // is then skipped.
    rolling_ = platform::Motion::animate(this, 0.0, 1.0, platform::Timing::springy(m::rollSpring),
                                         [this](const QVariant& v) {
                                             roll_ = v.toDouble();
                                             update();
                                         });
}

QSize AngleReadout::sizeHint() const {
    // Sized by the sample value "+00.0°", whatever the live values are.
    const QFontMetricsF label(labelFont());
    const QFontMetricsF value(valueFont());
    // Three 62-pixel columns with two 14-pixel gaps give 214 pixels; the height is one label line,
    // the line gap and one value line.
    return {int(std::ceil(3 * m::columnWidth + 2 * m::columnGap)),
            int(std::ceil(label.height() + m::lineGap + value.height()))};
}

QRectF AngleReadout::columnRect(int column) const {
    // Column 2, roll, starts at 2×(62+14) = 152 pixels.
    return {column * (m::columnWidth + m::columnGap), 0, m::columnWidth, double(height())};
}

QRectF AngleReadout::valueRect(int column) const {
    const QRectF c = columnRect(column);
    const QFontMetricsF label(labelFont());
    // The label and value block is centred vertically, and the value line starts below the label
    // and the gap within that block.
    const double top = (height() - sizeHint().height()) / 2.0 + label.height() + m::lineGap;
    return {c.left(), top, c.width(), QFontMetricsF(valueFont()).height()};
}

void AngleReadout::paintEvent(QPaintEvent*) {
    const ViewPalette colors = ViewPalette::from(palette());
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    static const std::array<const char*, 3> labels{"Pan", "Tilt", "Roll"};
    // Values turn orange while the model reports a snap.
    const QColor valueColor = model_.isSnapped() ? colors.named(platform::NamedColor::orange) : colors.primary;
    const double top = (height() - sizeHint().height()) / 2.0;
    for (int i = 0; i < 3; ++i) {
        const auto index = std::size_t(i);
        // In automatic mode the roll column, label and value alike, is drawn faint.
        const double opacity = i == 2 && model_.mode() == AngleMode::automatic ? m::autoRollOpacity : 1.0;
        const QRectF column = columnRect(i);
        p.setOpacity(opacity);
        p.setFont(labelFont());
        p.setPen(colors.secondary);
        p.drawText(QRectF(column.left(), top, column.width(), QFontMetricsF(labelFont()).height()),
                   Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text(labels[index]));

        const QRectF value = valueRect(i);
        p.setFont(valueFont());
        p.setPen(valueColor);
        // A column draws still once the roll is done, or when its own text did not change, so only
        // changed columns move.
        if (roll_ >= 1 || previous_[index] == texts_[index]) {
            p.drawText(value, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, texts_[index]);
            continue;
        }
        // The old number leaves upwards as the new one comes in from below.
        const double progress = std::clamp(roll_, 0.0, 1.0);
        // With a 20-pixel value line the travel is 10 pixels. Halfway through, the old text sits 5
        // pixels up and the new one 5 pixels down, both at half opacity.
        const double travel = m::rollTravel * value.height();
        p.setOpacity(opacity * (1 - progress));
        p.drawText(value.translated(0, -travel * roll_), Qt::AlignLeft | Qt::AlignVCenter, previous_[index]);
        p.setOpacity(opacity * progress);
        p.drawText(value.translated(0, travel * (1 - roll_)), Qt::AlignLeft | Qt::AlignVCenter, texts_[index]);
    }
}

}  // namespace pelmora

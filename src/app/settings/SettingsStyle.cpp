/*
 * Draws and lays out the shared building blocks of the settings panes. smoothRoundedRect and
 * standardGradient supply the corner shape and shading that the plate, icons and tabs reuse.
 * ToneLabel takes its text colour from its parent's palette and works it out again after palette
 * or parent changes. SettingSwitch animates a knob position between 0 and 1 that its paintEvent
 * reads, and HoverButton tracks the pointer so SmallButton can light its bezel. SettingsSection
 * stacks an optional header, a plate holding the rows that addRow and addWideRow create, and an
 * optional footer.
 */
#include "app/settings/SettingsStyle.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QEnterEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QMargins>
#include <QPainter>
#include <QVBoxLayout>

#include "kit/FocusRing.h"
#include "kit/KeyboardButton.h"
#include "kit/ViewMetrics.h"
#include "platform/ui/DevicePixels.h"
#include "platform/ui/Motion.h"
#include "platform/ui/ViewFonts.h"
#include "platform/ui/ViewPalette.h"

namespace pelmora {

using platform::FontWeight;
using platform::TextStyle;
using platform::ViewFonts;
using platform::ViewPalette;

namespace {

// Length of the knob's slide in seconds, used with an ease-out timing.
constexpr double switchSeconds = 0.18;
constexpr double smallButtonHeight = 22;
constexpr double smallButtonPadding = 9;
constexpr double smallButtonRadius = 5;
constexpr int smallButtonPixelSize = 12;
// The header and footer gaps are applied as label contents margins, not as layout spacing.
constexpr int headerGap = 6;
constexpr int footerGap = 6;
constexpr int headerInset = 10;

// Maps a foreground level to its palette colour. The return after the switch covers a value
// outside the three enumerators.
QColor tone(const QPalette& palette, Foreground level) {
    const ViewPalette colors = ViewPalette::from(palette);
    switch (level) {
        case Foreground::primary: return colors.primary;
        case Foreground::secondary: return colors.secondary;
        case Foreground::tertiary: return colors.tertiary;
    }
    return colors.primary;
}

// The plate of a section: rows on a rounded fill, a hairline between each two shown rows.
class SectionPlate : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // The fill is 5% white in the dark look and 75% white in the light one. The outline is stroked
    // one device pixel wide, inset by half a pixel with its radius reduced to match, so the line
    // stays inside the widget. For example, at a device pixel ratio of 2 the pen is 0.5 wide and
    // inset by 0.25.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const ViewPalette colors = ViewPalette::from(palette());
        const QRectF body = QRectF(rect());
        const QColor fill = colors.isDark ? ViewPalette::withOpacity(Qt::white, 0.05)
                                          : ViewPalette::withOpacity(Qt::white, 0.75);
        painter.fillPath(smoothRoundedRect(body, SettingsSection::plateRadius), fill);
        const double pixel = 1.0 / platform::devicePixelRatio(painter);
        painter.setPen(QPen(colors.separator, pixel));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(smoothRoundedRect(body.adjusted(pixel / 2, pixel / 2, -pixel / 2, -pixel / 2),
                                           SettingsSection::plateRadius - pixel / 2));
        // Rows are checked at paint time in child order. The plate's layout is also a child but
        // not a QWidget, so the cast skips it. Hidden rows are skipped too, so hiding a row also
        // removes its hairline.
        const QWidget* previous = nullptr;
        for (QObject* child : children()) {
            auto* row = qobject_cast<QWidget*>(child);
            if (!row || row->isHidden()) continue;
            if (previous) {
                // The hairline sits half a device pixel above the top of each shown row after the
                // first, inset by rowPadding on both sides.
                const double y = row->geometry().top() - pixel / 2;
                painter.drawLine(QPointF(SettingsSection::rowPadding, y),
                                 QPointF(width() - SettingsSection::rowPadding, y));
            }
            previous = row;
        }
    }
};

}  // namespace

QFont settingsFont() { return ViewFonts::style(TextStyle::body); }

QPainterPath smoothRoundedRect(const QRectF& rect, double radius) {
    // Each corner is one cubic curve that starts further along the edge than a circular arc
    // would and bends more gently at first.
    const double reach = std::min({radius * 1.45, rect.width() / 2, rect.height() / 2});
    const double pull = reach * (0.35 / 1.45);
    const double l = rect.left(), t = rect.top(), r = rect.right(), b = rect.bottom();
    QPainterPath path;
    path.moveTo(l + reach, t);
    path.lineTo(r - reach, t);
    path.cubicTo(r - pull, t, r, t + pull, r, t + reach);
    path.lineTo(r, b - reach);
    path.cubicTo(r, b - pull, r - pull, b, r - reach, b);
    path.lineTo(l + reach, b);
    path.cubicTo(l + pull, b, l, b - pull, l, b - reach);
    path.lineTo(l, t + reach);
    path.cubicTo(l, t + pull, l + pull, t, l + reach, t);
    path.closeSubpath();
    return path;
}

// The gradient runs top to bottom: 12% lighter at the top and 6% darker at the bottom of the rect.
QBrush standardGradient(const QColor& color, const QRectF& rect) {
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    gradient.setColorAt(0, color.lighter(112));
    gradient.setColorAt(1, color.darker(106));
    return gradient;
}

ToneLabel::ToneLabel(const QString& text, const QFont& font, Foreground level, QWidget* parent)
    : QLabel(text, parent), level_(level) {
    setFont(font);
    // Plain text format, so any markup in the text is shown literally.
    setTextFormat(Qt::PlainText);
    applyTone();
}

void ToneLabel::setLevel(Foreground level) {
    level_ = level;
    applyTone();
}

// Setting the same text again starts no fade. The old text is handed to change_ before setText so
// the fade has the leaving text to draw.
void ToneLabel::crossFadeText(const QString& text, const platform::Timing& timing) {
    if (text == this->text()) return;
    change_.setKind(platform::TextChange::Kind::crossFade, timing);
    change_.start(this, this->text());
    setText(text);
}

// While change_ still holds a leaving text, both texts are drawn through change_.draw with a
// vertical offset per line. Otherwise the stock QLabel painting is used.
void ToneLabel::paintEvent(QPaintEvent* event) {
    if (change_.leaving().isEmpty()) return QLabel::paintEvent(event);
    QPainter p(this);
    p.setFont(font());
    // The pen reads the same WindowText roles that applyTone sets, including its dimmed colour
    // when disabled.
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    const QRect area = contentsRect();
    const int flags = int(alignment()) | (wordWrap() ? Qt::TextWordWrap : 0);
    change_.draw(p, text(), area.height(), [&](const QString& line, double dy) {
        p.drawText(QRectF(area).translated(0, dy), flags, line);
    });
}

void ToneLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    // Reparenting changes which palette the tone comes from, so both events work out the colour
    // again.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange) applyTone();
}

void ToneLabel::applyTone() {
    // setPalette below sends a PaletteChange to changeEvent, which would call this again; the flag
    // stops that recursion.
    if (applying_) return;
    applying_ = true;
    // The parent's palette is read, falling back to the application's, rather than the label's
    // own, whose WindowText this method has already overridden.
    const QPalette inherited = parentWidget() ? parentWidget()->palette() : QApplication::palette();
    const QColor color = tone(inherited, level_);
    QPalette own = palette();
    own.setColor(QPalette::Active, QPalette::WindowText, color);
    own.setColor(QPalette::Inactive, QPalette::WindowText, color);
    // Disabled text is the same colour at 45% opacity.
    own.setColor(QPalette::Disabled, QPalette::WindowText, ViewPalette::withOpacity(color, 0.45));
    setPalette(own);
    applying_ = false;
}

ToneLabel* makeToneLabel(const QString& text, const QFont& font, Foreground level, QWidget* parent) {
    return new ToneLabel(text, font, level, parent);
}

SettingSwitch::SettingSwitch(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    // The room kept for the focus ring is the ring's outset rounded up, on every side. An outset
    // of 2.5 would give 3 pixels and a 38 × 24 switch.
    const int room = int(std::ceil(metrics::focusRing::outset));
    keepFocusRingRoom(*this, QMargins(room, room, room, room));
    // This has to follow keepFocusRingRoom, because sizeHint reads that room.
    setFixedSize(sizeHint());
    setCursor(Qt::PointingHandCursor);
    makeKeyboardButton(*this);
}

QSize SettingSwitch::sizeHint() const { return QSize(trackWidth, trackHeight).grownBy(focusRingRoom(*this)); }

QRectF SettingSwitch::trackRect() const {
    const QMargins room = focusRingRoom(*this);
    return {double(room.left()), double(room.top()), double(trackWidth), double(trackHeight)};
}

void SettingSwitch::showValue(bool on) {
    // A running slide is stopped so its next frames cannot overwrite the knob position set here.
    if (slide_) slide_->stop();
    setChecked(on);
    knob_ = on ? 1 : 0;
    update();
}

void SettingSwitch::nextCheckState() {
    // QAbstractButton calls this on a click or key press, so only these flips animate; showValue
    // jumps straight to the new position.
    QAbstractButton::nextCheckState();
    slide(isChecked());
}

void SettingSwitch::slide(bool on) {
    if (slide_) slide_->stop();
    // The animation starts from the current knob_, so reversing mid-slide carries on from where
    // the knob is.
    slide_ = platform::Motion::animate(this, knob_, on ? 1.0 : 0.0, platform::Timing::easeOut(switchSeconds),
                                       [this](const QVariant& value) {
                                           knob_ = value.toDouble();
                                           update();
                                       });
}

void SettingSwitch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ViewPalette colors = ViewPalette::from(palette());
    // Inset by half a pixel: the 32 × 18 track becomes 31 × 17.
    const QRectF track = trackRect().adjusted(0.5, 0.5, -0.5, -0.5);
    const QColor off = ViewPalette::withOpacity(colors.primary, colors.isDark ? 0.28 : 0.22);
    // The track colour blends from the off grey to the accent as knob_ goes from 0 to 1, so the
    // colour moves with the knob.
    QColor fill = platform::Motion::interpolate(off, colors.accent, knob_).value<QColor>();
    if (!isEnabled()) fill = ViewPalette::withOpacity(fill, 0.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    const double inset = 2;
    // Worked through: diameter = 17 − 4 = 13, travel = 31 − 4 − 13 = 14, so at knob_ 0.5 the
    // knob's left edge is 7 past its off position.
    const double diameter = track.height() - 2 * inset;
    const double x = track.left() + inset + knob_ * (track.width() - 2 * inset - diameter);
    const QRectF knob(x, track.top() + inset, diameter, diameter);
    // A faint shadow, offset down half a pixel, is drawn under the knob.
    painter.setBrush(QColor(0, 0, 0, 40));
    painter.drawEllipse(knob.translated(0, 0.5));
    painter.setBrush(isEnabled() ? QColor(Qt::white) : QColor(245, 245, 245));
    painter.drawEllipse(knob);
    // The ring follows the uninset track with a fully rounded radius, drawn in the room kept
    // around it.
    if (hasFocus()) paintFocusRingAround(painter, trackRect(), trackHeight / 2.0, colors);
}

HoverButton::HoverButton(const QString& title, const QFont& font, QWidget* parent) : QAbstractButton(parent) {
    setText(title);
    setFont(font);
    makeKeyboardButton(*this);
}

void HoverButton::enterEvent(QEnterEvent* event) {
    // Hover state is stored before the repaint so SmallButton::paintEvent sees it.
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void HoverButton::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

SmallButton::SmallButton(const QString& title, QWidget* parent)
    : HoverButton(title, ViewFonts::system(smallButtonPixelSize), parent) {}

QSize SmallButton::sizeHint() const {
    const QFontMetricsF metrics(font());
    // Width is the text advance plus 9 on each side, rounded up, so an advance of 40.3 gives 59.
    // Height is always 22.
    return {int(std::ceil(metrics.horizontalAdvance(text()) + 2 * smallButtonPadding)), int(smallButtonHeight)};
}

void SmallButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ViewPalette colors = ViewPalette::from(palette());
    const double pixel = 1.0 / platform::devicePixelRatio(painter);
    const QRectF bezel = QRectF(rect()).adjusted(pixel / 2, pixel / 2, -pixel / 2, -pixel / 2);
    const bool pressed = isEnabled() && isDown();
    const bool lit = isEnabled() && isHovered();
    // In the dark look the fill is white at 10% opacity, raised by 12 points when pressed or 5 on
    // hover. In the light look it is white darkened by 12% when pressed or 4% on hover. A disabled
    // button gets neither change.
    const QColor fill = colors.isDark
        ? ViewPalette::withOpacity(Qt::white, 0.10 + (pressed ? 0.12 : lit ? 0.05 : 0))
        : QColor(Qt::white).darker(100 + (pressed ? 12 : lit ? 4 : 0));
    painter.setBrush(fill);
    painter.setPen(QPen(ViewPalette::withOpacity(colors.primary, colors.isDark ? 0.18 : 0.16), pixel));
    painter.drawRoundedRect(bezel, smallButtonRadius, smallButtonRadius);
    // The ring is painted before the title, so the text stays on top.
    if (hasFocus()) paintFocusRing(painter, QRectF(rect()), smallButtonRadius, colors);
    painter.setPen(isEnabled() ? colors.primary : colors.tertiary);
    painter.setFont(font());
    painter.drawText(QRectF(rect()), Qt::AlignCenter, text());
}

SettingsSection::SettingsSection(const QString& header, const QString& footer, QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The header and footer exist only for non-empty strings; otherwise their getters return null.
    if (!header.isEmpty()) {
        header_ = makeToneLabel(header, ViewFonts::style(TextStyle::subheadline, FontWeight::semibold),
                                Foreground::secondary, this);
        // The horizontal inset matches rowPadding, so the header text lines up with the rows'
        // content.
        header_->setContentsMargins(headerInset, 0, headerInset, headerGap);
        column->addWidget(header_);
    }
    plate_ = new SectionPlate(this);
    rows_ = new QVBoxLayout(plate_);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(0);
    column->addWidget(plate_);
    if (!footer.isEmpty()) {
        footer_ = makeToneLabel(footer, ViewFonts::style(TextStyle::caption), Foreground::secondary, this);
        footer_->setWordWrap(true);
        footer_->setContentsMargins(headerInset, footerGap, headerInset, 0);
        column->addWidget(footer_);
    }
}

QWidget* SettingsSection::addRow(QWidget* label, QWidget* control) {
    // Rows are created as children of the plate, so its paintEvent finds them. The returned row
    // can be hidden to drop it and its hairline.
    auto* row = new QWidget(plate_);
    row->setMinimumHeight(rowHeight);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(rowPadding, rowVertical, rowPadding, rowVertical);
    line->setSpacing(12);
    // The label and control are reparented into the row, which then owns them.
    label->setParent(row);
    line->addWidget(label, 1, Qt::AlignVCenter);
    if (control) {
        control->setParent(row);
        line->addWidget(control, 0, Qt::AlignRight | Qt::AlignVCenter);
        // What the control shows lines up with the other rows' controls, its ring's room
        // reaching into the padding.
        line->setContentsMargins(rowPadding, rowVertical, rowPadding - focusRingRoom(*control).right(), rowVertical);
    }
    rows_->addWidget(row);
    return row;
}

QWidget* SettingsSection::addWideRow(QWidget* content) {
    // Unlike addRow, this sets no minimum height, and the content takes the whole width inside the
    // padding.
    auto* row = new QWidget(plate_);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(rowPadding, rowVertical, rowPadding, rowVertical);
    content->setParent(row);
    line->addWidget(content);
    rows_->addWidget(row);
    return row;
}

}  // namespace pelmora

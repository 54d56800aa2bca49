/*
 * Draws a rounded plate behind a SymbolLabel. The plate's fill is picked from the enabled, on,
 * accent, press and hover state and then shown through shownFill_. Hover and press fade towards
 * that fill, while the setters and enable or palette changes jump to it at once. The hit test uses
 * the same rounded shape as the plate.
 */
#include "kit/BarButton.h"

#include <cmath>

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

#include "kit/ViewMetrics.h"
#include "platform/ui/HoverTracker.h"
#include "platform/ui/Motion.h"
#include "platform/ui/ViewFonts.h"

namespace pelmora {

namespace m = metrics::bar;
using platform::ViewPalette;

namespace {

// Icon buttons get no side padding, so their width is the symbol's own; the trailing return covers
// a role value outside the enum.
double horizontalPadding(BarButton::Role role) {
    switch (role) {
    case BarButton::Role::action:
    case BarButton::Role::destructive: return m::actionPadding;
    case BarButton::Role::mode:
    case BarButton::Role::chip: return m::modePadding;
    case BarButton::Role::icon: return 0;
    }
    return 0;
}

}  // namespace

BarButton::BarButton(Role role, QWidget* parent)
    : QAbstractButton(parent), role_(role), hover_(new platform::HoverTracker(this)) {
    setFont(platform::ViewFonts::system(m::labelPixelSize));
    setFocusPolicy(Qt::NoFocus);
    // Hover only counts while the button is enabled, so a disabled button never takes a hover
    // fill.
    connect(hover_, &platform::HoverTracker::hoveredChanged, this, [this](bool on) { setHovering(on && isEnabled()); });
    // fillColor reads isDown(), so pressing and releasing fade the plate.
    connect(this, &QAbstractButton::pressed, this, [this] { refreshFill(true); });
    connect(this, &QAbstractButton::released, this, [this] { refreshFill(true); });
    // The shown fill starts at the state's fill with no fade, so the first paint is already right.
    shownFill_ = fillColor(ViewPalette::from(palette()));
}

// The widget's teardown hides it, which ends the hover; the button no longer listens then.
BarButton::~BarButton() { hover_->disconnect(this); }

void BarButton::setOn(bool on) {
    if (on == isOn_) return;
    isOn_ = on;
    refreshFill(false);
}

void BarButton::setAccented(bool accented) {
    if (accented == accented_) return;
    accented_ = accented;
    refreshFill(false);
}

void BarButton::setTintsLabel(bool tints) {
    if (tints == tintsLabel_) return;
    tintsLabel_ = tints;
    update();
}

void BarButton::setLabelBackdrop(const QColor& backdrop) {
    if (backdrop == labelBackdrop_) return;
    labelBackdrop_ = backdrop;
    update();
}

void BarButton::setLabel(SymbolLabel label) {
    label_ = std::move(label);
    // A symbol-only label leaves the button's text empty.
    setText(label_.showsText ? label_.text : QString());
    updateGeometry();
    update();
}

double BarButton::cornerRadius() const {
    return role_ == Role::mode || role_ == Role::chip ? m::modeRadius : m::actionRadius;
}

QColor BarButton::fillColor(const ViewPalette& c) const {
    // The order of the checks decides the fill: disabled, then on with accent, then on, pressed,
    // hovered, and last the resting fill by role. For example, a hovered chip that is off gets
    // hoverFill, not chipFill.
    const bool active = isDown() || isHovering_;
    if (!isEnabled()) return isOn_ ? ViewPalette::withOpacity(c.primary, m::disabledOnFill) : QColor(Qt::transparent);
    if (isOn_ && accented_) return ViewPalette::withOpacity(c.accent, active ? m::accentActiveFill : m::accentOnFill);
    if (isOn_) return ViewPalette::withOpacity(c.primary, active ? m::onActiveFill : m::onFill);
    if (isDown()) return ViewPalette::withOpacity(c.primary, m::pressedFill);
    if (isHovering_) return ViewPalette::withOpacity(c.primary, m::hoverFill);
    if (role_ == Role::chip) return ViewPalette::withOpacity(c.primary, m::chipFill);
    if (role_ == Role::icon) return ViewPalette::withOpacity(c.primary, m::iconFill);
    return ViewPalette::withOpacity(c.primary, 0);
}

QColor BarButton::labelColor(const ViewPalette& c) const {
    if (!isEnabled()) return ViewPalette::withOpacity(c.primary, m::disabledLabel);
    // A tinted label picks its accent text against the backdrop when one is set, and uses the
    // plain accent text otherwise.
    if (tintsLabel_) return labelBackdrop_.isValid() ? c.accentTextOn(labelBackdrop_) : c.accentText;
    if (role_ == Role::destructive) {
        if (isHovering_ || isDown()) return c.named(platform::NamedColor::red);
        return ViewPalette::withOpacity(c.primary, m::destructiveLabel);
    }
    return c.primary;
}

QSize BarButton::sizeHint() const {
    const QSizeF content = label_.size(font());
    const double side = horizontalPadding(role_);
    const double vertical = role_ == Role::icon ? 0 : m::verticalPadding;
    // Each side gets the role's padding, and icons get no vertical padding; both sums are rounded
    // up to whole pixels.
    return {int(std::ceil(content.width() + 2 * side)), int(std::ceil(content.height() + 2 * vertical))};
}

bool BarButton::hitButton(const QPoint& position) const {
    QPainterPath plate;
    plate.addRoundedRect(QRectF(rect()), cornerRadius(), cornerRadius());
    // The half-pixel offset tests the centre of the pixel at `position` against the plate's shape.
    return plate.contains(QPointF(position) + QPointF(0.5, 0.5));
}

void BarButton::changeEvent(QEvent* event) {
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        // Disabling clears the hover, so a re-enabled button shows no hover fill until the tracker
        // reports hover again.
        if (!isEnabled()) isHovering_ = false;
        refreshFill(false);
    } else if (event->type() == QEvent::PaletteChange) {
        refreshFill(false);
    }
}

void BarButton::setHovering(bool hovering) {
    if (hovering == isHovering_) return;
    isHovering_ = hovering;
    refreshFill(true);
}

void BarButton::refreshFill(bool animated) {
    const QColor target = fillColor(ViewPalette::from(palette()));
    // Any running fade is stopped first, so only one animation writes shownFill_, and a new fade
    // starts from the colour shown now.
    if (fade_) fade_->stop();
    if (!animated) {
        shownFill_ = target;
        update();
        return;
    }
    fade_ = platform::Motion::animate(this, shownFill_, target, metrics::feedbackTiming(), [this](const QVariant& v) {
        shownFill_ = v.value<QColor>();
        update();
    });
}

void BarButton::paintEvent(QPaintEvent*) {
    const ViewPalette colors = ViewPalette::from(palette());
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const QRectF plate(rect());
    // A resting action or destructive button has a zero-opacity fill, so only its label is drawn.
    if (shownFill_.alpha() > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(shownFill_);
        p.drawRoundedRect(plate, cornerRadius(), cornerRadius());
    }
    label_.paint(p, plate, font(), labelColor(colors));
}

}  // namespace pelmora

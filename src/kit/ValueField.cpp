/*
 * Puts a ValueFieldGesture behind a widget. Mouse events, and during a scrub the application's Alt
 * and Shift keys, become gesture calls, and each list of reports passes through send, which first
 * brings the view in line with the gesture and then emits the matching signal. The view's own
 * state is a hidden QLineEdit laid over the whole field while typing, an application-wide event
 * filter held only for the length of a scrub, and a hover fill level animated between 0 and 1.
 */
#include "kit/ValueField.h"

#include <cmath>
#include <variant>

#include <QApplication>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

#include "kit/ViewMetrics.h"
#include "platform/ui/HoverTracker.h"
#include "platform/ui/Motion.h"
#include "platform/ui/ViewFonts.h"
#include "platform/ui/ViewPalette.h"

namespace pelmora {

namespace m = metrics::value;
using platform::ViewPalette;

// Either modifier alone is enough; holding both is still just fine, not finer.
bool isFineScrub(Qt::KeyboardModifiers modifiers) {
    return modifiers.testAnyFlags(Qt::AltModifier | Qt::ShiftModifier);
}

// The editor starts hidden, with no frame or background, so that once shown over the field only
// its text replaces the painted number; hover counts only while the field is enabled.
ValueField::ValueField(double value, ValueRange range, QWidget* parent)
    : QWidget(parent), gesture_(value, range), editor_(new QLineEdit(this)),
      hover_(new platform::HoverTracker(this)) {
    setFont(platform::ViewFonts::monospacedDigits(m::textSize, platform::FontWeight::bold));
    setToolTip(tr("Drag to scrub · click to type"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    editor_->setFont(font());
    editor_->setFrame(false);
    editor_->setPlaceholderText({});
    editor_->setAttribute(Qt::WA_TranslucentBackground);
    editor_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    editor_->hide();
    editor_->installEventFilter(this);
    connect(editor_, &QLineEdit::returnPressed, this, [this] { send(gesture_.commit(editor_->text())); });
    connect(hover_, &platform::HoverTracker::hoveredChanged, this, [this](bool on) {
        isHovering_ = on && isEnabled();
        refreshFill();
    });
}

void ValueField::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::EnabledChange) return;
    // A field that stops taking input drops its hover at once and dims its number.
    if (!isEnabled()) isHovering_ = false;
    refreshFill();
    update();
}

ValueField::~ValueField() {
    // A field that goes away in the middle reports nothing more.
    blockSignals(true);
    // The application filter is installed only while a scrub is under way, so only then is there
    // one to remove.
    if (watchesModifiers_) qApp->removeEventFilter(this);
    // The widget's teardown hides it and takes the focus; nothing here may react to that.
    editor_->removeEventFilter(this);
    hover_->disconnect(this);
}

// An equal value skips the relayout and repaint; otherwise the width is re-hinted because it
// follows the read-out's text.
void ValueField::setValue(double value) {
    if (value == gesture_.value()) return;
    gesture_.setValue(value);
    updateGeometry();
    update();
}

QString ValueField::draft() const { return editor_->text(); }

QColor ValueField::valueColor(const ViewPalette& colors) const {
    if (!isEnabled()) return ViewPalette::withOpacity(colors.primary, m::disabledOpacity);
    if (isScrubbing()) return colors.accentText;
    return readsAsZero(value()) ? ViewPalette::withOpacity(colors.primary, m::zeroOpacity) : colors.primary;
}

// The width is the current read-out's advance plus both side paddings, so it changes with the
// value: "5.5%" needs more room than "5%".
QSize ValueField::sizeHint() const {
    const QFontMetricsF fm(font());
    return {int(std::ceil(fm.horizontalAdvance(percentText(value())) + 2 * m::sidePadding)), int(m::height)};
}

// A strip one text line plus vertical padding tall, against the bottom edge; the fill and number
// are drawn only in it, and presses outside it are passed on.
QRectF ValueField::readOutRect() const {
    const double textHeight = QFontMetricsF(font()).height() + 2 * m::verticalPadding;
    return {0, height() - textHeight, double(width()), textHeight};
}

void ValueField::paintEvent(QPaintEvent*) {
    // The open editor covers the field and shows the text itself.
    if (isEditing_) return;
    const ViewPalette colors = ViewPalette::from(palette());
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const QRectF readOut = readOutRect();
    if (hoverLevel_ > 0) {
        p.setPen(Qt::NoPen);
        // The fill's opacity is hoverFill scaled by the fade level: halfway through, 0.08 × 0.5 =
        // 0.04.
        p.setBrush(ViewPalette::withOpacity(colors.primary, m::hoverFill * hoverLevel_));
        p.drawRoundedRect(readOut, m::hoverRadius, m::hoverRadius);
    }
    p.setFont(font());
    p.setPen(valueColor(colors));
    p.drawText(readOut.adjusted(m::sidePadding, 0, -m::sidePadding, 0), Qt::AlignCenter | Qt::TextSingleLine,
               percentText(value()));
}

void ValueField::refreshFill() {
    // The fill is hidden while scrubbing, even under the pointer. A running fade is stopped and
    // the new one starts from the current level, so a reversal mid-fade carries on from where it
    // was.
    const double target = isHovering_ && !isScrubbing() ? 1 : 0;
    if (fade_) fade_->stop();
    fade_ = platform::Motion::animate(this, hoverLevel_, target, metrics::feedbackTiming(), [this](const QVariant& v) {
        hoverLevel_ = v.toDouble();
        update();
    });
}

void ValueField::mousePressEvent(QMouseEvent* event) {
    if (isEditing_ || event->button() != Qt::LeftButton || !readOutRect().contains(event->position())) {
        QWidget::mousePressEvent(event);
        return;
    }
    gesture_.press(event->position());
}

void ValueField::mouseMoveEvent(QMouseEvent* event) {
    if (!gesture_.isPressed()) return;
    // The event's modifiers are joined with those queried now, so a held fine key counts even when
    // only one of the two sources lists it.
    send(gesture_.move(event->position(),
                       isFineScrub(event->modifiers() | QGuiApplication::queryKeyboardModifiers())));
}

void ValueField::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    send(gesture_.release());
}

void ValueField::send(const ValueFieldReports& reports) {
    for (const ValueFieldReport& report : reports) {
        if (const auto* edited = std::get_if<ValueEdited>(&report)) {
            updateGeometry();
            update();
            emit valueEdited(edited->value);
        } else if (const auto* active = std::get_if<ActiveChanged>(&report)) {
            followScrub();
            emit activeChanged(active->active);
        } else if (const auto* editing = std::get_if<EditingChanged>(&report)) {
            followTyping();
            emit editingChanged(editing->editing);
        }
    }
}

void ValueField::followScrub() {
    // Acting only on a change keeps the application filter installed once per scrub and removed
    // once.
    if (gesture_.isScrubbing() == watchesModifiers_) return;
    watchesModifiers_ = gesture_.isScrubbing();
    // Pressing or letting go of the fine modifier mid-drag rescales the travel at once.
    if (watchesModifiers_) qApp->installEventFilter(this);
    else qApp->removeEventFilter(this);
    refreshFill();
    update();
}

void ValueField::followTyping() {
    if (gesture_.isTyping() == isEditing_) return;
    if (gesture_.isTyping()) {
        // The editor opens over the whole field with the draft, focused and fully selected so that
        // typing replaces it.
        editor_->setText(draftText(gesture_.value()));
        isEditing_ = true;
        editor_->setGeometry(rect());
        editor_->show();
        editor_->setFocus(Qt::MouseFocusReason);
        editor_->selectAll();
    } else {
        // Leaving typing first, so the focus loss that follows does not commit a second time.
        isEditing_ = false;
        editor_->hide();
        editor_->clearFocus();
    }
    update();
}

bool ValueField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == editor_) {
        // Escape is consumed so the editor itself does not act on it; the cancel closes it.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            send(gesture_.cancel());
            return true;
        }
        if (event->type() == QEvent::FocusOut && isEditing_) send(gesture_.commit(editor_->text()));
        return false;
    }
    if (watchesModifiers_ && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Alt || key->key() == Qt::Key_Shift) {
            // Platforms differ on whether a modifier's own event lists it; the key says enough.
            const Qt::KeyboardModifier own = key->key() == Qt::Key_Alt ? Qt::AltModifier : Qt::ShiftModifier;
            // A press of either key makes the scrub fine; a release keeps it fine only while the
            // other is still held, so letting go of Shift with Alt down stays fine.
            send(gesture_.setFine(event->type() == QEvent::KeyPress || isFineScrub(key->modifiers() & ~own)));
        }
    }
    return false;
}

}  // namespace pelmora

#include "kit/ValueField.h"

#include <cmath>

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

bool isFineScrub(Qt::KeyboardModifiers modifiers) {
    return modifiers.testAnyFlags(Qt::AltModifier | Qt::ShiftModifier);
}

ValueField::ValueField(double value, ValueRange range, QWidget* parent)
    : QWidget(parent), value_(value), range_(range), editor_(new QLineEdit(this)),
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
    connect(editor_, &QLineEdit::returnPressed, this, &ValueField::commit);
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
    if (scrubStart_) qApp->removeEventFilter(this);
    // The widget's teardown hides it and takes the focus; nothing here may react to that.
    editor_->removeEventFilter(this);
    hover_->disconnect(this);
}

void ValueField::setValue(double value) {
    if (value == value_) return;
    value_ = value;
    updateGeometry();
    update();
}

QString ValueField::draft() const { return editor_->text(); }

QColor ValueField::valueColor(const ViewPalette& colors) const {
    if (!isEnabled()) return ViewPalette::withOpacity(colors.primary, m::disabledOpacity);
    if (isScrubbing()) return colors.accent;
    return readsAsZero(value_) ? ViewPalette::withOpacity(colors.primary, m::zeroOpacity) : colors.primary;
}

QSize ValueField::sizeHint() const {
    const QFontMetricsF fm(font());
    return {int(std::ceil(fm.horizontalAdvance(percentText(value_)) + 2 * m::sidePadding)), int(m::height)};
}

QRectF ValueField::readOutRect() const {
    const double textHeight = QFontMetricsF(font()).height() + 2 * m::verticalPadding;
    return {0, height() - textHeight, double(width()), textHeight};
}

void ValueField::paintEvent(QPaintEvent*) {
    if (isEditing_) return;
    const ViewPalette colors = ViewPalette::from(palette());
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const QRectF readOut = readOutRect();
    if (hoverLevel_ > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(ViewPalette::withOpacity(colors.primary, m::hoverFill * hoverLevel_));
        p.drawRoundedRect(readOut, m::hoverRadius, m::hoverRadius);
    }
    p.setFont(font());
    p.setPen(valueColor(colors));
    p.drawText(readOut.adjusted(m::sidePadding, 0, -m::sidePadding, 0), Qt::AlignCenter | Qt::TextSingleLine,
               percentText(value_));
}

void ValueField::refreshFill() {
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
    pressPoint_ = event->position();
}

void ValueField::mouseMoveEvent(QMouseEvent* event) {
    if (!pressPoint_) return;
    const QPointF travel = event->position() - *pressPoint_;
    if (!scrubStart_ && std::hypot(travel.x(), travel.y()) < m::scrubStartDistance) return;
    scrub(travel.x(), isFineScrub(event->modifiers() | QGuiApplication::queryKeyboardModifiers()));
}

void ValueField::mouseReleaseEvent(QMouseEvent* event) {
    if (!pressPoint_ || event->button() != Qt::LeftButton) return;
    pressPoint_.reset();
    if (scrubStart_) endScrub();
    else beginEditing();
}

void ValueField::scrub(double translation, bool fine) {
    const double start = scrubStart_.value_or(value_);
    lastTranslation_ = translation;
    if (!scrubStart_) {
        scrubStart_ = start;
        // Pressing or letting go of the fine modifier mid-drag rescales the travel at once.
        qApp->installEventFilter(this);
        refreshFill();
        emit activeChanged(true);
    }
    write(scrubValue(start, translation, range_, fine));
}

void ValueField::endScrub() {
    scrubStart_.reset();
    qApp->removeEventFilter(this);
    refreshFill();
    update();
    emit activeChanged(false);
}

void ValueField::write(double value) {
    value_ = value;
    updateGeometry();
    update();
    emit valueEdited(value);
}

void ValueField::beginEditing() {
    editor_->setText(draftText(value_));
    isEditing_ = true;
    editor_->setGeometry(rect());
    editor_->show();
    editor_->setFocus(Qt::MouseFocusReason);
    editor_->selectAll();
    update();
    emit editingChanged(true);
    emit activeChanged(true);
}

void ValueField::commit() { endEditing(true); }
void ValueField::cancel() { endEditing(false); }

void ValueField::endEditing(bool takeDraft) {
    if (!isEditing_) return;
    if (takeDraft) {
        if (const auto parsed = parsePercent(editor_->text(), range_)) write(*parsed);
    }
    // Leaving typing first, so the focus loss that follows does not commit a second time.
    isEditing_ = false;
    editor_->hide();
    editor_->clearFocus();
    update();
    emit editingChanged(false);
    emit activeChanged(false);
}

bool ValueField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == editor_) {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            cancel();
            return true;
        }
        if (event->type() == QEvent::FocusOut && isEditing_) commit();
        return false;
    }
    if (scrubStart_ && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Alt || key->key() == Qt::Key_Shift) {
            // Platforms differ on whether a modifier's own event lists it; the key says enough.
            const Qt::KeyboardModifier own = key->key() == Qt::Key_Alt ? Qt::AltModifier : Qt::ShiftModifier;
            const bool fine = event->type() == QEvent::KeyPress || isFineScrub(key->modifiers() & ~own);
            write(scrubValue(*scrubStart_, lastTranslation_, range_, fine));
        }
    }
    return false;
}

}  // namespace pelmora

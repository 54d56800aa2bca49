/*
 * Draws the feedback form's rounded input chrome and wraps a frameless QLineEdit in it to make a
 * one-line field. The field paints the chrome and, while the text is empty, the placeholder
 * itself; the editor is made transparent and laid out inside the chrome's inset. An event filter
 * on the editor turns its focus changes into an animated focus_ value between 0 and 1. Each
 * animation step and each text change repaints the field, so the border's width and colour follow
 * the focus.
 */
#include "feedback/FeedbackTextField.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>

#include "feedback/FeedbackMetrics.h"
#include "platform/ui/Motion.h"
#include "platform/ui/ViewFonts.h"
#include "platform/ui/ViewPalette.h"

namespace pelmora {

namespace m = metrics::feedback::field;
using platform::ViewPalette;

void paintFeedbackFieldChrome(QPainter& painter, const QRectF& rect, double focus, const ViewPalette& colors) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ViewPalette::withOpacity(colors.controlBackground, m::backgroundOpacity));
    painter.drawRoundedRect(rect, m::radius, m::radius);

    // The border width moves linearly from the resting width to the focused width as focus goes
    // from 0 to 1; if those widths were 1 and 2, a focus of 0.5 would give 1.5.
    const double width = m::restingBorder + (m::focusedBorder - m::restingBorder) * focus;
    const QColor resting = ViewPalette::withOpacity(colors.primary, m::restingBorderOpacity);
    const QColor focused = ViewPalette::withOpacity(colors.accent, m::focusedBorderOpacity);
    const QColor border = platform::Motion::interpolate(resting, focused, focus).value<QColor>();
    // Stroked inside its own edge, so it never reaches past the fill.
    const QRectF inner = rect.adjusted(width / 2, width / 2, -width / 2, -width / 2);
    painter.setPen(QPen(border, width));
    painter.setBrush(Qt::NoBrush);
    // The corner radius shrinks by the same half width, so the border's curve stays concentric
    // with the fill's.
    painter.drawRoundedRect(inner, m::radius - width / 2, m::radius - width / 2);
    painter.restore();
}

FeedbackTextField::FeedbackTextField(const QString& title, const QString& placeholder, QWidget* parent)
    : QWidget(parent), editor_(new QLineEdit(this)), placeholder_(placeholder) {
    setFixedHeight(int(m::height));
    setAccessibleName(title);
    editor_->setAccessibleName(title);
    editor_->setFrame(false);
    editor_->setFont(platform::ViewFonts::style(platform::TextStyle::body));
    editor_->setAttribute(Qt::WA_MacShowFocusRect, false);
    // The chrome is drawn by the field; the editor itself paints no background.
    editor_->setAutoFillBackground(false);
    QPalette clear = editor_->palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    editor_->setPalette(clear);
    editor_->setTextMargins(0, 0, 0, 0);
    // Installed so eventFilter below sees the editor's FocusIn and FocusOut; the field hands its
    // own focus to the editor through the focus proxy.
    editor_->installEventFilter(this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(int(m::inset), 0, int(m::inset), 0);
    row->addWidget(editor_);
    setFocusProxy(editor_);
    connect(editor_, &QLineEdit::textEdited, this, &FeedbackTextField::textEdited);
    // Repaints on any text change, typed or set in code, so the placeholder appears with the last
    // character's removal and disappears with the first character.
    connect(editor_, &QLineEdit::textChanged, this, [this] { update(); });
}

QString FeedbackTextField::text() const { return editor_->text(); }

void FeedbackTextField::setText(const QString& text) {
    // Skipping equal text keeps the caret and selection in place, since QLineEdit::setText moves
    // the cursor to the end; the same text comes back whenever the view pushes the draft into the
    // field.
    if (editor_->text() != text) editor_->setText(text);
}

bool FeedbackTextField::isFocused() const { return editor_->hasFocus(); }

QSize FeedbackTextField::sizeHint() const { return {200, int(m::height)}; }

bool FeedbackTextField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == editor_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        const double target = event->type() == QEvent::FocusIn ? 1 : 0;
        // The animation starts from the current focus_, not from 0 or 1, so a focus change during
        // a running animation continues from what is on screen.
        platform::Motion::animate(this, focus_, target, platform::Timing::easeOut(m::focusSeconds),
                                  [this](const QVariant& v) {
                                      focus_ = v.toDouble();
                                      update();
                                  });
    }
    // The event is passed on, not consumed, so the editor still handles its own focus change.
    return QWidget::eventFilter(watched, event);
}

void FeedbackTextField::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const ViewPalette colors = ViewPalette::from(palette());
    paintFeedbackFieldChrome(painter, QRectF(rect()), focus_, colors);
    if (!editor_->text().isEmpty()) return;
    // The placeholder sits where the editor draws its text, so typing replaces it in place.
    painter.setPen(colors.tertiary);
    painter.setFont(editor_->font());
    const QRect textArea = editor_->geometry().adjusted(2, 0, 0, 0);
    painter.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, placeholder_);
}

}  // namespace pelmora

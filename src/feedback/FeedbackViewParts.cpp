#include "feedback/FeedbackViewParts.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include "feedback/FeedbackMetrics.h"
#include "feedback/FeedbackTextField.h"
#include "platform/ui/Motion.h"
#include "platform/ui/Symbols.h"
#include "platform/ui/ViewFonts.h"
#include "platform/ui/ViewPalette.h"

namespace pelmora {

namespace m = metrics::feedback::form;
using platform::FontWeight;
using platform::Motion;
using platform::NamedColor;
using platform::Symbols;
using platform::SymbolStyle;
using platform::TextStyle;
using platform::ViewFonts;
using platform::ViewPalette;

namespace {

QFont titleFont() { return ViewFonts::style(TextStyle::subheadline, FontWeight::medium); }
QFont captionFont() { return ViewFonts::style(TextStyle::caption); }

}  // namespace

FeedbackFieldLabel::FeedbackFieldLabel(const QString& title, const QString& caption, QWidget* parent)
    : QWidget(parent), title_(title), caption_(caption) {
    setAccessibleName(title);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(sizeHint().height());
}

QSize FeedbackFieldLabel::sizeHint() const {
    const double height = std::max(QFontMetricsF(titleFont()).height(), QFontMetricsF(captionFont()).height());
    return {300, int(std::ceil(height))};
}

void FeedbackFieldLabel::setMark(const std::optional<Feedback::Hint>& hint, bool done) {
    if (hint_ == hint && done_ == done) return;
    const bool showedCheck = !hint_ && done_;
    const bool showedHint = hint_.has_value();
    hint_ = hint;
    done_ = done;
    setAccessibleDescription(hint ? hint->text : done ? QStringLiteral("Done") : QString());
    const bool showsCheck = !hint_ && done_;
    const bool showsHint = hint_.has_value();
    // A mark that appears, or that turns from hint to check or back, comes in along the
    // label spring; a hint whose text changes stays in place.
    if ((showsCheck && !showedCheck) || (showsHint && !showedHint)) {
        markShown_ = 0;
        Motion::animate(this, 0.0, 1.0, platform::Timing::springy(m::labelSpring), [this](const QVariant& v) {
            markShown_ = v.toDouble();
            update();
        });
    }
    update();
}

void FeedbackFieldLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ViewPalette colors = ViewPalette::from(palette());
    const QRectF area(rect());

    painter.setFont(titleFont());
    painter.setPen(ViewPalette::withOpacity(colors.primary, m::titleOpacity));
    const double titleWidth = QFontMetricsF(titleFont()).horizontalAdvance(title_);
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title_);
    if (!caption_.isEmpty()) {
        painter.setFont(captionFont());
        painter.setPen(colors.tertiary);
        painter.drawText(area.adjusted(titleWidth + m::labelItemGap, 0, 0, 0),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, caption_);
    }

    const double shown = std::clamp(markShown_, 0.0, 1.0);
    if (hint_) {
        painter.setOpacity(shown);
        painter.setFont(captionFont());
        painter.setPen(hint_->isProblem ? colors.named(NamedColor::orange) : colors.secondary);
        painter.drawText(area, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, hint_->text);
    } else if (done_) {
        const double side = Symbols::boxSize(captionFont().pixelSize());
        const QPointF centre(area.right() - side / 2, area.center().y());
        painter.setOpacity(shown);
        painter.translate(centre);
        painter.scale(std::max(shown, 0.00001), std::max(shown, 0.00001));
        Symbols::draw(painter, "checkmark.circle.fill", QPointF(0, 0),
                      SymbolStyle{double(captionFont().pixelSize()), FontWeight::regular,
                                  colors.named(NamedColor::green), std::nullopt});
    }
}

FeedbackMessageBox::FeedbackMessageBox(QWidget* parent) : QWidget(parent), editor_(new QPlainTextEdit(this)) {
    setFixedHeight(int(m::messageHeight));
    setAccessibleName(QStringLiteral("Message"));
    editor_->setAccessibleName(QStringLiteral("Message"));
    editor_->setFrameShape(QFrame::NoFrame);
    editor_->setFont(ViewFonts::style(TextStyle::body));
    editor_->setTabChangesFocus(true);
    editor_->viewport()->setAutoFillBackground(false);
    // The box's chrome shows through: the editor and its viewport paint no background.
    QPalette clear = editor_->palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    editor_->setPalette(clear);
    editor_->document()->setDocumentMargin(0);
    editor_->installEventFilter(this);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(int(m::messageInsetX + 5), int(m::messageInsetY), int(m::messageInsetX),
                               int(m::messageInsetY));
    layout->addWidget(editor_);
    setFocusProxy(editor_);
    connect(editor_, &QPlainTextEdit::textChanged, this, [this] {
        update();
        if (!settingText_) emit textEdited(editor_->toPlainText());
    });
}

void FeedbackMessageBox::setText(const QString& text) {
    if (editor_->toPlainText() == text) return;
    settingText_ = true;
    editor_->setPlainText(text);
    settingText_ = false;
}

void FeedbackMessageBox::setPlaceholder(const QString& placeholder) {
    if (placeholder_ == placeholder) return;
    placeholder_ = placeholder;
    update();
}

QString FeedbackMessageBox::placeholderFor(const std::optional<Feedback::Kind>& kind) {
    if (!kind) return QStringLiteral("Pick a kind above, then tell us about it.");
    switch (*kind) {
        case Feedback::Kind::bug: return QStringLiteral("What happened, and what did you expect?");
        case Feedback::Kind::idea: return QStringLiteral("What would you like Pelmora to do?");
        case Feedback::Kind::question: return QStringLiteral("What would you like to know?");
        case Feedback::Kind::other: return QStringLiteral("What's on your mind?");
    }
    return {};
}

bool FeedbackMessageBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == editor_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        Motion::animate(this, focus_, event->type() == QEvent::FocusIn ? 1.0 : 0.0,
                        platform::Timing::easeOut(metrics::feedback::field::focusSeconds), [this](const QVariant& v) {
                            focus_ = v.toDouble();
                            update();
                        });
    }
    return QWidget::eventFilter(watched, event);
}

void FeedbackMessageBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const ViewPalette colors = ViewPalette::from(palette());
    paintFeedbackFieldChrome(painter, QRectF(rect()), focus_, colors);
    if (!editor_->toPlainText().isEmpty()) return;
    painter.setFont(editor_->font());
    painter.setPen(colors.tertiary);
    const QRectF area = QRectF(rect()).adjusted(m::placeholderInsetX, m::messageInsetY, -m::placeholderInsetX,
                                                 -m::messageInsetY);
    painter.drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, placeholder_);
}

FeedbackNotice::FeedbackNotice(QWidget* parent) : QWidget(parent), text_(new QLabel(this)) {
    text_->setWordWrap(true);
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    text_->setFont(ViewFonts::style(TextStyle::callout));
    auto* row = new QHBoxLayout(this);
    const int pad = int(m::noticePadding);
    const int symbol = int(Symbols::boxSize(ViewFonts::style(TextStyle::callout).pixelSize()));
    row->setContentsMargins(pad + symbol + int(m::noticeGap), pad, pad, pad);
    row->addWidget(text_);
}

void FeedbackNotice::setText(const QString& text) { text_->setText(text); }

QString FeedbackNotice::text() const { return text_->text(); }

void FeedbackNotice::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ViewPalette colors = ViewPalette::from(palette());
    const QColor tint = colors.named(NamedColor::orange);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ViewPalette::withOpacity(tint, m::noticeFill));
    painter.drawRoundedRect(QRectF(rect()), m::noticeRadius, m::noticeRadius);
    const double pointSize = ViewFonts::style(TextStyle::callout).pixelSize();
    const double side = Symbols::boxSize(pointSize);
    const QFontMetricsF metrics(text_->font());
    Symbols::draw(painter, "exclamationmark.triangle.fill",
                  QPointF(m::noticePadding + side / 2, m::noticePadding + metrics.height() / 2),
                  SymbolStyle{pointSize, FontWeight::regular, tint, std::nullopt});
}

}  // namespace pelmora

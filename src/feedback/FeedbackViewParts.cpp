/*
 * Implements two pieces of the feedback form. FeedbackFieldLabel draws a section's title, its
 * caption and a right-aligned mark, which is either a hint text or a green check, and animates
 * marks in and out. The outgoing mark is kept in leaving_ and drawn beneath the incoming one, and
 * a changed hint text rolls in through hintChange_. FeedbackMessageBox wraps a frameless
 * QPlainTextEdit in the shared field chrome, with an animated focus border and a placeholder for
 * each feedback kind, and reports only the user's edits through textEdited.
 */
#include "feedback/FeedbackViewParts.h"

#include <algorithm>
#include <cmath>

#include <QEvent>
#include <QHBoxLayout>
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

// These fonts are shared by sizeHint and paintEvent, so the measured height matches the fonts
// drawn.
QFont titleFont() { return ViewFonts::style(TextStyle::subheadline, FontWeight::medium); }
QFont captionFont() { return ViewFonts::style(TextStyle::caption); }

}  // namespace

FeedbackFieldLabel::FeedbackFieldLabel(const QString& title, const QString& caption, QWidget* parent)
    : QWidget(parent), title_(title), caption_(caption) {
    setAccessibleName(title);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The height is fixed once, from the taller of the two fonts' lines; the width expands with
    // the layout.
    setFixedHeight(sizeHint().height());
    hintChange_.setKind(platform::TextChange::Kind::roll, platform::Timing::springy(m::labelSpring));
}

QSize FeedbackFieldLabel::sizeHint() const {
    const double height = std::max(QFontMetricsF(titleFont()).height(), QFontMetricsF(captionFont()).height());
    return {300, int(std::ceil(height))};
}

void FeedbackFieldLabel::setMark(const std::optional<Feedback::Hint>& hint, bool done) {
    // Unchanged marks return early, so the frequent refresh calls restart no animation.
    if (hint_ == hint && done_ == done) return;
    const Mark before = shownMark();
    hint_ = hint;
    done_ = done;
    const Mark after = shownMark();
    setAccessibleDescription(hint ? hint->text : done ? QStringLiteral("Done") : QString());
    if (before.hint && after.hint) {
        // The hint stays and its text changes: the new text rolls in over the old one, which
        // keeps its own colour on the way out.
        if (before.hint->text != after.hint->text) {
            rolledOutProblem_ = before.hint->isProblem;
            hintChange_.start(this, before.hint->text);
        }
    } else if (before != after) {
        // One mark gives way to another, or to none: the old leaves as the new comes in. A
        // mark that comes back while it leaves turns round from where it is.
        const bool returns = !leaving_.isNone() && leaving_.check == after.check &&
                             leaving_.hint.has_value() == after.hint.has_value();
        const double returnFrom = returns ? std::clamp(leavingShown_, 0.0, 1.0) : 0;
        if (returns) {
            if (exit_) exit_->stop();
            leaving_ = {};
        }
        // Presence is clamped to the range 0 to 1, since the animated values are not assumed to
        // stay within it.
        if (!before.isNone()) leave(before, std::clamp(markShown_, 0.0, 1.0));
        if (!after.isNone()) enter(returnFrom);
    }
    update();
}

void FeedbackFieldLabel::enter(double from) {
    // Stops a running entrance so that only one animation writes markShown_.
    if (entrance_) entrance_->stop();
    markShown_ = from;
    entrance_ = Motion::animate(this, from, 1.0, platform::Timing::springy(m::labelSpring), [this](const QVariant& v) {
        markShown_ = v.toDouble();
        update();
    });
}

void FeedbackFieldLabel::leave(const Mark& mark, double from) {
    if (exit_) exit_->stop();
    leaving_ = mark;
    leavingShown_ = from;
    exit_ = Motion::animate(this, from, 0.0, platform::Timing::springy(m::labelSpring), [this](const QVariant& v) {
        leavingShown_ = v.toDouble();
        update();
    });
    // Without an animation there is nothing to wait for, so no leaving mark is kept.
    if (!exit_) {
        leaving_ = {};
        return;
    }
    // When the exit finishes, the leaving mark stops being drawn.
    connect(exit_, &QVariantAnimation::finished, this, [this] {
        leaving_ = {};
        update();
    });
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
        // The caption starts after the title's measured width plus labelItemGap.
        painter.drawText(area.adjusted(titleWidth + m::labelItemGap, 0, 0, 0),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, caption_);
    }
    // The leaving mark is drawn first, beneath the current one, so both show while they cross.
    if (!leaving_.isNone()) paintMark(painter, leaving_, leavingShown_);
    paintMark(painter, shownMark(), markShown_);
}

// A hint fades with `shown`; the check also scales with it about its centre. The current hint
// is drawn through its text change, so a new text rolls in.
void FeedbackFieldLabel::paintMark(QPainter& painter, const Mark& mark, double shown) const {
    if (mark.isNone()) return;
    const ViewPalette colors = ViewPalette::from(palette());
    const QRectF area(rect());
    const double presence = std::clamp(shown, 0.0, 1.0);
    painter.save();
    painter.setOpacity(presence);
    if (mark.hint) {
        painter.setFont(captionFont());
        const auto tone = [&](bool problem) { return problem ? colors.named(NamedColor::orange) : colors.secondary; };
        const auto line = [&](const QString& text, double dy) {
            const bool rollingOut = text != mark.hint->text;
            // Text that differs from the current hint is the outgoing text of a roll, and it keeps
            // the problem colour saved in setMark.
            painter.setPen(tone(rollingOut ? rolledOutProblem_ : mark.hint->isProblem));
            painter.drawText(area.translated(0, dy), Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, text);
        };
        // Only the current hint is drawn through the text change; a leaving hint is drawn in place
        // without rolling.
        if (mark.hint == hint_) {
            hintChange_.draw(painter, mark.hint->text, area.height(), line);
        } else {
            line(mark.hint->text, 0);
        }
    } else {
        const double side = Symbols::boxSize(captionFont().pixelSize());
        const QPointF centre(area.right() - side / 2, area.center().y());
        // The check is never scaled below markAwayScale, so it fades out rather than shrinking to
        // a point.
        const double scale = std::max(shown, m::markAwayScale);
        // Translating to the check's centre first makes the scale act about that centre; the
        // centre sits half a box in from the right edge.
        painter.translate(centre);
        painter.scale(scale, scale);
        Symbols::draw(painter, "checkmark.circle.fill", QPointF(0, 0),
                      SymbolStyle{double(captionFont().pixelSize()), FontWeight::regular,
                                  colors.named(NamedColor::green), std::nullopt});
    }
    painter.restore();
}

FeedbackMessageBox::FeedbackMessageBox(QWidget* parent) : QWidget(parent), editor_(new QPlainTextEdit(this)) {
    setFixedHeight(int(m::messageHeight));
    setAccessibleName(QStringLiteral("Message"));
    editor_->setAccessibleName(QStringLiteral("Message"));
    editor_->setFrameShape(QFrame::NoFrame);
    editor_->setFont(ViewFonts::style(TextStyle::body));
    // Tab moves the focus to the next control instead of typing a tab character.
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
        // update shows or hides the placeholder; textEdited fires only for the user's edits, not
        // for setText.
        if (!settingText_) emit textEdited(editor_->toPlainText());
    });
}

void FeedbackMessageBox::setText(const QString& text) {
    // Equal text returns early and keeps the caret. Otherwise settingText_ is held around
    // setPlainText, so textChanged does not echo the draft's own text back as an edit.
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
    // Reached only for a value outside the enum's four cases.
    return {};
}

bool FeedbackMessageBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == editor_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        // The same focus animation as the one-line field, with the same duration.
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
    // The placeholder is inset by placeholderInsetX and messageInsetY and wraps to the box's
    // width.
    const QRectF area = QRectF(rect()).adjusted(m::placeholderInsetX, m::messageInsetY, -m::placeholderInsetX,
                                                 -m::messageInsetY);
    painter.drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, placeholder_);
}

}  // namespace pelmora

/*
 * Builds the feedback window's content as two pages in a stacked layout, the form and the
 * thank-you screen, and keeps them in step with a FeedbackDraft. Each control writes its edits
 * straight into the draft. Each of the draft's change signals calls refresh, which reads the whole
 * draft back into the controls, the labels' marks, the error notice, the Send button and the page
 * shown. Because refresh pushes text back into the fields, their setText calls skip unchanged
 * text. Keyboard shortcuts bound to each page close or send, and the view paints the form's
 * divider line itself.
 */
#include "feedback/FeedbackView.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "kit/Notice.h"
#include "kit/ProminentButton.h"
#include "feedback/FeedbackContext.h"
#include "feedback/FeedbackDraft.h"
#include "feedback/FeedbackKindPicker.h"
#include "feedback/FeedbackMetrics.h"
#include "feedback/FeedbackScreenshotWell.h"
#include "feedback/FeedbackTextField.h"
#include "feedback/FeedbackViewParts.h"
#include "platform/desktop/BundleInfo.h"
#include "platform/desktop/Formatters.h"
#include "platform/ui/ApplicationIcon.h"
#include "platform/ui/FadeVisibility.h"
#include "platform/ui/Motion.h"
#include "platform/ui/ScrollColumn.h"
#include "platform/ui/Symbols.h"
#include "platform/ui/ViewFonts.h"
#include "platform/ui/ViewPalette.h"

namespace pelmora {

namespace m = metrics::feedback::form;
using platform::applicationIcon;
using platform::FontWeight;
using platform::NamedColor;
using platform::Symbols;
using platform::SymbolStyle;
using platform::TextStyle;
using platform::ViewFonts;
using platform::ViewPalette;

namespace {

// Indices into labels_; the order must match the order in which buildForm creates the labels.
enum Section { kindSection, subjectSection, messageSection, emailSection, screenshotSection };

// A text in one of the palette's foreground levels, kept in step with light and dark. A
// wrapping text is as tall as it needs at the width it is given and never truncated.
class LevelLabel : public QWidget {
public:
    // level picks which foreground colour of ViewPalette to use; it is looked up at each paint, so
    // the text follows palette changes. A wrapWidth of 0 means one line, and any positive value
    // wraps at that width.
    LevelLabel(const QString& text, QFont font, QColor ViewPalette::*level, QWidget* parent,
               Qt::Alignment alignment = Qt::AlignLeft, double wrapWidth = 0)
        : QWidget(parent), level_(level), alignment_(alignment), wrapWidth_(wrapWidth) {
        setFont(font);
        setText(text);
    }

    // Fixes the widget's size to the text. When wrapping, the width is the wrap width and the
    // height is the wrapped text's height, but at least one line. Otherwise the width is the
    // text's advance rounded up plus one, and the height is one line.
    void setText(const QString& text) {
        text_ = text;
        setAccessibleName(text);
        const QFontMetricsF metrics(font());
        if (wrapWidth_ > 0) {
            const QRectF bounds = metrics.boundingRect(QRectF(0, 0, wrapWidth_, 10000), flags(), text_);
            setFixedSize(int(wrapWidth_), int(std::ceil(std::max(bounds.height(), metrics.height()))));
        } else {
            setFixedSize(int(std::ceil(metrics.horizontalAdvance(text_))) + 1, int(std::ceil(metrics.height())));
        }
        update();
    }
    const QString& text() const { return text_; }

    // A one-line text that gives way to the controls beside it, ending in an ellipsis.
    void allowEliding() {
        // Undoes the fixed width set by setText and lets the layout shrink the label below its
        // text; paintEvent then elides what no longer fits.
        setMinimumWidth(0);
        setMaximumWidth(QWIDGETSIZE_MAX);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        setToolTip(text_);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(ViewPalette::from(palette()).*level_);
        // Only one-line text is elided, to the current width; wrapped text was already sized to
        // fit in setText.
        const QString shown = wrapWidth_ > 0 ? text_ : fontMetrics().elidedText(text_, Qt::ElideRight, width());
        painter.drawText(rect(), flags(), shown);
    }

private:
    int flags() const {
        // The same flags measure the text in setText and draw it here, so the measured height
        // matches what is painted.
        return int(alignment_ | Qt::AlignTop) | (wrapWidth_ > 0 ? Qt::TextWordWrap : Qt::TextSingleLine);
    }

    QString text_;
    QColor ViewPalette::*level_;
    Qt::Alignment alignment_;
    double wrapWidth_;
};

// The application's icon at 48 × 48.
class AppIcon : public QWidget {
public:
    explicit AppIcon(QWidget* parent) : QWidget(parent) { setFixedSize(int(m::iconSide), int(m::iconSide)); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        applicationIcon().paint(&painter, rect());
    }
};

// The large green checkmark on the thank-you screen, in a square box sized for sentSymbolSize.
class SentSymbol : public QWidget {
public:
    explicit SentSymbol(QWidget* parent) : QWidget(parent) {
        const int side = int(Symbols::boxSize(m::sentSymbolSize));
        setFixedSize(side, side);
        setAccessibleName(QStringLiteral("Sent"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        Symbols::draw(painter, "checkmark.circle.fill", QRectF(rect()),
                      SymbolStyle{m::sentSymbolSize, FontWeight::medium,
                                  ViewPalette::from(palette()).named(NamedColor::green), std::nullopt});
    }
};

// Stacks a section's label over its control with labelGap between them; the returned layout has no
// parent until the caller adds it.
QVBoxLayout* section(FeedbackFieldLabel* label, QWidget* control) {
    auto* column = new QVBoxLayout;
    column->setSpacing(int(m::labelGap));
    column->addWidget(label);
    column->addWidget(control);
    return column;
}

}  // namespace

FeedbackView::FeedbackView(FeedbackDraft& draft, QWidget* parent) : QWidget(parent), draft_(draft) {
    // Only the width is fixed; the height comes from the pages' content.
    setFixedWidth(int(m::width));
    setFont(ViewFonts::style(TextStyle::body));
    auto* outer = new QVBoxLayout(this);
    // Each page keeps the margins itself: the form's scroll bar stands at the window's edge.
    outer->setContentsMargins(0, 0, 0, 0);
    pages_ = new QStackedLayout;
    outer->addLayout(pages_);
    form_ = buildForm();
    sent_ = buildSentScreen();
    pages_->addWidget(form_);
    pages_->addWidget(sent_);

    // Any change in the draft, including its phase, error or screenshot preparation, redraws the
    // whole view from the draft.
    for (auto signal : {&FeedbackDraft::feedbackChanged, &FeedbackDraft::phaseChanged,
                        &FeedbackDraft::errorMessageChanged, &FeedbackDraft::isPreparingScreenshotChanged}) {
        connect(&draft_, signal, this, &FeedbackView::refresh);
    }

    // Escape is bound to the form page and its children, so it works only while focus is in the
    // form. It closes only while writing, not while a send is in progress or after it.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), form_);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, [this] {
        if (draft_.phase() == FeedbackDraft::Phase::writing) closeWindow();
    });
    // Ctrl with Return or with the keypad's Enter sends, but only while the Send button is
    // enabled, so the shortcut keeps the same rules as the button.
    for (const auto& key : {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
        auto* sendKey = new QShortcut(key, form_);
        sendKey->setContext(Qt::WidgetWithChildrenShortcut);
        connect(sendKey, &QShortcut::activated, this, [this] {
            if (send_->isEnabled()) draft_.send();
        });
    }
    // Brings the controls in line with a draft that may already hold text, a kind or an error.
    refresh();
}

QWidget* FeedbackView::buildForm() {
    auto* form = new QWidget(this);
    auto* page = new QVBoxLayout(form);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    // Everything above the divider; it scrolls where the screen is too short for the form,
    // and the footer with Cancel and Send stays in view below it.
    auto* body = new QWidget(form);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(int(m::sideMargin), int(m::topMargin), int(m::sideMargin), 0);
    column->setSpacing(int(m::itemGap));

    // Header.
    auto* header = new QHBoxLayout;
    header->setSpacing(int(m::headerGap));
    header->setContentsMargins(0, 0, 0, int(m::headerBelow));
    header->addWidget(new AppIcon(body), 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(int(m::headerLineGap));
    auto* title = new LevelLabel(QStringLiteral("Send Feedback"), ViewFonts::style(TextStyle::title2, FontWeight::semibold),
                                 &ViewPalette::primary, body);
    // The room left for the subtitle beside the icon: the view's width less both side margins, the
    // icon and the gap after it. For instance, a width of 460 with margins of 20, an icon of 48
    // and a gap of 12 leaves 460 − 40 − 48 − 12 = 360.
    const double titleWidth = m::width - 2 * m::sideMargin - m::iconSide - m::headerGap;
    auto* subtitle = new LevelLabel(QStringLiteral("A bug, an idea, anything. It goes straight to the person who makes ") +
                                        QString::fromStdString(platform::appDisplayName()) + QLatin1Char('.'),
                                    ViewFonts::style(TextStyle::callout), &ViewPalette::secondary, body,
                                    Qt::AlignLeft, titleWidth);
    titles->addWidget(title);
    titles->addWidget(subtitle);
    header->addLayout(titles, 1);
    column->addLayout(header);

    // The five sections.
    const auto caption = [](int minimum) {
        return QStringLiteral("at least ") + QString::number(minimum) + QStringLiteral(" characters");
    };
    // One label per Section value, in the enum's order; refresh reaches each one through
    // labels_[section].
    labels_ = {new FeedbackFieldLabel(QStringLiteral("What kind?"), QStringLiteral("pick one"), body),
               new FeedbackFieldLabel(QStringLiteral("Subject"), caption(Feedback::subjectMinimum), body),
               new FeedbackFieldLabel(QStringLiteral("Message"), caption(Feedback::messageMinimum), body),
               new FeedbackFieldLabel(QStringLiteral("Your email"), QStringLiteral("optional"), body),
               new FeedbackFieldLabel(QStringLiteral("Screenshot"), QStringLiteral("optional"), body)};

    kindPicker_ = new FeedbackKindPicker(body);
    // Each control writes into the draft, and the values come back into the controls through
    // refresh.
    connect(kindPicker_, &FeedbackKindPicker::chosen, &draft_, &FeedbackDraft::setKind);
    subject_ = new FeedbackTextField(QStringLiteral("Subject"), QStringLiteral("In a few words"), body);
    connect(subject_, &FeedbackTextField::textEdited, &draft_, &FeedbackDraft::setSubject);
    message_ = new FeedbackMessageBox(body);
    connect(message_, &FeedbackMessageBox::textEdited, &draft_, &FeedbackDraft::setMessage);
    email_ = new FeedbackTextField(QStringLiteral("Your email"), QStringLiteral("Only if you'd like a reply"), body);
    // Asks the input method for email characters only; the address itself is checked by the
    // draft's feedback.
    email_->editor()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    connect(email_, &FeedbackTextField::textEdited, &draft_, &FeedbackDraft::setReplyEmail);
    // The screenshot well works on the draft itself rather than through a signal from the view.
    well_ = new FeedbackScreenshotWell(draft_, body);
    // The keyboard focus lands on the editors inside the fields.
    subject_->editor()->setObjectName(QStringLiteral("subject"));
    message_->editor()->setObjectName(QStringLiteral("message"));
    email_->editor()->setObjectName(QStringLiteral("email"));

    column->addLayout(section(labels_[kindSection], kindPicker_));
    column->addLayout(section(labels_[subjectSection], subject_));
    column->addLayout(section(labels_[messageSection], message_));
    column->addLayout(section(labels_[emailSection], email_));
    // The notice's room holds the gap above it too, so the gap opens and closes with it.
    auto* lastSection = new QVBoxLayout;
    lastSection->setSpacing(0);
    lastSection->addLayout(section(labels_[screenshotSection], well_));
    noticeRoom_ = new QWidget(body);
    auto* noticeLine = new QVBoxLayout(noticeRoom_);
    noticeLine->setContentsMargins(0, int(m::itemGap), 0, 0);
    notice_ = new Notice("exclamationmark.triangle.fill", {}, NamedColor::orange, noticeRoom_);
    // The error can be selected and copied, to send it on by other means.
    notice_->textLabel()->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    noticeLine->addWidget(notice_);
    // Starts hidden; refresh shows it with an animation when the draft holds an error.
    noticeRoom_->hide();
    lastSection->addWidget(noticeRoom_);
    column->addLayout(lastSection);
    column->addStretch(1);

    // The scroll column holds the body and takes all the stretch, so the footer below keeps its
    // natural height and only the body scrolls.
    formBody_ = new platform::ScrollColumn(body, form);
    page->addWidget(formBody_, 1);

    auto* bottom = new QVBoxLayout;
    bottom->setContentsMargins(int(m::sideMargin), int(m::itemGap), int(m::sideMargin), int(m::bottomMargin));
    bottom->setSpacing(int(m::itemGap));
    // The divider is drawn by the view across the window's whole width.
    divider_ = new QWidget(form);
    divider_->setFixedHeight(1);
    bottom->addWidget(divider_);

    auto* footer = new QHBoxLayout;
    footer->setSpacing(int(m::footerGap));
    auto* buildLines = new QVBoxLayout;
    buildLines->setSpacing(int(m::buildLineGap));
    buildLines->addWidget(new LevelLabel(QStringLiteral("Sent with it"), ViewFonts::style(TextStyle::caption),
                                         &ViewPalette::tertiary, form));
    auto* buildLine = new LevelLabel(FeedbackContext::current().sentWithLine(), ViewFonts::style(TextStyle::caption),
                                     &ViewPalette::secondary, form);
    // The build line can be long, so it elides rather than pushing Cancel and Send out of view;
    // its tool tip keeps the whole text.
    buildLine->allowEliding();
    buildLines->addWidget(buildLine);
    footer->addLayout(buildLines, 1);
    // Keeps at least markMinimumGap between the build lines and the buttons, even when the build
    // line is elided.
    footer->addSpacing(int(m::markMinimumGap));
    cancel_ = new ProminentButton(SymbolLabel{"", QStringLiteral("Cancel")}, false, form);
    cancel_->setObjectName(QStringLiteral("cancel"));
    connect(cancel_, &QPushButton::clicked, this, &FeedbackView::closeWindow);
    send_ = new ProminentButton(SymbolLabel{"", QStringLiteral("Send")}, true, form);
    send_->setObjectName(QStringLiteral("send"));
    // Send is at least sendMinimumWidth wide and never narrower than its size hint for the "Send"
    // label.
    send_->setMinimumWidth(std::max(int(m::sendMinimumWidth), send_->sizeHint().width()));
    connect(send_, &QPushButton::clicked, &draft_, &FeedbackDraft::send);
    // Neither button is a default or auto-default button, so Return in a field presses neither
    // Cancel nor Send; sending from the keyboard takes the Ctrl shortcut.
    for (QPushButton* button : {static_cast<QPushButton*>(cancel_), static_cast<QPushButton*>(send_)}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    footer->addWidget(cancel_);
    footer->addWidget(send_);
    bottom->addLayout(footer);
    page->addLayout(bottom);
    return form;
}

QWidget* FeedbackView::buildSentScreen() {
    auto* screen = new QWidget(this);
    auto* column = new QVBoxLayout(screen);
    // The extra margins at top and bottom, together with the stretches around the content, keep
    // the thank-you content centred with room around it.
    column->setContentsMargins(int(m::sideMargin), int(m::topMargin + m::sentExtra), int(m::sideMargin),
                               int(m::bottomMargin + m::sentExtra));
    column->setSpacing(int(m::sentGap));
    column->addStretch(1);
    auto* symbol = new SentSymbol(screen);
    column->addWidget(symbol, 0, Qt::AlignHCenter);
    column->addSpacing(int(m::sentSymbolBelow));
    column->addWidget(new LevelLabel(QStringLiteral("Thanks \u2014 it's sent."),
                                     ViewFonts::style(TextStyle::title2, FontWeight::semibold), &ViewPalette::primary,
                                     screen),
                      0, Qt::AlignHCenter);
    // Wraps across the full inner width, centred; its text, which names the reply address, is set
    // in refresh.
    sentLine_ = new LevelLabel({}, ViewFonts::style(TextStyle::callout), &ViewPalette::secondary, screen,
                               Qt::AlignHCenter, m::width - 2 * m::sideMargin);
    column->addWidget(sentLine_);
    column->addSpacing(int(m::doneAbove));
    done_ = new ProminentButton(SymbolLabel{"", QStringLiteral("Done")}, true, screen);
    done_->setObjectName(QStringLiteral("done"));
    connect(done_, &QPushButton::clicked, this, &FeedbackView::closeWindow);
    column->addWidget(done_, 0, Qt::AlignHCenter);
    column->addStretch(1);
    // Return or Enter closes the window from the thank-you screen; because it is bound to that
    // page, it does nothing while the form is shown.
    for (const auto& key : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}) {
        auto* doneKey = new QShortcut(key, screen);
        doneKey->setContext(Qt::WidgetWithChildrenShortcut);
        connect(doneKey, &QShortcut::activated, this, &FeedbackView::closeWindow);
    }
    return screen;
}

// Returns the first reason that applies, in this order: a missing kind or a subject or message
// that is too short or hinted, then an invalid email, then a draft that cannot send. When nothing
// stands in the way, the tool tip names the send shortcut, passed through
// platform::shortcutDisplayText.
QString FeedbackView::sendToolTip(const FeedbackDraft& draft) {
    const Feedback& f = draft.feedback();
    // The same test that refresh uses for the subject's and message's check marks.
    const bool subjectOK = Feedback::length(f.subject) >= Feedback::subjectMinimum && !f.subjectHint();
    const bool messageOK = Feedback::length(f.message) >= Feedback::messageMinimum && !f.messageHint();
    if (!f.kind || !subjectOK || !messageOK) return QStringLiteral("Choose a kind, and write a subject and a message");
    if (!f.isEmailValid()) return QStringLiteral("Fix the email address, or leave it empty");
    if (!draft.canSend()) return FeedbackDraft::notSetUpText;
    return QString::fromStdString(platform::shortcutDisplayText("Send (⌘↩)"));
}

void FeedbackView::refresh() {
    const Feedback& f = draft_.feedback();
    const auto phase = draft_.phase();
    const bool sent = phase == FeedbackDraft::Phase::sent;
    QWidget* page = sent ? sent_ : form_;
    // The page switches only when the phase calls for a different page, so repeated refreshes
    // within one phase play no transition. On the first refresh the layout already shows the form,
    // its first page.
    if (QWidget* leaving = pages_->currentWidget(); leaving != page) {
        // The page that comes forward fades in on the phase's spring while the one it
        // replaces fades out beneath it.
        const platform::Timing spring = platform::Timing::springy(m::phaseSpring);
        pages_->setCurrentWidget(page);
        platform::playEntrance(page, spring);
        if (leaving) {
            // setCurrentWidget hid the old page; showing it again lets it fade out instead of
            // vanishing at once.
            leaving->show();
            platform::fadeVisibility(leaving, false, spring);
        }
    }

    // Pushes the draft back into the controls; the text setters skip equal text, so the caret
    // stays where the user is typing.
    kindPicker_->setSelection(f.kind);
    subject_->setText(f.subject);
    message_->setText(f.message);
    message_->setPlaceholder(FeedbackMessageBox::placeholderFor(f.kind));
    email_->setText(f.replyEmail);

    // The kind's label never shows a hint, and it shows a check once a kind is chosen.
    labels_[kindSection]->setMark(std::nullopt, f.kind.has_value());
    const auto subjectHint = f.subjectHint();
    // The subject counts as done only when it reaches subjectMinimum and has no hint; the message
    // below follows the same rule.
    labels_[subjectSection]->setMark(subjectHint,
                                     Feedback::length(f.subject) >= Feedback::subjectMinimum && !subjectHint);
    const auto messageHint = f.messageHint();
    labels_[messageSection]->setMark(messageHint,
                                     Feedback::length(f.message) >= Feedback::messageMinimum && !messageHint);
    // The email is never marked done; it gets a problem hint only while the address is not valid.
    labels_[emailSection]->setMark(
        f.isEmailValid() ? std::nullopt
                         : std::optional(Feedback::Hint{QStringLiteral("That doesn't look like an email address"), true}),
        false);

    // The notice keeps its last text while it leaves.
    if (draft_.errorMessage()) notice_->setText(*draft_.errorMessage());
    // It comes down from above as the form below moves to make room, and leaves the same way.
    const double travel = noticeRoom_->sizeHint().height();
    platform::fadeVisibility(noticeRoom_, draft_.errorMessage().has_value(), platform::Timing::springy(m::errorSpring),
                             platform::Transition::opacity().combined(platform::Transition::move({0, -travel})),
                             platform::Room::follows);

    // Disabling the form page while sending blocks edits and clicks until the draft leaves the
    // sending phase.
    form_->setEnabled(phase != FeedbackDraft::Phase::sending);
    send_->setText(phase == FeedbackDraft::Phase::sending ? QStringLiteral("Sending\u2026") : QStringLiteral("Send"));
    // Send needs feedback that is ready to send, no send in progress and no screenshot still being
    // prepared.
    send_->setEnabled(f.isReadyToSend() && phase != FeedbackDraft::Phase::sending && !draft_.isPreparingScreenshot());
    send_->setToolTip(sendToolTip(draft_));

    // With no reply address left after trimming, the thank-you line leaves out the reply sentence.
    const QString reply = Feedback::trimmed(f.replyEmail);
    // sentLine_ is declared as a plain QWidget because LevelLabel is local to this file;
    // buildSentScreen always makes it a LevelLabel, so the cast holds.
    static_cast<LevelLabel*>(sentLine_)->setText(reply.isEmpty()
                           ? QStringLiteral("Every message is read.")
                           : QStringLiteral("Every message is read. A reply, if one is needed, goes to ") + reply +
                                 QLatin1Char('.'));
}

void FeedbackView::focusSubject() { subject_->editor()->setFocus(Qt::OtherFocusReason); }

bool FeedbackView::showsSentScreen() const { return pages_->currentWidget() == sent_; }

QPlainTextEdit* FeedbackView::messageEditor() const { return message_->editor(); }

QWidget* FeedbackView::errorNotice() const { return noticeRoom_; }

// The notice keeps its old text after it hides, so the room's visibility decides whether any text
// is reported.
QString FeedbackView::noticeText() const { return noticeRoom_->isHidden() ? QString() : notice_->text(); }

QString FeedbackView::sentLine() const { return static_cast<LevelLabel*>(sentLine_)->text(); }

QString FeedbackView::messagePlaceholder() const { return message_->placeholder(); }

void FeedbackView::closeWindow() {
    // Does nothing until setCloseWindow has given a callback.
    if (closeWindow_) closeWindow_();
}

bool FeedbackView::event(QEvent* event) {
    // Each showing of the view on the form page puts the caret in the subject; the thank-you page
    // keeps its own focus.
    if (event->type() == QEvent::Show && !showsSentScreen()) focusSubject();
    return QWidget::event(event);
}

void FeedbackView::paintEvent(QPaintEvent*) {
    // The divider row only marks a position; the line is drawn here across the view's full width,
    // past the footer's side margins. Nothing is drawn on the thank-you page or while the row is
    // not visible.
    if (showsSentScreen() || !divider_->isVisible()) return;
    QPainter painter(this);
    const ViewPalette colors = ViewPalette::from(palette());
    // The row's top, mapped into the view's coordinates, gives the line's y.
    const int y = divider_->mapTo(this, QPoint(0, 0)).y();
    painter.fillRect(QRect(0, y, width(), 1), colors.separator);
}

}  // namespace pelmora

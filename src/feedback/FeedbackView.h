#pragma once

#include <functional>

#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedLayout;

namespace pelmora {

namespace platform {
class ScrollColumn;
}  // namespace platform

class FeedbackDraft;
class FeedbackFieldLabel;
class FeedbackKindPicker;
class FeedbackMessageBox;
class FeedbackScreenshotWell;
class FeedbackTextField;
class Notice;
class ProminentButton;

// The content of the feedback window: the form (kind, subject, message, reply address,
// screenshot, the draft's error, the build line, Cancel and Send) and, once the message has
// gone, the thank-you screen. It keeps only the keyboard focus: everything else is read
// from and written to the draft, and the checks under the fields follow every keystroke.
// 460 wide; its wish is as tall as its content. Given less height, the divider and the footer
// with Cancel and Send stay whole at the bottom and the form above them scrolls. Main thread.
class FeedbackView : public QWidget {
    Q_OBJECT
public:
    explicit FeedbackView(FeedbackDraft& draft, QWidget* parent = nullptr);

    // What Cancel and Done do: close the window holding the view.
    void setCloseWindow(std::function<void()> close) { closeWindow_ = std::move(close); }
    // Puts the caret into the subject field, as each showing of the form does.
    void focusSubject();

    bool showsSentScreen() const;
    QWidget* formPage() const { return form_; }
    // The form above its divider, which scrolls where the window is too short for it.
    platform::ScrollColumn* formBody() const { return formBody_; }
    QWidget* sentScreen() const { return sent_; }
    // The error notice's row, hidden while the draft holds no error, and the notice in it.
    QWidget* errorNotice() const;
    Notice* notice() const { return notice_; }
    FeedbackKindPicker* kindPicker() const { return kindPicker_; }
    FeedbackTextField* subjectField() const { return subject_; }
    QPlainTextEdit* messageEditor() const;
    FeedbackTextField* emailField() const { return email_; }
    FeedbackScreenshotWell* screenshotWell() const { return well_; }
    ProminentButton* sendButton() const { return send_; }
    QPushButton* cancelButton() const { return cancel_; }
    ProminentButton* doneButton() const { return done_; }
    FeedbackFieldLabel* label(int section) const { return labels_.value(section); }
    // The error notice's text; empty while none is shown.
    QString noticeText() const;
    QString sentLine() const;
    QString messagePlaceholder() const;

    // The reasons Send gives in its tool tip.
    static QString sendToolTip(const FeedbackDraft& draft);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    QWidget* buildForm();
    QWidget* buildSentScreen();
    void refresh();
    void closeWindow();

    FeedbackDraft& draft_;
    std::function<void()> closeWindow_;
    QStackedLayout* pages_;
    QWidget* form_;
    platform::ScrollColumn* formBody_;
    QWidget* sent_;
    QList<FeedbackFieldLabel*> labels_;
    FeedbackKindPicker* kindPicker_;
    FeedbackTextField* subject_;
    FeedbackMessageBox* message_;
    FeedbackTextField* email_;
    FeedbackScreenshotWell* well_;
    QWidget* noticeRoom_;
    Notice* notice_;
    QWidget* divider_;
    QPushButton* cancel_;
    ProminentButton* send_;
    QWidget* sentLine_;
    ProminentButton* done_;
};

}  // namespace pelmora

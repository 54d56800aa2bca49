#pragma once

#include <optional>

#include <QPlainTextEdit>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include "feedback/Feedback.h"
#include "platform/ui/TextChange.h"

namespace pelmora {

// The row above each field: its title, a caption, and on the trailing edge the field's
// hint (orange for a problem, secondary for guidance) or a green check once it is done. A
// hint fades in and out, and a new text rolls in over the old one as a count going up; the
// check grows in and shrinks out from its centre as it fades.
class FeedbackFieldLabel : public QWidget {
    Q_OBJECT
public:
    // What stands on the trailing edge: a hint, the check, or nothing.
    struct Mark {
        std::optional<Feedback::Hint> hint;
        bool check = false;
        bool isNone() const { return !hint && !check; }
        bool operator==(const Mark&) const = default;
    };

    FeedbackFieldLabel(const QString& title, const QString& caption, QWidget* parent = nullptr);

    void setMark(const std::optional<Feedback::Hint>& hint, bool done);
    const std::optional<Feedback::Hint>& hint() const { return hint_; }
    bool isDone() const { return done_ && !hint_; }
    // The mark that no longer applies, drawn while it leaves; none once it has gone.
    const Mark& leavingMark() const { return leaving_; }
    QVariantAnimation* markExit() const { return exit_; }
    QVariantAnimation* markEntrance() const { return entrance_; }
    const platform::TextChange& hintChange() const { return hintChange_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Mark shownMark() const { return hint_ ? Mark{hint_, false} : Mark{std::nullopt, done_}; }
    void enter(double from);
    void leave(const Mark& mark, double from);
    void paintMark(QPainter& painter, const Mark& mark, double shown) const;

    QString title_;
    QString caption_;
    std::optional<Feedback::Hint> hint_;
    bool done_ = false;
    double markShown_ = 1;      // of the mark that applies: 0 away → 1 in place
    Mark leaving_;
    double leavingShown_ = 0;   // of the leaving mark: 1 in place → 0 gone
    QPointer<QVariantAnimation> entrance_;
    QPointer<QVariantAnimation> exit_;
    platform::TextChange hintChange_;
    bool rolledOutProblem_ = false;  // the colour of the text rolling out
};

// The message box: a multi-line editor in the text field's chrome, with the placeholder for
// the chosen kind underneath while the text is empty.
class FeedbackMessageBox : public QWidget {
    Q_OBJECT
public:
    explicit FeedbackMessageBox(QWidget* parent = nullptr);

    QPlainTextEdit* editor() const { return editor_; }
    void setText(const QString& text);
    void setPlaceholder(const QString& placeholder);
    const QString& placeholder() const { return placeholder_; }

    static QString placeholderFor(const std::optional<Feedback::Kind>& kind);

signals:
    void textEdited(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPlainTextEdit* editor_;
    QString placeholder_;
    double focus_ = 0;
    bool settingText_ = false;
};

}  // namespace pelmora

#pragma once

#include <optional>

#include <QPlainTextEdit>
#include <QWidget>

#include "feedback/Feedback.h"

class QLabel;

namespace pelmora {

// The row above each field: its title, a caption, and on the trailing edge the field's
// hint (orange for a problem, secondary for guidance) or a green check once it is done.
class FeedbackFieldLabel : public QWidget {
    Q_OBJECT
public:
    FeedbackFieldLabel(const QString& title, const QString& caption, QWidget* parent = nullptr);

    void setMark(const std::optional<Feedback::Hint>& hint, bool done);
    const std::optional<Feedback::Hint>& hint() const { return hint_; }
    bool isDone() const { return done_ && !hint_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString title_;
    QString caption_;
    std::optional<Feedback::Hint> hint_;
    bool done_ = false;
    double markShown_ = 0;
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

// An inline notice: a symbol and a selectable text on a faint tint of its colour.
class FeedbackNotice : public QWidget {
    Q_OBJECT
public:
    explicit FeedbackNotice(QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* text_;
};

}  // namespace pelmora

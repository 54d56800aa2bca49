#pragma once

#include <QWidget>

class QLineEdit;
class QPainter;
class QRectF;

namespace pelmora {

namespace platform {
struct ViewPalette;
}

// The rounded chrome every text input of the feedback form wears: a faint text-coloured
// fill and a border that turns accent-coloured and wider while the input has the focus.
// `focus` runs 0 → 1 as the focus arrives.
void paintFeedbackFieldChrome(QPainter& painter, const QRectF& rect, double focus, const platform::ViewPalette& colors);

// The form's one-line text field: no bezel of its own, its placeholder drawn underneath
// while the text is empty (the raw text: spaces hide it), and the chrome above around it.
// The field's title is its accessible name only.
class FeedbackTextField : public QWidget {
    Q_OBJECT
public:
    FeedbackTextField(const QString& title, const QString& placeholder, QWidget* parent = nullptr);

    QLineEdit* editor() const { return editor_; }
    QString text() const;
    // Sets the text without signalling an edit.
    void setText(const QString& text);
    bool isFocused() const;
    const QString& placeholder() const { return placeholder_; }

    QSize sizeHint() const override;

signals:
    void textEdited(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* editor_;
    QString placeholder_;
    double focus_ = 0;
};

}  // namespace pelmora

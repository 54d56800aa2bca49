#pragma once

#include <functional>

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

namespace pelmora {

namespace platform {
struct ViewPalette;
}

// One line of fixed text in a panel, coloured from the view palette so it follows light and
// dark. Its width is the text's own unless a fixed width is given; text starts at the left.
class PanelText : public QWidget {
    Q_OBJECT
public:
    using Tint = std::function<QColor(const platform::ViewPalette&)>;

    PanelText(QString text, QFont font, Tint tint, QWidget* parent = nullptr);

    const QString& text() const { return text_; }
    void setLetterSpacing(double pixels);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    QFont font_;
    Tint tint_;
};

// The platform's thin separator line, as wide as it is laid out.
class PanelSeparator : public QWidget {
public:
    explicit PanelSeparator(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {1, 1}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace pelmora

#pragma once

#include <string>

#include <QWidget>

namespace pelmora {

// A line of text in one of the palette's foreground tones, optionally led by a symbol, or a
// paragraph that wraps to the width it gets. It follows light and dark by itself.
class ToneText : public QWidget {
    Q_OBJECT
public:
    enum class Tone { primary, secondary, accent };

    ToneText(const QString& text, const QFont& font, Tone tone, QWidget* parent = nullptr);

    const QString& text() const { return text_; }
    void setText(const QString& text);
    void setTone(Tone tone);
    // A symbol before the text, in the same tone; empty for none.
    void setSymbol(std::string symbol);
    // Wraps onto as many lines as the width needs instead of keeping one line.
    void setWraps(bool wraps);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return wraps_; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double symbolSpace() const;

    QString text_;
    Tone tone_;
    std::string symbol_;
    bool wraps_ = false;
};

}  // namespace pelmora

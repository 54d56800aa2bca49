#pragma once

#include <string>

#include <QWidget>

#include "platform/ui/TextChange.h"

namespace pelmora {

// A line of text in one of the palette's foreground tones, optionally led by a symbol, or a
// paragraph that wraps to the width it gets. It follows light and dark by itself. A line may
// change its text with a transition: a cross-fade, or a roll where the old text rises out
// as the new one rises in from below, as a count going up.
class ToneText : public QWidget {
    Q_OBJECT
public:
    enum class Tone { primary, secondary, accent };
    using Change = platform::TextChange::Kind;

    ToneText(const QString& text, const QFont& font, Tone tone, QWidget* parent = nullptr);

    const QString& text() const { return text_; }
    void setText(const QString& text);
    void setTone(Tone tone);
    // A symbol before the text, in the same tone; empty for none.
    void setSymbol(std::string symbol);
    // Wraps onto as many lines as the width needs instead of keeping one line.
    void setWraps(bool wraps);
    // How a new text replaces the shown one while the line is on screen.
    void setChange(Change change, const platform::Timing& timing);
    // The text on its way out and the change's progress 0 → 1, while a change runs.
    const QString& leavingText() const { return change_.leaving(); }
    double changeProgress() const { return change_.progress(); }
    QVariantAnimation* changeAnimation() const { return change_.animation(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return wraps_; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double symbolSpace() const;

    QString text_;
    platform::TextChange change_;
    Tone tone_;
    std::string symbol_;
    bool wraps_ = false;
};

}  // namespace pelmora

#pragma once

#include <string>

#include <QWidget>

#include "kit/LinkButton.h"
#include "platform/ui/TextChange.h"
#include "platform/ui/ViewPalette.h"

namespace pelmora {

// The colour a line of the export sheet is drawn in, resolved against the current palette at
// every paint so the sheet follows light and dark.
enum class SheetTone { primary, secondary, tertiary, orange, green, accent };
QColor sheetToneColor(SheetTone tone, const platform::ViewPalette& colors);

// One line of text of the export sheet, optionally after a symbol, elided at the right when
// the line is narrower than the text.
class SheetText : public QWidget {
    Q_OBJECT
public:
    SheetText(QString text, QFont font, SheetTone tone, QWidget* parent = nullptr);

    const QString& text() const { return text_; }
    void setText(QString text);
    SheetTone tone() const { return tone_; }
    void setTone(SheetTone tone);
    // A symbol drawn before the text at the text's size; empty for none.
    void setSymbol(std::string symbol);
    void setAlignment(Qt::Alignment alignment);
    // How a new text replaces the shown one while the line is on screen.
    void setChange(platform::TextChange::Kind kind, const platform::Timing& timing) { change_.setKind(kind, timing); }
    const platform::TextChange& change() const { return change_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double symbolWidth() const;

    QString text_;
    platform::TextChange change_;
    SheetTone tone_;
    std::string symbol_;
    Qt::Alignment alignment_ = Qt::AlignLeft | Qt::AlignVCenter;
};

// A link-style button of the sheet: accent text in the font given, underlined while the
// pointer is over it; a stop for Tab that Space and Return press.
class SheetLink : public LinkButton {
    Q_OBJECT
public:
    SheetLink(QString text, QFont font, QWidget* parent = nullptr);
};

}  // namespace pelmora

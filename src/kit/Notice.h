#pragma once

#include <string>

#include <QString>
#include <QWidget>

#include "platform/ui/ViewPalette.h"

class QLabel;

namespace pelmora {

// An inline sentence led by a coloured symbol, for something the user should know now: only
// the symbol takes the tint, the text keeps the primary foreground. The text wraps over as
// many lines as the width offered needs and is never cut. Its container decides how it comes
// and goes.
class Notice : public QWidget {
    Q_OBJECT
public:
    Notice(std::string symbol, const QString& text, platform::NamedColor tint, QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
    const std::string& symbol() const { return symbol_; }
    platform::NamedColor tint() const { return tint_; }
    QLabel* textLabel() const { return text_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyTone();

    std::string symbol_;
    platform::NamedColor tint_;
    QLabel* text_;
};

}  // namespace pelmora

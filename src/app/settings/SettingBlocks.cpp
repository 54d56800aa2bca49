#include "app/settings/SettingBlocks.h"

#include <algorithm>

#include <QApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "app/settings/SettingsStyle.h"
#include "platform/ui/Symbols.h"
#include "platform/ui/ViewFonts.h"

namespace pelmora {

using platform::FontWeight;
using platform::Symbols;
using platform::SymbolStyle;
using platform::TextStyle;
using platform::ViewFonts;
using platform::ViewPalette;

SettingIcon::SettingIcon(std::string symbol, platform::NamedColor tint, QWidget* parent)
    : QWidget(parent), symbol_(std::move(symbol)), tint_(tint) {
    setFixedSize(edge, edge);
}

void SettingIcon::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ViewPalette colors = ViewPalette::from(palette());
    const QColor base = colors.named(tint_);
    const QRectF square(0, 0, edge, edge);
    painter.fillPath(smoothRoundedRect(square, cornerRadius), standardGradient(base, square));
    Symbols::draw(painter, symbol_, square,
                  SymbolStyle{symbolPointSize, FontWeight::semibold, Qt::white, std::nullopt});
}

SettingLabel::SettingLabel(const QString& title, const QString& detail, QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(lineSpacing);
    title_ = makeToneLabel(title, settingsFont(), Foreground::primary, this);
    detail_ = makeToneLabel(detail, ViewFonts::style(TextStyle::caption), Foreground::secondary, this);
    detail_->setWordWrap(true);
    column->addWidget(title_);
    column->addWidget(detail_);
}

SettingRow::SettingRow(std::string symbol, platform::NamedColor tint, const QString& title,
                       std::optional<QString> detail, QWidget* parent)
    : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    icon_ = new SettingIcon(std::move(symbol), tint, this);
    row->addWidget(icon_, 0, Qt::AlignVCenter);
    if (detail) {
        auto* label = new SettingLabel(title, *detail, this);
        title_ = label->titleLabel();
        detail_ = label->detailLabel();
        row->addWidget(label, 1, Qt::AlignVCenter);
    } else {
        title_ = makeToneLabel(title, settingsFont(), Foreground::primary, this);
        row->addWidget(title_, 1, Qt::AlignVCenter);
    }
}

void SettingRow::setDetail(const QString& detail) {
    if (detail_) detail_->setText(detail);
}

namespace {
constexpr int noticeSymbolGap = 6;
}

Notice::Notice(std::string symbol, const QString& text, platform::NamedColor tint, QWidget* parent)
    : QWidget(parent), symbol_(std::move(symbol)), tint_(tint) {
    const QFont font = ViewFonts::style(TextStyle::callout);
    auto* row = new QHBoxLayout(this);
    const int box = int(Symbols::boxSize(platform::ViewFonts::metrics(TextStyle::callout).pixelSize));
    row->setContentsMargins(box + noticeSymbolGap, 0, 0, 0);
    text_ = makeToneLabel(text, font, Foreground::primary, this);
    text_->setWordWrap(true);
    // The symbol is drawn beside the first line, so the text keeps to the top.
    text_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    row->addWidget(text_);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QString Notice::text() const { return text_->text(); }
void Notice::setText(const QString& text) { text_->setText(text); }

void Notice::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double size = platform::ViewFonts::metrics(TextStyle::callout).pixelSize;
    const double box = Symbols::boxSize(size);
    // The symbol sits on the first line of the text, as a label's icon does.
    const QFontMetricsF metrics(text_->font());
    const QRectF frame(0, text_->y() + (metrics.height() - box) / 2, box, box);
    Symbols::draw(painter, symbol_, frame,
                  SymbolStyle{size, FontWeight::regular, ViewPalette::from(palette()).named(tint_), std::nullopt});
}

}  // namespace pelmora

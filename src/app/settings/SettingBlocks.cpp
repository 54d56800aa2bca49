/*
 * Builds the parts of a settings row label. SettingIcon paints a tinted square using the shape and
 * shading helpers from SettingsStyle and draws its symbol on top. SettingLabel stacks a title
 * ToneLabel over a wrapping caption. SettingRow places an icon beside either a SettingLabel or a
 * single title label, and keeps pointers to the inner labels so callers and setDetail can reach
 * them later.
 */
#include "app/settings/SettingBlocks.h"

#include <algorithm>

#include <QApplication>
#include <QEvent>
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
    // The size is fixed at edge × edge, matching sizeHint, so layouts never stretch or squeeze the
    // square.
    setFixedSize(edge, edge);
}

void SettingIcon::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The tint is looked up in the current palette on every paint, so a switch between the light
    // and dark look shows at the next repaint.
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
    // An engaged optional takes the two-line form even when its string is empty.
    if (detail) {
        auto* label = new SettingLabel(title, *detail, this);
        // These point into the SettingLabel's children; that label owns them, not this row.
        title_ = label->titleLabel();
        detail_ = label->detailLabel();
        row->addWidget(label, 1, Qt::AlignVCenter);
    } else {
        title_ = makeToneLabel(title, settingsFont(), Foreground::primary, this);
        row->addWidget(title_, 1, Qt::AlignVCenter);
    }
}

void SettingRow::setDetail(const QString& detail) {
    // A one-line row has no detail label, so the call does nothing there.
    if (detail_) detail_->setText(detail);
}

}  // namespace pelmora

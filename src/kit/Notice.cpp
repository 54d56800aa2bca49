#include "kit/Notice.h"

#include <utility>

#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>

#include "platform/ui/Symbols.h"
#include "platform/ui/ViewFonts.h"

namespace pelmora {

using platform::FontWeight;
using platform::Symbols;
using platform::SymbolStyle;
using platform::TextStyle;
using platform::ViewFonts;
using platform::ViewPalette;

namespace {
constexpr int symbolGap = 6;
constexpr double disabledOpacity = 0.45;
}  // namespace

Notice::Notice(std::string symbol, const QString& text, platform::NamedColor tint, QWidget* parent)
    : QWidget(parent), symbol_(std::move(symbol)), tint_(tint), text_(new QLabel(text, this)) {
    auto* row = new QHBoxLayout(this);
    const int box = int(Symbols::boxSize(ViewFonts::metrics(TextStyle::callout).pixelSize));
    row->setContentsMargins(box + symbolGap, 0, 0, 0);
    text_->setFont(ViewFonts::style(TextStyle::callout));
    text_->setTextFormat(Qt::PlainText);
    text_->setWordWrap(true);
    // The symbol is drawn beside the first line, so the text keeps to the top.
    text_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    row->addWidget(text_);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    applyTone();
}

QString Notice::text() const { return text_->text(); }
void Notice::setText(const QString& text) {
    if (text == text_->text()) return;
    text_->setText(text);
    updateGeometry();
}

// A wrapping text guesses its height for a narrow width of its own choosing. Once a layout has
// given the notice its width, the height that width needs is the one asked for, so no
// container that sizes by hints alone keeps room for lines the text does not have.
QSize Notice::sizeHint() const {
    QSize hint = QWidget::sizeHint();
    if (testAttribute(Qt::WA_Resized) && width() > 0) hint.setHeight(heightForWidth(width()));
    return hint;
}

void Notice::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (event->size().width() != event->oldSize().width()) updateGeometry();
}

void Notice::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange) applyTone();
}

// The text in the primary level of the palette the notice is shown with, light or dark.
void Notice::applyTone() {
    const QColor color = ViewPalette::from(palette()).primary;
    QPalette own = text_->palette();
    own.setColor(QPalette::Active, QPalette::WindowText, color);
    own.setColor(QPalette::Inactive, QPalette::WindowText, color);
    own.setColor(QPalette::Disabled, QPalette::WindowText, ViewPalette::withOpacity(color, disabledOpacity));
    text_->setPalette(own);
}

void Notice::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double size = ViewFonts::metrics(TextStyle::callout).pixelSize;
    const double box = Symbols::boxSize(size);
    // The symbol sits on the first line of the text, as a label's icon does.
    const QFontMetricsF metrics(text_->font());
    const QRectF frame(0, text_->y() + (metrics.height() - box) / 2, box, box);
    Symbols::draw(painter, symbol_, frame,
                  SymbolStyle{size, FontWeight::regular, ViewPalette::from(palette()).named(tint_), std::nullopt});
}

}  // namespace pelmora

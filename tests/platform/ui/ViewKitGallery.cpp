/*
 * Paints the four gallery pages used for pictures and pixel checks. Each constructor fixes the
 * page size. Each paintEvent rebuilds a ViewPalette from the widget's current palette, so the same
 * page paints light or dark depending on the palette it is given. The pages lay out with running x
 * and y cursors. MaterialPage's panel() gives one rectangle to both its painting and the test that
 * checks the panel's edge.
 */
#include "platform/ui/ViewKitGallery.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QPainter>

#include "platform/ui/Symbols.h"
#include "platform/ui/ViewFonts.h"
#include "platform/ui/ViewPalette.h"

namespace pelmora::platform::testing_support {

namespace {

constexpr int pageMargin = 20;
constexpr int rowGap = 8;

struct NamedStyle {
    const char* name;
    TextStyle style;
};

// This order sets the top-to-bottom order of the rows on the text styles page.
constexpr NamedStyle namedStyles[] = {
    {"Large Title", TextStyle::largeTitle}, {"Title", TextStyle::title},
    {"Title 2", TextStyle::title2},         {"Title 3", TextStyle::title3},
    {"Headline", TextStyle::headline},      {"Body", TextStyle::body},
    {"Callout", TextStyle::callout},        {"Subheadline", TextStyle::subheadline},
    {"Footnote", TextStyle::footnote},      {"Caption", TextStyle::caption},
    {"Caption 2", TextStyle::caption2},
};

// Sets the font and pen on every call, because one painter is shared by calls that need different
// fonts and colours.
void drawText(QPainter& p, const QFont& font, const QColor& color, QPointF baseline, const QString& text) {
    p.setFont(font);
    p.setPen(color);
    p.drawText(baseline, text);
}

}  // namespace

TextStylesPage::TextStylesPage() { resize(520, 470); }

void TextStylesPage::paintEvent(QPaintEvent*) {
    const ViewPalette colors = ViewPalette::from(palette());
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    double y = pageMargin;
    for (const NamedStyle& s : namedStyles) {
        const QFont font = ViewFonts::style(s.style);
        // drawText takes a baseline, so y moves down by the ascent first and by the descent plus
        // the gap afterwards. Each row is therefore ascent plus descent plus 8 tall.
        y += QFontMetricsF(font).ascent();
        drawText(p, font, colors.primary, {pageMargin, y}, QString::fromUtf8(s.name));
        const QString size = QStringLiteral("%1 px").arg(ViewFonts::metrics(s.style).pixelSize);
        // The size label shares the style's baseline at x 200, in the caption style and the
        // secondary colour.
        drawText(p, ViewFonts::style(TextStyle::caption), colors.secondary, {200, y}, size);
        y += QFontMetricsF(font).descent() + rowGap;
    }
    y += rowGap;
    const char* weights[] = {"Ultralight", "Thin", "Light", "Regular", "Medium", "Semibold", "Bold", "Heavy", "Black"};
    double x = pageMargin;
    y += 14;
    // Casts 0 to 8 to FontWeight, so the names in weights must follow the enum's order.
    for (int w = 0; w < 9; ++w) {
        const QFont font = ViewFonts::system(13, static_cast<FontWeight>(w));
        drawText(p, font, colors.primary, {x, y}, QString::fromUtf8(weights[w]));
        x += QFontMetricsF(font).horizontalAdvance(QString::fromUtf8(weights[w])) + 10;
        if (w == 4) { x = pageMargin; y += 20; }
    }
    y += 26;
    drawText(p, ViewFonts::monospacedDigits(13), colors.primary, {pageMargin, y}, "1111  8888  2880 × 1800  100 %");
    y += 20;
    drawText(p, ViewFonts::monospaced(12), colors.secondary, {pageMargin, y}, "monospaced: 0123456789 {}[]");
    y += 20;
    drawText(p, ViewFonts::system(12), colors.primary, {pageMargin, y},
             QString::fromUtf8("Undo (⌘Z) · Redo (⇧⌘Z) · Clear (⌫) — “quotes” and ellipsis…"));
    y += 20;
    drawText(p, ViewFonts::system(11, FontWeight::medium), colors.tertiary, {pageMargin, y},
             "Tertiary text at 11 px medium");
}

SymbolsPage::SymbolsPage() { resize(640, 560); }

// Lays the symbols in 8 columns of 76-wide cells, with rows 62 apart. Each icon is centred in the
// top 34 of its cell. For example, name 9 lands in column 1, row 1 at (96, 82), with its icon
// centred at (134, 99).
void SymbolsPage::paintEvent(QPaintEvent*) {
    const ViewPalette colors = ViewPalette::from(palette());
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    constexpr int columns = 8;
    constexpr double cell = 76;
    constexpr double iconRow = 34;
    const auto names = Symbols::names();
    const QFont caption = ViewFonts::system(9);
    p.setFont(caption);
    for (size_t i = 0; i < names.size(); ++i) {
        const double x = pageMargin + static_cast<double>(i % columns) * cell;
        const double y = pageMargin + static_cast<double>(i / columns) * 62;
        Symbols::draw(p, names[i], QPointF(x + cell / 2, y + iconRow / 2), {16, FontWeight::regular, colors.primary, {}});
        p.setPen(colors.secondary);
        // The names are string_views, so their size is passed explicitly. Each label is elided in
        // the middle to fit the cell less 4.
        const QString label = QFontMetricsF(caption).elidedText(QString::fromUtf8(names[i].data(), static_cast<qsizetype>(names[i].size())),
                                                               Qt::ElideMiddle, cell - 4);
        p.drawText(QRectF(x, y + iconRow, cell, 16), Qt::AlignHCenter | Qt::AlignTop, label);
    }
    // Weights, sizes and palette rendering.
    double y = pageMargin + 7 * 62 + 14;
    double x = pageMargin + 12;
    // Draws the gearshape once at each of the nine weights, 24 apart, on a strip below the grid.
    for (int w = 0; w < 9; ++w) {
        Symbols::draw(p, "gearshape", QPointF(x, y), {14, static_cast<FontWeight>(w), colors.primary, {}});
        x += 24;
    }
    x += 12;
    // Centres each keyboard icon half its size past x, then moves on by 1.4 times the size plus 8.
    // Sizes from 9 to 22 therefore sit side by side without overlap.
    for (double size : {9.0, 11.0, 12.0, 13.0, 17.0, 22.0}) {
        Symbols::draw(p, "keyboard", QPointF(x + size / 2, y), {size, FontWeight::regular, colors.primary, {}});
        x += size * 1.4 + 8;
    }
    x += 10;
    // A secondary colour paints the glyph in white over a filled disc. The translucent black one
    // shows the disc blending over the page.
    Symbols::draw(p, "plus.circle.fill", QPointF(x, y), {22, FontWeight::regular, Qt::white, colors.accent});
    x += 36;
    Symbols::draw(p, "xmark.circle.fill", QPointF(x, y), {17, FontWeight::regular, Qt::white, QColor(0, 0, 0, 153)});
    x += 30;
    Symbols::draw(p, "checkmark.circle.fill", QPointF(x, y), {17, FontWeight::medium, colors.named(NamedColor::green), {}});
    x += 30;
    Symbols::draw(p, "lightbulb", QPointF(x, y), {11, FontWeight::regular, colors.named(NamedColor::yellow), {}});
    x += 24;
    Symbols::draw(p, "exclamationmark.triangle.fill", QPointF(x, y), {12, FontWeight::regular, colors.named(NamedColor::orange), {}});
    x += 24;
    Symbols::draw(p, "keyboard", QPointF(x, y), {12, FontWeight::regular, colors.accent, {}});
}

ColoursPage::ColoursPage() { resize(520, 200); }

void ColoursPage::paintEvent(QPaintEvent*) {
    const ViewPalette c = ViewPalette::from(palette());
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFont label = ViewFonts::style(TextStyle::caption);
    const std::pair<const char*, QColor> levels[] = {{"primary", c.primary},     {"secondary", c.secondary},
                                                     {"tertiary", c.tertiary},   {"quaternary", c.quaternary},
                                                     {"separator", c.separator}, {"accent", c.accent},
                                                     {"control", c.controlBackground}};
    double x = pageMargin;
    // Draws 56 by 40 rounded swatches 68 apart, each outlined and labelled 16 below its bottom.
    for (const auto& [name, colour] : levels) {
        QPainterPath swatch;
        swatch.addRoundedRect(QRectF(x, pageMargin, 56, 40), 6, 6);
        p.fillPath(swatch, colour);
        // A zero-width Qt pen is cosmetic, one device pixel wide at any scale.
        p.setPen(QPen(c.separator, 0));
        p.drawPath(swatch);
        drawText(p, label, c.secondary, {x, pageMargin + 56}, name);
        x += 68;
    }
    const char* names[] = {"red", "orange", "yellow", "green", "teal", "blue", "indigo", "purple", "pink", "gray"};
    x = pageMargin;
    for (int i = 0; i < 10; ++i) {
        const QRectF square(x, 100, 22, 22);
        QPainterPath icon;
        icon.addRoundedRect(square, 5, 5);
        p.fillPath(icon, c.named(static_cast<NamedColor>(i)));
        // Each named colour gets a 22-pixel rounded square with a white semibold gearshape drawn
        // in it.
        Symbols::draw(p, "gearshape", square, {12, FontWeight::semibold, Qt::white, {}});
        drawText(p, ViewFonts::style(TextStyle::caption), c.named(static_cast<NamedColor>(i)), {x, 140}, names[i]);
        x += 48;
    }
    p.setPen(QPen(c.separator, 0));
    // The half-pixel y places the cosmetic line on a pixel's centre at scale 1, so it fills a
    // single row.
    p.drawLine(QPointF(pageMargin, 165.5), QPointF(width() - pageMargin, 165.5));
}

MaterialPage::MaterialPage() { resize(360, 200); }

// A fixed rectangle shared by the painting and the test that reads the panel's top edge.
QRectF MaterialPage::panel() const { return QRectF(50, 50, 260, 100); }

void MaterialPage::paintEvent(QPaintEvent*) {
    const ViewPalette c = ViewPalette::from(palette());
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A busy backdrop so the translucency shows.
    QLinearGradient backdrop(0, 0, width(), height());
    backdrop.setColorAt(0, QColor(0xf6, 0x61, 0x51));
    backdrop.setColorAt(0.5, QColor(0x9a, 0x48, 0xd0));
    backdrop.setColorAt(1, QColor(0x35, 0x84, 0xe4));
    p.fillRect(rect(), backdrop);
    // Six translucent white discs, 60 apart, alternating 40 below and 40 above the middle: (40,
    // 140), then (100, 60), and so on.
    for (int i = 0; i < 6; ++i) {
        p.setBrush(QColor(255, 255, 255, 70));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(40 + i * 60, 100 + (i % 2 ? -40 : 40)), 30, 30);
    }
    // The material is painted after the backdrop, so its translucency shows the gradient and discs
    // beneath it.
    c.paintMaterial(p, panel(), 12);
    Symbols::draw(p, "sparkles", QPointF(panel().left() + 28, panel().center().y()), {17, FontWeight::regular, c.primary, {}});
    // The headline baseline sits 3 above the panel's centre and the subheadline 14 below it, with
    // both starting 50 in, clear of the icon at 28.
    drawText(p, ViewFonts::style(TextStyle::headline), c.primary, {panel().left() + 50, panel().center().y() - 3},
             "Material");
    drawText(p, ViewFonts::style(TextStyle::subheadline), c.secondary, {panel().left() + 50, panel().center().y() + 14},
             "The window colour at 85 %, a hairline");
}

}  // namespace pelmora::platform::testing_support

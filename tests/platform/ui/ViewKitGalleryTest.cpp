// Draws every piece of the view kit into pictures (build folder, view-pictures/) at scale 1
// and 2, light and dark, and checks what pixels can tell.
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "platform/ui/Motion.h"
#include "platform/ui/Popover.h"
#include "platform/ui/Symbols.h"
#include "platform/ui/ViewFonts.h"
#include "platform/ui/ViewKitGallery.h"
#include "platform/ui/ViewPalette.h"
#include "support/ViewPictures.h"

namespace pelmora::platform {
namespace {

using ::pelmora::testing_support::Appearance;
using testing_support::ColoursPage;
using testing_support::MaterialPage;
using testing_support::SymbolsPage;
using testing_support::TextStylesPage;
using ::pelmora::testing_support::drawView;
using ::pelmora::testing_support::writeViewPictures;

double luminance(QRgb c) { return 0.2126 * qRed(c) + 0.7152 * qGreen(c) + 0.0722 * qBlue(c); }

int maxChannelDelta(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

QWidget* popoverContent(const QString& text) {
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(7);
    auto* symbol = new QLabel;
    const SymbolStyle style{11, FontWeight::regular, QColor(0x35, 0x84, 0xe4), {}};
    symbol->setPixmap(Symbols::pixmap("keyboard", style, 2));
    auto* label = new QLabel(text);
    label->setFont(ViewFonts::style(TextStyle::callout));
    row->addWidget(symbol);
    row->addWidget(label);
    return content;
}

// A popover shown against a fixed anchor well inside a large window, so that it is drawn
// inside that window as it is wherever there is room.
struct PresentedPopover {
    QWidget window;
    QWidget* anchor = new QWidget(&window);
    Popover popover;
    bool presented = true;
    explicit PresentedPopover(ArrowEdge edge) {
        window.resize(1600, 1000);
        anchor->setGeometry(600, 400, 30, 22);
        window.show();
        popover.setContent(popoverContent("Press ? to see every shortcut"));
        popover.bind([this](bool value) { presented = value; });
        popover.present(anchor, edge);
    }
};

class ViewKitGallery : public testing::Test {
protected:
    void SetUp() override { Motion::setAnimationsOff(true); }
    void TearDown() override { Motion::setAnimationsOff(false); }
};

TEST_F(ViewKitGallery, DrawsEveryPageAtBothScalesInBothAppearances) {
    TextStylesPage text;
    SymbolsPage symbols;
    ColoursPage colours;
    MaterialPage material;
    EXPECT_EQ(writeViewPictures(text, "kit-text-styles").size(), 4);
    EXPECT_EQ(writeViewPictures(symbols, "kit-symbols").size(), 4);
    EXPECT_EQ(writeViewPictures(colours, "kit-colours").size(), 4);
    EXPECT_EQ(writeViewPictures(material, "kit-material").size(), 4);
}

TEST_F(ViewKitGallery, PictureAtScaleTwoHasTwiceThePixels) {
    ColoursPage colours;
    const QImage one = drawView(colours, 1, Appearance::light);
    const QImage two = drawView(colours, 2, Appearance::light);
    EXPECT_EQ(two.size(), one.size() * 2);
    EXPECT_EQ(two.devicePixelRatio(), 2);
}

TEST_F(ViewKitGallery, DarkTextIsLightOnADarkWindow) {
    TextStylesPage text;
    for (double scale : {1.0, 2.0}) {
        const QImage dark = drawView(text, scale, Appearance::dark);
        const QImage light = drawView(text, scale, Appearance::light);
        const QRgb darkWindow = dark.pixel(1, 1);
        const QRgb lightWindow = light.pixel(1, 1);
        EXPECT_LT(luminance(darkWindow), 60);
        EXPECT_GT(luminance(lightWindow), 230);
        // The brightest pixel of the dark page's first line is text, and it is near white;
        // on the light page the darkest is near black.
        double brightest = 0, darkest = 255;
        const int lineY = static_cast<int>(std::lround(40 * scale));
        for (int x = 0; x < dark.width(); ++x) {
            brightest = std::max(brightest, luminance(dark.pixel(x, lineY)));
            darkest = std::min(darkest, luminance(light.pixel(x, lineY)));
        }
        EXPECT_GT(brightest, 200) << scale;
        EXPECT_LT(darkest, 60) << scale;
    }
}

TEST_F(ViewKitGallery, MaterialHairlineIsOneDevicePixelWide) {
    MaterialPage material;
    for (double scale : {1.0, 2.0}) {
        for (Appearance appearance : {Appearance::light, Appearance::dark}) {
            const QImage image = drawView(material, scale, appearance);
            // Along the panel's top edge, away from the corners: the row above is backdrop,
            // the top row is the hairline, the row below it the plain fill.
            const QRectF panel = material.panel();
            const int x = static_cast<int>(panel.center().x() * scale);
            const int top = static_cast<int>(panel.top() * scale);
            const QRgb above = image.pixel(x, top - 1);
            const QRgb line = image.pixel(x, top);
            const QRgb fill = image.pixel(x, top + 1);
            const QRgb inside = image.pixel(x, top + 2);
            EXPECT_GT(maxChannelDelta(line, fill), 12) << scale;
            EXPECT_LE(maxChannelDelta(fill, inside), 3) << scale;
            EXPECT_GT(maxChannelDelta(above, line), 12) << scale;
        }
    }
}

TEST_F(ViewKitGallery, EverySymbolHasInkAtBothScales) {
    for (std::string_view name : Symbols::names()) {
        for (double scale : {1.0, 2.0}) {
            const QPixmap pixmap = Symbols::pixmap(name, {13, FontWeight::regular, Qt::black, {}}, scale);
            ASSERT_FALSE(pixmap.isNull()) << name;
            const QImage image = pixmap.toImage();
            long ink = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) ink += qAlpha(image.pixel(x, y)) > 128;
            const long pixels = static_cast<long>(image.width()) * image.height();
            EXPECT_GT(ink, pixels / 60) << name << " at " << scale;
            EXPECT_LT(ink, pixels * 9 / 10) << name << " at " << scale;
        }
    }
}

TEST_F(ViewKitGallery, SymbolsAtScaleTwoAreDrawnNotEnlarged) {
    // An enlarged scale-1 picture has edges two pixels soft; a drawn one keeps them one pixel
    // wide, so it has more fully opaque pixels for the same shape.
    const SymbolStyle style{13, FontWeight::regular, Qt::black, {}};
    const QImage one = Symbols::pixmap("xmark", style, 1).toImage();
    const QImage two = Symbols::pixmap("xmark", style, 2).toImage();
    ASSERT_EQ(two.size(), one.size() * 2);
    const QImage enlarged = one.scaled(two.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const auto solid = [](const QImage& image) {
        long n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) n += qAlpha(image.pixel(x, y)) > 240;
        return n;
    };
    EXPECT_GT(solid(two), solid(enlarged) * 5 / 4);
}

struct EdgeCase {
    ArrowEdge edge;
    const char* name;
    QPointF intoBody;  // unit step from the tip towards the body
};

TEST_F(ViewKitGallery, AScrollingPopoverShowsItsBarAlongTheBodyInsideItsRoundedShape) {
    Popover popover;
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(14, 10, 14, 10);
    for (int i = 0; i < 30; ++i) {
        auto* line = new QLabel(QStringLiteral("Backdrop %1").arg(i + 1));
        line->setFont(ViewFonts::style(TextStyle::callout));
        column->addWidget(line);
    }
    popover.setContent(content);
    const QRect screen(0, 0, 960, 300);
    popover.presentAt(QRect(400, 250, 20, 20), ArrowEdge::bottom, screen);
    ASSERT_TRUE(popover.scrollsContent());
    EXPECT_EQ(writeViewPictures(popover, "kit-popover-scrolling").size(), 4);
    for (double scale : {1.0, 2.0}) {
        for (Appearance appearance : {Appearance::light, Appearance::dark}) {
            const QImage image = drawView(popover, scale, appearance);
            const QRectF body = popover.bodyRect();
            // The body's top-right corner is rounded off, not squared by the bar's end: it
            // shows what lies just outside the body.
            const QPoint corner((body.right() - 1) * scale, (body.top() + 1) * scale);
            const QPoint outside((body.right() + 2) * scale, (body.top() + 1) * scale);
            EXPECT_LE(maxChannelDelta(image.pixel(corner), image.pixel(outside)), 12) << scale;
            // Halfway down, the bar lies along the body's right edge.
            const QPoint bar((body.right() - 4) * scale, body.center().y() * scale);
            const QPoint fill((body.left() + 4) * scale, body.center().y() * scale);
            EXPECT_NE(image.pixel(bar), image.pixel(fill)) << scale;
        }
    }
}

class PopoverArrow : public ViewKitGallery, public testing::WithParamInterface<EdgeCase> {};

TEST_P(PopoverArrow, TipTouchesTheAnchorEdgeAndIsDrawnThere) {
    const EdgeCase c = GetParam();
    PresentedPopover shown(c.edge);
    Popover& popover = shown.popover;
    ASSERT_EQ(popover.arrowEdge(), c.edge);
    const QRect anchor(600, 400, 30, 22);
    const QPointF tipGlobal = popover.arrowTip() + popover.pos();
    switch (c.edge) {
    case ArrowEdge::bottom: EXPECT_NEAR(tipGlobal.y(), anchor.bottom() + 1, 1); break;
    case ArrowEdge::top: EXPECT_NEAR(tipGlobal.y(), anchor.top(), 1); break;
    case ArrowEdge::trailing: EXPECT_NEAR(tipGlobal.x(), anchor.right() + 1, 1); break;
    case ArrowEdge::leading: EXPECT_NEAR(tipGlobal.x(), anchor.left(), 1); break;
    }
    if (c.edge == ArrowEdge::top || c.edge == ArrowEdge::bottom) EXPECT_NEAR(tipGlobal.x(), anchor.center().x() + 0.5, 1);
    else EXPECT_NEAR(tipGlobal.y(), anchor.center().y() + 0.5, 1);

    writeViewPictures(popover, QStringLiteral("kit-popover-%1").arg(c.name));
    for (double scale : {1.0, 2.0}) {
        const QImage image = drawView(popover, scale, Appearance::light);
        const QPointF tip = popover.arrowTip();
        // Five pixels behind the tip, clear of the arrow's hairline: the opaque body colour;
        // three pixels beyond: nothing but a trace of shadow on the transparent window.
        const QPointF inside = (tip + c.intoBody * 5) * scale;
        const QPointF beyond = (tip - c.intoBody * 3) * scale;
        const QRgb in = image.pixel(inside.toPoint());
        const QRgb out = image.pixel(beyond.toPoint());
        EXPECT_EQ(QColor(in), ViewPalette::from(lightViewPalette()).popoverBackground) << c.name << " " << scale;
        EXPECT_LT(qAlpha(out), 48) << c.name << " " << scale;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryEdge, PopoverArrow,
                         testing::Values(EdgeCase{ArrowEdge::bottom, "bottom", {0, 1}},
                                         EdgeCase{ArrowEdge::top, "top", {0, -1}},
                                         EdgeCase{ArrowEdge::trailing, "trailing", {1, 0}},
                                         EdgeCase{ArrowEdge::leading, "leading", {-1, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

// A bar that grows along a spring to its full width.
class SpringBar : public QWidget {
public:
    SpringBar() { resize(200, 40); }
    void grow() {
        Motion::animate(this, 0.0, 1.0, Timing::springy({0.4, 0.6}), [this](const QVariant& v) {
            fraction_ = v.toDouble();
            update();
        });
    }
    double fraction() const { return fraction_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const ViewPalette colors = ViewPalette::from(palette());
        p.fillRect(QRectF(10, 10, 180 * fraction_, 20), colors.accent);
    }

private:
    double fraction_ = 0;
};

TEST_F(ViewKitGallery, SpringWithAnimationsOffIsAtItsEndAtOnce) {
    SpringBar bar;
    bar.grow();
    EXPECT_EQ(bar.fraction(), 1.0);
    writeViewPictures(bar, "kit-spring-end");
    const QImage image = drawView(bar, 2, Appearance::dark);
    EXPECT_EQ(QColor(image.pixel(2 * 188, 40)), darkViewPalette().color(QPalette::Highlight));
}

// Kept pictures guard the kit's look against unnoticed change; rebuild them with
// PELMORA_UPDATE_PICTURES=1 after a deliberate one.
TEST_F(ViewKitGallery, LooksAsTheKeptPicturesShow) {
    using ::pelmora::testing_support::comparePictures;
    using ::pelmora::testing_support::referencePicture;
    SymbolsPage symbols;
    PresentedPopover shown(ArrowEdge::bottom);
    const std::pair<QString, QImage> pictures[] = {
        {"kit-symbols@1x-light", drawView(symbols, 1, Appearance::light)},
        {"kit-symbols@2x-dark", drawView(symbols, 2, Appearance::dark)},
        {"kit-popover-bottom@2x-light", drawView(shown.popover, 2, Appearance::light)},
    };
    for (const auto& [name, actual] : pictures) {
        const QImage expected = referencePicture(name, actual);
        ASSERT_FALSE(expected.isNull()) << name.toStdString() << " has no kept picture";
        const auto difference = comparePictures(actual, expected, 8);
        EXPECT_TRUE(difference.sameSize) << name.toStdString();
        // A handful of antialiased edge pixels may move by a level or two between renders.
        EXPECT_LE(difference.pixelsOver, 20) << name.toStdString() << " largest " << difference.largestDelta;
    }
}

}  // namespace
}  // namespace pelmora::platform

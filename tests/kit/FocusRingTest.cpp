#include "kit/FocusRing.h"

#include <algorithm>
#include <cstdlib>

#include <QApplication>
#include <QColor>
#include <QHBoxLayout>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QWidget>
#include <gtest/gtest.h>

#include "kit/ProminentButton.h"
#include "kit/ViewMetrics.h"
#include "platform/ui/ViewPalette.h"
#include "support/ViewPictures.h"

namespace pelmora {
namespace {

using platform::ViewPalette;
using testing_support::Appearance;
using testing_support::drawView;

namespace m = metrics::focusRing;

// Within a level or two of antialiasing.
bool near(const QColor& a, const QColor& b) {
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())}) <= 3;
}

ViewPalette colorsOf(Appearance appearance) {
    return ViewPalette::from(appearance == Appearance::dark ? platform::darkViewPalette()
                                                            : platform::lightViewPalette());
}

// The ring stands out from what it is drawn on: the accent on a plain plate, the colour on the
// accent on an accent plate, and on a picture the accent ring with a band of the window colour
// inside it, which shows even where the picture is as coloured as the accent. Each colour is
// read from the middle of the left edge.
TEST(FocusRing, ShowsOnWhatItStandsOn) {
    struct Case {
        const char* name;
        FocusRingGround ground;
        QColor ViewPalette::*under;
        int x;
        QColor (*expected)(const ViewPalette&);
    } cases[] = {
        {"plain", FocusRingGround::plain, &ViewPalette::controlBackground, 1,
         [](const ViewPalette& c) {
             return ViewPalette::composited(ViewPalette::withOpacity(c.accent, m::opacity), c.controlBackground);
         }},
        {"accent", FocusRingGround::accent, &ViewPalette::accent, 3,
         [](const ViewPalette& c) {
             return ViewPalette::composited(ViewPalette::withOpacity(c.onAccent, m::onAccentOpacity), c.accent);
         }},
        {"picture, its ring", FocusRingGround::picture, &ViewPalette::windowBackground, 0,
         [](const ViewPalette& c) {
             return ViewPalette::composited(ViewPalette::withOpacity(c.accent, m::opacity), c.windowBackground);
         }},
        {"picture, the band inside", FocusRingGround::picture, &ViewPalette::accent, 2,
         [](const ViewPalette& c) { return c.windowBackground; }},
    };
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        const ViewPalette colors = colorsOf(appearance);
        for (const auto& c : cases) {
            QImage image(60, 30, QImage::Format_ARGB32_Premultiplied);
            image.fill(colors.*c.under);
            QPainter painter(&image);
            paintFocusRing(painter, QRectF(image.rect()), 7, colors, c.ground);
            painter.end();
            const QColor seen = image.pixelColor(c.x, image.height() / 2);
            EXPECT_TRUE(near(seen, c.expected(colors)))
                << c.name << ", " << (appearance == Appearance::dark ? "dark" : "light") << ": "
                << seen.name().toStdString() << " for " << c.expected(colors).name().toStdString();
        }
    }
}

// Around a shape the ring stands a pixel off its edge, within the room the control keeps for
// it, and leaves the shape itself as it was.
TEST(FocusRing, AroundAShapeItLeavesAPixelClearAndTheShapeUntouched) {
    const ViewPalette colors = colorsOf(Appearance::light);
    const QColor ground(Qt::white);
    const QColor shapeFill(200, 30, 30);
    QImage image(80, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(ground);
    const QRectF shape(10, 10, 60, 20);
    QPainter painter(&image);
    painter.fillRect(shape, shapeFill);
    paintFocusRingAround(painter, shape, 4, colors);
    painter.end();
    const QColor ring = ViewPalette::composited(ViewPalette::withOpacity(colors.accent, m::opacity), ground);
    const int y = 20;
    const int room = int(m::outset);
    EXPECT_TRUE(near(image.pixelColor(10 - room, y), ring)) << image.pixelColor(10 - room, y).name().toStdString();
    EXPECT_TRUE(near(image.pixelColor(10 - room + 1, y), ring));
    EXPECT_EQ(image.pixelColor(9, y), ground);
    EXPECT_EQ(image.pixelColor(10, y), shapeFill);
    EXPECT_EQ(image.pixelColor(69, y), shapeFill);
    EXPECT_EQ(image.pixelColor(70, y), ground);
    EXPECT_TRUE(near(image.pixelColor(69 + room, y), ring));
    EXPECT_EQ(image.pixelColor(69 + room + 1, y), ground);
}

// A button reached by Tab wears the ring while it has the focus, and loses it with the focus:
// the bordered button the accent ring, the accent-filled one the ring in the colour on the
// accent.
TEST(FocusRing, AProminentButtonWearsItWhileItHasTheFocus) {
    QWidget window;
    auto* row = new QHBoxLayout(&window);
    auto* field = new QLineEdit(&window);
    auto* bordered = new ProminentButton(SymbolLabel{"", QStringLiteral("Cancel")}, false, &window);
    auto* filled = new ProminentButton(SymbolLabel{"", QStringLiteral("Send")}, true, &window);
    row->addWidget(field);
    row->addWidget(bordered);
    row->addWidget(filled);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(window.isActiveWindow());
    struct Case {
        ProminentButton* button;
        int x;  // inside the ring, from the button's left edge
        QColor (*plate)(const ViewPalette&);
        QColor (*ring)(const ViewPalette&);
    } cases[] = {
        {bordered, 1, [](const ViewPalette& c) { return c.controlBackground; },
         [](const ViewPalette& c) {
             return ViewPalette::composited(ViewPalette::withOpacity(c.accent, m::opacity), c.controlBackground);
         }},
        {filled, 3, [](const ViewPalette& c) { return c.accent; },
         [](const ViewPalette& c) {
             return ViewPalette::composited(ViewPalette::withOpacity(c.onAccent, m::onAccentOpacity), c.accent);
         }},
    };
    for (const auto& c : cases) {
        for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
            const ViewPalette colors = colorsOf(appearance);
            const QPoint at = c.button->mapTo(&window, QPoint(c.x, c.button->height() / 2));
            c.button->setFocus(Qt::TabFocusReason);
            ASSERT_TRUE(c.button->hasFocus());
            const QColor focused = drawView(window, 1, appearance).pixelColor(at);
            EXPECT_TRUE(near(focused, c.ring(colors)))
                << c.button->text().toStdString() << ": " << focused.name().toStdString();
            field->setFocus(Qt::TabFocusReason);
            const QColor away = drawView(window, 1, appearance).pixelColor(at);
            EXPECT_TRUE(near(away, c.plate(colors))) << c.button->text().toStdString() << ": " << away.name().toStdString();
        }
    }
}

}  // namespace
}  // namespace pelmora

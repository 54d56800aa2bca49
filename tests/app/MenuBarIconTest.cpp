#include <gtest/gtest.h>

#include <tuple>

#include <QPainter>
#include <QPalette>

#include "app/MenuBarIcon.h"
#include "platform/ui/ViewPalette.h"
#include "support/ViewPictures.h"

namespace pelmora {
namespace {

// Coverage at a point given in the icon's own points, y growing upwards.
int coverageAt(const QImage& mask, double x, double y) {
    const double scale = mask.devicePixelRatio();
    return qAlpha(mask.pixel(int(x * scale), int((18 - y) * scale)));
}

TEST(MenuBarIcon, DrawsTheMarksStarAndRingsWhereTheirGeometryPutsThem) {
    for (double scale : {1.0, 2.0}) {
        const QImage mask = menuBarIconMask(scale);
        ASSERT_EQ(mask.width(), int(18 * scale));
        struct Probe {
            double x, y;
            bool covered;
            const char* what;
        };
        const Probe probes[] = {
            {1.25, 1.25, true, "bottom-left corner mark"},
            {16.75, 1.4, true, "bottom-right corner mark"},
            {1.4, 16.75, true, "top-left corner mark"},
            {1.25, 9.0, false, "the left edge between the marks"},
            {15.65, 15.65, true, "star centre"},
            {5.6, 8.5, true, "left dot"},
            {11.4, 8.5, true, "right dot"},
            {5.6 + 1.85, 8.5, true, "left ring"},
            {8.5, 8.5, false, "between the rings"},
            {9.0, 14.0, false, "empty top middle"},
        };
        for (const Probe& p : probes) {
            const int alpha = coverageAt(mask, p.x, p.y);
            if (p.covered) EXPECT_GT(alpha, 128) << p.what << " at scale " << scale;
            else EXPECT_LT(alpha, 64) << p.what << " at scale " << scale;
        }
    }
}

TEST(MenuBarIcon, TheStarsOuterTipsAreCutAtTheImageEdgeNotMovedInside) {
    const QImage mask = menuBarIconMask(2);
    // The tips narrow to less than half a device pixel in the last row and column, which the
    // crisp mask leaves out; the pixels just inside the edges still carry them.
    EXPECT_EQ(qAlpha(mask.pixel(int(15.65 * 2), 1)), 255);
    EXPECT_EQ(qAlpha(mask.pixel(mask.width() - 2, int((18 - 15.65) * 2))), 255);
}

TEST(MenuBarIcon, IsACrispMaskInThePanelsForegroundInLightAndDarkAtBothScales) {
    QPalette translucent = platform::lightViewPalette();
    translucent.setColor(QPalette::WindowText, QColor(20, 40, 60, 120));
    const std::tuple<const char*, QPalette, QColor> panels[] = {
        {"light", platform::lightViewPalette(), platform::lightViewPalette().color(QPalette::WindowText)},
        {"dark", platform::darkViewPalette(), platform::darkViewPalette().color(QPalette::WindowText)},
        {"translucent text", translucent, QColor(20, 40, 60)},
    };
    for (const auto& [name, palette, foreground] : panels) {
        const QColor tint = menuBarIconTint(palette);
        EXPECT_EQ(tint, foreground) << name;
        for (qreal scale : {1.0, 2.0}) {
            const QImage image =
                menuBarIcon(tint).pixmap(QSize(18, 18), scale).toImage().convertToFormat(QImage::Format_ARGB32);
            ASSERT_EQ(image.width(), int(18 * scale));
            int opaque = 0;
            int other = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    const QColor pixel = image.pixelColor(x, y);
                    if (pixel.alpha() == 255 && pixel == foreground) ++opaque;
                    else if (pixel.alpha() != 0) ++other;
                }
            }
            EXPECT_EQ(other, 0) << name << " at scale " << scale;
            // The drawing covers a good part of the image: rings, dots, marks and the star.
            EXPECT_GT(opaque, image.width() * image.height() / 8) << name << " at scale " << scale;
        }
    }
}

TEST(MenuBarIcon, IsTintedWithTheGivenColourAndDescribedByTheApplicationsName) {
    const QIcon icon = menuBarIcon(QColor(200, 10, 10));
    const QImage image = icon.pixmap(QSize(18, 18), 2.0).toImage();
    EXPECT_EQ(image.width(), 36);
    const QColor star = image.pixelColor(int(15.65 * 2), int((18 - 15.65) * 2));
    EXPECT_EQ(star.red(), 200);
    EXPECT_EQ(star.green(), 10);
    EXPECT_EQ(menuBarIconDescription(), "Pelmora");

    // For looking at: the icon on a light and a dark tray, each device pixel drawn 8 wide.
    for (const auto& [name, tint, tray] : {std::tuple{"light", QColor(30, 30, 30), QColor(235, 235, 235)},
                                           std::tuple{"dark", QColor(240, 240, 240), QColor(40, 40, 40)}}) {
        for (const int scale : {1, 2}) {
            QImage picture(18 * scale, 18 * scale, QImage::Format_ARGB32);
            picture.fill(tray);
            QPainter painter(&picture);
            QPixmap icon = menuBarIcon(tint).pixmap(QSize(18, 18), scale);
            icon.setDevicePixelRatio(1);   // one device pixel to one picture pixel
            painter.drawPixmap(0, 0, icon);
            painter.end();
            picture.scaled(picture.size() * 8).save(testing_support::pictureFolder() +
                                                    QString("/menu-bar-icon@%1x-%2.png").arg(scale).arg(name));
        }
    }
}

}  // namespace
}  // namespace pelmora

#include <gtest/gtest.h>

#include <tuple>

#include <QPainter>

#include "app/MenuBarIcon.h"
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
    // The top tip reaches past the top edge: the top row under it is still covered.
    EXPECT_GT(qAlpha(mask.pixel(int(15.65 * 2), 0)), 0);
    EXPECT_GT(qAlpha(mask.pixel(mask.width() - 1, int((18 - 15.65) * 2))), 0);
}

TEST(MenuBarIcon, IsTintedWithTheGivenColourAndDescribedByTheApplicationsName) {
    const QIcon icon = menuBarIcon(QColor(200, 10, 10));
    const QImage image = icon.pixmap(QSize(18, 18), 2.0).toImage();
    EXPECT_EQ(image.width(), 36);
    const QColor star = image.pixelColor(int(15.65 * 2), int((18 - 15.65) * 2));
    EXPECT_EQ(star.red(), 200);
    EXPECT_EQ(star.green(), 10);
    EXPECT_EQ(menuBarIconDescription(), "Pelmora");

    // For looking at: the icon on a light and a dark tray.
    for (const auto& [name, tint, tray] : {std::tuple{"light", QColor(30, 30, 30), QColor(235, 235, 235)},
                                           std::tuple{"dark", QColor(240, 240, 240), QColor(40, 40, 40)}}) {
        QImage picture(36, 36, QImage::Format_ARGB32);
        picture.fill(tray);
        QPainter painter(&picture);
        painter.drawPixmap(0, 0, menuBarIcon(tint).pixmap(QSize(18, 18), 2.0));
        painter.end();
        picture.save(testing_support::pictureFolder() + "/menu-bar-icon@2x-" + name + ".png");
    }
}

}  // namespace
}  // namespace pelmora

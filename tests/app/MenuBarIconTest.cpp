#include <gtest/gtest.h>

#include <cstdlib>
#include <tuple>

#include <QDir>
#include <QPainter>
#include <QPalette>
#include <QSvgRenderer>

#include "app/MenuBarIcon.h"
#include "platform/desktop/TrayPanel.h"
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
                menuBarIcon({tint}).pixmap(QSize(18, 18), scale).toImage().convertToFormat(QImage::Format_ARGB32);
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
    const QIcon icon = menuBarIcon({QColor(200, 10, 10)});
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
            QPixmap icon = menuBarIcon({tint}).pixmap(QSize(18, 18), scale);
            icon.setDevicePixelRatio(1);   // one device pixel to one picture pixel
            painter.drawPixmap(0, 0, icon);
            painter.end();
            picture.scaled(picture.size() * 8).save(testing_support::pictureFolder() +
                                                    QString("/menu-bar-icon@%1x-%2.png").arg(scale).arg(name));
        }
    }
}


// The two panels most desktops show: a dark one and a light one.
const QColor darkPanel(0x20, 0x20, 0x20);
const QColor lightPanel(0xf0, 0xf0, 0xf0);
// What a glyph that is not text needs against its background to be made out.
constexpr double legibleContrast = 3.0;

QColor over(const QColor& panel, QRgb pixel) {
    const double a = qAlpha(pixel) / 255.0;
    const auto mix = [&](int premultiplied, int under) { return qRound(premultiplied + under * (1 - a)); };
    return QColor(mix(qRed(pixel), panel.red()), mix(qGreen(pixel), panel.green()), mix(qBlue(pixel), panel.blue()));
}

// Edges of the drawing that nothing marks on `panel`: a drawn pixel beside an undrawn one where
// neither stands out from the panel by the legible contrast. The shape reads when there are none.
int unmarkedEdges(const QImage& picture, const QImage& mask, const QColor& panel) {
    const auto stands = [&](int x, int y) {
        return platform::contrastRatio(over(panel, picture.pixel(x, y)), panel) >= legibleContrast;
    };
    int unmarked = 0;
    for (int y = 0; y < mask.height(); ++y) {
        for (int x = 0; x < mask.width(); ++x) {
            if (qAlpha(mask.pixel(x, y)) == 0) continue;
            for (const QPoint step : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
                const QPoint n = QPoint(x, y) + step;
                if (!mask.rect().contains(n) || qAlpha(mask.pixel(n)) != 0) continue;
                if (!stands(x, y) && !stands(n.x(), n.y())) ++unmarked;
            }
        }
    }
    return unmarked;
}

TEST(MenuBarIcon, ReadsOnADarkAndALightPanelUnderALightAndADarkApplicationTheme) {
    // Nothing says what the panel looks like: neither a StatusNotifier host nor tray colours.
    const platform::TrayPanel unknown;
    const std::pair<const char*, QPalette> themes[] = {{"light theme", platform::lightViewPalette()},
                                                       {"dark theme", platform::darkViewPalette()}};
    for (const auto& [theme, palette] : themes) {
        const MenuBarIconLook look = menuBarIconLook(unknown, palette, false);
        for (const QColor& panel : {darkPanel, lightPanel}) {
            for (const qreal scale : {1.0, 2.0}) {
                const QImage picture = menuBarIconPicture(scale, look);
                const QImage mask = menuBarIconMask(scale);
                EXPECT_EQ(unmarkedEdges(picture, mask, panel), 0)
                    << theme << " on " << panel.name().toStdString() << " at scale " << scale;
            }
        }
    }
}

TEST(MenuBarIcon, TheOutlineHasTheOppositeLightnessOfTheDrawingAndStaysCrisp) {
    const std::tuple<QColor, QColor> cases[] = {
        {QColor(0x1e, 0x1e, 0x20), Qt::white},
        {QColor(0xf4, 0xf4, 0xf5), Qt::black},
        {QColor(0x90, 0x90, 0x90), Qt::black},
        {QColor(0x20, 0x40, 0xa0), Qt::white},
    };
    for (const auto& [tint, outline] : cases) {
        EXPECT_EQ(menuBarIconOutline(tint), outline) << tint.name().toStdString();
        for (const qreal scale : {1.0, 2.0}) {
            const QImage picture = menuBarIconPicture(scale, {tint, outline});
            const QImage mask = menuBarIconMask(scale);
            int outlined = 0;
            for (int y = 0; y < picture.height(); ++y) {
                for (int x = 0; x < picture.width(); ++x) {
                    const QRgb pixel = picture.pixel(x, y);
                    ASSERT_TRUE(qAlpha(pixel) == 0 || qAlpha(pixel) == 255);
                    if (qAlpha(mask.pixel(x, y)) != 0) EXPECT_EQ(QColor(pixel), tint);
                    else if (qAlpha(pixel) != 0) {
                        ++outlined;
                        EXPECT_EQ(QColor(pixel), outline);
                    }
                }
            }
            EXPECT_GT(outlined, 0);
        }
    }
}

TEST(MenuBarIcon, AnXEmbedTraysOwnForegroundPaintsItWithoutOutlineAtEveryTraySize) {
    const QColor foreground(0xd8, 0xde, 0xe9);
    const platform::TrayPanel tray{false, foreground};
    const MenuBarIconLook look = menuBarIconLook(tray, platform::lightViewPalette(), true);
    EXPECT_EQ(look, (MenuBarIconLook{foreground, std::nullopt, {}}));
    // Trays ask for their own heights; each is drawn afresh, never scaled into partial alpha.
    for (const int side : {16, 18, 22, 24, 36}) {
        const QImage image = menuBarIcon(look).pixmap(QSize(side, side)).toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(image.width(), side);
        int drawn = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                if (pixel.alpha() == 0) continue;
                EXPECT_EQ(pixel, foreground) << "at " << x << "," << y << " of " << side;
                ++drawn;
            }
        }
        EXPECT_GT(drawn, side * side / 8) << side;
    }
    // An XEmbed tray paints the icon into its own window, of its own height and pixel density.
    for (const qreal ratio : {1.0, 2.0}) {
        QImage window(QSize(26, 24) * ratio, QImage::Format_ARGB32);
        window.setDevicePixelRatio(ratio);
        window.fill(Qt::transparent);
        QPainter painter(&window);
        menuBarIcon(look).paint(&painter, QRect(0, 0, 26, 24));
        painter.end();
        int drawn = 0;
        for (int y = 0; y < window.height(); ++y) {
            for (int x = 0; x < window.width(); ++x) {
                const QColor pixel = window.pixelColor(x, y);
                if (pixel.alpha() == 0) continue;
                EXPECT_EQ(pixel, foreground) << "at " << x << "," << y << " at ratio " << ratio;
                ++drawn;
            }
        }
        EXPECT_GT(drawn, window.height() * window.height() / 8) << ratio;
    }
}

TEST(MenuBarIcon, AStatusNotifierHostGetsTheSymbolicThemeIconWithTheOutlinedPictureBehindIt) {
    const QPalette palette = platform::lightViewPalette();
    const platform::TrayPanel host{true, std::nullopt};
    const MenuBarIconLook named = menuBarIconLook(host, palette, true);
    EXPECT_EQ(menuBarIcon(named).name(), menuBarIconThemeName());
    EXPECT_TRUE(menuBarIconThemeName().endsWith("-symbolic"));
    // The host may not find the name: the pixels it falls back on read on any panel.
    EXPECT_EQ(named.outline, menuBarIconOutline(menuBarIconTint(palette)));
    const QImage sent = menuBarIcon(named).pixmap(QSize(36, 36)).toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(sent, menuBarIconPicture(2, named).convertToFormat(QImage::Format_ARGB32));
    // Not installed in the theme: no name, which a host would look up in vain.
    EXPECT_TRUE(menuBarIcon(menuBarIconLook(host, palette, false)).name().isEmpty());
    // Without a host the name goes nowhere.
    EXPECT_TRUE(menuBarIconLook(platform::TrayPanel{}, palette, true).themeName.isEmpty());
}

TEST(MenuBarIcon, TheInstalledSymbolicIconDrawsTheSameShapeAsTheMask) {
    const QString path = QString::fromLocal8Bit(std::getenv("PELMORA_FIXTURES")) +
                         "/../../resources/app/" + menuBarIconThemeName() + ".svg";
    QSvgRenderer svg(path);
    ASSERT_TRUE(svg.isValid()) << path.toStdString();
    for (const int scale : {2, 4}) {
        const QImage mask = menuBarIconMask(scale);
        QImage drawn(mask.size(), QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::transparent);
        QPainter painter(&drawn);
        svg.render(&painter);
        painter.end();
        int differing = 0;
        int covered = 0;
        for (int y = 0; y < mask.height(); ++y) {
            for (int x = 0; x < mask.width(); ++x) {
                const bool inMask = qAlpha(mask.pixel(x, y)) != 0;
                covered += inMask;
                // Half-covered pixels may fall either way; a clear difference may not.
                const int alpha = qAlpha(drawn.pixel(x, y));
                if ((inMask && alpha < 64) || (!inMask && alpha > 192)) ++differing;
            }
        }
        EXPECT_GT(covered, mask.width() * mask.height() / 8);
        EXPECT_EQ(differing, 0) << "at scale " << scale;
    }
}

TEST(MenuBarIcon, PictureOnADarkAndALightPanel) {
    // For looking at, and for the tour: the icon as a desktop without tray colours shows it,
    // on a dark and a light panel (columns) under a light and a dark application theme (rows).
    constexpr int margin = 5;
    constexpr int magnified = 4;
    const QPalette palettes[] = {platform::lightViewPalette(), platform::darkViewPalette()};
    QDir().mkpath(testing_support::pictureFolder());
    for (const int scale : {1, 2}) {
        const int cell = (18 + 2 * margin) * scale;
        QImage picture(2 * cell, 2 * cell, QImage::Format_ARGB32);
        QPainter painter(&picture);
        for (int row = 0; row < 2; ++row) {
            const QImage icon = menuBarIconPicture(scale, menuBarIconLook({}, palettes[row], false));
            for (int column = 0; column < 2; ++column) {
                painter.fillRect(column * cell, row * cell, cell, cell, column == 0 ? darkPanel : lightPanel);
                QImage device = icon;
                device.setDevicePixelRatio(1);
                painter.drawImage(column * cell + margin * scale, row * cell + margin * scale, device);
            }
        }
        painter.end();
        EXPECT_TRUE(picture.scaled(picture.size() * magnified)
                        .save(testing_support::pictureFolder() + QString("/menu-bar-icon-on-panels@%1x.png").arg(scale)));
    }
}

}  // namespace
}  // namespace pelmora

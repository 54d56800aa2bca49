/*
 * Draws widgets offscreen into images at a chosen scale and palette, writes each view as light and
 * dark pictures at scales 1 and 2 into the build folder, compares two images channel by channel,
 * and loads or refreshes kept reference pictures. drawView is the one drawing path:
 * writeViewPictures calls it four times per name, and a test's picture is set against
 * referencePicture through comparePictures.
 */
#include "support/ViewPictures.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <QCoreApplication>
#include <QDir>
#include <QPainter>
#include <QWidget>

#include "platform/ui/ViewPalette.h"

namespace pelmora::testing_support {

namespace {

QString appearanceName(Appearance appearance) { return appearance == Appearance::dark ? "dark" : "light"; }

QString fixturesFolder() {
    // When PELMORA_FIXTURES is set it replaces the source tree's tests/fixtures folder.
    const char* fixtures = std::getenv("PELMORA_FIXTURES");
    return fixtures ? QString::fromLocal8Bit(fixtures) : QStringLiteral(PELMORA_SOURCE_DIR "/tests/fixtures");
}

}  // namespace

QImage drawView(QWidget& widget, double scale, Appearance appearance) {
    const QPalette saved = widget.palette();
    // Only a palette set on the widget itself is put back afterwards; otherwise it returns to an
    // empty QPalette and inherits again.
    const bool hadOwnPalette = widget.testAttribute(Qt::WA_SetPalette);
    const QPalette palette =
        appearance == Appearance::dark ? platform::darkViewPalette() : platform::lightViewPalette();
    widget.setPalette(palette);
    // A widget never shown has its layouts pending; show it where no screen sees it so they
    // run, and put it back as it was afterwards.
    const bool wasVisible = widget.isVisible();
    if (!wasVisible) {
        widget.setAttribute(Qt::WA_DontShowOnScreen);
        // An unsized widget would draw into an empty image, so it takes its size hint first.
        if (widget.size().isEmpty()) widget.resize(widget.sizeHint());
        widget.show();
    }
    // Posted layout and resize events run here, so the drawing sees settled geometry.
    QCoreApplication::sendPostedEvents();

    // Pixel sizes round up: a 101×50 widget at scale 1.5 gives a 152×75 image, from 151.5 and 75.
    const QSize pixels(static_cast<int>(std::ceil(widget.width() * scale)),
                       static_cast<int>(std::ceil(widget.height() * scale)));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    // With this ratio the render draws in the widget's own coordinates while filling every device
    // pixel.
    image.setDevicePixelRatio(scale);
    // A popup with a translucent background keeps it, so its shadow and arrow show as drawn.
    image.fill(widget.testAttribute(Qt::WA_TranslucentBackground) ? QColor(Qt::transparent)
                                                                   : palette.color(QPalette::Window));
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);

    if (!wasVisible) {
        widget.hide();
        widget.setAttribute(Qt::WA_DontShowOnScreen, false);
    }
    if (hadOwnPalette) widget.setPalette(saved);
    else widget.setPalette(QPalette());
    return image;
}

QString pictureFolder() { return QStringLiteral(PELMORA_BUILD_DIR "/view-pictures"); }

QStringList writeViewPictures(QWidget& widget, const QString& name) {
    QDir().mkpath(pictureFolder());
    QStringList paths;
    for (double scale : {1.0, 2.0}) {
        for (Appearance appearance : {Appearance::light, Appearance::dark}) {
            // For name "sheet" at scale 2 and dark this is "sheet@2x-dark.png"; only paths that
            // saved are returned.
            const QString path = QStringLiteral("%1/%2@%3x-%4.png")
                                     .arg(pictureFolder(), name)
                                     .arg(static_cast<int>(scale))
                                     .arg(appearanceName(appearance));
            if (drawView(widget, scale, appearance).save(path)) paths << path;
        }
    }
    return paths;
}

PictureDifference comparePictures(const QImage& actual, const QImage& expected, int tolerance) {
    PictureDifference d;
    d.sameSize = actual.size() == expected.size();
    // Pictures of different sizes come back with zero counts, so a caller must check sameSize
    // first.
    if (!d.sameSize) return d;
    const QImage a = actual.convertToFormat(QImage::Format_ARGB32);
    const QImage e = expected.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < a.height(); ++y) {
        const auto* ra = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* re = reinterpret_cast<const QRgb*>(e.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            // A pixel's delta is its largest channel difference: (10,20,30,255) against
            // (14,20,25,255) gives 5, counted over a tolerance of 4.
            const int delta = std::max({std::abs(qRed(ra[x]) - qRed(re[x])), std::abs(qGreen(ra[x]) - qGreen(re[x])),
                                        std::abs(qBlue(ra[x]) - qBlue(re[x])), std::abs(qAlpha(ra[x]) - qAlpha(re[x]))});
            d.largestDelta = std::max(d.largestDelta, delta);
            if (delta > tolerance) ++d.pixelsOver;
        }
    }
    return d;
}

QImage referencePicture(const QString& name, const QImage& actual) {
    const QString folder = fixturesFolder() + "/pictures";
    const QString path = folder + "/" + name + ".png";
    // Writing first means the load below returns the picture just written.
    if (qEnvironmentVariableIntValue("PELMORA_UPDATE_PICTURES") == 1) {
        QDir().mkpath(folder);
        actual.save(path);
    }
    QImage reference(path);
    // The loaded file carries no ratio, so it takes the actual picture's.
    if (!reference.isNull()) reference.setDevicePixelRatio(actual.devicePixelRatio());
    return reference;
}

}  // namespace pelmora::testing_support

// A helper of the end-to-end test, run on the same X display as Pelmora:
//   fixture FILE          writes the test shot: bands of strong red, green and blue
//   grab WINDOW FILE      saves the X window's picture as PNG
//   shows-shot FILE [N]   succeeds when the picture shows the shot: more than N (5000 unless
//                         given) strong red pixels
//   shows-bar FILE        succeeds when the bottom of the picture holds the editor bar's
//                         Export button: a solid patch of the accent blue
//   differ A B            succeeds when two pictures differ in many pixels
//   stage-differs A B     the same for the editor's stage, leaving out the window's bottom:
//                         the bar, and the hints and pills that come and go above it
//   size FILE             prints the picture's width and height ("800x500"); fails when it
//                         does not decode

#include <cstdio>
#include <algorithm>
#include <cstdlib>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

namespace {

bool isShotRed(QRgb pixel) { return qRed(pixel) > 170 && qGreen(pixel) < 90 && qBlue(pixel) < 90; }

int writeFixture(const QString& file) {
    QImage shot(800, 500, QImage::Format_RGB32);
    QPainter p(&shot);
    const QColor bands[] = {QColor(220, 30, 40), QColor(30, 170, 60), QColor(40, 60, 210)};
    for (int i = 0; i < 3; ++i) p.fillRect(0, i * 500 / 3, 800, 500 / 3 + 1, bands[i]);
    p.end();
    return shot.save(file, "PNG") ? 0 : 1;
}

int grab(const QString& window, const QString& file) {
    bool ok = false;
    const WId id = window.toULongLong(&ok, 0);
    if (!ok || !QGuiApplication::primaryScreen()) return 2;
    const QPixmap picture = QGuiApplication::primaryScreen()->grabWindow(id);
    if (picture.isNull()) return 1;
    return picture.save(file, "PNG") ? 0 : 1;
}

int showsShot(const QString& file, long enough) {
    const QImage picture(file);
    if (picture.isNull()) return 2;
    long red = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) red += isShotRed(picture.pixel(x, y));
    }
    return red > enough ? 0 : 1;
}

// The accent fill of the prominent button; the shot's green and blue bands are far from it.
bool isAccentBlue(QRgb pixel) {
    return qRed(pixel) < 90 && qGreen(pixel) > 110 && qGreen(pixel) < 170 && qBlue(pixel) > 170;
}

int showsBar(const QString& file) {
    const QImage picture(file);
    if (picture.isNull()) return 2;
    // The bar stands on the window's bottom edge; the button is about 95 x 28 points.
    long accent = 0;
    for (int y = std::max(0, picture.height() - 110); y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) accent += isAccentBlue(picture.pixel(x, y));
    }
    return accent > 1500 ? 0 : 1;
}

// Two pictures differ in many pixels, leaving out the bottom `belowTop` rows.
int differ(const QString& a, const QString& b, int belowTop = 0) {
    const QImage first(a);
    const QImage second(b);
    if (first.isNull() || second.isNull()) return 2;
    if (first.size() != second.size()) return 0;
    long changed = 0;
    for (int y = 0; y < first.height() - belowTop; ++y) {
        for (int x = 0; x < first.width(); ++x) changed += first.pixel(x, y) != second.pixel(x, y);
    }
    return changed > 500 ? 0 : 1;
}

int printSize(const QString& file) {
    const QImage picture(file);
    if (picture.isNull()) return 1;
    std::printf("%dx%d\n", picture.width(), picture.height());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QStringList args = QGuiApplication::arguments();
    const QString verb = args.value(1);
    if (verb == "fixture" && args.size() == 3) return writeFixture(args[2]);
    if (verb == "grab" && args.size() == 4) return grab(args[2], args[3]);
    // By default the shot's red band covers a third of a picture hundreds of pixels wide.
    if (verb == "shows-shot" && args.size() == 3) return showsShot(args[2], 5000);
    if (verb == "shows-shot" && args.size() == 4) return showsShot(args[2], args[3].toLong());
    if (verb == "shows-bar" && args.size() == 3) return showsBar(args[2]);
    if (verb == "differ" && args.size() == 4) return differ(args[2], args[3]);
    // The bar, and the hints above it, take about 110 pixels at the window's bottom.
    if (verb == "stage-differs" && args.size() == 4) return differ(args[2], args[3], 110);
    if (verb == "size" && args.size() == 3) return printSize(args[2]);
    std::fprintf(stderr, "usage: fixture FILE | grab WINDOW FILE | shows-shot FILE [N] | shows-bar FILE | differ A B | stage-differs A B | size FILE\n");
    return 2;
}

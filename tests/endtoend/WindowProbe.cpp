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
//   shot-moved A B        succeeds when the shot's red band lies elsewhere on the stage in
//                         the two pictures: a side of the rectangle around it moved by more
//                         than a few pixels. A picture drawn again sharper, as the stage does
//                         once a change has settled, leaves it in place. Says where the band
//                         lies in each on stderr
//   size FILE             prints the picture's width and height ("800x500"); fails when it
//                         does not decode
//   accent-share FILE X Y W H
//                         prints the percentage of the rectangle's pixels in the accent blue
//   frame WINDOW          prints where the X window is on the screen and where the window
//                         manager's frame around it is ("X Y W H FX FY FW FH"), as the X
//                         server has them now; the frame is the window itself when unframed
// and, for timing what a user feels (tools/feel-timings.sh), in milliseconds on a steady clock:
//   shot IN OUT W H [inverted]
//                         writes the picture IN stretched to W x H, its colours inverted if
//                         asked, as a PNG
//   drag WINDOW X Y W H MOVES STEP
//                         moves the pointer MOVES times by STEP pixels, sweeping right and
//                         left, and after each move times how long until the rectangle X Y W H
//                         of the window changes; prints one line a move, then "median M worst
//                         W" (a move the window never answers within 2 s counts as 2000)
//   watch WINDOW X Y W H LIMIT COMMAND [ARG...]
//                         starts COMMAND and prints how long until the rectangle changed;
//                         fails when it did not within LIMIT
//   grab-screen X Y W H FILE
//                         saves the rectangle of the screen as PNG
//   like REF X Y W H LIMIT COMMAND [ARG...]
//                         starts COMMAND and prints how long until the rectangle of the screen
//                         shows the picture REF; fails when it did not within LIMIT
//   opens-then-changes SIGN X Y W H LINE X Y W H LIMIT COMMAND [ARG...]
//                         starts COMMAND; prints how long until the first rectangle shows SIGN
//                         ("opened A") and how long after that the second one changed, or 0
//                         when it showed LINE already ("drawn B"); fails after LIMIT

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QProcess>
#include <QRect>
#include <QScreen>

#include <xcb/xcb.h>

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

// The rectangle around the shot's strong red pixels on the stage, leaving out the bottom
// `belowTop` rows; empty when there are none.
QRect redBand(const QImage& picture, int belowTop) {
    QRect band;
    for (int y = 0; y < picture.height() - belowTop; ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (isShotRed(picture.pixel(x, y))) band |= QRect(x, y, 1, 1);
        }
    }
    return band;
}

int shotMoved(const QString& a, const QString& b, int belowTop) {
    const QImage first(a);
    const QImage second(b);
    if (first.isNull() || second.isNull()) return 2;
    const QRect before = redBand(first, belowTop);
    const QRect after = redBand(second, belowTop);
    // Drawing the same tilt again at another resolution shifts an edge by a pixel or two.
    constexpr int slack = 4;
    const bool moved = before.isEmpty() != after.isEmpty() || std::abs(before.left() - after.left()) > slack ||
                       std::abs(before.top() - after.top()) > slack ||
                       std::abs(before.right() - after.right()) > slack ||
                       std::abs(before.bottom() - after.bottom()) > slack;
    std::fprintf(stderr, "red band %d,%d %dx%d, then %d,%d %dx%d\n", before.x(), before.y(), before.width(),
                 before.height(), after.x(), after.y(), after.width(), after.height());
    return moved ? 0 : 1;
}

int printAccentShare(const QString& file, const QRect& rect) {
    const QImage picture(file);
    const QRect inside = rect.intersected(picture.rect());
    if (picture.isNull() || inside.isEmpty()) return 2;
    long accent = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) accent += isAccentBlue(picture.pixel(x, y));
    }
    std::printf("%ld\n", accent * 100 / (long(inside.width()) * inside.height()));
    return 0;
}

int printSize(const QString& file) {
    const QImage picture(file);
    if (picture.isNull()) return 1;
    std::printf("%dx%d\n", picture.width(), picture.height());
    return 0;
}

int writeShot(const QString& in, const QString& out, int width, int height, bool inverted) {
    QImage picture(in);
    if (picture.isNull() || width <= 0 || height <= 0) return 2;
    picture = picture.convertToFormat(QImage::Format_RGB32).scaled(width, height, Qt::IgnoreAspectRatio,
                                                                  Qt::SmoothTransformation);
    if (inverted) picture.invertPixels();
    return picture.save(out, "PNG") ? 0 : 1;
}

// The window's rectangle and its outermost ancestor's below the root (the window manager's
// frame), in root coordinates, straight from the X server.
int printFrame(const QString& window) {
    bool ok = false;
    const auto id = static_cast<xcb_window_t>(window.toULongLong(&ok, 0));
    if (!ok) return 2;
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return 2;
    }
    // The rectangle of `w`, its corner in root coordinates, border included.
    const auto rectOf = [connection](xcb_window_t w) -> std::optional<QRect> {
        xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, w), nullptr);
        if (!geometry) return std::nullopt;
        xcb_translate_coordinates_reply_t* at = xcb_translate_coordinates_reply(
            connection, xcb_translate_coordinates(connection, w, geometry->root, 0, 0), nullptr);
        std::optional<QRect> rect;
        if (at) {
            const int border = geometry->border_width;
            rect = QRect(at->dst_x - border, at->dst_y - border, geometry->width + 2 * border,
                         geometry->height + 2 * border);
        }
        std::free(at);
        std::free(geometry);
        return rect;
    };
    std::optional<QRect> client = rectOf(id);
    xcb_window_t outer = id;
    for (;;) {
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, outer), nullptr);
        if (!tree) break;
        const bool atTop = tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE;
        const xcb_window_t parent = tree->parent;
        std::free(tree);
        if (atTop) break;
        outer = parent;
    }
    const std::optional<QRect> frame = rectOf(outer);
    xcb_disconnect(connection);
    if (!client || !frame) return 1;
    std::printf("%d %d %d %d %d %d %d %d\n", client->x(), client->y(), client->width(), client->height(), frame->x(),
                frame->y(), frame->width(), frame->height());
    return 0;
}

// ---- Timing ----

// A rectangle of a window (0: the whole screen) grabbed again and again, as fast as the X
// server hands it out.
struct Region {
    WId window = 0;
    QRect rect;

    QImage grab() const {
        QScreen* screen = QGuiApplication::primaryScreen();
        if (!screen) return {};
        return screen->grabWindow(window, rect.x(), rect.y(), rect.width(), rect.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }
};

// Enough changed pixels to be a new picture rather than noise.
constexpr long changedEnough = 40;

long changedPixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return a.width() * a.height();
    long changed = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* rowA = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* rowB = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) changed += rowA[x] != rowB[x];
    }
    return changed;
}

double millisecondsSince(const QElapsedTimer& clock) { return double(clock.nsecsElapsed()) / 1e6; }

// Grabs until the picture differs from `before`, for up to `limitMs`; the changed picture,
// or none.
std::optional<QImage> nextChange(const Region& region, const QImage& before, const QElapsedTimer& clock,
                                 double limitMs) {
    while (millisecondsSince(clock) < limitMs) {
        QImage now = region.grab();
        if (!now.isNull() && changedPixels(before, now) > changedEnough) return now;
    }
    return std::nullopt;
}

// Grabs until two pictures in a row are the same (a repaint is not caught half done), for up
// to `limitMs`.
QImage steady(const Region& region, QImage last, double limitMs) {
    QElapsedTimer clock;
    clock.start();
    while (millisecondsSince(clock) < limitMs) {
        QImage now = region.grab();
        if (changedPixels(last, now) == 0) return now;
        last = std::move(now);
    }
    return last;
}

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

int drag(const Region& region, int moves, int step) {
    constexpr double limitMs = 2000;
    // Half a sweep: as many moves one way as brings the angle from one side to the other.
    constexpr int halfSweep = 12;
    QImage before = steady(region, region.grab(), 500);
    if (before.isNull()) return 2;
    std::vector<double> answers;
    for (int i = 0; i < moves; ++i) {
        // Right from the middle, left across it, right back to the middle.
        const int phase = (i + halfSweep / 2) % (2 * halfSweep);
        const int dx = phase < halfSweep ? step : -step;
        QElapsedTimer clock;
        clock.start();
        const QPoint at = QCursor::pos();
        QCursor::setPos(at + QPoint(dx, 0));
        const auto changed = nextChange(region, before, clock, limitMs);
        const double ms = changed ? millisecondsSince(clock) : limitMs;
        answers.push_back(ms);
        std::printf("move %d %.1f\n", i + 1, ms);
        if (changed) before = steady(region, *changed, 200);
    }
    std::printf("median %.1f worst %.1f\n", median(answers), *std::max_element(answers.begin(), answers.end()));
    return 0;
}

bool start(const QStringList& command) {
    return !command.isEmpty() && QProcess::startDetached(command.first(), command.mid(1));
}

int watch(const Region& region, double limitMs, const QStringList& command) {
    const QImage before = steady(region, region.grab(), 500);
    if (before.isNull()) return 2;
    QElapsedTimer clock;
    clock.start();
    if (!start(command)) return 2;
    if (!nextChange(region, before, clock, limitMs)) return 1;
    std::printf("%.1f\n", millisecondsSince(clock));
    return 0;
}

// Whether the picture is the reference, but for noise.
bool isLike(const QImage& picture, const QImage& reference) {
    return !picture.isNull() && changedPixels(picture, reference) <= changedEnough;
}

int untilLike(const Region& region, const QImage& reference, double limitMs, const QStringList& command) {
    if (reference.isNull()) return 2;
    QElapsedTimer clock;
    clock.start();
    if (!start(command)) return 2;
    while (millisecondsSince(clock) < limitMs) {
        if (isLike(region.grab(), reference)) {
            std::printf("%.1f\n", millisecondsSince(clock));
            return 0;
        }
    }
    return 1;
}

int opensThenChanges(const Region& sign, const QImage& signReference, const Region& line,
                     const QImage& lineReference, double limitMs, const QStringList& command) {
    if (signReference.isNull() || lineReference.isNull()) return 2;
    QElapsedTimer clock;
    clock.start();
    if (!start(command)) return 2;
    std::optional<double> opened;
    QImage lineOpened;
    while (millisecondsSince(clock) < limitMs) {
        if (!opened) {
            if (!isLike(sign.grab(), signReference)) continue;
            opened = millisecondsSince(clock);
            lineOpened = line.grab();
            if (!isLike(lineOpened, lineReference)) continue;
        } else if (changedPixels(lineOpened, line.grab()) <= changedEnough) {
            continue;
        }
        std::printf("opened %.1f drawn %.1f\n", *opened, millisecondsSince(clock) - *opened);
        return 0;
    }
    return 1;
}

bool parseRegion(const QStringList& args, int first, Region& region) {
    bool ok[5] = {};
    region.window = args[first].toULongLong(&ok[0], 0);
    region.rect = QRect(args[first + 1].toInt(&ok[1]), args[first + 2].toInt(&ok[2]), args[first + 3].toInt(&ok[3]),
                        args[first + 4].toInt(&ok[4]));
    return std::all_of(std::begin(ok), std::end(ok), [](bool b) { return b; }) && !region.rect.isEmpty();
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
    if (verb == "shot-moved" && args.size() == 4) return shotMoved(args[2], args[3], 110);
    if (verb == "size" && args.size() == 3) return printSize(args[2]);
    if (verb == "frame" && args.size() == 3) return printFrame(args[2]);
    if (verb == "accent-share" && args.size() == 7) {
        return printAccentShare(args[2], QRect(args[3].toInt(), args[4].toInt(), args[5].toInt(), args[6].toInt()));
    }
    if (verb == "shot" && (args.size() == 6 || (args.size() == 7 && args[6] == "inverted"))) {
        return writeShot(args[2], args[3], args[4].toInt(), args[5].toInt(), args.size() == 7);
    }
    Region region;
    if (verb == "drag" && args.size() == 9 && parseRegion(args, 2, region)) {
        std::setvbuf(stdout, nullptr, _IOLBF, 0);
        return drag(region, args[7].toInt(), args[8].toInt());
    }
    if (verb == "watch" && args.size() >= 9 && parseRegion(args, 2, region)) {
        return watch(region, args[7].toDouble(), args.mid(8));
    }
    // Rectangles of the screen, each after its reference picture.
    const auto screenRegion = [&args](int first, Region& region) {
        return parseRegion(QStringList{"0"} + args.mid(first, 4), 0, region);
    };
    if (verb == "like" && args.size() >= 9 && screenRegion(3, region)) {
        return untilLike(region, QImage(args[2]).convertToFormat(QImage::Format_RGB32), args[7].toDouble(), args.mid(8));
    }
    Region line;
    if (verb == "opens-then-changes" && args.size() >= 14 && screenRegion(3, region) && screenRegion(8, line)) {
        return opensThenChanges(region, QImage(args[2]).convertToFormat(QImage::Format_RGB32), line,
                                QImage(args[7]).convertToFormat(QImage::Format_RGB32), args[12].toDouble(), args.mid(13));
    }
    if (verb == "grab-screen" && args.size() == 7 && screenRegion(2, region)) {
        return region.grab().save(args[6], "PNG") ? 0 : 1;
    }
    std::fprintf(stderr, "usage: fixture FILE | grab WINDOW FILE | shows-shot FILE [N] | shows-bar FILE | differ A B | "
                         "stage-differs A B | shot-moved A B | size FILE | frame WINDOW | shot IN OUT W H [inverted] | drag WINDOW X Y W H MOVES STEP | "
                         "watch WINDOW X Y W H LIMIT COMMAND... | grab-screen X Y W H FILE | like REF X Y W H LIMIT COMMAND... | "
                         "opens-then-changes SIGN X Y W H LINE X Y W H LIMIT COMMAND...\n");
    return 2;
}

#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

class QWidget;

namespace pelmora::testing_support {

enum class Appearance { light, dark };

// Draws `widget` offscreen into an image of its size at `scale` device pixels per pixel, with
// the light or dark palette, over that palette's window colour (over nothing for a window
// with a translucent background, such as a popover). The widget's own palette is
// restored afterwards; it need not be shown (its layouts are run first).
QImage drawView(QWidget& widget, double scale, Appearance appearance);

// Where pictures go: view-pictures/ in the build folder.
QString pictureFolder();

// Writes `name`@1x-light.png, @1x-dark, @2x-light and @2x-dark into pictureFolder() and
// returns their paths, so the views can be looked at while they are built.
QStringList writeViewPictures(QWidget& widget, const QString& name);

// How far two pictures are apart: pixels whose largest channel difference exceeds the
// tolerance, and that largest difference.
struct PictureDifference {
    bool sameSize = false;
    long pixelsOver = 0;
    int largestDelta = 0;
};
PictureDifference comparePictures(const QImage& actual, const QImage& expected, int tolerance);

// The kept reference picture `name`.png from tests/fixtures/pictures/, or a null image.
// With PELMORA_UPDATE_PICTURES=1 in the environment, `actual` is written there first, so a
// deliberate change of look is one run away; a missing reference never passes silently.
QImage referencePicture(const QString& name, const QImage& actual);

}  // namespace pelmora::testing_support

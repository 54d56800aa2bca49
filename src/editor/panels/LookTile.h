#pragma once

#include <string>

#include <QAbstractButton>
#include <QPointer>
#include <QVariantAnimation>

class QImage;
class QPainter;

namespace pelmora {

class HoverLift;
class LookThumbnails;

namespace platform {
struct ViewPalette;
}

// The small picture of one look as a plain button: the screenshot in that look when the
// thumbnails hold it, otherwise a quiet placeholder, so a tile is never blank and never
// shows a picture the thumbnails no longer hold. The chosen tile is outlined in the accent
// colour and a little larger; every tile lifts under the pointer. What a click does is the
// user's business. The widget keeps a margin around the tile so growth is never clipped.
// Main thread only.
class LookTile : public QAbstractButton {
    Q_OBJECT
public:
    LookTile(LookThumbnails& thumbnails, std::string lookID, QWidget* parent = nullptr);

    const std::string& lookID() const { return lookID_; }
    bool isChosen() const { return chosen_; }
    // Grows or shrinks the tile with a spring; the same value again changes nothing.
    void setChosen(bool chosen);
    // Whether the thumbnails hold a picture for this tile's look.
    bool showsPicture() const;

    // The tile itself, inside the widget's margin.
    QRectF tileRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // Draws a tile into `rect`: the picture scaled to fill and cropped (or the placeholder),
    // clipped to the rounded rectangle, with the outline of `chosenLevel` (0 plain, 1 chosen).
    static void paintTile(QPainter& painter, const QRectF& rect, const QImage* picture, double chosenLevel,
                          const platform::ViewPalette& colors);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& position) const override;

private:
    LookThumbnails& thumbnails_;
    std::string lookID_;
    bool chosen_ = false;
    double chosenLevel_ = 0;   // follows chosen_ with the spring; may overshoot a little
    HoverLift* lift_;
    QPointer<QVariantAnimation> spring_;
};

}  // namespace pelmora

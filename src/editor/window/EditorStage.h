#pragma once

#include <functional>
#include <optional>

#include <QPixmap>
#include <QPointF>
#include <QRectF>
#include <QWidget>

#include "platform/geometry/Size.h"
#include "platform/image/Image.h"

namespace pelmora {

class DropPrompt;
class EditorModel;
class StageOverlay;
class TransparentBackdrop;

// What the stage asks of the window around it. Each may be left empty: a tilt then ends
// through the model alone, the cursor stays as it is and pasting does nothing.
struct StageHooks {
    // Ends a tilt by hand (keep: the new angle stays) and shows the cursor again.
    std::function<void(bool keep)> disengage;
    // Hides the cursor and detaches it from the pointer, unless that is done already.
    std::function<void()> lockCursor;
    // Takes an image from the clipboard.
    std::function<void()> paste;
};

// The picture area of the editor window. It shows the latest preview fitted into the area
// inside its insets (the unbalanced shot while the compare control is held), or the drop
// prompt while there is no preview and no image on its way in; a checkerboard lies behind a
// transparent backdrop and the overlay over the picture turns clicks into tilting by hand.
// Every measured size of the inner area goes to the model in device pixels.
//
// Clicks outside the picture end a tilt or close the tool panel. While the window may be
// moved by its background, dragging there moves the window instead. Main thread only.
class EditorStage : public QWidget {
    Q_OBJECT

public:
    EditorStage(EditorModel& model, StageHooks hooks, QWidget* parent = nullptr);

    // The area the content is fitted into: the stage less its insets, in the stage's pixels.
    QRectF contentRect() const;
    double bottomInset() const;
    // The picture's displayed frame; empty while the drop prompt shows.
    QRectF pictureRect() const { return pictureRect_; }
    // The image on show: the unbalanced shot while comparing (when there is one), else the
    // preview; none while the drop prompt shows.
    std::optional<platform::Image> shownImage() const;
    double displayScale() const;

    DropPrompt* dropPrompt() const { return prompt_; }
    // An image on its way in: being read and prepared, or on the stage with its first picture
    // still being drawn. The empty stage then waits for it instead of prompting.
    bool isArrivalPending() const;
    // The drop prompt shows on an empty stage with nothing on its way in.
    bool showsDropPrompt() const;
    StageOverlay* overlay() const { return overlay_; }
    TransparentBackdrop* backdrop() const { return backdrop_; }

    void setMovableByBackground(bool movable) { movableByBackground_ = movable; }
    bool isMovableByBackground() const { return movableByBackground_; }

    // A click outside the picture: ends an engaged tilt keeping the angle, else closes the
    // tool panel.
    void backgroundClicked();
    // A click on the picture: chooses the angle tool when none is chosen, then starts a tilt
    // by hand, or ends one keeping the angle; other tools leave it alone.
    void clickToTilt();
    void pasteFromClipboard();

    // Points at a display scale, in device pixels.
    static platform::Size devicePixels(QSizeF points, double scale);
    // The image as the stage draws it into `pixels` device pixels: resampled smoothly unless
    // it has that size already, and kept in its own pixel format (letting the pixmap turn an
    // opaque image into one without alpha costs more than the resampling).
    static QPixmap picture(const platform::Image& image, QSize pixels);

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void layoutParts();
    void reportSize();

    EditorModel& model_;
    StageHooks hooks_;
    DropPrompt* prompt_;
    TransparentBackdrop* backdrop_;
    QWidget* picture_;
    StageOverlay* overlay_;
    QRectF pictureRect_;
    std::optional<std::pair<QSizeF, double>> reported_;
    bool movableByBackground_ = true;
    std::optional<QPointF> pressedAt_;
};

}  // namespace pelmora

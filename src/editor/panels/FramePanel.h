#pragma once

#include <array>

#include <QAbstractButton>
#include <QImage>
#include <QString>
#include <QWidget>

#include "look/FrameStyle.h"

namespace pelmora {

class EditorModel;
class FrameThumbnails;
class HoverLift;

// One frame style as a button: the shot in that frame inside a small well, the style's name
// underneath. The well carries the choice outline; the whole tile lifts under the pointer.
class FrameTile : public QAbstractButton {
    Q_OBJECT
public:
    FrameTile(FrameStyle style, QWidget* parent = nullptr);

    FrameStyle style() const { return style_; }
    bool isChosen() const { return isChosen_; }
    void setChosen(bool chosen);
    // The picture shown in the well; a null image shows the bare well.
    void setPicture(QImage picture);
    const QImage& picture() const { return picture_; }

    // Where the well and the fitted picture lie in the tile.
    QRectF wellRect() const;
    QRectF pictureRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont captionFont() const;

    FrameStyle style_;
    bool isChosen_ = false;
    QImage picture_;
    HoverLift* lift_;
};

// The frame tool's panel: one tile per frame style, in their order. Its pictures come from
// its own FrameThumbnails, rendered when the panel first comes on screen and again whenever a
// different shot comes on stage; changing the look or the frame only moves the outline.
class FramePanel : public QWidget {
    Q_OBJECT
public:
    explicit FramePanel(EditorModel& model, QWidget* parent = nullptr);

    const FrameThumbnails& thumbnails() const { return *thumbnails_; }
    FrameTile* tile(FrameStyle style) const { return tiles_[std::size_t(style)]; }

    // The name a frame style shows: "None", "Window", "Browser", "Stack", "Glass".
    static QString styleName(FrameStyle style);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refreshThumbnails();
    void showChoice();
    void showPictures();

    EditorModel& model_;
    FrameThumbnails* thumbnails_;
    std::array<FrameTile*, allFrameStyles.size()> tiles_{};
    bool hasAppeared_ = false;
};

}  // namespace pelmora

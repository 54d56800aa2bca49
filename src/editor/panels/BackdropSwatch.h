#pragma once

#include <QWidget>

#include "look/Background.h"

class QPainter;
class QRectF;

namespace pelmora {

// The small picture of one backdrop, drawn without the render engine: a solid fills the
// frame, a gradient runs corner to corner whatever its angle, a mesh is a corner-to-corner
// gradient through its base and blob colours, and transparency is a three-row checkerboard.
// It fills whatever rectangle it is given; clipping and outline belong to its button.
class BackdropSwatch : public QWidget {
public:
    explicit BackdropSwatch(Background background, QWidget* parent = nullptr);

    const Background& background() const { return background_; }
    void setBackground(Background background);

    static void paint(QPainter& painter, const QRectF& frame, const Background& background);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Background background_;
};

}  // namespace pelmora

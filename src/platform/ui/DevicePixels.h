#pragma once

class QPainter;

namespace pelmora::platform {

// Device pixels per pixel of what `painter` really paints on. A widget drawn into an image
// (QWidget::render, pictures at scale 2) reports its screen's ratio as its own; the paint
// engine's device is the image, whose ratio is the one that counts.
double devicePixelRatio(const QPainter& painter);

}  // namespace pelmora::platform

#include "editor/panels/FrameThumbnails.h"

#include <algorithm>
#include <utility>

#include "render/FrameRenderer.h"
#include "render/LookThumbnails.h"
#include "render/RenderError.h"

namespace pelmora {

using platform::Image;

namespace {

// The chrome at thumbnail size: corners in proportion to the shrunk shot's shorter side, and a
// hairline of one pixel.
constexpr double cornerFraction = 0.06;
constexpr double hairlinePixels = 1;

}  // namespace

FrameThumbnails::FrameThumbnails(platform::TaskRunner& runner, QObject* parent)
    : QObject(parent), runner_(runner) {}

FrameThumbnails::~FrameThumbnails() {
    // A job still running learns it can stop; its result finds no receiver.
    if (task_) task_->cancel();
}

void FrameThumbnails::refresh(const Image& shot) {
    if (task_) task_->cancel();
    const platform::Cancellation cancellation;
    task_ = cancellation;
    if (!images_.empty()) {
        images_.clear();
        emit imagesChanged();
    }
    platform::runInBackground(
        runner_, platform::TaskPriority::utility, this,
        [shot, cancellation] { return render(shot, cancellation); },
        [this, cancellation](Pictures pictures) {
            // Only the newest refresh publishes.
            if (cancellation.isCancelled()) return;
            publish(std::move(pictures));
        });
}

void FrameThumbnails::publish(Pictures pictures) {
    images_ = std::move(pictures);
    emit imagesChanged();
}

FrameThumbnails::Pictures FrameThumbnails::render(const Image& shot,
                                                  const platform::Cancellation& cancellation) {
    Pictures pictures;
    const auto shrunk = LookThumbnails::downscaled(shot, pictureWidth);
    if (!shrunk || shrunk->width() < 1 || shrunk->height() < 1) return pictures;
    const double radius = cornerFraction * std::min(shrunk->width(), shrunk->height());
    for (const FrameStyle style : allFrameStyles) {
        if (cancellation.isCancelled()) break;
        if (style == FrameStyle::none) {
            pictures.emplace(style, *shrunk);
            continue;
        }
        try {
            pictures.emplace(style, FrameRenderer::framed(style, *shrunk, 1, radius, hairlinePixels));
        } catch (const RenderError&) {
            // That tile keeps its bare well.
        }
    }
    return pictures;
}

}  // namespace pelmora

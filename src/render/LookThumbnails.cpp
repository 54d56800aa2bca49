#include "render/LookThumbnails.h"

#include <algorithm>
#include <utility>

#include "look/FrameStyle.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/geometry/Rect.h"
#include "platform/geometry/Rounding.h"
#include "render/RenderBeautified.h"
#include "render/ScreenshotSample.h"

namespace pelmora {

using platform::Image;
using platform::TaskPriority;

// One run over the looks. Everything here is touched on the main thread only; the
// background jobs receive copies of what they need.
struct LookThumbnails::Run {
    platform::Cancellation cancellation;
    Image screenshot;   // until it is shrunk
    bool flat = false;
    Image shrunk;
    std::optional<ScreenshotColors> colors;
    std::vector<Look> looks;
    std::size_t next = 0;
};

LookThumbnails::LookThumbnails(QObject* parent)
    : LookThumbnails(
          platform::TaskRunner::shared(), [] { return Look::all(); }, &LookThumbnails::renderThumbnail,
          parent) {}

LookThumbnails::LookThumbnails(platform::TaskRunner& runner, LookList looks, Renderer renderer,
                               QObject* parent)
    : QObject(parent), runner_(runner), looks_(std::move(looks)), renderer_(std::move(renderer)) {}

LookThumbnails::~LookThumbnails() {
    // A render still running finds its run cancelled and its owner gone.
    if (task_) task_->cancel();
}

void LookThumbnails::refresh(const Image& screenshot, bool flat, bool keep) {
    if (task_) task_->cancel();
    if (!keep) emptyImages();

    auto run = std::make_shared<Run>();
    run->screenshot = screenshot;
    run->flat = flat;
    task_ = run->cancellation;
    runner_.onMain(this, [this, run] { startRun(run); });
}

void LookThumbnails::clear() {
    if (task_) task_->cancel();
    task_.reset();
    emptyImages();
}

void LookThumbnails::startRun(const std::shared_ptr<Run>& run) {
    if (run->cancellation.isCancelled()) return;
    platform::runInBackground(
        runner_, TaskPriority::utility, this,
        [screenshot = run->screenshot] { return downscaled(screenshot, shrunkWidth); },
        [this, run](std::optional<Image> shrunk) {
            run->screenshot = Image();
            if (!shrunk) return;
            run->shrunk = std::move(*shrunk);
            // Looks and colours are resolved on the main thread, once per run.
            run->looks = looks_();
            run->colors = screenshotColors(run->shrunk);
            renderNext(run);
        });
}

void LookThumbnails::renderNext(const std::shared_ptr<Run>& run) {
    if (run->next >= run->looks.size()) return;
    if (run->cancellation.isCancelled()) return;

    // Built-in looks show without a frame, whatever frame the user chose; saved looks keep theirs.
    const BeautifySettings settings =
        run->looks[run->next].settings(run->colors, FrameStyle::none, run->flat);
    platform::runInBackground(
        runner_, TaskPriority::utility, this,
        [renderer = renderer_, shrunk = run->shrunk, settings] { return renderer(shrunk, settings); },
        // A render that threw, whatever it threw, counts as no image.
        [this, run](platform::TaskResult<std::optional<Image>> image) {
            finishLook(run, image ? std::move(image).value() : std::nullopt);
        });
}

void LookThumbnails::finishLook(const std::shared_ptr<Run>& run, std::optional<Image> image) {
    // A newer refresh or a clear came while the render ran: this run publishes nothing more.
    if (run->cancellation.isCancelled()) return;
    // A failed render ends the run; later looks keep what they had.
    if (!image) return;
    images_[run->looks[run->next].id] = std::move(*image);
    emit imagesChanged();
    ++run->next;
    renderNext(run);
}

void LookThumbnails::emptyImages() {
    if (images_.empty()) return;
    images_.clear();
    emit imagesChanged();
}

std::optional<Image> LookThumbnails::downscaled(const Image& image, int maxWidth) {
    if (image.width() <= maxWidth) return image;
    const double factor = double(maxWidth) / double(image.width());
    const auto rows = platform::roundedInt(double(image.height()) * factor);
    if (!rows) return std::nullopt;
    const int height = int(std::max<std::int64_t>(1, *rows));

    auto context = platform::GraphicsContext::make(maxWidth, height);
    if (!context) return std::nullopt;
    context->setInterpolationQuality(platform::InterpolationQuality::high);
    context->drawImage(image, platform::Rect(0, 0, maxWidth, height));
    return std::move(*context).takeImage();
}

std::optional<Image> LookThumbnails::renderThumbnail(const Image& screenshot,
                                                     const BeautifySettings& settings) {
    return renderBeautified(screenshot, settings, 1, std::nullopt, false);
}

}  // namespace pelmora

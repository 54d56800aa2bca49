/*
 * Builds one AdjustTiles per metrics variant and lets a FirstThatFits pick which one shows,
 * forwarding size hints and geometry to it. Each source change starts a background edge-colour
 * job. A run counter discards replies from older runs, and the colour goes to every variant, so
 * whichever shows next already has it.
 */
#include "editor/panels/AdjustPanel.h"

#include <QResizeEvent>

#include "editor/model/EditorModel.h"
#include "editor/panels/AdjustTiles.h"
#include "platform/tasks/Tasks.h"
#include "platform/ui/FirstThatFits.h"
#include "render/EdgeMatch.h"

namespace pelmora {

AdjustPanel::AdjustPanel(EditorModel& model, QWidget* parent)
    : AdjustPanel(model, platform::TaskRunner::shared(), parent) {}

AdjustPanel::AdjustPanel(EditorModel& model, platform::TaskRunner& runner, QWidget* parent)
    : QWidget(parent), model_(model), runner_(runner), fit_(new platform::FirstThatFits(this)) {
    for (const AdjustMetrics& sizes : AdjustMetrics::variants()) {
        auto* tiles = new AdjustTiles(model, sizes);
        variants_.push_back(tiles);
        fit_->addCandidate(tiles);
    }
    connect(&model_, &EditorModel::sourceChanged, this, &AdjustPanel::findEdgeColor);
    findEdgeColor();
}

// A negative index from the fitter reads as variant 0, the widest.
int AdjustPanel::variant() const { return std::max(0, fit_->currentIndex()); }

QSize AdjustPanel::sizeHint() const { return fit_->sizeHint(); }
// Asks the fitter which variant it would pick for this width and reports that variant's own hint.
QSize AdjustPanel::sizeHintFor(int width) const { return variants_[std::size_t(fit_->indexFor(width))]->sizeHint(); }
QSize AdjustPanel::minimumSizeHint() const { return fit_->minimumSizeHint(); }

void AdjustPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fit_->setGeometry(rect());
}

void AdjustPanel::findEdgeColor() {
    // A newer shot supersedes the run before it: only the newest run may deliver.
    const std::uint64_t run = ++edgeRun_;
    const auto& source = model_.source();
    // With no shot the colour clears at once. The counter was already bumped, so a job still
    // running for the old shot cannot overwrite this.
    if (!source) {
        setEdgeColor(std::nullopt);
        return;
    }
    // The image is captured by value for the job, and the reply is tied to this widget as its
    // context.
    platform::runInBackground(
        runner_, platform::TaskPriority::utility, this, [image = *source] { return EdgeMatch::edgeColor(image); },
        [this, run](std::optional<EdgeMatch::Pixel> pixel) {
            // A reply from a superseded run is dropped, leaving the newer run's colour in place.
            if (run != edgeRun_) return;
            if (!pixel) {
                setEdgeColor(std::nullopt);
                return;
            }
            setEdgeColor(RGBAColor{pixel->red, pixel->green, pixel->blue, pixel->alpha});
        });
}

void AdjustPanel::setEdgeColor(const std::optional<RGBAColor>& color) {
    for (AdjustTiles* tiles : variants_) tiles->setEdgeColor(color);
}

}  // namespace pelmora

#pragma once

#include <vector>

#include <memory>
#include <QWidget>


#include "editor/panels/ToolHint.h"

class QAbstractButton;

namespace pelmora {

class EditorModel;
class BackdropSwatchButton;
class BackdropPalettePanel;
class BarDivider;
class BoundPopover;
class HintLine;
struct BackgroundPreset;

// The colour tool's panel: a strip of featured backdrops (sixteen, or nine at minimal) with
// dividers between the families, a chevron that opens the palette of every backdrop in a
// popover, and the hint line. Whether the palette is open lives in the model, so it survives
// the panel being rebuilt at another density.
class ColorToolPanel : public QWidget {
    Q_OBJECT
public:
    ColorToolPanel(EditorModel& model, ToolPanelDensity density, QWidget* parent = nullptr);
    ~ColorToolPanel() override;

    // The presets the strip shows at a density, in order.
    static const std::vector<BackgroundPreset>& presets(ToolPanelDensity density);
    static ToolHint hint();

    ToolPanelDensity density() const { return density_; }
    const std::vector<BackdropSwatchButton*>& swatches() const { return swatches_; }
    const std::vector<BarDivider*>& dividers() const { return dividers_; }
    QAbstractButton* paletteButton() const { return paletteButton_; }
    HintLine* hintLine() const { return hintLine_; }
    // The open palette; null while closed.
    BackdropPalettePanel* backdropPalette() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    EditorModel& model_;
    ToolPanelDensity density_;
    std::vector<BackdropSwatchButton*> swatches_;
    std::vector<BarDivider*> dividers_;
    QAbstractButton* paletteButton_;
    HintLine* hintLine_ = nullptr;
    std::unique_ptr<BoundPopover> popover_;
};

}  // namespace pelmora

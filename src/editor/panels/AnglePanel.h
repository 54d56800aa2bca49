#pragma once

#include <vector>

#include <QString>
#include <QWidget>

#include "editor/panels/AngleReadout.h"
#include "editor/panels/ToolHint.h"

namespace pelmora {

class BarButton;
class EditorModel;
class HintLine;
class PillGroup;

// The angle tool's panel: the six angle presets as chips with the turn button, then the live
// read-out, the Auto/Manual switch and a hint. The density changes only the hint line.
class AnglePanel : public QWidget {
    Q_OBJECT
public:
    AnglePanel(EditorModel& model, ToolPanelDensity density, QWidget* parent = nullptr);

    const std::vector<BarButton*>& chips() const { return chips_; }
    BarButton* turnButton() const { return turn_; }
    PillGroup* modeSwitch() const { return modes_; }
    AngleReadout* readout() const { return readout_; }
    HintLine* hintLine() const { return hintLine_; }
    // The keep-or-discard hint shown while tilting by hand.
    QWidget* engagedHint() const { return engagedHint_; }

    static ToolHint hint();

private:
    void showChips();
    void showHint();

    EditorModel& model_;
    std::vector<BarButton*> chips_;
    BarButton* turn_;
    AngleReadout* readout_;
    PillGroup* modes_;
    HintLine* hintLine_;
    QWidget* engagedHint_;
};

}  // namespace pelmora

#pragma once

#include <array>
#include <vector>

#include <QPointer>
#include <QString>
#include <QWidget>

#include "editor/window/ToolHint.h"

class QVariantAnimation;

namespace pelmora {

class BarButton;
class EditorModel;
class HintLine;
class PillGroup;

// The three live angles, pan, tilt and roll, in columns of fixed width, so that no value ever
// changes the block's size. While the user tilts by hand the numbers follow at once (orange on
// a detent); otherwise a changed number rolls in.
class AngleReadout : public QWidget {
    Q_OBJECT
public:
    explicit AngleReadout(EditorModel& model, QWidget* parent = nullptr);

    // "%+.1f°": the sign always shown, one decimal.
    static QString valueText(double degrees);
    // The texts the columns show now.
    std::array<QString, 3> texts() const { return texts_; }
    // Where column `i` lies, and its value's line.
    QRectF columnRect(int column) const;
    QRectF valueRect(int column) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showAngles();

    EditorModel& model_;
    std::array<QString, 3> texts_;
    std::array<QString, 3> previous_;   // what a rolling column leaves
    double roll_ = 1;                   // progress of the rolling change, 1 when still
    QPointer<QVariantAnimation> rolling_;
};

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

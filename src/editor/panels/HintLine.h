#pragma once

#include <QWidget>

#include "editor/panels/ToolHint.h"
#include "kit/Keycap.h"

namespace pelmora {

// The quiet line of a tool panel's hints, shrinking with the panel's density: everything at
// full, the space hint alone at compact, nothing at minimal. Texts in the secondary colour and
// the font of the place it stands in.
class HintLine : public QWidget {
    Q_OBJECT
public:
    HintLine(ToolHint hint, ToolPanelDensity density, QWidget* parent = nullptr);

    void setHint(ToolHint hint, ToolPanelDensity density);
    static std::vector<InlinePart> parts(const ToolHint& hint, ToolPanelDensity density);
    const InlineRun& run() const { return run_; }

    QSize sizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();

    ToolHint hint_;
    ToolPanelDensity density_;
    InlineRun run_;
};

}  // namespace pelmora

#pragma once

#include <optional>
#include <vector>

#include <QWidget>

#include "editor/model/EditorTool.h"
#include "editor/panels/ToolHint.h"

namespace pelmora {

class EditorModel;

// The card that holds the chosen tool's controls, above the editor bar. The card is the same
// for every tool (padding, radius, material, border); changing the tool changes only what is
// inside it. The look, angle, focus and colour tools are built at every density and the card
// shows the first, most detailed first, whose ideal width fits the width the bar offers (the
// least detailed when none fits, at its ideal size even if that overflows); frame and adjust
// fit themselves into one card. Keeps no state of its own.
class ToolPanel : public QWidget {
    Q_OBJECT
public:
    using Density = ToolPanelDensity;

    ToolPanel(EditorModel& model, EditorTool tool, QWidget* parent = nullptr);

    EditorTool tool() const { return tool_; }
    // The same card with another tool's content.
    void setTool(EditorTool tool);

    // Whether the tool's content comes in densities.
    static bool hasDensities(EditorTool tool);

    // The width the bar offers the card; the density follows it.
    void setOfferedWidth(int width);
    int offeredWidth() const { return offeredWidth_; }
    // The density on show; none for the tools that fit themselves.
    std::optional<Density> density() const;
    // The content on show, as the tool's panel made it.
    QWidget* content() const;
    // The ideal size of the card around each candidate, in density order (one for frame and
    // adjust).
    std::vector<QSize> candidateSizes() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    // The card's ideal size changed: another tool, another density or a panel that grew.
    void cardSizeChanged();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Candidate {
        QWidget* row;       // the card's row of children
        QWidget* content;   // the panel inside it
        std::optional<Density> density;
    };
    void build();
    void choose();
    // The row at its ideal size, or for the adjust panel within the offered width.
    QSize rowSize(const Candidate& candidate) const;
    QSize cardSize(const Candidate& candidate) const;

    EditorModel& model_;
    EditorTool tool_;
    int offeredWidth_ = QWIDGETSIZE_MAX;
    std::vector<Candidate> candidates_;
    int shown_ = -1;
    QSize shownSize_;
};

}  // namespace pelmora

/*
 * Creates a new panel widget for each editor tool, parented to the given widget; the frame and
 * adjust panels take no density. A value that matches no case still yields an empty QWidget, so
 * the caller always gets a widget.
 */
#include "editor/panels/ToolPanelContents.h"

#include <QWidget>

#include "editor/panels/AdjustPanel.h"
#include "editor/panels/AnglePanel.h"
#include "editor/panels/ColorToolPanel.h"
#include "editor/panels/FocusPanel.h"
#include "editor/panels/FramePanel.h"
#include "editor/panels/LooksPanel.h"

namespace pelmora {

QWidget* makeToolPanelContent(EditorTool tool, EditorModel& model, ToolPanelDensity density, QWidget* parent) {
    switch (tool) {
    case EditorTool::look: return new LooksPanel(model, density, parent);
    case EditorTool::angle: return new AnglePanel(model, density, parent);
    case EditorTool::focus: return new FocusPanel(model, density, parent);
    case EditorTool::frame: return new FramePanel(model, parent);
    case EditorTool::color: return new ColorToolPanel(model, density, parent);
    case EditorTool::adjust: return new AdjustPanel(model, parent);
    }
    return new QWidget(parent);
}

}  // namespace pelmora

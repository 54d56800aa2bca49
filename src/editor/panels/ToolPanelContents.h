#pragma once

#include "editor/model/EditorTool.h"
#include "editor/panels/ToolHint.h"

class QWidget;

namespace pelmora {

class EditorModel;

// The controls of one tool at one density, as the tool panel's card holds them. The adjust
// and frame panels fit themselves and are asked at `full` only.
QWidget* makeToolPanelContent(EditorTool tool, EditorModel& model, ToolPanelDensity density, QWidget* parent);

}  // namespace pelmora

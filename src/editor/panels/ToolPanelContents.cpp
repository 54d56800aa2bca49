#include "editor/panels/ToolPanelContents.h"

#include <QWidget>

namespace pelmora {

namespace {

// Stands in for a tool's controls until its panel is built: empty room of the size a panel
// takes at each density, so the card keeps its shape and chooses its density as it will.
class EmptyToolContent : public QWidget {
public:
    EmptyToolContent(ToolPanelDensity density, QWidget* parent) : QWidget(parent), density_(density) {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override {
        switch (density_) {
        case ToolPanelDensity::full: return {420, 44};
        case ToolPanelDensity::compact: return {300, 44};
        case ToolPanelDensity::minimal: return {200, 44};
        }
        return {};
    }

private:
    ToolPanelDensity density_;
};

}  // namespace

QWidget* makeToolPanelContent(EditorTool, EditorModel&, ToolPanelDensity density, QWidget* parent) {
    return new EmptyToolContent(density, parent);
}

}  // namespace pelmora

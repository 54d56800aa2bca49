#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <QWidget>

#include "look/RGBAColor.h"

namespace pelmora {

class EditorModel;
class AdjustTiles;
namespace platform {
class FirstThatFits;
class TaskRunner;
}  // namespace platform

// The adjust tool's panel: the six Adjust tiles in the widest of three sizes that fits the
// width it is given (the smallest when none does). The colour of the shot's own edge, which
// the border's Match edge swatch shows, is worked out once per shot in a utility job; the
// previous shot's colour stays until the new one arrives.
class AdjustPanel : public QWidget {
    Q_OBJECT
public:
    explicit AdjustPanel(EditorModel& model, QWidget* parent = nullptr);
    // The same with the runner of the edge-colour jobs.
    AdjustPanel(EditorModel& model, platform::TaskRunner& runner, QWidget* parent = nullptr);

    // The size on show: 0 is the widest.
    int variant() const;
    AdjustTiles* tiles(int variant) const { return variants_[std::size_t(variant)]; }
    AdjustTiles* shownTiles() const { return tiles(variant()); }

    QSize sizeHint() const override;
    // The size of the tiles it shows when given `width`.
    QSize sizeHintFor(int width) const;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void findEdgeColor();
    void setEdgeColor(const std::optional<RGBAColor>& color);

    EditorModel& model_;
    platform::TaskRunner& runner_;
    platform::FirstThatFits* fit_;
    std::vector<AdjustTiles*> variants_;
    std::uint64_t edgeRun_ = 0;
};

}  // namespace pelmora

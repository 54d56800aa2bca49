#pragma once

#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/filters/FilterImage.h"
#include "platform/filters/FilterNode.h"
#include "platform/filters/PixelPlane.h"
#include "platform/image/PixelStore.h"

namespace pelmora::platform {

// One render of a filter image: decides which pixels every operation must produce, then
// computes them. Point-wise operations (colours, crops, moves, composites, the colour
// matrix, mask blends, clamps) are fused and run row by row in float; each neighbourhood
// operation (blur, resampling) first has its input as an 8-bit plane, then writes its own
// 8-bit plane. Lives for one render on one thread; the work inside is split over the pool.
class FilterEvaluation {
public:
    std::optional<Image> render(const FilterImage& image, const Rect& rect);

    // Temporary float rows for the fused row evaluation, one per depth of the graph.
    class RowScratch;

private:
    struct State {
        PixelRect request;
        std::optional<PixelPlane> plane;  // for operations that produced pixels
        PixelStore::Lease lease;
    };

    void collect(const FilterNode* node);
    bool plan(const PixelRect& target);
    static PixelRect inputNeed(const FilterNode& node, std::size_t input, const PixelRect& request);
    bool materialize(const FilterNode* node);
    std::optional<PixelPlane> inputPlane(const FilterNode* node, const PixelRect& need,
                                         PixelStore::Lease& holder);
    bool fill(const FilterNode* node, const PixelPlane& plane);
    void row(const FilterNode* node, std::int64_t y, std::int64_t x, int count, float* out,
             RowScratch& scratch) const;
    State& state(const FilterNode* node) { return states_[node]; }
    const State* find(const FilterNode* node) const;

    std::vector<const FilterNode*> order_;  // inputs before the operations that use them
    std::unordered_map<const FilterNode*, State> states_;
};

}  // namespace pelmora::platform

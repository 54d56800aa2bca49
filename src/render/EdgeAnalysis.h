#pragma once

#include <optional>

#include "platform/image/Image.h"
#include "platform/geometry/Rect.h"

// Helpers shared by the analyses that look at a screenshot's margins: how far an image is
// reduced for analysis, the reduced copy itself, how analysis lines map back to source
// pixels, and the crop that both kinds of trimming end in.
namespace pelmora {

// Line counts of the four sides, each counted inwards from its own edge: columns for left
// and right, rows for top and bottom.
struct EdgeCounts {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;

    bool operator==(const EdgeCounts&) const = default;
};

// The size of an analysis copy and its scale in analysis pixels per source pixel.
struct AnalysisSize {
    int width = 1;
    int height = 1;
    double scale = 1;

    bool operator==(const AnalysisSize&) const = default;
};

// The source reduced so that its long side is at most `cap`; never enlarged, never below
// one pixel a side. The scale is exactly 1 when the source already fits.
AnalysisSize analysisSize(int sourceWidth, int sourceHeight, int cap);
AnalysisSize analysisSize(const platform::Image& image, int cap);

// The image drawn scaled into a width x height bitmap with 8-bit premultiplied RGBA in the
// render colour space. Nothing when a side is under 1, the image is null or memory runs out.
std::optional<platform::Image> renderAnalysisCopy(const platform::Image& image, int width,
                                                  int height);

// Source pixels covered by n analysis lines at `scale`. One analysis line is always given
// up, so a trim errs towards keeping content.
int sourceLines(int analysisLines, double scale);
EdgeCounts sourceLines(const EdgeCounts& analysisLines, double scale);

// True when trimming these source lines would leave less than a tenth of either side.
bool leavesTooLittle(const EdgeCounts& lines, int sourceWidth, int sourceHeight);

// The pixels of `image` inside `rect` (whole pixels, origin at the top-left), same depth.
// The crop shares the source's pixels rather than copying them. Nothing when the rectangle
// is empty, not whole or not inside the image.
std::optional<platform::Image> croppedImage(const platform::Image& image,
                                            const platform::Rect& rect);

}  // namespace pelmora

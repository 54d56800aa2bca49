// The perspective warp's row kernel: rows taken several pixels at a time give the same bytes
// as the same positions taken one pixel at a time, inside the source and across its edges.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "platform/filters/WarpRow.h"

namespace pelmora::platform {
namespace {

struct WarpRowCase {
    const char* name;
    double px, py, pw, stepX, stepY, stepW;
    double lowX, highX, lowY, highY;
    int count;
};

TEST(WarpRow, WholeRowsMatchTheSamePositionsPixelByPixel) {
    // A 40 x 30 source whose rectangle does not start at the origin, every byte different
    // enough that a neighbour read from the wrong place shows.
    const PixelRect rect{-7, 5, 40, 30};
    const std::ptrdiff_t stride = rect.width * 4 + 12;
    std::vector<std::uint8_t> pixels(std::size_t(stride * rect.height));
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = std::uint8_t(i * 37 + i / 151);
    const PixelPlane source{pixels.data(), stride, rect};
    // The extent the warp maps into: the source's pixel grid, in pixel-centre units.
    const double lowX = -7.5, highX = lowX + 40, lowY = 4.5, highY = lowY + 30;
    const WarpRowCase cases[] = {
        {"inside, enlarged", 2.3, 12.6, 1, 0.11, 0.03, 0, lowX, highX, lowY, highY, 97},
        {"inside, tilted in depth", 1.9 * 1.2, 9.4 * 1.2, 1.2, 0.2, 0.05, -0.0007, lowX, highX, lowY, highY, 101},
        {"across the left and right edges", -12.2, 20.1, 1, 0.37, 0.01, 0, lowX, highX, lowY, highY, 150},
        {"right to left", 40.6, 18.3, 1, -0.43, 0.02, 0, lowX, highX, lowY, highY, 131},
        {"across the bottom and top edges", 10.4, 1.2, 1, 0.02, 0.29, 0, lowX, highX, lowY, highY, 137},
        {"along the last row but one", -3.1, 33.97, 1, 0.31, 0.0003, 0, lowX, highX, lowY, highY, 120},
        // Enlarged along each edge, so that whole groups fall between the last pixel centre
        // and the extent's border, where one neighbour of every sample is missing.
        {"along the left edge", -7.45, 12.3, 1, 0.1, 0, 0, lowX, highX, lowY, highY, 16},
        {"along the right edge", 30.95, 12.3, 1, 0.1, 0, 0, lowX, highX, lowY, highY, 16},
        {"along the bottom edge", 3.2, 4.55, 1, 0.3, 0.02, 0, lowX, highX, lowY, highY, 20},
        {"along the top edge", 3.2, 34.05, 1, 0.3, 0.02, 0, lowX, highX, lowY, highY, 20},
        {"on whole pixel centres", -7, 5, 1, 1, 0, 0, lowX, highX, lowY, highY, 44},
        {"an extent larger than the source", -20.3, 14.2, 1, 0.5, 0.1, 0, -30, 50, -10, 60, 160},
        {"an extent smaller than the source", -9.2, 12.7, 1, 0.27, 0.08, 0, 0.5, 20.5, 10, 25, 141},
        {"through the horizon", 3, 15, 0.02, 0.05, 0.01, -0.0005, lowX, highX, lowY, highY, 90},
        {"shorter than a group", 3.2, 15.1, 1, 0.3, 0.1, 0, lowX, highX, lowY, highY, 3},
    };
    for (const WarpRowCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> whole(std::size_t(c.count) * 4, 0xaa), single(whole.size(), 0x55);
        warpRow(source, c.px, c.py, c.pw, c.stepX, c.stepY, c.stepW, c.lowX, c.highX, c.lowY, c.highY, whole.data(),
                c.count);
        double px = c.px, py = c.py, pw = c.pw;
        for (int i = 0; i < c.count; ++i, px += c.stepX, py += c.stepY, pw += c.stepW)
            warpRow(source, px, py, pw, c.stepX, c.stepY, c.stepW, c.lowX, c.highX, c.lowY, c.highY,
                    single.data() + i * 4, 1);
        for (int i = 0; i < c.count; ++i)
            for (int k = 0; k < 4; ++k)
                ASSERT_EQ(int(whole[std::size_t(i * 4 + k)]), int(single[std::size_t(i * 4 + k)]))
                    << "pixel " << i << " component " << k;
    }
}

}  // namespace
}  // namespace pelmora::platform

/*
 * Finds smooth, low-detail bands along the edges of a reduced copy of an image and decides how
 * many lines to trim so that opposite bands end up even. make() builds one summed-area table per
 * colour channel, and boxMean() reads any box's mean from them; every test here rests on those
 * means. trims() counts lines from each edge whose small-box means stay near their wider
 * neighbourhood, grows each band inwards under a close and a loose test, and keeps a band only
 * when a band across the other axis has a similar shade. Only the excess of the wider side of each
 * axis is trimmed.
 */
#include "render/QuietSample.h"

#include <algorithm>
#include <cstdlib>

namespace pelmora {

using platform::Image;

namespace {

// Pixels of a line that may fail a test while the line still passes: 0.5% of it.
int allowance(int length) { return length / 200; }

bool within(const std::array<int, 3>& a, const std::array<int, 3>& b, int tolerance) {
    for (std::size_t c = 0; c < 3; ++c) {
        if (std::abs(a[c] - b[c]) > tolerance) return false;
    }
    return true;
}

bool shadesClose(QuietSample::Shade a, QuietSample::Shade b, int tolerance) {
    return within({a.red, a.green, a.blue}, {b.red, b.green, b.blue}, tolerance);
}

}  // namespace

// A longer side of 400 gives radius 10; below 160 the radius is fixed at 4, where 159 / 40 would
// give 3.
int QuietSample::radiusFor(int longerSide) { return longerSide < 160 ? 4 : longerSide / 40; }

std::optional<QuietSample> QuietSample::make(const Image& image, int width, int height) {
    if (width < 1 || height < 1) return std::nullopt;
    const auto bitmap = renderAnalysisCopy(image, width, height);
    if (!bitmap) return std::nullopt;
    QuietSample sample(width, height);
    // Tables are one column and one row larger than the bitmap, with a zero first row and column,
    // so boxes touching the top or left edge need no special case.
    const std::size_t stride = std::size_t(width) + 1;
    for (auto& table : sample.tables_) table.assign(stride * (std::size_t(height) + 1), 0);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = bitmap->row(y);
        std::array<std::int64_t, 3> rowSum{};
        for (int x = 0; x < width; ++x) {
            for (std::size_t c = 0; c < 3; ++c) {
                // Only the first three bytes of each pixel are summed; alpha takes no part.
                rowSum[c] += row[4 * x + int(c)];
                auto& table = sample.tables_[c];
                // Entry (x + 1, y + 1) holds the sum over columns 0..x and rows 0..y: this row's
                // running sum plus the entry directly above; 64-bit sums keep large images from
                // overflowing.
                table[(std::size_t(y) + 1) * stride + std::size_t(x) + 1] =
                    table[std::size_t(y) * stride + std::size_t(x) + 1] + rowSum[c];
            }
        }
    }
    return sample;
}

QuietSample::Means QuietSample::boxMean(Box box) const {
    // Clipping shrinks a box at the border, so edge pixels are averaged over the part inside: the
    // box from -2 to 3 around (0,0) covers 3 x 3 = 9 pixels.
    box.x0 = std::max(box.x0, 0);
    box.y0 = std::max(box.y0, 0);
    box.x1 = std::min(box.x1, width_);
    box.y1 = std::min(box.y1, height_);
    if (box.x1 <= box.x0 || box.y1 <= box.y0) return {0, 0, 0};
    const std::int64_t count = std::int64_t(box.x1 - box.x0) * (box.y1 - box.y0);
    Means means{};
    for (int c = 0; c < 3; ++c) {
        // Inclusion-exclusion of the four table corners gives the sum over the clipped box.
        const std::int64_t sum = tableAt(c, box.x1, box.y1) - tableAt(c, box.x1, box.y0) -
                                 tableAt(c, box.x0, box.y1) + tableAt(c, box.x0, box.y0);
        // Integer division truncates the mean.
        means[std::size_t(c)] = int(sum / count);
    }
    return means;
}

QuietSample::Shade QuietSample::shade(const Box& box) const {
    const Means means = boxMean(box);
    return {means[0], means[1], means[2]};
}

bool QuietSample::isSmoothPixel(int x, int y) const {
    // Detail makes the mean of a small box leave the mean of its wider neighbourhood; a flat
    // or slowly varying area keeps them together.
    const Means small = boxMean({x - 2, x + 3, y - 2, y + 3});
    // The small box is 5 x 5 around the pixel; the large one is (2 x radius + 1) square, 21 x 21
    // at radius 10.
    const Means large = boxMean({x - radius_, x + radius_ + 1, y - radius_, y + radius_ + 1});
    return within(small, large, smoothTolerance);
}

bool QuietSample::isSmoothColumn(int x) const {
    const int allowed = allowance(height_);
    int failures = 0;
    for (int y = 0; y < height_; ++y) {
        // Each pixel calls isSmoothPixel; a height of 300 tolerates 1 failing pixel, and a height
        // under 200 tolerates none.
        if (!isSmoothPixel(x, y) && ++failures > allowed) return false;
    }
    return true;
}

bool QuietSample::isSmoothRow(int y) const {
    const int allowed = allowance(width_);
    int failures = 0;
    for (int x = 0; x < width_; ++x) {
        if (!isSmoothPixel(x, y) && ++failures > allowed) return false;
    }
    return true;
}

int QuietSample::smoothColumns(bool farSide) const {
    int count = 0;
    while (count < width_ && isSmoothColumn(farSide ? width_ - 1 - count : count)) ++count;
    return count;
}

int QuietSample::smoothRows(bool farSide) const {
    int count = 0;
    while (count < height_ && isSmoothRow(farSide ? height_ - 1 - count : count)) ++count;
    return count;
}

int QuietSample::extendColumns(int n, bool farSide, int tolerance, int radius) const {
    if (n < 1) return 0;
    // The reference spans at most the six outermost columns of the band, fewer when the band or
    // the image is narrower.
    const int k = std::min({6, n, width_});
    const int refX0 = farSide ? width_ - k : 0;
    std::vector<Means> reference(static_cast<std::size_t>(height_));
    for (int y = 0; y < height_; ++y) {
        // For each row the reference is the mean over those columns and rows y - 1 to y + 1,
        // clipped to the bitmap.
        reference[std::size_t(y)] = boxMean({refX0, refX0 + k, y - 1, y + 2});
    }
    const int allowed = allowance(height_);
    // Testing starts at the first column past the band, so the result is at least n: the index of
    // the first column with too many failing rows, or the width when none fails.
    for (int x = n; x < width_; ++x) {
        const int column = farSide ? width_ - 1 - x : x;
        int failures = 0;
        for (int y = 0; y < height_; ++y) {
            const Means candidate =
                boxMean({column - radius, column + radius + 1, y - radius, y + radius + 1});
            if (!within(candidate, reference[std::size_t(y)], tolerance) && ++failures > allowed) {
                return x;
            }
        }
    }
    return width_;
}

int QuietSample::extendRows(int n, bool farSide, int tolerance, int radius) const {
    if (n < 1) return 0;
    const int k = std::min({6, n, height_});
    const int refY0 = farSide ? height_ - k : 0;
    std::vector<Means> reference(static_cast<std::size_t>(width_));
    for (int x = 0; x < width_; ++x) {
        reference[std::size_t(x)] = boxMean({x - 1, x + 2, refY0, refY0 + k});
    }
    const int allowed = allowance(width_);
    for (int y = n; y < height_; ++y) {
        const int row = farSide ? height_ - 1 - y : y;
        int failures = 0;
        for (int x = 0; x < width_; ++x) {
            const Means candidate =
                boxMean({x - radius, x + radius + 1, row - radius, row + radius + 1});
            if (!within(candidate, reference[std::size_t(x)], tolerance) && ++failures > allowed) {
                return y;
            }
        }
    }
    return height_;
}

EdgeCounts QuietSample::trims() const {
    const EdgeCounts start{smoothColumns(false), smoothColumns(true), smoothRows(false),
                           smoothRows(true)};
    // The close pass uses a 5 x 5 box within 12 levels, the loose pass single pixels within 40;
    // extent keeps whichever reaches further on each side.
    const EdgeCounts close{extendColumns(start.left, false, closeTolerance, closeRadius),
                           extendColumns(start.right, true, closeTolerance, closeRadius),
                           extendRows(start.top, false, closeTolerance, closeRadius),
                           extendRows(start.bottom, true, closeTolerance, closeRadius)};
    const EdgeCounts loose{extendColumns(start.left, false, looseTolerance, looseRadius),
                           extendColumns(start.right, true, looseTolerance, looseRadius),
                           extendRows(start.top, false, looseTolerance, looseRadius),
                           extendRows(start.bottom, true, looseTolerance, looseRadius)};
    const EdgeCounts extent{std::max(close.left, loose.left), std::max(close.right, loose.right),
                            std::max(close.top, loose.top), std::max(close.bottom, loose.bottom)};

    // Shades come from the close bands, not the extents; an empty band yields zeros but is never
    // confirmed, since confirmation needs lines > 0.
    const Shade left = shade({0, close.left, 0, height_});
    const Shade right = shade({width_ - close.right, width_, 0, height_});
    const Shade top = shade({0, width_, 0, close.top});
    const Shade bottom = shade({0, width_, height_ - close.bottom, height_});

    // A band belongs to the background only when a band across the other axis has its shade.
    auto confirmed = [](int lines, Shade shade, int lines1, Shade shade1, int lines2,
                        Shade shade2) {
        const bool confirmedBy1 = lines1 > 0 && shadesClose(shade, shade1, shadeTolerance);
        const bool confirmedBy2 = lines2 > 0 && shadesClose(shade, shade2, shadeTolerance);
        // The left band, for example, survives when the top or bottom band is nonempty and each of
        // its channels lies within 28 levels of the left band's shade.
        return lines > 0 && (confirmedBy1 || confirmedBy2) ? lines : 0;
    };
    const EdgeCounts sure{confirmed(close.left, left, close.top, top, close.bottom, bottom),
                          confirmed(close.right, right, close.top, top, close.bottom, bottom),
                          confirmed(close.top, top, close.left, left, close.right, right),
                          confirmed(close.bottom, bottom, close.left, left, close.right, right)};

    // Only the wider side of a confirmed pair is trimmed, and never past its own band.
    EdgeCounts trims;
    if (sure.left > 0 && sure.right > 0) {
        // With extent.left 30, extent.right 12 and sure.left 25, common is 12, so left trims
        // min(18, 25) = 18 and right trims 0; with sure.left 10 the left trim stops at 10.
        const int common = std::min(extent.left, extent.right);
        trims.left = std::min(std::max(extent.left - common, 0), sure.left);
        trims.right = std::min(std::max(extent.right - common, 0), sure.right);
    }
    if (sure.top > 0 && sure.bottom > 0) {
        const int common = std::min(extent.top, extent.bottom);
        trims.top = std::min(std::max(extent.top - common, 0), sure.top);
        trims.bottom = std::min(std::max(extent.bottom - common, 0), sure.bottom);
    }
    return trims;
}

}  // namespace pelmora

#include "render/WindowMargin.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace pelmora {

using platform::Image;
using platform::PixelDepth;

namespace {

// The alpha channel of an image at either depth, in its own levels.
class AlphaPlane {
public:
    explicit AlphaPlane(const Image& image)
        : image_(image), deep_(image.depth() == PixelDepth::sixteen), full_(deep_ ? 0xffff : 0xff) {}

    int width() const { return image_.width(); }
    int height() const { return image_.height(); }
    std::uint32_t full() const { return full_; }

    std::uint32_t at(int x, int y) const {
        const std::uint8_t* row = image_.row(y);
        if (!deep_) return row[4 * std::size_t(x) + 3];
        std::uint16_t alpha;
        std::memcpy(&alpha, row + 8 * std::size_t(x) + 6, sizeof alpha);
        return alpha;
    }
    bool opaque(int x, int y) const { return at(x, y) == full_; }

    // The first opaque column of row y within [from, to) going right, or `to` when none.
    int firstOpaqueInRow(int y, int from, int to) const {
        while (from < to && !opaque(from, y)) ++from;
        return from;
    }
    // The last opaque column of row y within [from, to) going left, or from - 1 when none.
    int lastOpaqueInRow(int y, int from, int to) const {
        while (to > from && !opaque(to - 1, y)) --to;
        return to - 1;
    }
    int firstOpaqueInColumn(int x, int from, int to) const {
        while (from < to && !opaque(x, from)) ++from;
        return from;
    }
    int lastOpaqueInColumn(int x, int from, int to) const {
        while (to > from && !opaque(x, to - 1)) --to;
        return to - 1;
    }

private:
    const Image& image_;
    bool deep_;
    std::uint32_t full_;
};

// Whether every pixel on the outermost rows and columns is at most a quarter opaque.
bool outerLinesFade(const AlphaPlane& alpha) {
    const std::uint32_t faint = alpha.full() / 4;
    const int w = alpha.width(), h = alpha.height();
    for (int x = 0; x < w; ++x)
        if (alpha.at(x, 0) > faint || alpha.at(x, h - 1) > faint) return false;
    for (int y = 0; y < h; ++y)
        if (alpha.at(0, y) > faint || alpha.at(w - 1, y) > faint) return false;
    return true;
}

// Columns [left, right] and rows [top, bottom], inclusive.
struct Box {
    int left = 0, top = 0, right = -1, bottom = -1;
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
};

// The bounding box of the opaque pixels; empty when there are none.
Box opaqueBox(const AlphaPlane& alpha) {
    const int w = alpha.width(), h = alpha.height();
    Box box;
    box.top = 0;
    while (box.top < h && alpha.firstOpaqueInRow(box.top, 0, w) == w) ++box.top;
    if (box.top == h) return {};
    box.bottom = h - 1;
    while (alpha.firstOpaqueInRow(box.bottom, 0, w) == w) --box.bottom;
    box.left = w;
    box.right = -1;
    for (int y = box.top; y <= box.bottom; ++y) {
        box.left = std::min(box.left, alpha.firstOpaqueInRow(y, 0, box.left));
        box.right = std::max(box.right, alpha.lastOpaqueInRow(y, box.right + 1, w));
    }
    return box;
}

// Whether the box is opaque but for corner cuts no deeper than a quarter of its shorter
// side. A convex corner, such as a rounded one, lies within the rectangle that its cuts
// along the box's outer row and column span.
bool solidWithRoundedCorners(const AlphaPlane& alpha, const Box& box) {
    const int across = std::max({alpha.firstOpaqueInRow(box.top, box.left, box.right + 1) - box.left,
                                 box.right - alpha.lastOpaqueInRow(box.top, box.left, box.right + 1),
                                 alpha.firstOpaqueInRow(box.bottom, box.left, box.right + 1) - box.left,
                                 box.right - alpha.lastOpaqueInRow(box.bottom, box.left, box.right + 1)});
    const int down = std::max({alpha.firstOpaqueInColumn(box.left, box.top, box.bottom + 1) - box.top,
                               box.bottom - alpha.lastOpaqueInColumn(box.left, box.top, box.bottom + 1),
                               alpha.firstOpaqueInColumn(box.right, box.top, box.bottom + 1) - box.top,
                               box.bottom - alpha.lastOpaqueInColumn(box.right, box.top, box.bottom + 1)});
    const int deepest = std::min(box.width(), box.height()) / 4;
    if (across > deepest || down > deepest) return false;
    for (int y = box.top; y <= box.bottom; ++y) {
        const bool cornerRow = y < box.top + down || y > box.bottom - down;
        const int from = box.left + (cornerRow ? across : 0), to = box.right + 1 - (cornerRow ? across : 0);
        for (int x = from; x < to; ++x)
            if (!alpha.opaque(x, y)) return false;
    }
    return true;
}

}  // namespace

std::optional<platform::Rect> opaqueWindowRect(const Image& image) {
    if (image.isNull() || image.width() < 3 || image.height() < 3) return std::nullopt;
    const AlphaPlane alpha(image);
    // Most shots are opaque to their edges and end here on the first pixel.
    if (!outerLinesFade(alpha)) return std::nullopt;
    const Box box = opaqueBox(alpha);
    if (box.width() < 1 || box.height() < 1) return std::nullopt;
    if (2 * box.width() < image.width() || 2 * box.height() < image.height()) return std::nullopt;
    if (!solidWithRoundedCorners(alpha, box)) return std::nullopt;
    return platform::Rect(box.left, box.top, box.width(), box.height());
}

}  // namespace pelmora

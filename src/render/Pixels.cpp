/*
 * Finds a flat border colour on a reduced premultiplied RGBA copy of an image. Every edge is read
 * as lines counted inwards, so one set of routines handles columns and rows alike; findSide()
 * counts how many leading lines match one reference pixel within matchTolerance for all but 0.5%
 * of their pixels. findBorder() keeps a side only when another side found a matching colour,
 * widenBorder() rescans the empty opposite side of an axis more loosely, and bordersMatch() tests
 * the outer lines of a cropped image against the fill.
 */
#include "render/Pixels.h"

#include <array>
#include <cstdlib>

namespace pelmora {

using platform::Image;

namespace {

// Pixels of a line of `length` that must match for the line to count as one colour: 99.5%,
// rounded up (a column of 614 needs 611).
int neededMatches(int length) { return int((995 * std::int64_t(length) + 999) / 1000); }

}  // namespace

std::optional<Pixels> Pixels::make(const Image& image, const AnalysisSize& size) {
    auto bitmap = renderAnalysisCopy(image, size.width, size.height);
    if (!bitmap) return std::nullopt;
    return Pixels(std::move(*bitmap), size.scale);
}

Pixels::Pixel Pixels::pixel(int x, int y) const {
    // Four bytes per pixel, read as red, green, blue, alpha; x and y must lie inside the bitmap,
    // since nothing here checks them.
    const std::uint8_t* p = bitmap_.row(y) + 4 * x;
    return {p[0], p[1], p[2], p[3]};
}

bool Pixels::matches(Pixel a, Pixel b, int tolerance) {
    // Inclusive on each of the four channels, alpha included: a difference equal to tolerance
    // still matches.
    return std::abs(a.red - b.red) <= tolerance && std::abs(a.green - b.green) <= tolerance &&
           std::abs(a.blue - b.blue) <= tolerance && std::abs(a.alpha - b.alpha) <= tolerance;
}

int Pixels::lineCount(Edge edge) const {
    return edge == Edge::left || edge == Edge::right ? width_ : height_;
}

int Pixels::lineLength(Edge edge) const {
    return edge == Edge::left || edge == Edge::right ? height_ : width_;
}

Pixels::Pixel Pixels::linePixel(Edge edge, int line, int along) const {
    switch (edge) {
    case Edge::left: return pixel(line, along);
    case Edge::right: return pixel(width_ - 1 - line, along);
    case Edge::top: return pixel(along, line);
    case Edge::bottom: return pixel(along, height_ - 1 - line);
    }
    return {};
}

bool Pixels::isUniform(Edge edge, int line, Pixel reference, int tolerance) const {
    const int length = lineLength(edge);
    const int need = neededMatches(length);
    // For a row of 200 pixels, 199 must match, allowing 1 miss.
    const int allowedMisses = length - need;
    int misses = 0;
    for (int along = 0; along < length; ++along) {
        // Returns at the first miss beyond the allowance, without reading the rest of the line.
        if (!matches(linePixel(edge, line, along), reference, tolerance) &&
            ++misses > allowedMisses) {
            return false;
        }
    }
    return true;
}

int Pixels::uniformRun(Edge edge, int firstLine, int maxLines, Pixel reference,
                       int tolerance) const {
    // Counts consecutive lines from firstLine against one fixed reference, stopping at the first
    // that fails or after maxLines.
    int run = 0;
    while (run < maxLines && isUniform(edge, firstLine + run, reference, tolerance)) ++run;
    return run;
}

Pixels::Side Pixels::findSide(Edge edge) const {
    const int lines = lineCount(edge);
    const int middle = lineLength(edge) / 2;
    // The reference is the middle pixel of the outermost line.
    const Pixel first = linePixel(edge, 0, middle);
    const int c1 = uniformRun(edge, 0, lines, first, matchTolerance);
    // A one- or two-line outline in front of a wider border is looked through, so the
    // border's own colour becomes the reference.
    if ((c1 == 1 || c1 == 2) && c1 < lines) {
        const Pixel second = linePixel(edge, c1, middle);
        const int c2 = uniformRun(edge, c1, lines - c1, second, matchTolerance);
        if (c2 > c1) return {c1 + c2, second};
    }
    return {c1, first};
}

Pixels::Border Pixels::findBorder() const {
    const std::array<Side, 4> sides = {findSide(Edge::left), findSide(Edge::right),
                                       findSide(Edge::top), findSide(Edge::bottom)};
    // A side counts only when another side found a border of its colour, so a stripe along
    // one edge is never taken for a border.
    std::array<int, 4> confirmed{};
    for (std::size_t i = 0; i < sides.size(); ++i) {
        // The confirming side need not itself be confirmed first; because matches() is symmetric,
        // sides confirm each other in pairs.
        if (sides[i].lines <= 0) continue;
        for (std::size_t j = 0; j < sides.size(); ++j) {
            if (j != i && sides[j].lines > 0 &&
                matches(sides[j].color, sides[i].color, matchTolerance)) {
                confirmed[i] = sides[i].lines;
                break;
            }
        }
    }
    // The fill is the colour of the first confirmed side in left, right, top, bottom order; other
    // confirmed sides may differ from it by up to matchTolerance.
    Border border{{confirmed[0], confirmed[1], confirmed[2], confirmed[3]}, {}, true};
    for (std::size_t i = 0; i < sides.size(); ++i) {
        if (confirmed[i] > 0) {
            border.fill = sides[i].color;
            border.noneFound = false;
            break;
        }
    }
    return border;
}

EdgeCounts Pixels::widenBorder(const EdgeCounts& lines, Pixel fill) const {
    EdgeCounts widened = lines;
    if (lines.right > 0 && lines.left == 0) {
        // Only an axis with exactly one nonzero side is rescanned, from its outermost line,
        // possibly across the whole image; the rescan may still find 0 lines.
        widened.left = uniformRun(Edge::left, 0, width_, fill, widenTolerance);
    }
    if (lines.left > 0 && lines.right == 0) {
        widened.right = uniformRun(Edge::right, 0, width_, fill, widenTolerance);
    }
    if (lines.bottom > 0 && lines.top == 0) {
        widened.top = uniformRun(Edge::top, 0, height_, fill, widenTolerance);
    }
    if (lines.top > 0 && lines.bottom == 0) {
        widened.bottom = uniformRun(Edge::bottom, 0, height_, fill, widenTolerance);
    }
    return widened;
}

double Pixels::matchingShare(Edge edge, Pixel fill) const {
    const int length = lineLength(edge);
    int matching = 0;
    for (int along = 0; along < length; ++along) {
        if (matches(linePixel(edge, 0, along), fill, matchTolerance)) ++matching;
    }
    // Only the outermost line counts; inner lines are not read.
    return double(matching) / double(length);
}

bool Pixels::bordersMatch(Pixel fill, bool padX, bool padY) const {
    // The fill is compared as opaque, so edge pixels need an alpha within matchTolerance of 255.
    fill.alpha = 255;
    const double barX = padX ? 0.8 : 0.5;
    const double barY = padY ? 0.8 : 0.5;
    return matchingShare(Edge::left, fill) >= barX && matchingShare(Edge::right, fill) >= barX &&
           matchingShare(Edge::top, fill) >= barY && matchingShare(Edge::bottom, fill) >= barY;
}

}  // namespace pelmora

/*
 * Gives Background its fixed default, one colour that stands for each case, and a hue-turned copy.
 * Both per-case operations dispatch over the variant with a local visitor struct holding one
 * overload per case, so std::visit fails to compile here until any case added to Value is handled.
 */
#include "look/Background.h"

#include <cmath>
#include <vector>

namespace pelmora {
namespace {

// Channel-wise average with alpha included; for example, red 0.2 and 0.6 give 0.4.
RGBAColor mean(const RGBAColor& a, const RGBAColor& b) {
    return {(a.red + b.red) / 2, (a.green + b.green) / 2, (a.blue + b.blue) / 2,
            (a.alpha + b.alpha) / 2};
}

// Maps 0–255 channel bytes into the 0–1 range with full alpha; for example, 255 gives 1.0 and 0
// gives 0.
RGBAColor fromBytes(int red, int green, int blue) {
    return {red / 255.0, green / 255.0, blue / 255.0, 1};
}

}  // namespace

const Background& Background::standard() {
    static const Background value =
        linearGradient(fromBytes(124, 128, 138), fromBytes(94, 98, 107), 135);
    return value;
}

std::optional<RGBAColor> Background::representativeColor() const {
    struct Visitor {
        std::optional<RGBAColor> operator()(const Solid& s) const { return s.color; }
        std::optional<RGBAColor> operator()(const LinearGradient& g) const {
            return mean(g.from, g.to);
        }
        // Each blob halves the weight of what came before, so later blobs count more.
        std::optional<RGBAColor> operator()(const Mesh& m) const {
            // Worked example: with base B and blobs b1 and b2, the result is ((B + b1) / 2 + b2) /
            // 2 = B/4 + b1/4 + b2/2. A mesh with no blobs gives the base colour.
            RGBAColor c = m.base;
            for (const MeshBlob& blob : m.blobs) c = mean(c, blob.color);
            return c;
        }
        std::optional<RGBAColor> operator()(const Transparent&) const { return std::nullopt; }
    };
    return std::visit(Visitor{}, value_);
}

Background Background::hueRotated(double fromHue, double toHue) const {
    if (!std::isfinite(fromHue) || !std::isfinite(toHue)) return *this;
    const double delta = toHue - fromHue;
    struct Visitor {
        double delta;
        Background operator()(const Solid& s) const { return Solid{s.color.hueRotated(delta)}; }
        Background operator()(const LinearGradient& g) const {
            return LinearGradient{g.from.hueRotated(delta), g.to.hueRotated(delta), g.angle};
        }
        Background operator()(const Mesh& m) const {
            std::vector<MeshBlob> blobs;
            blobs.reserve(m.blobs.size());
            for (const MeshBlob& blob : m.blobs) {
                blobs.push_back({blob.color.hueRotated(delta), blob.x, blob.y, blob.radius});
            }
            // Blob positions and radii are copied as they are; only the colours turn.
            return Mesh{m.base.hueRotated(delta), MeshBlobs(std::move(blobs))};
        }
        Background operator()(const Transparent& t) const { return t; }
    };
    return std::visit(Visitor{delta}, value_);
}

}  // namespace pelmora

#pragma once

#include <optional>
#include <variant>

#include "look/MeshBlob.h"
#include "look/RGBAColor.h"

namespace pelmora {

// The backdrop that fills the canvas behind the shot: one of four cases.
class Background {
public:
    // The whole canvas in one colour.
    struct Solid {
        RGBAColor color;
        bool operator==(const Solid&) const = default;
    };
    // A two-stop linear gradient; 0 degrees runs bottom to top, 90 left to right,
    // 135 from the top-left corner to the bottom-right corner.
    struct LinearGradient {
        RGBAColor from;
        RGBAColor to;
        double angle = 0;
        bool operator==(const LinearGradient&) const = default;
    };
    // A base colour with soft blobs painted over it in list order.
    struct Mesh {
        RGBAColor base;
        MeshBlobs blobs;
        bool operator==(const Mesh&) const = default;
    };
    // Nothing: the canvas stays fully transparent.
    struct Transparent {
        bool operator==(const Transparent&) const = default;
    };

    enum class Kind { solid, linearGradient, mesh, transparent };
    using Value = std::variant<Solid, LinearGradient, Mesh, Transparent>;

    // A transparent backdrop.
    Background() : value_(Transparent{}) {}
    Background(Solid s) : value_(s) {}
    Background(LinearGradient g) : value_(g) {}
    Background(Mesh m) : value_(std::move(m)) {}
    Background(Transparent t) : value_(t) {}

    static Background solid(RGBAColor color) { return Solid{color}; }
    static Background linearGradient(RGBAColor from, RGBAColor to, double angle) {
        return LinearGradient{from, to, angle};
    }
    static Background mesh(RGBAColor base, MeshBlobs blobs) { return Mesh{base, std::move(blobs)}; }
    static Background transparent() { return Transparent{}; }

    // The grey gradient from #7C808A to #5E626B at 135 degrees, built once.
    static const Background& standard();

    Kind kind() const { return Kind(value_.index()); }
    const Value& value() const { return value_; }

    // The payload of one case, or null when the backdrop is another case.
    const Solid* asSolid() const { return std::get_if<Solid>(&value_); }
    const LinearGradient* asLinearGradient() const { return std::get_if<LinearGradient>(&value_); }
    const Mesh* asMesh() const { return std::get_if<Mesh>(&value_); }

    // The one colour that stands for the whole backdrop (for a shadow tint or a contrast
    // check); none for a transparent backdrop.
    std::optional<RGBAColor> representativeColor() const;

    // Every colour turned by toHue - fromHue degrees with RGBAColor::hueRotated, each on its
    // own; geometry, the gradient angle and the case are kept. Non-finite hues change nothing.
    Background hueRotated(double fromHue, double toHue) const;

    bool operator==(const Background&) const = default;

private:
    Value value_;
};

}  // namespace pelmora

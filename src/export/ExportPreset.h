#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "export/ExportPlatform.h"
#include "export/ExportRatio.h"
#include "platform/geometry/Size.h"

namespace pelmora {

// The size an output is made at: a ratio at a scale, a platform's exact size, or a custom
// pixel size. A small value that may be copied to any thread; two presets are equal when
// case and payload are (numbers compared as doubles, so a NaN scale equals nothing).
class ExportPreset {
public:
    // The composition at `scale` (1 or 2 from the size choice), grown to the ratio's aspect.
    struct Ratio {
        ExportRatio ratio = ExportRatio::automatic;
        double scale = 1;
        bool operator==(const Ratio&) const = default;
    };
    // Exactly the platform's pixel size, or 1280 pixels wide for `readme`.
    struct Platform {
        ExportPlatform platform = ExportPlatform::twitter;
        bool operator==(const Platform&) const = default;
    };
    // Exactly this many pixels (whole numbers from 64 to 8000 when made by customExportSize).
    struct Custom {
        platform::Size size;
        bool operator==(const Custom&) const = default;
    };

    enum class Kind { ratio, platform, custom };
    using Value = std::variant<Ratio, Platform, Custom>;

    // The screenshot's own shape at single scale.
    ExportPreset() : value_(Ratio{}) {}
    ExportPreset(Ratio r) : value_(r) {}
    ExportPreset(Platform p) : value_(p) {}
    ExportPreset(Custom c) : value_(c) {}

    static ExportPreset ratio(ExportRatio ratio, double scale) { return Ratio{ratio, scale}; }
    static ExportPreset platform(ExportPlatform platform) { return Platform{platform}; }
    static ExportPreset custom(platform::Size size) { return Custom{size}; }

    Kind kind() const { return Kind(value_.index()); }
    const Value& value() const { return value_; }
    const Ratio* asRatio() const { return std::get_if<Ratio>(&value_); }
    const Platform* asPlatform() const { return std::get_if<Platform>(&value_); }
    const Custom* asCustom() const { return std::get_if<Custom>(&value_); }

    // The exact output size in pixels: the platform's size or the custom size as it is;
    // nothing for a ratio and for `readme`.
    std::optional<platform::Size> fixedSize() const;

    // The one-line help text shown under the size controls.
    std::string help() const;

    bool operator==(const ExportPreset&) const = default;

private:
    Value value_;
};

// The custom size two field texts describe, or nothing. Each text is trimmed of Unicode
// space separators and tabs (not line breaks) and must then be one whole number as strtod
// reads it in the POSIX locale ('.' decimal point, signs, exponents and hexadecimal allowed).
std::optional<platform::Size> customExportSize(std::string_view widthText,
                                               std::string_view heightText);

// Both sides rounded half away from zero when both are finite and land from 64 to 8000.
std::optional<platform::Size> checkedCustomSize(double width, double height);

}  // namespace pelmora

template <>
struct std::hash<pelmora::ExportPreset> {
    std::size_t operator()(const pelmora::ExportPreset& preset) const noexcept;
};

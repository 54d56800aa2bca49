#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>

#include <QByteArray>

#include "platform/image/Image.h"

namespace pelmora {

// Turns an image into the bytes of a feedback screenshot: a JPEG in sRGB, flattened onto
// white, its longer side at most 1600 pixels and its size at most 850,000 bytes. Every
// function is pure, may run on any thread and is meant for background jobs (each decodes
// and encodes up to five times). Failures give none, without a reason.
class FeedbackAttachment {
public:
    struct Rung {
        int longestSide;
        double quality;
    };
    // Tried in order, each from the source image again, so losses never pile up.
    static constexpr std::array<Rung, 5> ladder{{{1600, 0.8}, {1600, 0.6}, {1200, 0.6}, {900, 0.55}, {600, 0.5}}};
    static constexpr std::size_t byteLimit = 850'000;

    using Thumbnailer = std::function<std::optional<platform::Image>(int longestSide)>;
    using Encoder = std::function<std::optional<QByteArray>(const platform::Image&, double quality)>;

    // The first image of encoded `data` scaled down to `longestSide` (never up), upright,
    // opaque on white. None when the data holds no image or one outside the intake limits.
    static std::optional<platform::Image> thumbnail(std::span<const std::uint8_t> data, int longestSide);
    // The attachment for encoded image data by the ladder.
    static std::optional<QByteArray> fromData(std::span<const std::uint8_t> data);
    // The attachment for an image in memory: losslessly through PNG, then the ladder.
    static std::optional<QByteArray> fromImage(const platform::Image& image);
    // The attachment for an image file. Its header is checked against the intake limits
    // before any pixel is decoded.
    static std::optional<QByteArray> fromFile(const std::filesystem::path& file);

    // The ladder itself: the first rung whose encoding fits the byte limit. A thumbnail or
    // encoding that fails ends the climb.
    static std::optional<QByteArray> climb(const Thumbnailer& thumbnail, const Encoder& encode);
};

}  // namespace pelmora

#pragma once

#include <stdexcept>
#include <string>

#include "platform/geometry/Size.h"

namespace pelmora {

// Why a render failed. Thrown by the render engine; the main-thread caller turns it into
// a message of its own. Two errors are equal when case and payload are.
class RenderError : public std::runtime_error {
public:
    enum class Kind {
        emptySource,             // payload: the source's size
        invalidScale,            // payload: the scale
        canvasTooLarge,          // payload: the refused canvas size
        contextCreationFailed,   // payload: the size of the bitmap that could not be made
        unreadableImage,
        perspectiveUnavailable,
    };

    static RenderError emptySource(platform::Size size);
    static RenderError invalidScale(double scale);
    static RenderError canvasTooLarge(platform::Size size);
    static RenderError contextCreationFailed(platform::Size size);
    static RenderError unreadableImage();
    static RenderError perspectiveUnavailable();

    Kind kind() const { return kind_; }
    // The payload size of emptySource, canvasTooLarge and contextCreationFailed.
    platform::Size size() const { return size_; }
    // The payload of invalidScale.
    double scale() const { return scale_; }

    std::string description() const { return what(); }

    friend bool operator==(const RenderError& a, const RenderError& b);

private:
    RenderError(Kind kind, platform::Size size, double scale, const std::string& text)
        : std::runtime_error(text), kind_(kind), size_(size), scale_(scale) {}

    Kind kind_;
    platform::Size size_;
    double scale_;
};

}  // namespace pelmora

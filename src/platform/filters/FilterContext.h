#pragma once

#include <optional>

#include <QColorSpace>

#include "platform/filters/FilterImage.h"
#include "platform/image/Image.h"
#include "platform/geometry/Rect.h"
#include "platform/tasks/RenderPool.h"

namespace pelmora::platform {

// Where filter images are rendered: one per process, made on first use under a
// thread-safe one-time initialisation and used by every render thread at once. It works
// in sRGB and splits each rendered rectangle's rows over the render pool.
class FilterContext {
public:
    static FilterContext& shared();

    const QColorSpace& workingColorSpace() const { return *colorSpace_; }
    RenderPool& pool() const { return *pool_; }

    // Evaluates `rect` of the image, rounded outward to whole pixels, into a new 8-bit
    // premultiplied sRGB bitmap whose top row is the rectangle's top. Nothing when the
    // rectangle is empty or not finite, or the pixels or memory cannot be had.
    std::optional<Image> render(const FilterImage& image, const Rect& rect) const;

private:
    FilterContext(const QColorSpace& colorSpace, RenderPool& pool)
        : colorSpace_(&colorSpace), pool_(&pool) {}

    const QColorSpace* colorSpace_;
    RenderPool* pool_;
};

}  // namespace pelmora::platform

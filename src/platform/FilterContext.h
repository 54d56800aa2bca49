#pragma once

#include <QColorSpace>

#include "platform/RenderPool.h"

namespace pelmora::platform {

// Where filter images are rendered: one per process, made on first use under a
// thread-safe one-time initialisation and used by every render thread at once. It works
// in sRGB and splits each rendered rectangle's rows over the render pool.
class FilterContext {
public:
    static FilterContext& shared();

    const QColorSpace& workingColorSpace() const { return *colorSpace_; }
    RenderPool& pool() const { return *pool_; }

private:
    FilterContext(const QColorSpace& colorSpace, RenderPool& pool)
        : colorSpace_(&colorSpace), pool_(&pool) {}

    const QColorSpace* colorSpace_;
    RenderPool* pool_;
};

}  // namespace pelmora::platform

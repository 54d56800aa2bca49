/*
 * Gives the geometry types PrintTo overloads in their own namespace, where GoogleTest finds them
 * by argument-dependent lookup, so failures print coordinates instead of raw bytes.
 */
#pragma once

#include <ostream>

#include "platform/geometry/Point.h"
#include "platform/geometry/Rect.h"
#include "platform/geometry/Size.h"

// Readable failure messages for the geometry values.
namespace pelmora::platform {

inline void PrintTo(const Point& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ")"; }
inline void PrintTo(const Size& s, std::ostream* os) { *os << s.width << " x " << s.height; }
inline void PrintTo(const Rect& r, std::ostream* os) {
    *os << "(" << r.minX() << ", " << r.minY() << ", " << r.width() << ", " << r.height() << ")";
}

}  // namespace pelmora::platform

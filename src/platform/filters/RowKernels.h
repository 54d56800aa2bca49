#pragma once

#include <cstdint>

// The point-wise steps of the fused row evaluation, on rows of premultiplied RGBA floats
// (0...255, four per pixel). Several pixels go at once, in the same order of operations
// as one at a time, so the results do not depend on the processor.
namespace pelmora::platform {

struct ColorMatrix;

// `count` pixels of bytes as floats.
void bytesToFloats(const std::uint8_t* in, float* out, int count);
// `count` pixels rounded to the nearest level within 0...255.
void floatsToBytes(const float* in, std::uint8_t* out, int count);
// `matrix` on the unpremultiplied colour of each pixel, the result premultiplied again.
void applyMatrix(const ColorMatrix& matrix, float* pixels, int count);
// top over back (source-over), or with `atop` top x back alpha + back x (1 - top alpha); into top.
void composite(float* top, const float* back, int count, bool atop);
// top x m + back x (1 - m), m the luminance of the mask pixel clamped to 0...1; into top.
void blendWithMask(float* top, const float* back, const float* mask, int count);

}  // namespace pelmora::platform

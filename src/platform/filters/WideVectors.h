#pragma once

#include <cstdint>
#include <cstring>

// The hot loops of the filters are built for several instruction sets, and the widest the
// processor has is picked when the program starts; the build itself targets the baseline.
// ThreadSanitizer builds define PELMORA_SINGLE_VERSION_KERNELS: the start-up pick runs
// before its runtime is ready.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(PELMORA_SINGLE_VERSION_KERNELS)
#define PELMORA_WIDE_VECTORS __attribute__((target_clones("avx512f", "avx2", "default"), flatten))
#elif defined(__GNUC__)
#define PELMORA_WIDE_VECTORS __attribute__((flatten))
#else
#define PELMORA_WIDE_VECTORS
#endif

// The helpers below are always inlined, so these vectors are never passed between functions
// built for different instruction sets; the ABI note about passing them does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace pelmora::platform::vectors {

// One premultiplied RGBA pixel as four floats, and sixteen floats (one register on the
// widest processors, a few on the others).
typedef float Floats4 __attribute__((vector_size(16)));
typedef std::int32_t Ints4 __attribute__((vector_size(16)));
typedef std::uint8_t Bytes4 __attribute__((vector_size(4)));
typedef float Floats16 __attribute__((vector_size(64)));
typedef std::int32_t Ints16 __attribute__((vector_size(64)));
typedef std::uint8_t Bytes16 __attribute__((vector_size(16)));
// Four doubles, the masks their comparisons give, and eight floats or whole numbers: half a
// register on the widest processors, whose comparisons of whole registers give mask
// registers that the compiler turns back into vectors one lane at a time.
typedef double Doubles4 __attribute__((vector_size(32)));
typedef std::int64_t Longs4 __attribute__((vector_size(32)));
typedef float Floats8 __attribute__((vector_size(32)));
typedef std::int32_t Ints8 __attribute__((vector_size(32)));

// Bytes are widened by shifting them out of whole words: the compiler's own byte
// conversions come out one lane at a time.
[[gnu::always_inline]] inline Floats4 pixelFloats(const std::uint8_t* p) {
    std::int32_t word;
    std::memcpy(&word, p, sizeof word);
    const Ints4 shifts = {0, 8, 16, 24};
    const Ints4 lanes = (Ints4{} + word) >> shifts & 0xff;
    return __builtin_convertvector(lanes, Floats4);
}

// Rounds each component to the nearest level within 0...255.
[[gnu::always_inline]] inline void storePixel(std::uint8_t* p, Floats4 v) {
    const Floats4 zero = {}, top = zero + 255.0f;
    v = v + 0.5f;
    v = v < zero ? zero : v;
    v = v > top ? top : v;
    // The low byte of each whole number is the level.
    typedef std::uint8_t Bytes16Of4 __attribute__((vector_size(16)));
    const auto wide = reinterpret_cast<Bytes16Of4>(__builtin_convertvector(v, Ints4));
    const Bytes4 b = __builtin_shufflevector(wide, wide, 0, 4, 8, 12);
    std::memcpy(p, &b, sizeof b);
}

[[gnu::always_inline]] inline Floats16 loadFloats(const float* p) {
    Floats16 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

[[gnu::always_inline]] inline void storeFloats(float* p, Floats16 v) { std::memcpy(p, &v, sizeof v); }

// Sixty-four bytes as four times sixteen floats. The bytes are loaded whole and each
// quarter spread out by a permutation within the register: building the wide vector from
// a narrower load goes through memory and stalls on the store.
[[gnu::always_inline]] inline void bytes64ToFloats(const std::uint8_t* p, Floats16 out[4]) {
    Ints16 words;
    std::memcpy(&words, p, sizeof words);
    const Ints16 shifts = {0, 8, 16, 24, 0, 8, 16, 24, 0, 8, 16, 24, 0, 8, 16, 24};
    const Ints16 q0 = __builtin_shufflevector(words, words, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3);
    const Ints16 q1 = __builtin_shufflevector(words, words, 4, 4, 4, 4, 5, 5, 5, 5, 6, 6, 6, 6, 7, 7, 7, 7);
    const Ints16 q2 = __builtin_shufflevector(words, words, 8, 8, 8, 8, 9, 9, 9, 9, 10, 10, 10, 10, 11, 11, 11, 11);
    const Ints16 q3 =
        __builtin_shufflevector(words, words, 12, 12, 12, 12, 13, 13, 13, 13, 14, 14, 14, 14, 15, 15, 15, 15);
    out[0] = __builtin_convertvector(q0 >> shifts & 0xff, Floats16);
    out[1] = __builtin_convertvector(q1 >> shifts & 0xff, Floats16);
    out[2] = __builtin_convertvector(q2 >> shifts & 0xff, Floats16);
    out[3] = __builtin_convertvector(q3 >> shifts & 0xff, Floats16);
}

// Sixteen bytes as sixteen floats, reading 64 bytes from p: the caller guarantees that
// many are readable.
[[gnu::always_inline]] inline Floats16 paddedBytesToFloats(const std::uint8_t* p) {
    Ints16 words;
    std::memcpy(&words, p, sizeof words);
    const Ints16 shifts = {0, 8, 16, 24, 0, 8, 16, 24, 0, 8, 16, 24, 0, 8, 16, 24};
    const Ints16 q0 = __builtin_shufflevector(words, words, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3);
    return __builtin_convertvector(q0 >> shifts & 0xff, Floats16);
}

// Rounds to the nearest level within 0...255.
[[gnu::always_inline]] inline Bytes16 floatsToBytes(Floats16 v) {
    const Floats16 zero = {}, top = zero + 255.0f;
    v = v + 0.5f;
    v = v < zero ? zero : v;
    v = v > top ? top : v;
    return __builtin_convertvector(__builtin_convertvector(v, Ints16), Bytes16);
}

}  // namespace pelmora::platform::vectors

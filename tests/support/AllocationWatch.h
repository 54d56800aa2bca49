#pragma once

#include <atomic>
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
// From the sanitizer runtime (its header is not installed with GCC here).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, std::size_t),
                                                         void (*onFree)(const volatile void*));
#define PELMORA_TRACKS_ALLOCATIONS 1
#endif

namespace pelmora::testing {

// The largest single allocation while it lives, where the sanitizer lets us see them
// (`tracks`); zero elsewhere. One at a time.
class AllocationWatch {
public:
#ifdef PELMORA_TRACKS_ALLOCATIONS
    static constexpr bool tracks = true;
#else
    static constexpr bool tracks = false;
#endif

    AllocationWatch() {
        largest_ = 0;
#ifdef PELMORA_TRACKS_ALLOCATIONS
        __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree);
#endif
    }
    ~AllocationWatch() {
#ifdef PELMORA_TRACKS_ALLOCATIONS
        __sanitizer_install_malloc_and_free_hooks(nullptr, nullptr);
#endif
    }
    AllocationWatch(const AllocationWatch&) = delete;
    AllocationWatch& operator=(const AllocationWatch&) = delete;

    std::size_t largest() const { return largest_.load(); }

private:
    static void onMalloc(const volatile void*, std::size_t size) {
        std::size_t seen = largest_.load(std::memory_order_relaxed);
        while (size > seen && !largest_.compare_exchange_weak(seen, size)) {}
    }
    static void onFree(const volatile void*) {}
    static inline std::atomic<std::size_t> largest_{0};
};

}  // namespace pelmora::testing

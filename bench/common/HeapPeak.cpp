// Replaces the global operator new and delete of every benchmark that uses HeapPeak.
#include "common/HeapPeak.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

// Bytes held through operator new, and their peak since the last reset.
namespace {
// Tracks the bytes held through the global allocation operators and their highest level. The new
// forms lead to Take and the delete forms to Give, and both measure a block with
// malloc_usable_size, so a block leaves the total by the amount it added. The counters are atomic
// because threads may allocate at once.
std::atomic<long long> g_held{0};
std::atomic<long long> g_peak{0};

void* Take(std::size_t n, std::size_t align = 0) {
    // aligned_alloc wants a multiple of the alignment, so 100 bytes at 64 become 128. malloc(0)
    // may return null, which would look like a failure, hence the 1.
    void* p = align ? std::aligned_alloc(align, (n + align - 1) / align * align) : std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    const long long now = g_held += static_cast<long long>(malloc_usable_size(p));
    // A failed exchange reloads peak, so the loop ends once this value is stored or another thread
    // has stored one at least as high.
    for (long long peak = g_peak.load(); now > peak && !g_peak.compare_exchange_weak(peak, now);) {
    }
    return p;
}
void Give(void* p) {
    if (!p) return;
    // The size must be read before free, after which the pointer is invalid.
    g_held -= static_cast<long long>(malloc_usable_size(p));
    std::free(p);
}
}  // namespace

void* operator new(std::size_t n) { return Take(n); }
void* operator new[](std::size_t n) { return Take(n); }
void* operator new(std::size_t n, std::align_val_t a) { return Take(n, static_cast<std::size_t>(a)); }
void* operator new[](std::size_t n, std::align_val_t a) { return Take(n, static_cast<std::size_t>(a)); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return Take(n);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void operator delete(void* p) noexcept { Give(p); }
void operator delete[](void* p) noexcept { Give(p); }
void operator delete(void* p, std::size_t) noexcept { Give(p); }
void operator delete[](void* p, std::size_t) noexcept { Give(p); }
void operator delete(void* p, std::align_val_t) noexcept { Give(p); }
void operator delete[](void* p, std::align_val_t) noexcept { Give(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { Give(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { Give(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Give(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Give(p); }

namespace HeapPeak {
namespace {
long long g_base = 0;
}
void Reset() {
    g_base = g_held.load();
    // Starting the peak at the base makes Since return 0 until more is held.
    g_peak = g_base;
}
long long Since() { return g_peak.load() - g_base; }
}  // namespace HeapPeak

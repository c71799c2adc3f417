/*
 * Rounds a block inward to whole 2 MB pages and advises the kernel about those alone.
 */
#include "Platform/LargeBlocks.h"

#include <cstdint>

#include <sys/mman.h>

void LargeBlocks::PreferLargePages(void* data, std::size_t size) {
#ifdef MADV_HUGEPAGE
    if (!data || size < kFromBytes) return;
    constexpr std::uintptr_t kPage = std::uintptr_t(2) << 20;
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    // Start rounds up, end down: 4 MB starting at 3 MB gives 4 to 6 MB, one page.
    const std::uintptr_t from = (begin + kPage - 1) & ~(kPage - 1);
    const std::uintptr_t to = (begin + size) & ~(kPage - 1);
    if (to <= from) return;
    // Advice only: without it the block works the same, in small pages.
    (void)madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
    (void)data;
    (void)size;
#endif
}

// The program's operator new: as the library's, except that a large block asks for large pages
// before it is used. The editor component's text and style buffers are such blocks; the
// component fills each with zeros as it grows it, a first touch of every page. Kept alone in
// this file: a program that brings its own operator new does not link it.
#include "Platform/LargeBlocks.h"

#include <cstdlib>
#include <new>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
#define TARVIK_KEEP_LIBRARY_NEW 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define TARVIK_KEEP_LIBRARY_NEW 1
#endif

#ifndef TARVIK_KEEP_LIBRARY_NEW

namespace {

void* Allocate(std::size_t size) {
    if (size == 0) size = 1;
    for (;;) {
        if (void* p = std::malloc(size)) {
            if (size >= LargeBlocks::kFromBytes) LargeBlocks::PreferLargePages(p, size);
            return p;
        }
        const std::new_handler handler = std::get_new_handler();
        if (!handler) throw std::bad_alloc();
        handler();
    }
}

}  // namespace

// The library's operator delete frees with free(): these blocks come from malloc.
void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }

#endif

#pragma once

#include <cstddef>

// Blocks the size of a large document (its text, its styles, the bytes read from its file) or
// of its lines (the editor component's marks and the lexer's states, a few bytes a line: 8 MB
// for a million lines). Memory touched for the first time costs a fault per page; in 2 MB pages
// a block of 100 MB costs 50 faults instead of 25 000.
namespace LargeBlocks {
// Sizes from which a block asks for large pages: a block this size holds at least one.
constexpr std::size_t kFromBytes = std::size_t(4) << 20;
// Asks the system to back the whole 2 MB pages inside [data, data + size) with large pages. Call
// it before the block is first written; a small block or a system without them is left as it is.
void PreferLargePages(void* data, std::size_t size);
}  // namespace LargeBlocks

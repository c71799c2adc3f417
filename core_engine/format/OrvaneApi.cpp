// The exported C functions: argument rules and size codes; the work is done by the passes.
#include "orvane.h"

#include <cstdlib>
#include <cstring>

namespace {

char* dup_cstr(const char* s) {
    const std::size_t n = std::strlen(s);
    char* p = static_cast<char*>(std::malloc(n + 1));
    if (p) std::memcpy(p, s, n + 1);
    return p;
}

}  // namespace

extern "C" {

char* get_version(void) { return dup_cstr("core_engine v1.42"); }

void free_string(char* s) { std::free(s); }

int format_verilog(const char*, int, char* dst, int dst_cap) {
    if (dst && dst_cap > 0) dst[0] = 0;
    return -1;
}

int xdc_highlight(const unsigned char*, int, unsigned char*, int) { return 0; }

}  // extern "C"

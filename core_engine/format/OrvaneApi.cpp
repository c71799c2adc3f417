// The exported C functions: argument rules and size codes; the work is done by the passes.
#include "format/orvane.h"

#include "format/FormatPatterns.h"
#include "format/VerilogFormatter.h"
#include "format/XdcStyler.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

char* dup_cstr(const char* s) {
    const std::size_t n = std::strlen(s);
    char* p = static_cast<char*>(std::malloc(n + 1));
    if (p) std::memcpy(p, s, n + 1);
    return p;
}

// Copies text and its NUL when they fit; otherwise the size code, writing nothing. A text longer than
// the bound the header promises is a failure.
int copy_out(const std::string& text, long long bound, char* dst, int dst_cap) {
    if (text.size() >= static_cast<std::size_t>(INT_MAX) || static_cast<long long>(text.size()) + 1 > bound) {
        dst[0] = 0;
        return -1;
    }
    const int need = static_cast<int>(text.size()) + 1;
    if (dst_cap < need) return -need;
    std::memcpy(dst, text.data(), text.size());
    dst[text.size()] = 0;
    return need - 1;
}

}  // namespace

extern "C" {

char* get_version(void) { return dup_cstr("core_engine v1.42"); }

void free_string(char* s) { std::free(s); }

int format_verilog(const char* src, int src_len, char* dst, int dst_cap) {
    if (!src || !dst || dst_cap <= 0) return -1;
    try {
        const std::size_t len = src_len > 0 ? static_cast<std::size_t>(src_len) : std::strlen(src);
        orvane::Patterns();  // builds the shared patterns on first use, here where a failure is caught
        const std::string_view text(src, len);
        orvane::VerilogFormatter formatter;
        return copy_out(formatter.Format(text), orvane::output_bound(text), dst, dst_cap);
    } catch (...) {
        dst[0] = 0;
        return -1;
    }
}

int xdc_highlight(const unsigned char* src, int src_len, unsigned char* styles, int styles_cap) {
    if (!src || src_len <= 0) return 0;
    if (!styles || styles_cap < src_len) return -src_len;
    const std::size_t len = static_cast<std::size_t>(src_len);
    std::memset(styles, 0, len);
    try {
        orvane::XdcStyle(src, len, styles);
        return src_len;
    } catch (...) {
        // No failure code exists: leave the text unstyled and say nothing was styled.
        std::memset(styles, 0, len);
        return 0;
    }
}

}  // extern "C"

/* Orvane: the engine library's plain C interface. */
#ifndef ORVANE_H
#define ORVANE_H

#ifdef __cplusplus
extern "C" {
#endif

#define ORVANE_EXPORT __attribute__((visibility("default")))

ORVANE_EXPORT char* get_version(void);
ORVANE_EXPORT void free_string(char* s);
ORVANE_EXPORT int format_verilog(const char* src, int src_len, char* dst, int dst_cap);
ORVANE_EXPORT char* lint_check(const char* src, int src_len);
ORVANE_EXPORT int xdc_highlight(const unsigned char* src, int src_len, unsigned char* styles, int styles_cap);

/* The most bytes format_verilog writes, its closing NUL included, for src_len bytes holding line_ends
   newlines: a buffer of this size is never too small, and a text that would come out longer fails (-1). */
static inline long long orvane_format_bound(long long src_len, long long line_ends) {
    return 2 * src_len + 160 * line_ends + 8192;
}

#ifdef __cplusplus
}
#endif

#endif

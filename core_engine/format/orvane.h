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

#ifdef __cplusplus
}
#endif

#endif

/* A stand-in engine whose styler answers in a way no real scan would: every byte 9, or every
   byte 0 for a text that begins with "zero". */
#include <string.h>

__attribute__((visibility("default"))) int xdc_highlight(const unsigned char* src, int src_len,
                                                         unsigned char* styles, int styles_cap) {
    if (!src || src_len <= 0) return 0;
    if (!styles || styles_cap < src_len) return -src_len;
    memset(styles, (src_len >= 4 && memcmp(src, "zero", 4) == 0) ? 0 : 9, (size_t)src_len);
    return src_len;
}

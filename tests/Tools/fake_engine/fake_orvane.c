/* A stand-in for the engine library with scripted answers and call counters, for the binding's tests.
   Written in C so the test folder's C++ glob leaves it out of the test program. */
#include <stdlib.h>
#include <string.h>

#define EXPORT __attribute__((visibility("default")))

/* Calls beyond the eighth are still counted, but their capacity is not kept. */
enum { kMaxCalls = 8 };

static int g_answers[2] = {0, 0};   /* format_verilog's first and second result; >= 0 writes g_out */
static char* g_out = NULL;          /* formatted text to write */
static int g_formatCalls = 0;
static int g_formatCaps[kMaxCalls];
static int g_freeCalls = 0;
static int g_lintCalls = 0;
static char* g_lintJson = NULL;     /* NULL: lint_check answers NULL */
static int g_xdcAnswer = 0;         /* 0: answer src_len */
static int g_xdcLen = -1;

static char* dup_bytes(const char* s) {
    size_t n = strlen(s);
    char* p = (char*)malloc(n + 1);
    if (p) memcpy(p, s, n + 1);
    return p;
}

/* Drops the script as well as the counters, so scripting comes after it. g_out becomes an
   allocated empty string rather than NULL, which format_verilog can copy from. */
EXPORT void fake_reset(void) {
    g_answers[0] = g_answers[1] = 0;
    free(g_out);
    g_out = dup_bytes("");
    g_formatCalls = 0;
    memset(g_formatCaps, 0, sizeof g_formatCaps);
    g_freeCalls = 0;
    g_lintCalls = 0;
    free(g_lintJson);
    g_lintJson = NULL;
    g_xdcAnswer = 0;
    g_xdcLen = -1;
}

EXPORT void fake_script_format(int first, int second, const char* out) {
    g_answers[0] = first;
    g_answers[1] = second;
    free(g_out);
    g_out = dup_bytes(out ? out : "");
}

EXPORT void fake_script_lint(const char* json) {
    free(g_lintJson);
    g_lintJson = json ? dup_bytes(json) : NULL;
}

EXPORT void fake_script_xdc(int answer) { g_xdcAnswer = answer; }

EXPORT int fake_format_calls(void) { return g_formatCalls; }
/* A slot in range whose call has not happened reads 0; an index outside 0 to 7 gives -1. */
EXPORT int fake_format_cap(int call) { return call >= 0 && call < kMaxCalls ? g_formatCaps[call] : -1; }
EXPORT int fake_free_calls(void) { return g_freeCalls; }
EXPORT int fake_lint_calls(void) { return g_lintCalls; }
EXPORT int fake_xdc_len(void) { return g_xdcLen; }

EXPORT char* get_version(void) { return dup_bytes("fake engine"); }

EXPORT void free_string(char* s) {
    ++g_freeCalls;
    free(s);
}

/* With "abc" scripted and answers of 0, a capacity of 3 returns -4, the size needed with the
   terminator, and writes nothing; a capacity of 4 writes the text and returns 3. A negative
   scripted answer is returned before the buffer is looked at. */
EXPORT int format_verilog(const char* src, int src_len, char* dst, int dst_cap) {
    (void)src;
    (void)src_len;
    int call = g_formatCalls++;
    if (call < kMaxCalls) g_formatCaps[call] = dst_cap;
    /* The first call since the reset takes the first answer and each later one the second. */
    int answer = g_answers[call == 0 ? 0 : 1];
    if (answer < 0) return answer;
    int len = g_out ? (int)strlen(g_out) : 0;
    if (!dst || dst_cap < len + 1) return -(len + 1);
    memcpy(dst, g_out, (size_t)len + 1);
    return len;
}

EXPORT char* lint_check(const char* src, int src_len) {
    (void)src;
    (void)src_len;
    ++g_lintCalls;
    /* Hands out a copy for the caller to release, so the scripted text survives for the next call. */
    return g_lintJson ? dup_bytes(g_lintJson) : NULL;
}

EXPORT int xdc_highlight(const unsigned char* src, int src_len, unsigned char* styles, int styles_cap) {
    (void)src;
    g_xdcLen = src_len;
    if (g_xdcAnswer != 0) return g_xdcAnswer;
    if (styles_cap < src_len) return -src_len;
    /* Styles run from 0 to 6 and start over, so byte 7 gets 0 again. */
    for (int i = 0; i < src_len; ++i) styles[i] = (unsigned char)(i % 7);
    return src_len;
}

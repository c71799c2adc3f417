/*
 * Compiles a pattern once and runs it with PCRE2 under fixed limits. Both search and match_at end
 * in run, which differs between them only by the anchoring option. Each run creates its own match
 * data and context, so the compiled code is only read while matching. No match is a plain false,
 * while any other PCRE2 error becomes an exception.
 */
#include "lint/LintRegex.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace orvane::lint {

namespace {

std::string pcre_message(int code) {
    PCRE2_UCHAR buf[256];
    // A negative result means an unknown code or a buffer too small; the bare number is reported
    // then.
    if (pcre2_get_error_message(code, buf, sizeof buf) < 0) return "regular expression error " + std::to_string(code);
    return reinterpret_cast<const char*>(buf);
}

struct MatchDataFree {
    void operator()(pcre2_match_data* p) const { pcre2_match_data_free(p); }
};
struct MatchContextFree {
    void operator()(pcre2_match_context* p) const { pcre2_match_context_free(p); }
};

}  // namespace

LintRegex::LintRegex(const char* pattern, bool caseless) {
    pcre2_compile_context* cc = pcre2_compile_context_create(nullptr);
    if (!cc) throw std::bad_alloc();
    pcre2_set_newline(cc, PCRE2_NEWLINE_ANYCRLF);
    std::uint32_t options = PCRE2_DOLLAR_ENDONLY;
    if (caseless) options |= PCRE2_CASELESS;
    int err = 0;
    PCRE2_SIZE off = 0;
    code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern), PCRE2_ZERO_TERMINATED, options, &err, &off, cc);
    // The compiled code does not need the context any more, so it is freed before the error check,
    // which may throw.
    pcre2_compile_context_free(cc);
    if (!code_) throw std::runtime_error("bad lint pattern: " + pcre_message(err));
}

LintRegex::~LintRegex() { pcre2_code_free(static_cast<pcre2_code*>(code_)); }

bool LintRegex::search(std::string_view subject, std::size_t offset, RegexMatch& m,
                       std::uint32_t match_limit) const {
    return run(subject, offset, 0, m, match_limit);
}

bool LintRegex::match_at(std::string_view subject, std::size_t offset, RegexMatch& m,
                         std::uint32_t match_limit) const {
    return run(subject, offset, PCRE2_ANCHORED, m, match_limit);
}

bool LintRegex::run(std::string_view subject, std::size_t offset, std::uint32_t options, RegexMatch& m,
                    std::uint32_t match_limit) const {
    // An offset past the end counts as no match; PCRE2 would report it as an error, which would
    // throw below.
    if (offset > subject.size()) return false;
    auto* code = static_cast<pcre2_code*>(code_);
    std::unique_ptr<pcre2_match_data, MatchDataFree> md(pcre2_match_data_create(RegexMatch::kGroups, nullptr));
    std::unique_ptr<pcre2_match_context, MatchContextFree> mc(pcre2_match_context_create(nullptr));
    if (!md || !mc) throw std::bad_alloc();
    pcre2_set_match_limit(mc.get(), match_limit);
    // Backtracking frames live on the heap: bound them so that no pattern can exhaust memory.
    pcre2_set_depth_limit(mc.get(), 1'000'000);
    pcre2_set_heap_limit(mc.get(), 128 * 1024);  // KiB
    // An empty view may carry a null pointer; PCRE2 wants a real one.
    const char* data = subject.data() ? subject.data() : "";
    // The whole subject is passed with a start offset, not a cut view, so lookbehind sees the
    // bytes before the offset and positions count from the subject's start.
    const int rc = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(data), subject.size(), offset, options, md.get(),
                               mc.get());
    if (rc == PCRE2_ERROR_NOMATCH) return false;
    if (rc < 0) throw std::runtime_error("lint pattern match failed: " + pcre_message(rc));
    const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md.get());
    const std::uint32_t pairs = pcre2_get_ovector_count(md.get());
    for (std::size_t g = 0; g < RegexMatch::kGroups; ++g) {
        // rc is the highest group set plus one. When (a)|(b) matches "b", rc is 3 and group 1 is
        // still unset, hence the test of the offset itself.
        if (g < pairs && g < static_cast<std::size_t>(rc) && ov[2 * g] != PCRE2_UNSET) {
            m.b[g] = ov[2 * g];
            m.e[g] = ov[2 * g + 1];
        } else {
            m.b[g] = m.e[g] = RegexMatch::npos;
        }
    }
    return true;
}

}  // namespace orvane::lint

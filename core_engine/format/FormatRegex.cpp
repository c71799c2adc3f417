/*
 * Wraps PCRE2 so that compiled patterns can be shared while each matcher keeps its own results and
 * limits. A search overwrites the matcher's match data, and the group accessors read from it until
 * the next search. Outcomes other than match and no match become exceptions.
 */
#include "format/FormatRegex.h"

#include <atomic>
#include <new>

namespace orvane {

namespace {

std::atomic<std::uint32_t> g_match_limit_override{0};

// Compile contexts only carry the line-end convention; one per compile keeps this free of shared state.
struct CompileContext {
    pcre2_compile_context* ctx = pcre2_compile_context_create(nullptr);
    ~CompileContext() { pcre2_compile_context_free(ctx); }
};

}  // namespace

FormatRegex::FormatRegex(std::string_view pattern, unsigned flags) {
    CompileContext cc;
    if (!cc.ctx) throw std::bad_alloc();
    // A line ends at LF only, as a "//" comment does: a CR inside a line is a byte of it, which "."
    // matches like any other.
    pcre2_set_newline(cc.ctx, PCRE2_NEWLINE_LF);
    // Without this option "$" would also match just before a final line feed.
    std::uint32_t options = PCRE2_DOLLAR_ENDONLY;
    if (flags & Caseless) options |= PCRE2_CASELESS;
    int err = 0;
    PCRE2_SIZE offset = 0;
    code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), options, &err,
                          &offset, cc.ctx);
    if (!code_) throw FormatError("pattern does not compile: " + std::string(pattern));
}

FormatRegex::~FormatRegex() { pcre2_code_free(code_); }

void FormatMatcher::SetMatchLimitForTesting(std::uint32_t limit) { g_match_limit_override.store(limit); }

FormatMatcher::FormatMatcher() {
    // Room for 32 offset pairs: the whole match and up to 31 groups.
    data_ = pcre2_match_data_create(32, nullptr);
    context_ = pcre2_match_context_create(nullptr);
    // A constructor that throws runs no destructor, so whichever of the two was created is freed
    // here.
    if (!data_ || !context_) {
        pcre2_match_data_free(data_);
        pcre2_match_context_free(context_);
        throw std::bad_alloc();
    }
    const std::uint32_t override_limit = g_match_limit_override.load();
    pcre2_set_match_limit(context_, override_limit ? override_limit : kMatchLimit);
    pcre2_set_depth_limit(context_, kDepthLimit);
    pcre2_set_heap_limit(context_, kHeapLimitKiB);
}

FormatMatcher::~FormatMatcher() {
    pcre2_match_data_free(data_);
    pcre2_match_context_free(context_);
}

// The start is passed as an offset, not by cutting the subject, so "^" and "\b" still see the text
// before it. Only a view is kept: the text must outlive every use of the groups.
bool FormatMatcher::Search(const FormatRegex& re, std::string_view subject, std::size_t start) {
    subject_ = subject;
    groups_ = 0;
    // An empty view may carry a null pointer, which PCRE2 only accepts with length 0 from 10.43 on.
    static const char kEmpty = 0;
    const char* p = subject.data() ? subject.data() : &kEmpty;
    const int rc = pcre2_match(re.code(), reinterpret_cast<PCRE2_SPTR>(p), subject.size(), start, 0, data_,
                               context_);
    if (rc == PCRE2_ERROR_NOMATCH) return false;
    // Zero means the match has more groups than the offset pairs can hold; negative values include
    // a limit that was hit.
    if (rc <= 0) throw FormatError("pattern match failed");
    // This is the highest group that took part plus one, so trailing optional groups that were
    // skipped lie beyond it.
    groups_ = rc;
    return true;
}

int FormatMatcher::Count(const FormatRegex& re, std::string_view subject) {
    int n = 0;
    std::size_t pos = 0;
    while (pos <= subject.size() && Search(re, subject, pos)) {
        ++n;
        const std::size_t end = End(0);
        // An empty match moves on by one byte, or the loop would never end: a pattern matching
        // empty everywhere counts 3 in "ab", at 0, 1 and 2.
        pos = end > Start(0) ? end : end + 1;
    }
    return n;
}

bool FormatMatcher::Matched(int group) const {
    if (group < 0 || group >= groups_) return false;
    // A skipped optional group ahead of a matched one is within the count but has unset offsets.
    return pcre2_get_ovector_pointer(data_)[2 * group] != PCRE2_UNSET;
}

std::size_t FormatMatcher::Start(int group) const {
    return Matched(group) ? pcre2_get_ovector_pointer(data_)[2 * group] : subject_.size();
}

std::size_t FormatMatcher::End(int group) const {
    return Matched(group) ? pcre2_get_ovector_pointer(data_)[2 * group + 1] : subject_.size();
}

std::string_view FormatMatcher::Group(int group) const {
    if (!Matched(group)) return {};
    return subject_.substr(Start(group), End(group) - Start(group));
}

}  // namespace orvane

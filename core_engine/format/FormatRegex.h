// The formatter's PCRE2 wrapper: byte semantics, "." stops at LF only, "$" only at the very end.
#pragma once

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace orvane {

// Any failure inside a formatter pass; the export turns it into -1.
class FormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One compiled pattern, immutable once built, so one instance may be shared by all threads.
class FormatRegex {
public:
    enum Flags : unsigned { None = 0, Caseless = 1 };
    explicit FormatRegex(std::string_view pattern, unsigned flags = None);
    ~FormatRegex();
    FormatRegex(const FormatRegex&) = delete;
    FormatRegex& operator=(const FormatRegex&) = delete;

    const pcre2_code* code() const { return code_; }

private:
    pcre2_code* code_ = nullptr;
};

// Per-call match state: a match data block and a match context carrying the limits.
class FormatMatcher {
public:
    // Shipped limits; a limit hit is a failure of the call, never a crash.
    static constexpr std::uint32_t kMatchLimit = 10'000'000;
    static constexpr std::uint32_t kDepthLimit = 1'000'000;
    static constexpr std::uint32_t kHeapLimitKiB = 256 * 1024;

    // Test hook: a match limit for matchers built from now on (0 restores the shipped one).
    static void SetMatchLimitForTesting(std::uint32_t limit);

    FormatMatcher();
    ~FormatMatcher();
    FormatMatcher(const FormatMatcher&) = delete;
    FormatMatcher& operator=(const FormatMatcher&) = delete;

    // Searches `re` in `subject` from byte `start`; false on no match, FormatError on any other outcome.
    bool Search(const FormatRegex& re, std::string_view subject, std::size_t start = 0);
    bool Matches(const FormatRegex& re, std::string_view subject) { return Search(re, subject); }
    // Number of successive non-overlapping matches.
    int Count(const FormatRegex& re, std::string_view subject);

    // Groups of the last successful search (group 0 is the whole match).
    bool Matched(int group) const;
    std::size_t Start(int group) const;
    std::size_t End(int group) const;
    std::string_view Group(int group) const;

private:
    pcre2_match_data* data_ = nullptr;
    pcre2_match_context* context_ = nullptr;
    std::string_view subject_;
    int groups_ = 0;
};

}  // namespace orvane

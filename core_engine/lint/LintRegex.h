// A thin PCRE2 wrapper for the lint: byte semantics, ASCII classes, bounded matching.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace orvane::lint {

// Match positions of one search: group g spans [begin(g), end(g)); an unset group has begin == npos.
struct RegexMatch {
    static constexpr std::size_t kGroups = 10;
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);
    std::size_t b[kGroups] = {};
    std::size_t e[kGroups] = {};
    std::size_t begin(int g = 0) const { return b[g]; }
    std::size_t end(int g = 0) const { return e[g]; }
    bool has(int g) const { return b[g] != npos; }
    std::string_view group(std::string_view subject, int g) const {
        return has(g) ? subject.substr(b[g], e[g] - b[g]) : std::string_view();
    }
};

// One compiled pattern, immutable after construction and safe to share between threads.
// Every pattern is compiled with DOLLAR_ENDONLY and ANYCRLF newlines, never multi-line,
// without UTF or UCP. A match error (limit hit, heap) throws std::runtime_error.
class LintRegex {
public:
    static constexpr std::uint32_t kDefaultMatchLimit = 20'000'000;

    explicit LintRegex(const char* pattern, bool caseless = false);
    ~LintRegex();
    LintRegex(const LintRegex&) = delete;
    LintRegex& operator=(const LintRegex&) = delete;

    // Searches subject from offset; lookbehind and \b see the bytes before offset.
    bool search(std::string_view subject, std::size_t offset, RegexMatch& m,
                std::uint32_t match_limit = kDefaultMatchLimit) const;
    // The match must start at offset.
    bool match_at(std::string_view subject, std::size_t offset, RegexMatch& m,
                  std::uint32_t match_limit = kDefaultMatchLimit) const;

private:
    bool run(std::string_view subject, std::size_t offset, std::uint32_t options, RegexMatch& m,
             std::uint32_t match_limit) const;
    void* code_ = nullptr;
};

}  // namespace orvane::lint

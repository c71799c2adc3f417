// Property: over generated texts (names, keywords, escaped identifiers, sized and real numbers,
// string literals with escapes, line and block comments, attributes, macros and directives, CR LF,
// TABs and bytes above 0x7f) the text index holds every maximal run of word bytes, every quote,
// parenthesis and semicolon and every LF, and lists the keywords that extractors look for by kind;
// the walks over it meet what byte walks over the text meet; the comment and string blanking, the
// blank skips and the name hash agree with their byte-wise definitions.
#include "lint/LintText.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace orvane::lint;

std::string generated_text(std::uint32_t seed) {
    static const char* const kPieces[] = {
        "always_ff", "begin", "end", "assign", "wire", "reg [7:0]", "sig_a", "b$c", "_x9", "\\esc.id ", "8'hFF",
        "'b0", "1.5e3", "32'sd7", "\"str (x); \\\" end\"", "\"open", "// line ( ;\n", "/* block ; ) \n */",
        "(* keep = 1 *)", "`define W 8\n", "`W", "`ifdef A\n", "`endif\n", "(", ")", ";", "[", "]", "{", "}",
        ",", "=", "<=", "==", "?", ":", "@*", "#1", ".port(", " ", "  ", "\t", "\n", "\r\n", "/", "*", "\"",
        "\xc3\xa9", "\xff", "initial", "final", "Final", "ALWAYS", "always_latch", "END", "localparam",
        "Parameter", "struct", "union", "typedef", "event", "xassign", "Assign", "case", "endcase", "MODULE", "INPUT", "output", "logic"};
    std::mt19937 rng(seed);
    std::string s;
    const int n = 1 + static_cast<int>(rng() % 80);
    for (int i = 0; i < n; ++i) s += kPieces[rng() % (sizeof kPieces / sizeof kPieces[0])];
    return s;
}

// for_each_word over `text` with a callback that sometimes jumps ahead (into a word or past the
// end), as the extractors' callbacks do: the (begin, end) pairs it was given.
template <class Walk>
std::vector<std::pair<std::size_t, std::size_t>> walked(std::size_t size, std::uint32_t seed, Walk&& walk) {
    std::mt19937 rng(seed);
    std::vector<std::pair<std::size_t, std::size_t>> seen;
    walk([&](std::size_t i, std::size_t j) {
        seen.emplace_back(i, j);
        return rng() % 4 == 0 ? j + rng() % 5 : rng() % 16 == 0 ? size + 1 : j;
    });
    return seen;
}

std::string blank_comments_bytewise(std::string_view t) {
    std::string out(t);
    std::size_t i = 0;
    while (i + 1 < t.size()) {
        if (t[i] == '"') {
            std::size_t k = i + 1;
            while (k < t.size() && t[k] != '"' && t[k] != '\n') k += t[k] == '\\' && k + 1 < t.size() && t[k + 1] != '\n' ? 2 : 1;
            i = k < t.size() && t[k] == '"' ? k + 1 : k;
        } else if (t[i] == '/' && t[i + 1] == '*') {
            const std::size_t c = t.find("*/", i + 2);
            const std::size_t e = c == std::string_view::npos ? t.size() : c + 2;
            for (; i < e; ++i)
                if (out[i] != '\n' && out[i] != '\r') out[i] = ' ';
        } else if (t[i] == '/' && t[i + 1] == '/') {
            for (; i < t.size() && t[i] != '\n'; ++i) out[i] = ' ';
        } else {
            ++i;
        }
    }
    return out;
}

TEST(TextIndexProperty, WordsMarksAndLineFeedsCoverTheText) {
    for (std::uint32_t seed = 1; seed <= 400; ++seed) {
        const std::string t = generated_text(seed);
        const LintTextIndex index = index_text(t);
        // Gaps and words joined again give the text; gaps hold no word byte, words only word bytes.
        std::string joined;
        std::size_t at = 0;
        std::vector<std::uint32_t> marks;
        std::vector<std::size_t> lfs;
        auto gap = [&](std::size_t to) {
            for (; at < to; ++at) {
                ASSERT_FALSE(is_word_byte(t[at])) << "seed " << seed << " at " << at;
                const char c = t[at];
                if (c == '"' || c == '(' || c == ')' || c == ';') marks.push_back(static_cast<std::uint32_t>(at));
                if (c == '\n') lfs.push_back(at);
                joined.push_back(c);
            }
        };
        for (const LintWord& w : index.words) {
            ASSERT_LT(w.pos, w.end) << "seed " << seed;
            gap(w.pos);
            for (std::size_t k = w.pos; k < w.end; ++k) ASSERT_TRUE(is_word_byte(t[k])) << "seed " << seed;
            joined.append(t, w.pos, w.end - w.pos);
            at = w.end;
        }
        gap(t.size());
        EXPECT_EQ(joined, t) << "seed " << seed;
        EXPECT_EQ(index.marks, marks) << "seed " << seed;
        EXPECT_EQ(index.line_feeds, lfs) << "seed " << seed;
        // Each word is listed under the kind its spelling names, in text order, and no other word is.
        struct Spelling {
            std::string_view word;
            LintTextIndex::Kind kind;
            bool any_case;
        };
        static constexpr Spelling kSpellings[] = {
            {"always", LintTextIndex::Procedure, true},   {"always_comb", LintTextIndex::Procedure, true},
            {"always_ff", LintTextIndex::Procedure, true}, {"always_latch", LintTextIndex::Procedure, true},
            {"initial", LintTextIndex::Procedure, false},  {"final", LintTextIndex::Procedure, false},
            {"begin", LintTextIndex::BeginEnd, true},      {"end", LintTextIndex::BeginEnd, true},
            {"parameter", LintTextIndex::Parameter, true}, {"localparam", LintTextIndex::Parameter, true},
            {"struct", LintTextIndex::StructUnion, false}, {"union", LintTextIndex::StructUnion, false},
            {"typedef", LintTextIndex::Typedef, false},    {"event", LintTextIndex::Event, false},
            {"assign", LintTextIndex::Assign, false},      {"begin", LintTextIndex::Block, false},
            {"end", LintTextIndex::Block, false},          {"case", LintTextIndex::Block, false},
            {"endcase", LintTextIndex::Block, false},      {"always_ff", LintTextIndex::Block, false},
            {"always_latch", LintTextIndex::Block, false}, {"initial", LintTextIndex::Block, false},
            {"final", LintTextIndex::Block, false},        {"module", LintTextIndex::Block, true},
            {"endmodule", LintTextIndex::Block, true},     {"wire", LintTextIndex::Declaration, true},
            {"reg", LintTextIndex::Declaration, true},      {"input", LintTextIndex::Declaration, true},
            {"output", LintTextIndex::Declaration, true},   {"inout", LintTextIndex::Declaration, true},
            {"logic", LintTextIndex::Declaration, true}};
        std::array<std::vector<std::uint32_t>, LintTextIndex::kKinds> kinds;
        for (std::size_t k = 0; k < index.words.size(); ++k) {
            const std::string_view w = std::string_view(t).substr(index.words[k].pos, index.words[k].end - index.words[k].pos);
            for (const Spelling& sp : kSpellings)
                if (sp.any_case ? equals_ci(w, sp.word) : w == sp.word) kinds[sp.kind].push_back(static_cast<std::uint32_t>(k));
        }
        EXPECT_EQ(index.kinds, kinds) << "seed " << seed;
    }
}

TEST(TextIndexProperty, WalksOverTheIndexMeetWhatByteWalksMeet) {
    for (std::uint32_t seed = 1; seed <= 400; ++seed) {
        const std::string t = generated_text(seed);
        const std::string_view tv(t);
        const LintTextIndex index = index_text(t);
        std::mt19937 rng(seed);
        for (int r = 0; r < 4; ++r) {
            // A part of the text, its edges possibly inside words.
            std::size_t from = t.empty() ? 0 : rng() % (t.size() + 1), to = t.empty() ? 0 : rng() % (t.size() + 1);
            if (from > to) std::swap(from, to);
            const std::string_view part = tv.substr(from, to - from);
            const auto by_bytes = walked(part.size(), seed, [&](auto&& f) { for_each_word(part, f); });
            const auto by_index = walked(part.size(), seed, [&](auto&& f) { for_each_word(part, index, f); });
            EXPECT_EQ(by_index, by_bytes) << "seed " << seed << " part " << from << ".." << to;
        }
        // The walk of words and marks against a byte loop that skips string literals.
        std::vector<std::pair<std::size_t, std::size_t>> by_bytes, by_index;
        for (std::size_t p = 0; p < t.size();) {
            if (is_word_byte(t[p])) {
                by_bytes.emplace_back(p, word_end(tv, p));
                p = word_end(tv, p);
            } else if (t[p] == '"' || t[p] == '(' || t[p] == ')' || t[p] == ';') {
                by_bytes.emplace_back(p, p);
                p = t[p] == '"' ? string_literal_end(tv, p) : p + 1;
            } else {
                ++p;
            }
        }
        walk_words_and_marks(
            index,
            [&](std::size_t b, std::size_t e) {
                by_index.emplace_back(b, e);
                return e;
            },
            [&](std::size_t p) {
                by_index.emplace_back(p, p);
                return t[p] == '"' ? string_literal_end(tv, p) : p + 1;
            });
        EXPECT_EQ(by_index, by_bytes) << "seed " << seed;
    }
}

TEST(TextIndexProperty, BlankingAndSearchesAgreeWithByteLoops) {
    for (std::uint32_t seed = 1; seed <= 400; ++seed) {
        const std::string t = generated_text(seed);
        EXPECT_EQ(blank_comments(t), blank_comments_bytewise(t)) << "seed " << seed;
        // String contents become spaces, line breaks kept; the text without literals stays.
        const std::string s = blank_strings(t);
        ASSERT_EQ(s.size(), t.size());
        if (t.find('"') == std::string::npos) EXPECT_EQ(s, t) << "seed " << seed;
        for (std::size_t k = 0; k < t.size(); ++k)
            if (s[k] != t[k]) EXPECT_TRUE(s[k] == ' ' && t[k] != '\r' && t[k] != '\n') << "seed " << seed;
        // Blank runs passed eight bytes at a time end where byte by byte they end.
        const std::string blanks = std::string(seed % 23, ' ') + t + std::string(seed % 19, ' ');
        for (std::size_t k = 0; k <= blanks.size(); ++k) {
            std::size_t f = k, b = k;
            while (f < blanks.size() && is_space(blanks[f])) ++f;
            while (b > 0 && is_space(blanks[b - 1])) --b;
            EXPECT_EQ(skip_spaces(blanks, k), f) << "seed " << seed << " at " << k;
            EXPECT_EQ(skip_spaces_back(blanks, k), b) << "seed " << seed << " at " << k;
        }
        for (const std::string_view set : {";\n", "[]", "+-", ";)", "]"})
            for (std::size_t from = 0; from <= t.size(); from += 7)
                EXPECT_EQ(find_any(t, set, from), std::string_view(t).find_first_of(set, from)) << "seed " << seed;
    }
}

TEST(TextIndexProperty, NameHashIsTheByteRecurrence) {
    std::mt19937 rng(7);
    for (int len = 0; len <= 40; ++len) {
        std::string name;
        for (int k = 0; k < len; ++k) name.push_back(static_cast<char>(rng() % 256));
        std::uint64_t h = 0;
        for (const char c : name) h = h * 131u + static_cast<unsigned char>(c);
        EXPECT_EQ(name_hash(name), h) << "length " << len;
    }
}

}  // namespace

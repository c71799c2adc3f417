// Message pieces and the word tests that several checks read.
#include "lint/CheckSupport.h"
#include "lint/LintText.h"

namespace orvane::lint::checks {

std::string quoted(std::string_view name) {
    std::string out;
    // Room for the name and both quotes, so the appends below need no reallocation.
    out.reserve(name.size() + 2);
    out += '\'';
    out += name;
    out += '\'';
    return out;
}

std::string line_list(const std::vector<int>& lines) {
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i) out += ", ";
        out += std::to_string(lines[i] + 1);
    }
    return out;
}

// Steps back over blanks from i: in "u . full" with i at 4, the space at 3 is skipped and the '.'
// at 2 gives true. At the start of the text the answer is false.
bool after_dot(std::string_view text, std::size_t i) {
    while (i > 0 && is_trim_byte(text[i - 1])) --i;
    return i > 0 && text[i - 1] == '.';
}

bool contains_word(std::string_view text, std::string_view word) {
    // An empty word would otherwise be found at every position.
    if (word.empty() || text.size() < word.size()) return false;
    // A rejected hit does not end the search: "a" in "ba a" fails at 1, after 'b', and matches at
    // 3.
    for (std::size_t i = text.find(word); i != std::string_view::npos; i = text.find(word, i + 1)) {
        if (i > 0 && is_word_byte(text[i - 1])) continue;
        if (after_dot(text, i)) continue;
        const std::size_t e = i + word.size();
        if (e < text.size() && is_word_byte(text[e])) continue;
        return true;
    }
    return false;
}

}  // namespace orvane::lint::checks

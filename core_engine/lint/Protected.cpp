// Protected envelopes, found line by line.
#include "lint/Protected.h"

#include <algorithm>

namespace orvane::lint {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The word after "`pragma protect" on a line that opens with it, or empty.
std::string_view protect_word(std::string_view line) {
    std::size_t k = 0;
    while (k < line.size() && is_blank(line[k])) ++k;
    // Matches a whole word at k and, only on success, moves k past it and the blanks behind it.
    // The next call therefore looks at the following word, which makes the order of the two calls
    // below matter.
    auto word = [&](std::string_view w) {
        if (line.substr(k, w.size()) != w) return false;
        const std::size_t e = k + w.size();
        if (e < line.size() && !is_blank(line[e]) && line[e] != '\r') return false;
        k = e;
        while (k < line.size() && is_blank(line[k])) ++k;
        return true;
    };
    if (!word("`pragma") || !word("protect")) return {};
    // Stops at the first byte that is neither a lowercase letter nor an underscore, so
    // "data_block=x" gives "data_block".
    std::size_t e = k;
    while (e < line.size() && (line[e] == '_' || (line[e] >= 'a' && line[e] <= 'z'))) ++e;
    return line.substr(k, e - k);
}

}  // namespace

// Envelopes come out in text order and never overlap, since an opening word met while one is open
// is passed over. Each runs from the backtick of its opening line to the end of its closing line,
// without the line break.
std::vector<ProtectedEnvelope> protected_envelopes(std::string_view text) {
    std::vector<ProtectedEnvelope> out;
    bool inside = false;
    int line = 0;
    std::size_t counted = 0;  // LFs before this position are in `line`
    // Only a line that opens with "`pragma" can be one of the envelope's directives.
    for (std::size_t p = text.find("`pragma"); p != std::string_view::npos; p = text.find("`pragma", p + 1)) {
        // At p == 0 the position before it would wrap round, hence the separate case.
        const std::size_t lf_before = p == 0 ? std::string_view::npos : text.rfind('\n', p - 1);
        const std::size_t start = lf_before == std::string_view::npos ? 0 : lf_before + 1;
        bool first = true;
        for (std::size_t k = start; k < p && first; ++k) first = is_blank(text[k]);
        if (!first) continue;
        line += static_cast<int>(std::count(text.begin() + static_cast<std::ptrdiff_t>(counted),
                                            text.begin() + static_cast<std::ptrdiff_t>(start), '\n'));
        counted = start;
        std::size_t lf = text.find('\n', start);
        if (lf == std::string_view::npos) lf = text.size();
        std::size_t end = lf;
        if (end > start && text[end - 1] == '\r') --end;
        const std::string_view w = protect_word(text.substr(start, end - start));
        if (!inside && (w == "begin_protected" || w == "data_block")) {
            // The end and last line given here are provisional; the closing directive or the step
            // after the loop overwrites them.
            out.push_back({p, text.size(), line, line});
            inside = true;
        } else if (inside && w == "end_protected") {
            out.back().end = end;
            out.back().last_line = line;
            inside = false;
        }
    }
    if (inside) {
        // An envelope left open runs to the end of the last line.
        const std::size_t lf_before = text.rfind('\n');
        const std::size_t start = lf_before == std::string_view::npos ? 0 : lf_before + 1;
        std::size_t end = text.size();
        if (end > start && text[end - 1] == '\r') --end;
        out.back().end = end;
        out.back().last_line = line + static_cast<int>(std::count(text.begin() + static_cast<std::ptrdiff_t>(counted),
                                                                  text.end(), '\n'));
    }
    return out;
}

// Bytes are replaced in place and line breaks kept, so the offsets of later envelopes and all line
// numbers still hold.
void blank_protected(std::string& text, const std::vector<ProtectedEnvelope>& envelopes) {
    for (const ProtectedEnvelope& e : envelopes)
        for (std::size_t k = e.begin; k < e.end && k < text.size(); ++k)
            if (text[k] != '\n' && text[k] != '\r') text[k] = ' ';
}

}  // namespace orvane::lint

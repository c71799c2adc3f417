// Names declared inside a block (a begin-end body, a function or task, a generate block) by a
// declaration of any data type: integer, int, automatic locals, typedef'd and package types.
#include "lint/LintExtract.h"
#include "lint/LintText.h"

#include <algorithm>

namespace orvane::lint {

namespace {

// A declaration's names are looked for this far after its start.
constexpr std::size_t kWindow = 1u << 12;

using namespace std::string_view_literals;

bool is_qualifier(std::string_view w) {
    switch (w.size()) {
        case 3: return w == "var"sv;
        case 4: return w == "rand"sv;
        case 5: return w == "const"sv || w == "randc"sv;
        case 6: return w == "static"sv;
        case 9: return w == "automatic"sv;
        default: return false;
    }
}

bool is_type_keyword(std::string_view w) {
    switch (w.size()) {
        case 3: return w == "int"sv || w == "bit"sv || w == "reg"sv;
        case 4: return w == "byte"sv || w == "time"sv || w == "real"sv || w == "wire"sv;
        case 5: return w == "logic"sv || w == "event"sv;
        case 6: return w == "string"sv;
        case 7: return w == "integer"sv || w == "longint"sv || w == "chandle"sv;
        case 8: return w == "shortint"sv || w == "realtime"sv;
        case 9: return w == "shortreal"sv;
        default: return false;
    }
}

}  // namespace

std::size_t BlockLocalsReader::string_end(std::size_t pos) const { return string_literal_end(t_, pos); }

std::size_t BlockLocalsReader::skip_ws(std::size_t k) const { return skip_spaces(t_, k); }

std::string_view BlockLocalsReader::word_at(std::size_t k) const { return ident_at(t_, k); }

std::size_t BlockLocalsReader::after_label(std::size_t j) const {
    const std::size_t k = skip_ws(j);
    if (k < n_ && t_[k] == ':' && (k + 1 >= n_ || t_[k + 1] != ':')) {
        const std::size_t l = skip_ws(k + 1);
        return l + word_at(l).size();
    }
    return j;
}

// After the bracket group opening at k, or npos when it does not close before a ';' or the limit.
std::size_t BlockLocalsReader::bracket_end(std::size_t k, std::size_t limit) const {
    int depth = 0;
    for (; k < limit && t_[k] != ';'; ++k) {
        if (t_[k] == '[') ++depth;
        else if (t_[k] == ']' && --depth == 0) return k + 1;
    }
    return std::string_view::npos;
}

// Unpacked or packed dimensions from k, with the blanks between them.
std::size_t BlockLocalsReader::skip_dims(std::size_t k, std::size_t limit) const {
    k = skip_ws(k);
    while (k < limit && t_[k] == '[') {
        const std::size_t e = bracket_end(k, limit);
        if (e == std::string_view::npos) return std::string_view::npos;
        k = skip_ws(e);
    }
    return k;
}

// A declaration starting at the first non-blank byte from k: its names enter the locals of the
// block that holds them. Anything else (an assignment, a call, an instance, a label) is left.
void BlockLocalsReader::statement(std::size_t k) {
    k = skip_ws(k);
    const std::size_t start = k;
    const std::size_t limit = std::min(n_, k + kWindow);
    std::string_view w = word_at(k);
    while (is_qualifier(w)) {
        k = skip_ws(k + w.size());
        w = word_at(k);
    }
    if (w.empty()) return;
    const std::string_view type = w;
    k += w.size();
    if (!is_type_keyword(w)) {
        // A type name, perhaps behind package scopes; a keyword is refused once the shape fits.
        while (k + 1 < n_ && t_[k] == ':' && t_[k + 1] == ':') {
            const std::string_view part = word_at(k + 2);
            if (part.empty()) return;
            k += 2 + part.size();
        }
    }
    // Most statements are assignments and calls: nothing but a name or a range follows their first word.
    k = skip_ws(k);
    if (k >= n_ || !(is_ident_start(t_[k]) || t_[k] == '[')) return;
    k = skip_ws(k);
    const std::string_view sign = word_at(k);
    if (sign == "signed" || sign == "unsigned") k += sign.size();
    k = skip_dims(k, limit);
    if (k == std::string_view::npos) return;
    int block = -2;  // looked up once a name is found
    while (k < limit) {
        const std::string_view name = word_at(k);
        if (name.empty()) return;
        std::size_t q = skip_dims(k + name.size(), limit);
        if (q == std::string_view::npos || q >= n_) return;
        const char c = t_[q];
        if (c != ';' && c != ',' && c != '=') return;
        if (is_lint_keyword(name)) return;
        if (block == -2) {
            if (!is_type_keyword(type) && is_lint_keyword(type)) return;
            block = m_.scopes.block_of(start);
        }
        if (block < 0) return;
        m_.locals.push_back(LintLocal{std::string(name), block});
        // On to the next name: past an initial value, up to a ',' outside brackets or a ';'.
        int depth = 0;
        for (; q < limit; ++q) {
            const char d = t_[q];
            if (d == '"') {
                q = string_end(q) - 1;
            } else if (d == '(' || d == '[' || d == '{') {
                ++depth;
            } else if (d == ')' || d == ']' || d == '}') {
                --depth;
            } else if (d == ';' || (depth <= 0 && d == ',')) {
                break;
            }
        }
        if (q >= limit || t_[q] == ';') return;
        k = skip_ws(q + 1);
    }
}

}  // namespace orvane::lint

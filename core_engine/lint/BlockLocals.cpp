// Names declared inside a block (a begin-end body, a function or task, a generate block) by a
// declaration of any data type: integer, int, automatic locals, typedef'd and package types.
#include "lint/LintExtract.h"
#include "lint/LintText.h"

#include <algorithm>

namespace orvane::lint {

namespace {

// A declaration's names are looked for this far after its start.
constexpr std::size_t kWindow = 1u << 12;

bool is_qualifier(std::string_view w) {
    return w == "automatic" || w == "static" || w == "const" || w == "var" || w == "rand" || w == "randc";
}

bool is_type_keyword(std::string_view w) {
    static const char* const kTypes[] = {"integer", "int",      "shortint",  "longint", "byte",   "bit",
                                         "logic",   "reg",      "time",      "real",    "realtime",
                                         "shortreal", "string", "event",     "chandle", "wire"};
    for (const char* t : kTypes)
        if (w == t) return true;
    return false;
}

class LocalsReader {
public:
    LocalsReader(std::string_view text, LintModel& model) : t_(text), n_(text.size()), m_(model) {}

    void run() {
        std::size_t p = 0;
        while (p < n_) {
            const char c = t_[p];
            if (c == '"') {
                p = string_end(p);
                continue;
            }
            if (c == ';') {
                statement(p + 1);
                ++p;
                continue;
            }
            if (!is_word_byte(c)) {
                ++p;
                continue;
            }
            const std::size_t j = word_end(t_, p);
            const std::string_view w = t_.substr(p, j - p);
            if (w == "begin" || w == "fork") statement(after_label(j));
            p = j;
        }
    }

private:
    std::size_t string_end(std::size_t pos) const {
        std::size_t k = pos + 1;
        while (k < n_ && t_[k] != '"') k += t_[k] == '\\' ? 2 : 1;
        return std::min(k + 1, n_);
    }
    std::size_t skip_ws(std::size_t k) const {
        while (k < n_ && is_space(t_[k])) ++k;
        return k;
    }
    std::string_view word_at(std::size_t k) const {
        if (k >= n_ || !is_ident_start(t_[k])) return {};
        return t_.substr(k, word_end(t_, k) - k);
    }
    // After "begin": its ": label" when one follows.
    std::size_t after_label(std::size_t j) const {
        const std::size_t k = skip_ws(j);
        if (k < n_ && t_[k] == ':' && (k + 1 >= n_ || t_[k + 1] != ':')) {
            const std::size_t l = skip_ws(k + 1);
            return l + word_at(l).size();
        }
        return j;
    }
    // After the bracket group opening at k, or npos when it does not close before a ';' or the limit.
    std::size_t bracket_end(std::size_t k, std::size_t limit) const {
        int depth = 0;
        for (; k < limit && t_[k] != ';'; ++k) {
            if (t_[k] == '[') ++depth;
            else if (t_[k] == ']' && --depth == 0) return k + 1;
        }
        return std::string_view::npos;
    }
    // Unpacked or packed dimensions from k, with the blanks between them.
    std::size_t skip_dims(std::size_t k, std::size_t limit) const {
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
    void statement(std::size_t k) {
        k = skip_ws(k);
        const std::size_t start = k;
        const std::size_t limit = std::min(n_, k + kWindow);
        std::string_view w = word_at(k);
        while (is_qualifier(w)) {
            k = skip_ws(k + w.size());
            w = word_at(k);
        }
        if (w.empty()) return;
        if (is_type_keyword(w)) {
            k += w.size();
        } else if (is_lint_keyword(w)) {
            return;
        } else {
            // A type name, perhaps behind package scopes.
            k += w.size();
            while (k + 1 < n_ && t_[k] == ':' && t_[k + 1] == ':') {
                const std::string_view part = word_at(k + 2);
                if (part.empty()) return;
                k += 2 + part.size();
            }
        }
        k = skip_ws(k);
        const std::string_view sign = word_at(k);
        if (sign == "signed" || sign == "unsigned") k += sign.size();
        k = skip_dims(k, limit);
        if (k == std::string_view::npos) return;
        int block = -2;  // looked up once a name is found
        while (k < limit) {
            const std::string_view name = word_at(k);
            if (name.empty() || is_lint_keyword(name)) return;
            std::size_t q = skip_dims(k + name.size(), limit);
            if (q == std::string_view::npos || q >= n_) return;
            const char c = t_[q];
            if (c != ';' && c != ',' && c != '=') return;
            if (block == -2) block = m_.scopes.block_of(start);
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

    std::string_view t_;
    std::size_t n_;
    LintModel& m_;
};

}  // namespace

void extract_block_locals(std::string_view text, LintModel& model) {
    if (model.scopes.blocks.empty()) return;
    LocalsReader(text, model).run();
}

}  // namespace orvane::lint

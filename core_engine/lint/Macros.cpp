// Text macros: the define, undef and undefineall directives leave the code, and where a macro
// defined earlier in the text is invoked, its body with the arguments put in stands in its place.
#include "lint/LintExtract.h"

#include <algorithm>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace orvane::lint {

namespace {

struct Macro {
    std::string body;                   // continuation lines joined, without line breaks
    std::vector<std::string> params;    // empty for an object-like macro
    std::vector<std::string> defaults;  // by parameter; empty when it has none
    std::vector<char> has_default;
    bool function_like = false;
};

// Nested invocations deeper than this are left as written.
constexpr int kMaxDepth = 16;

class Expander {
public:
    Expander(std::string_view text, LintModel& model)
        : in_(text), model_(model), room_(2 * text.size() + (1u << 20)) {}

    std::string run() {
        out_.reserve(in_.size() + in_.size() / 8);
        std::size_t i = 0;
        const std::size_t n = in_.size();
        // The next quote and the next backtick, each found again only once passed.
        std::size_t quote = 0, tick = 0;
        bool quote_known = false, tick_known = false;
        while (i < n) {
            if (!quote_known || (quote != std::string_view::npos && quote < i)) quote = in_.find('"', i), quote_known = true;
            if (!tick_known || (tick != std::string_view::npos && tick < i)) tick = in_.find('`', i), tick_known = true;
            const std::size_t k = std::min(quote, tick);
            if (k == std::string_view::npos) {
                out_.append(in_.substr(i));
                break;
            }
            out_.append(in_.substr(i, k - i));
            if (in_[k] == '"') {
                const std::size_t e = literal_end(in_, k);
                out_.append(in_.substr(k, e - k));
                i = e;
                continue;
            }
            i = backtick(k);
        }
        return std::move(out_);
    }

private:
    // After the string literal at pos: behind its closing quote, or at its line's end.
    static std::size_t literal_end(std::string_view t, std::size_t pos) {
        std::size_t k = pos + 1;
        while (k < t.size() && t[k] != '"' && t[k] != '\n') k += t[k] == '\\' && k + 1 < t.size() ? 2 : 1;
        return k < t.size() && t[k] == '"' ? k + 1 : k;
    }

    // Copies the bytes of [from, to) as blanks, their line breaks kept.
    void blank(std::size_t from, std::size_t to) {
        for (std::size_t k = from; k < to; ++k) out_.push_back(in_[k] == '\n' || in_[k] == '\r' ? in_[k] : ' ');
    }

    // The end of a directive's line, past every line that a backslash (with only blanks after
    // it) continues.
    std::size_t directive_end(std::size_t k) const {
        for (;;) {
            std::size_t e = in_.find('\n', k);
            if (e == std::string_view::npos) return in_.size();
            std::size_t b = e;
            while (b > k && is_trim_byte(in_[b - 1])) --b;
            if (b == k || in_[b - 1] != '\\') return e;
            k = e + 1;
        }
    }

    // The backtick at k: a directive that defines or undefines, an invocation of a known macro,
    // or anything else, copied. Returns where the copy goes on.
    std::size_t backtick(std::size_t k) {
        const std::string_view w = in_.substr(k + 1, word_end(in_, k + 1) - k - 1);
        const std::size_t after = k + 1 + w.size();
        if (w == "define") return define(k, after);
        if (w == "undef" || w == "undefineall") {
            std::size_t e = in_.find('\n', after);
            if (e == std::string_view::npos) e = in_.size();
            std::size_t p = after;
            while (p < e && is_trim_byte(in_[p])) ++p;
            const std::string_view name = ident_at(in_, p);
            LintDefine d;
            d.pos = out_.size();
            if (w == "undef") {
                macros_.erase_name(name);
                d.name = std::string(name);
                e = p + name.size();
            } else {
                macros_.clear();
            }
            if (w == "undefineall" || !name.empty()) model_.defines.push_back(std::move(d));
            blank(k, e);
            return e;
        }
        const Macro* m = w.empty() ? nullptr : macros_.find(w);
        if (!m) {
            out_.append(in_.substr(k, after - k));
            return after;
        }
        std::size_t end = after;
        std::string text;
        if (!invoke(in_, after, *m, 0, text, end)) {
            out_.append(in_.substr(k, after - k));
            return after;
        }
        out_.append(text);
        // The line breaks of the invocation follow its text, so later lines keep their numbers.
        for (std::size_t p = after; p < end; ++p)
            if (in_[p] == '\n') out_.push_back('\n');
        return end;
    }

    std::size_t define(std::size_t k, std::size_t after) {
        const std::size_t e = directive_end(after);
        std::size_t p = after;
        while (p < e && is_trim_byte(in_[p])) ++p;
        const std::string_view name = ident_at(in_, p);
        if (name.empty()) {
            blank(k, e);
            return e;
        }
        p += name.size();
        Macro m;
        if (p < e && in_[p] == '(') {
            m.function_like = true;
            const std::size_t close = in_.find(')', p);
            if (close == std::string_view::npos || close > e) {
                blank(k, e);
                return e;
            }
            std::size_t s = p + 1;
            for (std::size_t c = s; c <= close; ++c) {
                if (c < close && in_[c] != ',') continue;
                std::string_view piece = in_.substr(s, c - s);
                const std::size_t eq = piece.find('=');
                const std::string_view pname = trim_view(eq == std::string_view::npos ? piece : piece.substr(0, eq));
                m.params.emplace_back(pname);
                m.has_default.push_back(eq != std::string_view::npos);
                m.defaults.emplace_back(eq == std::string_view::npos ? std::string_view() : trim_view(piece.substr(eq + 1)));
                s = c + 1;
            }
            if (m.params.size() == 1 && m.params[0].empty()) m.params.clear(), m.has_default.clear(), m.defaults.clear();
            p = close + 1;
        }
        // The body: continuation backslashes and line breaks become blanks.
        for (std::size_t c = p; c < e; ++c) {
            const char ch = in_[c];
            if (ch == '\n' || ch == '\r') {
                m.body.push_back(' ');
                continue;
            }
            if (ch == '\\') {
                std::size_t b = c + 1;
                while (b < e && is_trim_byte(in_[b])) ++b;
                if (b < e && in_[b] == '\n') {
                    m.body.push_back(' ');
                    continue;
                }
            }
            m.body.push_back(ch);
        }
        const std::string_view body = trim_view(m.body);
        m.body = std::string(body);
        LintDefine d;
        d.name = std::string(name);
        d.pos = out_.size();
        d.body = m.body;
        d.usable = !m.function_like && !d.body.empty();
        model_.defines.push_back(std::move(d));
        macros_.set(name, std::move(m));
        blank(k, e);
        return e;
    }

    // The arguments of an invocation whose '(' is the first non-blank byte at or after p of t,
    // cut at the commas outside brackets, braces, parentheses and strings; `end` goes past its ')'.
    // The bytes looked at are charged to the room, so that lists left open cost little in total.
    bool arguments(std::string_view t, std::size_t p, std::vector<std::string_view>& args, std::size_t& end) {
        const std::size_t from = p;
        const bool found = scan_arguments(t, p, args, end);
        return charge((found ? end : t.size()) - from + 1) && found;
    }
    static bool scan_arguments(std::string_view t, std::size_t p, std::vector<std::string_view>& args, std::size_t& end) {
        p = skip_spaces(t, p);
        if (p >= t.size() || t[p] != '(') return false;
        int depth = 0;
        std::size_t s = p + 1;
        for (std::size_t c = p + 1; c < t.size(); ++c) {
            const char ch = t[c];
            if (ch == '"') {
                c = literal_end(t, c) - 1;
            } else if (ch == '(' || ch == '[' || ch == '{') {
                ++depth;
            } else if (ch == ')' || ch == ']' || ch == '}') {
                if (depth == 0) {
                    if (ch != ')') return false;
                    args.push_back(t.substr(s, c - s));
                    end = c + 1;
                    return true;
                }
                --depth;
            } else if (ch == ',' && depth == 0) {
                args.push_back(t.substr(s, c - s));
                s = c + 1;
            }
        }
        return false;
    }

    // The invocation of m whose name ends at p of t, expanded into `text`; `end` goes past it.
    bool invoke(std::string_view t, std::size_t p, const Macro& m, int depth, std::string& text, std::size_t& end) {
        if (depth >= kMaxDepth || room_ == 0) return false;
        std::string body;
        end = p;
        if (m.function_like) {
            std::vector<std::string_view> args;
            if (!arguments(t, p, args, end)) return false;
            if (m.params.empty() && args.size() == 1 && trim_view(args[0]).empty()) args.clear();
            if (!charge(m.body.size() + end - p)) return false;
            body = substitute(m, args);
        } else {
            if (!charge(m.body.size())) return false;
            body = m.body;
        }
        // Invocations in the body are expanded in turn; a macro never expands inside itself.
        const std::size_t mark = active_.size();
        active_.push_back(&m);
        text.clear();
        const bool ok = expand_body(body, depth + 1, text);
        active_.resize(mark);
        return ok;
    }

    bool expand_body(std::string_view b, int depth, std::string& text) {
        std::size_t i = 0;
        while (i < b.size()) {
            std::size_t k = i;
            while (k < b.size() && b[k] != '`' && b[k] != '"') ++k;
            if (k == b.size()) {
                text.append(b.substr(i));
                break;
            }
            text.append(b.substr(i, k - i));
            if (b[k] == '"') {
                const std::size_t e = literal_end(b, k);
                text.append(b.substr(k, e - k));
                i = e;
                continue;
            }
            const std::size_t after = word_end(b, k + 1);
            const std::string_view w = b.substr(k + 1, after - k - 1);
            const Macro* m = w.empty() ? nullptr : macros_.find(w);
            bool nested = false;
            for (const Macro* a : active_) nested |= a == m;
            std::string inner;
            std::size_t end = after;
            if (m && !nested && invoke(b, after, *m, depth, inner, end)) {
                text.append(inner);
                i = end;
                continue;
            }
            if (m && room_ == 0) return false;
            text.append(b.substr(k, after - k));
            i = after;
        }
        return charge(text.size());
    }

    // The body with each parameter's name replaced by its argument (or default), token pastes
    // (``) joined and `" written as a quote.
    static std::string substitute(const Macro& m, const std::vector<std::string_view>& args) {
        std::string out;
        const std::string_view b = m.body;
        out.reserve(b.size() + 16);
        auto arg_text = [&](std::size_t k) -> std::string {
            std::string_view a;
            if (k < args.size() && !trim_view(args[k]).empty()) a = trim_view(args[k]);
            else if (m.has_default[k]) a = m.defaults[k];
            std::string s(a);
            for (char& c : s)
                if (c == '\n' || c == '\r') c = ' ';
            return s;
        };
        for (std::size_t i = 0; i < b.size();) {
            const char c = b[i];
            if (c == '`' && i + 1 < b.size() && b[i + 1] == '`') {
                i += 2;
                continue;
            }
            if (c == '`' && i + 1 < b.size() && b[i + 1] == '"') {
                out.push_back('"');
                i += 2;
                continue;
            }
            if (c == '`' || !is_word_byte(c)) {
                out.push_back(c);
                ++i;
                if (c == '`') {
                    // A macro name after a backtick is no parameter.
                    const std::size_t e = word_end(b, i);
                    out.append(b.substr(i, e - i));
                    i = e;
                }
                continue;
            }
            const std::size_t e = word_end(b, i);
            const std::string_view w = b.substr(i, e - i);
            std::size_t k = 0;
            while (k < m.params.size() && m.params[k] != w) ++k;
            if (k < m.params.size()) out += arg_text(k);
            else out.append(w);
            i = e;
        }
        return out;
    }

    bool charge(std::size_t n) {
        if (n > room_) {
            room_ = 0;
            return false;
        }
        room_ -= n;
        return true;
    }

    // The macros in force, by name.
    class Table {
    public:
        const Macro* find(std::string_view name) const {
            const auto it = index_.find(name);
            return it == index_.end() ? nullptr : &store_[it->second];
        }
        void set(std::string_view name, Macro m) {
            store_.push_back(std::move(m));
            names_.emplace_back(name);
            index_[std::string_view(names_.back())] = store_.size() - 1;
        }
        void erase_name(std::string_view name) {
            const auto it = index_.find(name);
            if (it != index_.end()) index_.erase(it);
        }
        void clear() { index_.clear(); }

    private:
        std::deque<Macro> store_;  // stable: invocations hold pointers while they expand
        std::deque<std::string> names_;
        std::unordered_map<std::string_view, std::size_t, NameHash, NameEqual> index_;
    };

    std::string_view in_;
    LintModel& model_;
    std::string out_;
    Table macros_;
    std::vector<const Macro*> active_;
    std::size_t room_;  // bytes the expansions may still write
};

}  // namespace

std::string expand_macros(std::string text, LintModel& model) {
    if (text.find("`define") == std::string::npos && text.find("`undef") == std::string::npos) return text;
    return Expander(text, model).run();
}

}  // namespace orvane::lint

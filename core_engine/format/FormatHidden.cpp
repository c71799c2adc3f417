// Hiding the text that no pass may touch, and putting it back: comments, strings, macro definitions
// and escaped names. One scan reads the text as the language does, so a "//" or "/*" inside a string
// starts nothing and a quote inside a comment opens no string.
#include "format/VerilogFormatter.h"

#include "lint/Protected.h"

namespace orvane {

namespace {

constexpr char kMask = '~';

std::size_t count_lf(std::string_view s) {
    std::size_t n = 0;
    for (char c : s) n += c == '\n';
    return n;
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Reads up to nine decimal digits without a leading zero at pos; gives the value and the position
// behind them.
bool parse_index(std::string_view text, std::size_t pos, std::size_t& value, std::size_t& end) {
    std::size_t q = pos;
    value = 0;
    while (q < text.size() && text[q] >= '0' && text[q] <= '9') {
        if (q - pos >= 9) return false;
        value = value * 10 + static_cast<std::size_t>(text[q] - '0');
        ++q;
    }
    if (q == pos) return false;
    if (text[pos] == '0' && q - pos > 1) return false;  // placeholders are written without leading zeros
    end = q;
    return true;
}

// End of the string literal opening at `open` (behind its closing quote), or npos when the line ends
// first; `lines` tells whether a backslash-newline continues it.
std::size_t string_end(std::string_view text, std::size_t open, bool& lines) {
    lines = false;
    for (std::size_t j = open + 1; j < text.size(); ++j) {
        const char c = text[j];
        if (c == '"') return j + 1;
        if (c == '\n') return std::string_view::npos;
        if (c == '\\' && j + 1 < text.size()) {
            if (text[j + 1] == '\n' || (text[j + 1] == '\r' && j + 2 < text.size() && text[j + 2] == '\n'))
                lines = true;
            if (text[j + 1] == '\r' && j + 2 < text.size() && text[j + 2] == '\n') ++j;
            ++j;
        }
    }
    return std::string_view::npos;
}

// End of a macro definition starting at `start`: the first line end not behind a backslash (its CR
// stays outside).
std::size_t define_end(std::string_view text, std::size_t start) {
    std::size_t from = start;
    for (;;) {
        const std::size_t lf = text.find('\n', from);
        if (lf == std::string_view::npos) return text.size();
        std::size_t k = lf;
        if (k > start && text[k - 1] == '\r') --k;
        if (k > start && text[k - 1] == '\\') {
            from = lf + 1;
            continue;
        }
        return k;
    }
}

bool starts_define(std::string_view text, std::size_t i) {
    constexpr std::string_view kw = "`define";
    return text.substr(i, kw.size()) == kw && (i + kw.size() >= text.size() || !is_word_char(text[i + kw.size()]));
}

// Position of the first byte at or after `from` that `stops` marks, or the text's size.
template <class Stops>
std::size_t next_stop(std::string_view text, std::size_t from, const Stops& stops) {
    while (from < text.size() && !stops[static_cast<unsigned char>(text[from])]) ++from;
    return from;
}

struct ByteSet {
    bool on[256] = {};
    constexpr explicit ByteSet(std::string_view bytes) {
        for (char c : bytes) on[static_cast<unsigned char>(c)] = true;
    }
    constexpr bool operator[](unsigned char c) const { return on[c]; }
};

constexpr ByteSet kHideStops{"\n/\"\\`"};
constexpr ByteSet kMaskStops{"/\"\\"};

// The literal with its ASCII bytes masked. The bytes of other characters stay, which no pattern reads
// as anything but a non-blank byte either, so that the alignment reads the columns it takes on the
// screen.
std::string mask_of(std::string_view literal) {
    std::string m(literal);
    for (char& c : m)
        if (static_cast<unsigned char>(c) < 0x80) c = kMask;
    m.front() = literal.front();
    if (literal.front() == '"') m.back() = '"';
    return m;
}

}  // namespace

PlaceholderHead PlaceholderHead::For(std::string_view source) {
    constexpr std::size_t kDigits = 6;
    constexpr std::uint64_t kSpace = 36ull * 36 * 36 * 36 * 36 * 36;
    auto digit = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'Z' ? c - 'A' + 10 : -1; };
    auto value = [&](std::string_view w) {
        std::uint64_t v = 0;
        for (char c : w) {
            const int d = digit(c);
            if (d < 0) return kSpace;
            v = v * 36 + static_cast<std::uint64_t>(d);
        }
        return v;
    };
    const std::uint64_t stem = value("BLKCMT");
    // The steps from BLKCMT of the heads that the source holds.
    std::vector<std::uint64_t> taken;
    for (std::size_t p = source.find("__"); p != std::string_view::npos; p = source.find("__", p + 1)) {
        if (p + kDigits + 3 > source.size() || source[p + kDigits + 2] != '_') continue;
        const std::uint64_t v = value(source.substr(p + 2, kDigits));
        if (v < kSpace) taken.push_back((v + kSpace - stem) % kSpace);
    }
    std::sort(taken.begin(), taken.end());
    std::uint64_t step = 0;
    for (std::uint64_t t : taken) {
        if (t > step) break;
        if (t == step) ++step;
    }
    if (step >= kSpace) throw FormatError("no placeholder head is free");  // takes a source of over 17 GB
    PlaceholderHead h;
    std::uint64_t v = (stem + step) % kSpace;
    for (std::size_t i = 0; i < kDigits; ++i, v /= 36) {
        const int d = static_cast<int>(v % 36);
        h.head_[2 + kDigits - 1 - i] = static_cast<char>(d < 10 ? '0' + d : 'A' + d - 10);
    }
    return h;
}

void PlaceholderHead::append(std::string& out, std::size_t index) const {
    out += head_;
    out += std::to_string(index);
    out += "__";
}

bool PlaceholderHead::parse(std::string_view text, std::size_t pos, std::size_t& index, std::size_t& end) const {
    if (text.substr(pos, head_.size()) != head_) return false;
    std::size_t q = 0;
    if (!parse_index(text, pos + head_.size(), index, q) || text.substr(q, 2) != "__") return false;
    end = q + 2;
    return true;
}

std::vector<PieceLayout> piece_layouts(const HiddenText& hidden) {
    std::vector<PieceLayout> out;
    out.reserve(hidden.pieces.size());
    for (const HiddenPiece& piece : hidden.pieces) {
        PieceLayout p;
        p.keeps_lead = piece.keeps_lead;
        p.breaks = static_cast<int>(count_lf(piece.text));
        if (piece.has_gap) {
            const std::string_view last = std::string_view(piece.text).substr(piece.text.rfind('\n') + 1);
            p.tail_column = text_width(std::string(last) + piece.gap);
        }
        out.push_back(p);
    }
    return out;
}

std::string VerilogFormatter::hide_block_comments(std::string_view text, HiddenText& hidden) {
    placeholders_ = PlaceholderHead::For(text);
    std::string out;
    out.reserve(text.size());
    const std::size_t n = text.size();
    std::size_t line_start = 0;
    auto hide = [&](std::size_t from, std::size_t to, bool macro) {
        HiddenPiece p;
        p.text = std::string(text.substr(from, to - from));
        const std::size_t lfs = count_lf(p.text);
        if (lfs > 0) {
            std::size_t q = to;
            while (q < n && is_blank(text[q])) ++q;
            if (q < n && text[q] != '\n' && text[q] != '\r') {
                p.gap = std::string(text.substr(to, q - to));
                p.has_gap = true;
            }
        }
        if (macro) {
            std::size_t b = from;
            while (b > line_start && is_blank(text[b - 1])) --b;
            if (b == line_start) {
                p.lead = std::string(text.substr(b, from - b));
                p.keeps_lead = true;
            }
        }
        placeholders_.append(out, hidden.pieces.size());
        out.append(lfs, '\n');
        hidden.pieces.push_back(std::move(p));
    };
    // A protected envelope is put back as it stands, its encoded lines and their blanks.
    const std::vector<lint::ProtectedEnvelope> envelopes = lint::protected_envelopes(text);
    std::size_t envelope = 0;
    auto envelope_at = [&](std::size_t at) {
        while (envelope < envelopes.size() && envelopes[envelope].begin < at) ++envelope;
        return envelope < envelopes.size() && envelopes[envelope].begin == at;
    };
    std::size_t i = 0;
    while (i < n) {
        const char c = text[i];
        if (c == '`' && envelope_at(i)) {
            hide(i, envelopes[envelope].end, true);
            i = envelopes[envelope].end;
        } else if (c == '\n') {
            out += c;
            line_start = ++i;
        } else if (c == '/' && i + 1 < n && text[i + 1] == '/') {
            std::size_t e = text.find('\n', i);
            if (e == std::string_view::npos) e = n;
            out.append(text.substr(i, e - i));
            i = e;
        } else if (c == '/' && i + 1 < n && text[i + 1] == '*') {
            const std::size_t close = text.find("*/", i + 2);
            if (close == std::string_view::npos) {  // an unclosed comment is left alone
                out.append(text.substr(i));
                break;
            }
            hide(i, close + 2, false);
            i = close + 2;
        } else if (c == '"') {
            bool lines = false;
            const std::size_t e = string_end(text, i, lines);
            if (e == std::string_view::npos) {  // an unclosed string is read as code
                out += c;
                ++i;
                continue;
            }
            if (lines) {
                hide(i, e, false);
            } else {
                hidden.masked.emplace_back(text.substr(i, e - i));
                out += mask_of(hidden.masked.back());
            }
            i = e;
        } else if (c == '\\') {
            // An escaped name runs to a white-space byte; the blank that ends it is part of it here, so
            // no pass can take it away.
            std::size_t j = i + 1;
            while (j < n && !is_re_space(text[j])) ++j;
            if (j == i + 1) {
                out += c;
                ++i;
                continue;
            }
            if (j < n && is_blank(text[j])) ++j;
            hidden.masked.emplace_back(text.substr(i, j - i));
            out += mask_of(hidden.masked.back());
            i = j;
        } else if (c == '`' && starts_define(text, i)) {
            const std::size_t e = define_end(text, i);
            hide(i, e, true);
            i = e;
        } else {
            // Plain code up to the next byte that may open something.
            const std::size_t e = next_stop(text, i + 1, kHideStops);
            out.append(text.substr(i, e - i));
            i = e;
        }
    }
    return out;
}

std::string VerilogFormatter::restore_block_comments(std::string_view text, const HiddenText& hidden) {
    // The masked literals first, in order, reading the text as hide_block_comments did.
    std::string unmasked;
    unmasked.reserve(text.size());
    std::size_t next = 0;
    if (hidden.masked.empty()) unmasked = text;
    for (std::size_t i = hidden.masked.empty() ? text.size() : 0; i < text.size();) {
        const char c = text[i];
        if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            std::size_t e = text.find('\n', i);
            if (e == std::string_view::npos) e = text.size();
            unmasked.append(text.substr(i, e - i));
            i = e;
            continue;
        }
        if ((c == '"' || c == '\\') && next < hidden.masked.size()) {
            const std::string& lit = hidden.masked[next];
            if (lit.front() == c && text.substr(i, lit.size()) == mask_of(lit)) {
                unmasked += lit;
                i += lit.size();
                ++next;
                continue;
            }
        }
        const std::size_t e = next_stop(text, i + 1, kMaskStops);
        unmasked.append(text.substr(i, e - i));
        i = e;
    }
    if (next != hidden.masked.size()) throw FormatError("a string or escaped name was lost");

    // Then each placeholder with all its LFs becomes its piece; one that a pass separated from its LFs
    // still becomes its piece, and the LFs it lost stay where they are.
    const std::string_view t = unmasked;
    std::string out;
    out.reserve(t.size() + 64);
    std::size_t pos = 0;
    std::vector<bool> restored(hidden.pieces.size(), false);
    for (;;) {
        const std::size_t p = placeholders_.find(t, pos);
        if (p == std::string_view::npos) break;
        std::size_t index = 0, end = 0;
        if (!placeholders_.parse(t, p, index, end) || index >= hidden.pieces.size()) {
            out.append(t.substr(pos, p + 1 - pos));
            pos = p + 1;
            continue;
        }
        out.append(t.substr(pos, p - pos));
        const HiddenPiece& piece = hidden.pieces[index];
        restored[index] = true;
        if (piece.keeps_lead) {
            std::size_t b = out.size();
            while (b > 0 && is_blank(out[b - 1])) --b;
            if (b == 0 || out[b - 1] == '\n') {
                out.resize(b);
                out += piece.lead;
            }
        }
        const std::size_t want = count_lf(piece.text);
        std::size_t have = 0;
        while (have < want && end + have < t.size() && t[end + have] == '\n') ++have;
        out += piece.text;
        pos = have == want ? end + want : end;
        if (have == want && piece.has_gap) {
            // The code behind the piece was moved to a line of its own and indented there; it goes back
            // behind the piece with the blanks it had.
            std::size_t q = pos;
            while (q < t.size() && is_blank(t[q])) ++q;
            if (q < t.size() && t[q] != '\n') {
                out += piece.gap;
                pos = q;
            }
        }
    }
    out.append(t.substr(pos));
    if (std::find(restored.begin(), restored.end(), false) != restored.end())
        throw FormatError("a comment, continued string or macro definition was lost");
    return out;
}

}  // namespace orvane

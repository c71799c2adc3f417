/*
 * Gives the lint its text tools: name hashing, trimming, keyword and literal tests, blanking, the
 * word index and line lookup. Blanking keeps the length and the line feeds, so positions found in
 * a blanked text also hold in its source. The index is built in one pass over the text, and later
 * calls reuse it when they are handed the very same view. Name uses are noted per module as they
 * are met, which needs the module line spans, and are merged into one map at the end.
 */
#include "lint/LintText.h"

#include <algorithm>
#include <array>
#include <climits>
#include <mutex>
#include <stdexcept>
#include <unordered_set>

namespace orvane::lint {

std::uint64_t name_hash(std::string_view name) {
    // h = h * 131 + byte, four bytes a step: the same value with shorter chains of products.
    constexpr std::uint64_t k1 = 131, k2 = k1 * k1, k3 = k2 * k1, k4 = k3 * k1;
    // Unsigned bytes, so that values from 0x80 up add the same amount whether plain char is signed
    // or not.
    const auto* p = reinterpret_cast<const unsigned char*>(name.data());
    std::size_t n = name.size();
    std::uint64_t h = 0;
    // Four steps of the plain rule multiplied out; the arithmetic wraps modulo 2^64, so the
    // regrouping is exact. The loop below takes the last zero to three bytes: "ab" gives 97 * 131
    // + 98 = 12805.
    for (; n >= 4; p += 4, n -= 4) h = h * k4 + p[0] * k3 + p[1] * k2 + p[2] * k1 + p[3];
    for (; n > 0; ++p, --n) h = h * k1 + *p;
    return h;
}

bool name_equal(std::string_view a, std::string_view b) { return a == b; }

// The result views the caller's text, as do the other trim functions, so it lives no longer than
// that text.
std::string_view trim_left_view(std::string_view s) {
    std::size_t i = skip_eight_spaces(s, 0);
    while (i < s.size() && is_trim_byte(s[i])) ++i;
    return s.substr(i);
}

std::string_view trim_right_view(std::string_view s) {
    std::size_t n = s.size();
    while (n > 0 && is_trim_byte(s[n - 1])) --n;
    return s.substr(0, n);
}

std::string_view trim_view(std::string_view s) { return trim_right_view(trim_left_view(s)); }

// Only the byte after the word is checked, so the caller must know that pos starts a word. With
// "end", the text "END;" matches at 0 and "endcase" does not. The test of pos comes first because
// the subtraction after it would wrap around.
bool starts_with_word_ci(std::string_view s, std::size_t pos, std::string_view word) {
    if (pos > s.size() || s.size() - pos < word.size()) return false;
    if (!equals_ci(s.substr(pos, word.size()), word)) return false;
    const std::size_t after = pos + word.size();
    return after == s.size() || !is_word_byte(s[after]);
}

namespace {

constexpr const char* kKeywords[] = {
    // Verilog
    "always", "and", "assign", "automatic", "begin", "buf", "bufif0", "bufif1", "case", "casex", "casez", "cell",
    "cmos", "config", "deassign", "default", "defparam", "design", "disable", "edge", "else", "end", "endcase",
    "endconfig", "endfunction", "endgenerate", "endmodule", "endprimitive", "endspecify", "endtable", "endtask",
    "event", "for", "force", "forever", "fork", "function", "generate", "genvar", "highz0", "highz1", "if",
    "ifnone", "incdir", "include", "initial", "inout", "input", "instance", "integer", "join", "large", "liblist",
    "library", "localparam", "macromodule", "medium", "module", "nand", "negedge", "nmos", "nor",
    "noshowcancelled", "not", "notif0", "notif1", "or", "output", "parameter", "pmos", "posedge", "primitive",
    "pull0", "pull1", "pulldown", "pullup", "pulsestyle_onevent", "pulsestyle_ondetect", "rcmos", "real",
    "realtime", "reg", "release", "repeat", "rnmos", "rpmos", "rtran", "rtranif0", "rtranif1", "scalared",
    "showcancelled", "signed", "small", "specify", "specparam", "strong0", "strong1", "supply0", "supply1",
    "table", "task", "time", "tran", "tranif0", "tranif1", "tri", "tri0", "tri1", "triand", "trior", "trireg",
    "unsigned", "use", "uwire", "vectored", "wait", "wand", "weak0", "weak1", "while", "wire", "wor", "xnor",
    "xor",
    // SystemVerilog
    "always_comb", "always_ff", "always_latch", "logic", "bit", "byte", "shortint", "int", "longint", "enum",
    "struct", "typedef", "package", "endpackage", "import", "interface", "endinterface", "modport", "program",
    "endprogram", "class", "endclass", "virtual", "extends", "const", "static", "protected", "local", "rand",
    "randc", "ref", "continue", "break", "return", "do", "foreach", "unique", "priority"};

// Keywords are recognised in any letter case.
struct KeywordHash {
    // Must fold case just as KeywordEqual does: "BEGIN" and "begin" count as equal and so need the
    // same hash.
    std::size_t operator()(std::string_view s) const {
        std::size_t h = 0;
        for (char c : s) h = h * 131u + static_cast<unsigned char>(lower_byte(c));
        return h;
    }
};
struct KeywordEqual {
    bool operator()(std::string_view a, std::string_view b) const { return equals_ci(a, b); }
};
using KeywordSet = std::unordered_set<std::string_view, KeywordHash, KeywordEqual>;

// Built once per process; function-local statics are initialised exactly once across threads.
const KeywordSet& keywords() {
    static const KeywordSet set(std::begin(kKeywords), std::end(kKeywords));
    return set;
}

// Per lower-case first byte, a bit for each length that some keyword starting with it has.
constexpr std::array<std::uint32_t, 256> kKeywordLengths = [] {
    std::array<std::uint32_t, 256> t{};
    for (const char* k : kKeywords) {
        std::size_t len = 0;
        while (k[len]) ++len;
        // For 'x' the keywords xor and xnor set bits 3 and 4, which makes 24. A keyword must stay
        // shorter than 32 bytes to have a bit here.
        t[static_cast<unsigned char>(k[0])] |= std::uint32_t{1} << len;
    }
    return t;
}();

}  // namespace

bool is_lint_keyword(std::string_view name) {
    // The longest keyword has 19 bytes. The bound also keeps the shift below within the 32 bits of
    // the table entry.
    if (name.empty() || name.size() > 20) return false;
    // Turns most other names away without hashing them: a name of five bytes starting with 'x'
    // finds bit 5 clear. A set bit only says that the set has to be asked.
    if (!(kKeywordLengths[static_cast<unsigned char>(lower_byte(name[0]))] >> name.size() & 1)) return false;
    return keywords().count(name) != 0;
}

std::size_t lint_keyword_count() { return keywords().size(); }

// Words that do not begin like an identifier are left out; keywords and repeated names stay in, in
// text order.
std::vector<std::string> identifier_tokens(std::string_view text) {
    std::vector<std::string> out;
    for_each_word(text, [&](std::size_t i, std::size_t j) {
        if (is_ident_start(text[i])) out.emplace_back(text.substr(i, j - i));
        return j;
    });
    return out;
}

// Returns the length of a literal such as 8'hFF (5 bytes) that starts at pos, or 0 when there is
// none. Blanks may stand around the quote and after the base letter, and they count: "8 'h FF"
// gives 7.
std::size_t sized_literal_length(std::string_view text, std::size_t pos) {
    const std::size_t n = text.size();
    std::size_t i = pos;
    if (i >= n || !is_digit(text[i])) return 0;
    // A digit inside a word, as the 8 of a8, starts no literal.
    if (i > 0 && is_word_byte(text[i - 1])) return 0;
    while (i < n && is_digit(text[i])) ++i;
    while (i < n && is_space(text[i])) ++i;
    if (i >= n || text[i] != '\'') return 0;
    ++i;
    while (i < n && is_space(text[i])) ++i;
    if (i >= n) return 0;
    const char b = lower_byte(text[i]);
    if (b != 'b' && b != 'h' && b != 'd' && b != 'o') return 0;
    ++i;
    while (i < n && is_space(text[i])) ++i;
    // The value is a run of word bytes that is not checked against the base, so x, z and
    // underscores pass; at least one byte is required.
    if (i >= n || !is_word_byte(text[i])) return 0;
    while (i < n && is_word_byte(text[i])) ++i;
    return i - pos;
}

// Keeps the base letter and hex digits of a literal from being read as a name. "a+8'hFF;" becomes
// "a+ ;", so positions in the result no longer match those in the text.
std::string strip_sized_literals(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        // Only the first digit of a run is tried; those after it follow a word byte and are copied
        // at once.
        if (is_digit(text[i]) && (i == 0 || !is_word_byte(text[i - 1]))) {
            const std::size_t lit = sized_literal_length(text, i);
            if (lit) {
                out.push_back(' ');
                i += lit;
                continue;
            }
        }
        out.push_back(text[i++]);
    }
    return out;
}

bool is_number_text(std::string_view text) {
    if (text.empty()) return false;
    return std::all_of(text.begin(), text.end(), [](char c) { return is_digit(c); });
}

// Expects nothing but decimal digits, as is_number_text tests; no digits at all give 0. The
// argument named shown is the text quoted in the error, and line counts from 0, a negative one
// leaving the place out of the message.
int decimal_int32(std::string_view digits, std::string_view shown, int line) {
    std::int64_t v = 0;
    for (char c : digits) {
        v = v * 10 + (c - '0');
        // Checked after each digit, so v never exceeds INT_MAX before the next step and the
        // product stays far inside 64 bits. 2147483647 passes and 2147483648 throws.
        if (v > INT_MAX) {
            std::string what = "number too large: " + std::string(shown);
            if (line >= 0) what += " at line " + std::to_string(line + 1);
            throw std::out_of_range(what);
        }
    }
    return static_cast<int>(v);
}

// Takes the run of word bytes at the front without checking that it begins like an identifier, so
// a leading number comes back as well.
std::string_view leading_identifier(std::string_view text) {
    text = trim_left_view(text);
    return text.substr(0, word_end(text, 0));
}

namespace {

// The first-use map of the line's module, by module index + 1.
std::size_t module_unit(LintModel& model, int line) {
    // A line outside every module gives -1 and so unit 0; module 0 has unit 1.
    const std::size_t unit = static_cast<std::size_t>(model.scopes.module_of_line(line) + 1);
    if (model.module_first_use.size() <= unit) {
        // Grows both vectors to their full size at once: with three modules, the first use noted
        // makes four slots. They must keep equal lengths, since note_use indexes both by unit.
        const std::size_t n = std::max(unit, model.scopes.module_lines.size()) + 1;
        model.module_first_use.resize(n);
        model.module_first_order.resize(n);
    }
    return unit;
}

void note_use(LintModel& model, std::size_t unit, std::string_view name, int line) {
    if (name.empty()) return;
    auto [mine, fresh] = model.module_first_use[unit].insert(name, line);
    // Only a new name gets a number from the counter that all units share. That keeps this list
    // parallel to the entries of the unit's map and records the order across modules, which
    // gather_first_uses relies on.
    if (fresh) model.module_first_order[unit].push_back(model.first_use_entries++);
    else if (line < *mine) *mine = line;
}

}  // namespace

void note_first_use(LintModel& model, std::string_view name, int line) {
    if (name.empty()) return;
    note_use(model, module_unit(model, line), name, line);
}

// Each number from the shared counter was given out once, so the numbers fill every slot of the
// order exactly once and no sorting is needed.
void gather_first_uses(LintModel& model) {
    // The modules' entries in the order they were made: the order of the names' first uses.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> order(model.first_use_entries);  // unit, entry
    for (std::size_t u = 0; u < model.module_first_order.size(); ++u)
        for (std::size_t k = 0; k < model.module_first_order[u].size(); ++k)
            order[model.module_first_order[u][k]] = {static_cast<std::uint32_t>(u), static_cast<std::uint32_t>(k)};
    model.first_use.reserve(order.size());
    for (const auto& [unit, k] : order) {
        const auto& e = model.module_first_use[unit].entries()[k];
        auto [slot, added] = model.first_use.insert(e.name, e.value);
        // A name used in several modules keeps the place of its earliest entry but takes the
        // smallest line: 40 in one and 4 in another give 4.
        if (!added && e.value < *slot) *slot = e.value;
    }
}

void note_used_identifiers(LintModel& model, std::string_view text, int line) {
    // Paid before the scan, so an exhausted budget throws before any name of this text is noted.
    model.budget.charge(text.size());
    // All names of the text are noted at the same line, so the module is looked up once.
    const std::size_t unit = module_unit(model, line);
    for_each_used_identifier(text, [&](std::string_view w) { note_use(model, unit, w, line); }, &model.index);
}

// After the string literal opening at pos: behind its closing quote; a literal left open ends
// at its line's LF (or the text's end).
std::size_t string_literal_line_end(std::string_view t, std::size_t pos) {
    // A backslash takes the next byte with it, so an escaped quote does not close the literal, but
    // it never takes an LF. For "a\"b" opening at 0 the result is 6. An open literal gives the
    // position of the LF itself, not the one behind it.
    std::size_t k = pos + 1;
    while (k < t.size() && t[k] != '"' && t[k] != '\n')
        k += t[k] == '\\' && k + 1 < t.size() && t[k + 1] != '\n' ? 2 : 1;
    return k < t.size() && t[k] == '"' ? k + 1 : k;
}

std::string blank_comments(std::string_view text) {
    std::string out(text);
    const std::size_t n = out.size();
    auto blank = [&](std::size_t from, std::size_t to) {
        for (std::size_t k = from; k < to; ++k)
            if (out[k] != '\n' && out[k] != '\r') out[k] = ' ';
    };
    // Only quotes and slashes start anything: the next of each is found by search.
    std::size_t quote = text.find('"'), slash = text.find('/');
    std::size_t i = 0;
    while (i + 1 < n) {
        // Searched again only once the scan has passed the last hit. A missing byte stays at npos,
        // which is never below i, so the text is not searched for it again.
        if (quote < i) quote = text.find('"', i);
        if (slash < i) slash = text.find('/', i);
        i = std::min(quote, slash);
        if (i == std::string_view::npos || i + 1 >= n) break;
        if (out[i] == '"') {
            i = string_literal_line_end(text, i);
        } else if (out[i] == '/' && out[i + 1] == '*') {
            const std::size_t close = text.find("*/", i + 2);
            const std::size_t end = close == std::string_view::npos ? n : close + 2;
            blank(i, end);
            i = end;
        } else if (out[i] == '/' && out[i + 1] == '/') {
            std::size_t end = text.find('\n', i);
            if (end == std::string_view::npos) end = n;
            for (std::size_t k = i; k < end; ++k) out[k] = ' ';  // a CR before the LF goes too
            i = end;
        } else {
            // A lone slash, such as a division, stays as it is.
            ++i;
        }
    }
    return out;
}

// Keeps the quotes and turns what stands between them into spaces. Comments are not recognised
// here, so a quote inside one would open a literal; blank_comments has to run first where the text
// can hold them.
std::string blank_strings(std::string_view text) {
    std::string out(text);
    for (std::size_t i = text.find('"'); i != std::string_view::npos; i = text.find('"', i)) {
        const std::size_t e = string_literal_line_end(text, i);
        // Leaves out the closing quote: for a literal "ab" at 0, e is 4 and bytes 1 and 2 are
        // blanked. The first test keeps a lone opening quote from being taken for its own closing
        // one.
        const std::size_t inner_end = e > i + 1 && text[e - 1] == '"' ? e - 1 : e;
        for (std::size_t k = i + 1; k < inner_end; ++k)
            if (out[k] != '\r') out[k] = ' ';
        i = e;
    }
    return out;
}

namespace {

// The words of the text and, with `marks`, the positions of its bytes '"', '(', ')' and ';'.
std::vector<LintWord> words_and_marks(std::string_view text, std::vector<std::uint32_t>* marks) {
    // Word bytes and marked bytes: the others are passed over.
    static constexpr std::array<bool, 256> kTaken = [] {
        std::array<bool, 256> t = kWordBytes;
        for (const unsigned char c : {'"', '(', ')', ';'}) t[c] = true;
        return t;
    }();
    std::vector<LintWord> out;
    out.reserve(text.size() / 8);
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        i = skip_eight_spaces(text, i);
        while (i < n && !kTaken[static_cast<unsigned char>(text[i])]) ++i;
        if (i >= n) break;
        const char c = text[i];
        // A word is taken whole, so the bytes inside it are never tested as marks.
        if (is_word_byte(c)) {
            const std::size_t j = word_end(text, i);
            out.push_back({static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(j)});
            i = j;
            continue;
        }
        if (marks && (c == '"' || c == '(' || c == ')' || c == ';')) marks->push_back(static_cast<std::uint32_t>(i));
        ++i;
    }
    return out;
}

}  // namespace

std::vector<LintWord> find_words(std::string_view text) { return words_and_marks(text, nullptr); }

std::vector<std::size_t> line_feeds(std::string_view text) {
    std::vector<std::size_t> out;
    for (std::size_t i = text.find('\n'); i != std::string_view::npos; i = text.find('\n', i + 1)) out.push_back(i);
    return out;
}

namespace {

// begin, end, case, casex, casez, endcase, fork, join, join_any, join_none, if, for, task, final,
// always, always_ff, always_comb, always_latch, initial, specify, program, endprogram, function,
// interface, endinterface (as written), module and endmodule (any case).
bool is_block_word(std::string_view w) {
    // Comparing by length first leaves a few candidates per word. A word added here must go under
    // its own length, or it is never found.
    switch (w.size()) {
        case 2: return w == "if";
        case 3: return w == "end" || w == "for";
        case 4: return w == "case" || w == "task" || w == "fork" || w == "join";
        case 5: return w == "begin" || w == "casex" || w == "casez" || w == "final";
        case 6: return w == "always" || equals_ci(w, "module");
        case 7: return w == "endcase" || w == "initial" || w == "specify" || w == "program";
        case 8: return w == "join_any" || w == "function";
        case 9: return w == "join_none" || w == "always_ff" || w == "interface" || equals_ci(w, "endmodule");
        case 10: return w == "endprogram";
        case 11: return w == "always_comb";
        case 12: return w == "always_latch" || w == "endinterface";
        default: return false;
    }
}

// The kinds the word is listed under, a bit each.
unsigned word_kinds(std::string_view w) {
    using K = LintTextIndex;
    // A word can have several kinds: "begin" is both Block and BeginEnd, while "BEGIN" is only
    // BeginEnd, because the block words other than module and endmodule are matched as written.
    unsigned kinds = is_block_word(w) ? 1u << K::Block : 0u;
    // Reads the first byte, so the word must not be empty.
    switch (lower_byte(w[0])) {
        case 'a':
            if (w == "assign") kinds |= 1u << K::Assign;
            else if (equals_ci(w, "always") || equals_ci(w, "always_comb") || equals_ci(w, "always_ff") ||
                     equals_ci(w, "always_latch"))
                kinds |= 1u << K::Procedure;
            break;
        case 'b': if (equals_ci(w, "begin")) kinds |= 1u << K::BeginEnd; break;
        case 'e':
            if (equals_ci(w, "end")) kinds |= 1u << K::BeginEnd;
            else if (w == "event") kinds |= 1u << K::Event;
            break;
        case 'f': if (w == "final") kinds |= 1u << K::Procedure; break;
        case 'i':
            if (w == "initial") kinds |= 1u << K::Procedure;
            else if (equals_ci(w, "input") || equals_ci(w, "inout")) kinds |= 1u << K::Declaration;
            break;
        case 'l':
            if (equals_ci(w, "localparam")) kinds |= 1u << K::Parameter;
            else if (equals_ci(w, "logic")) kinds |= 1u << K::Declaration;
            break;
        case 'o': if (equals_ci(w, "output")) kinds |= 1u << K::Declaration; break;
        case 'p': if (equals_ci(w, "parameter")) kinds |= 1u << K::Parameter; break;
        case 'r': if (equals_ci(w, "reg")) kinds |= 1u << K::Declaration; break;
        case 's': if (w == "struct") kinds |= 1u << K::StructUnion; break;
        case 't': if (w == "typedef") kinds |= 1u << K::Typedef; break;
        case 'u': if (w == "union") kinds |= 1u << K::StructUnion; break;
        case 'w': if (equals_ci(w, "wire")) kinds |= 1u << K::Declaration; break;
        default: break;
    }
    return kinds;
}

}  // namespace

LintTextIndex index_text(std::string_view text) {
    // The index holds a view of the text, which must outlive it.
    LintTextIndex index{text, {}, {}, line_feeds(text), {}};
    index.words = words_and_marks(text, &index.marks);
    for (std::size_t k = 0; k < index.words.size(); ++k) {
        const LintWord& w = index.words[k];
        // Takes the set bits from the lowest up, clearing one each time: "begin" has bits 1 and 7,
        // so its number goes into two lists. Words are visited in text order, which leaves every
        // list sorted.
        for (unsigned kinds = word_kinds(text.substr(w.pos, w.end - w.pos)); kinds != 0; kinds &= kinds - 1)
            index.kinds[static_cast<std::size_t>(__builtin_ctz(kinds))].push_back(static_cast<std::uint32_t>(k));
    }
    return index;
}

const LintTextIndex& index_of(std::string_view text, const LintModel& model, LintTextIndex& own) {
    // Compares the address and length, not the bytes: an equal text stored elsewhere gets an index
    // of its own. That one is built in the caller's object, which must live as long as the
    // returned reference is used.
    if (text.data() == model.index.text.data() && text.size() == model.index.text.size()) return model.index;
    own = index_text(text);
    return own;
}

LineIndex::LineIndex(std::string_view text) : own_(line_feeds(text)), lfs_(&own_) {}

// Borrows the line feeds of the index when it belongs to this very text, so the index must then
// outlive this object; otherwise it finds its own.
LineIndex::LineIndex(std::string_view text, const LintTextIndex& index) : lfs_(&index.line_feeds) {
    if (text.data() != index.text.data() || text.size() != index.text.size()) {
        own_ = line_feeds(text);
        lfs_ = &own_;
    }
}

int LineIndex::line_of(std::size_t pos) const {
    return static_cast<int>(std::lower_bound(lfs_->begin(), lfs_->end(), pos) - lfs_->begin());
}

std::vector<std::string_view> split_lines_no_cr(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (true) {
        const std::size_t lf = text.find('\n', start);
        std::string_view line = text.substr(start, lf == std::string_view::npos ? std::string_view::npos : lf - start);
        while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // There is one line more than there are line feeds, empty ones included: an empty text
        // gives one empty line, and a text ending in LF gives an empty last line.
        lines.push_back(line);
        if (lf == std::string_view::npos) break;
        start = lf + 1;
    }
    return lines;
}

std::vector<std::string_view> split_lines_no_cr(std::string_view text, const LintTextIndex& index) {
    // Both ways give the same lines; the index only saves searching for the line feeds again.
    if (text.data() != index.text.data() || text.size() != index.text.size()) return split_lines_no_cr(text);
    std::vector<std::string_view> lines;
    lines.reserve(index.line_feeds.size() + 1);
    std::size_t start = 0;
    auto add = [&](std::size_t end) {
        std::string_view line = text.substr(start, end - start);
        while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
    };
    for (const std::size_t lf : index.line_feeds) {
        add(lf);
        start = lf + 1;
    }
    // The rest after the last LF, which is the whole text when there is none.
    add(text.size());
    return lines;
}

// Returns an entry of a static table, so the pointer stays valid, or null for any other word;
// letter case does not matter. Real types have width 0.
const VariableType* variable_type(std::string_view word) {
    static constexpr VariableType kTypes[] = {
        {"bit", 1, true},       {"byte", 8, true},      {"shortint", 16, true}, {"int", 32, true},
        {"longint", 64, true},  {"shortreal", 0, true}, {"integer", 32, false}, {"time", 64, false},
        {"realtime", 0, false}, {"real", 0, false},
    };
    // The shortest words in the table have 3 bytes and the longest 9. This bound and the first
    // letters below must be widened together with the table, or a new entry is never reached.
    if (word.size() < 3 || word.size() > 9) return nullptr;
    switch (lower_byte(word[0])) {
        case 'b': case 's': case 'i': case 'l': case 't': case 'r': break;
        default: return nullptr;
    }
    for (const VariableType& t : kTypes)
        if (equals_ci(word, t.word)) return &t;
    return nullptr;
}

}  // namespace orvane::lint

/*
 * Tells whether a module item may begin at a position by looking only at the text before it, and
 * whether a word is a keyword or a gate. The word lists are sorted into tables once, on first use,
 * and then searched by bisection. OpensItem steps back over blanks to the last character; if that
 * ends a word, the word decides, and if it does not, the label and «bind» checks look further
 * back.
 */
#include "Hierarchy/InstanceSyntax.h"

#include <QLatin1StringView>

#include <algorithm>
#include <vector>

namespace {

// The reserved words of Verilog and SystemVerilog, one table.
constexpr const char* kReserved[] = {
    "accept_on", "alias", "always", "always_comb", "always_ff", "always_latch", "and", "assert", "assign",
    "assume", "automatic", "before", "begin", "bind", "bins", "binsof", "bit", "break", "buf", "bufif0",
    "bufif1", "byte", "case", "casex", "casez", "cell", "chandle", "checker", "class", "clocking", "cmos",
    "config", "const", "constraint", "context", "continue", "cover", "covergroup", "coverpoint", "cross",
    "deassign", "default", "defparam", "design", "disable", "dist", "do", "edge", "else", "end", "endcase",
    "endchecker", "endclass", "endclocking", "endconfig", "endfunction", "endgenerate", "endgroup",
    "endinterface", "endmodule", "endpackage", "endprimitive", "endprogram", "endproperty", "endspecify",
    "endsequence", "endtable", "endtask", "enum", "event", "eventually", "expect", "export", "extends",
    "extern", "final", "first_match", "for", "force", "foreach", "forever", "fork", "forkjoin", "function",
    "generate", "genvar", "global", "highz0", "highz1", "if", "iff", "ifnone", "ignore_bins", "illegal_bins",
    "implements", "implies", "import", "incdir", "include", "initial", "inout", "input", "inside", "instance",
    "int", "integer", "interconnect", "interface", "intersect", "join", "join_any", "join_none", "large", "let",
    "liblist", "library", "local", "localparam", "logic", "longint", "macromodule", "matches", "medium",
    "modport", "module", "nand", "negedge", "nettype", "new", "nexttime", "nmos", "nor", "noshowcancelled",
    "not", "notif0", "notif1", "null", "or", "output", "package", "packed", "parameter", "pmos", "posedge",
    "primitive", "priority", "program", "property", "protected", "pull0", "pull1", "pulldown", "pullup",
    "pulsestyle_ondetect", "pulsestyle_onevent", "pure", "rand", "randc", "randcase", "randsequence", "rcmos",
    "real", "realtime", "ref", "reg", "reject_on", "release", "repeat", "restrict", "return", "rnmos", "rpmos",
    "rtran", "rtranif0", "rtranif1", "s_always", "s_eventually", "s_nexttime", "s_until", "s_until_with",
    "scalared", "sequence", "shortint", "shortreal", "showcancelled", "signed", "small", "soft", "solve",
    "specify", "specparam", "static", "string", "strong", "strong0", "strong1", "struct", "super", "supply0",
    "supply1", "sync_accept_on", "sync_reject_on", "table", "tagged", "task", "this", "throughout", "time",
    "timeprecision", "timeunit", "tran", "tranif0", "tranif1", "tri", "tri0", "tri1", "triand", "trior",
    "trireg", "type", "typedef", "union", "unique", "unique0", "unsigned", "until", "until_with", "untyped",
    "use", "uwire", "var", "vectored", "virtual", "void", "wait", "wait_order", "wand", "weak", "weak0",
    "weak1", "while", "wildcard", "wire", "with", "within", "wor", "xnor", "xor"};

// Each of these words is in kReserved too, so code that turns away reserved words has to ask
// IsGate to let gate instances through.
constexpr const char* kGates[] = {"and",    "nand",   "or",     "nor",      "xor",      "xnor",     "buf",
                                  "not",    "bufif0", "bufif1", "notif0",   "notif1",   "nmos",     "pmos",
                                  "rnmos",  "rpmos",  "cmos",   "rcmos",    "tran",     "rtran",    "tranif0",
                                  "tranif1", "rtranif0", "rtranif1", "pullup", "pulldown"};

using Table = std::vector<QLatin1StringView>;

// The views point into string literals, which live as long as the program, so the table copies no
// characters.
Table Sorted(const char* const* words, std::size_t n) {
    Table t;
    for (std::size_t i = 0; i < n; ++i) t.emplace_back(words[i]);
    // This order has to agree with the comparison in In(), or the binary search would miss words.
    std::sort(t.begin(), t.end(), [](QLatin1StringView a, QLatin1StringView b) { return a.compare(b) < 0; });
    t.erase(std::unique(t.begin(), t.end()), t.end());
    return t;
}

const Table& Reserved() {
    // A local static is initialised once even when several threads make the first call together.
    static const Table t = Sorted(kReserved, std::size(kReserved));
    return t;
}

bool In(const Table& t, QStringView word) {
    // Every table word starts with a lower-case ASCII letter, so "Fifo" or "_x" is answered
    // without a search. The emptiness test guards front().
    if (word.isEmpty() || word.front().unicode() < u'a' || word.front().unicode() > u'z') return false;
    const auto it = std::lower_bound(t.begin(), t.end(), word,
                                     [](QLatin1StringView a, QStringView w) { return QStringView(w).compare(a) > 0; });
    // lower_bound gives the first word not below the one sought: "begins" lands on "bind", so
    // equality must still be checked.
    return it != t.end() && word.compare(*it) == 0;
}

bool IsIdentChar(QChar c) { return c.isLetterOrNumber() || c.isMark() || c == u'_' || c == u'$'; }

// The position of the last non-blank character before `pos`, or -1.
qsizetype Back(QStringView text, qsizetype pos) {
    // A `pos` beyond the end is pulled back to it. In "begin  x" with `pos` at the x, the result
    // is 4, the "n".
    qsizetype i = qMin(pos, text.size()) - 1;
    while (i >= 0 && text.at(i).isSpace()) --i;
    return i;
}

// The word ending at `last` (inclusive): its start.
qsizetype WordStart(QStringView text, qsizetype last) {
    // If `last` is not on an identifier character the result is last + 1, which makes the word
    // empty.
    qsizetype i = last;
    while (i >= 0 && IsIdentChar(text.at(i))) --i;
    return i + 1;
}

// Words after which a block may be labelled with «: name».
bool TakesLabel(QStringView w) {
    // The prefix alone would take a name such as "endpoint"; asking IsReserved as well leaves only
    // keywords such as "endcase" and "endmodule".
    return w == u"begin" || w == u"fork" || w == u"join" || w == u"join_any" || w == u"join_none" ||
           (w.startsWith(u"end") && InstanceSyntax::IsReserved(w));
}

// The colon at `colon` follows a word that takes a label.
bool LabelColon(QStringView text, qsizetype colon) {
    // In "begin : lbl" the word before the colon is "begin", so this is true; in "IDLE : fifo u1
    // (" it is "IDLE", so the colon belongs to a case item.
    const qsizetype last = Back(text, colon);
    if (last < 0 || !IsIdentChar(text.at(last))) return false;
    return TakesLabel(text.mid(WordStart(text, last), last + 1 - WordStart(text, last)));
}

// The statement holding `pos` opens with «bind».
bool InBind(QStringView text, qsizetype pos) {
    // Bounds the cost of looking back in long text; a «bind» further away than this is not found.
    constexpr qsizetype kReach = 1024;
    qsizetype i = pos - 1;
    for (; i >= 0 && pos - i < kReach; --i)
        if (text.at(i) == u';' || text.at(i) == u')') break;
    qsizetype from = i + 1;
    while (from < pos && text.at(from).isSpace()) ++from;
    // The character after the four letters must lie before `pos` and end the word, so "binder"
    // does not count, nor does a «bind» that starts at `pos` itself.
    return text.mid(from, pos - from).startsWith(u"bind") && from + 4 < pos && !IsIdentChar(text.at(from + 4));
}

}  // namespace

bool InstanceSyntax::IsReserved(QStringView word) { return In(Reserved(), word); }

bool InstanceSyntax::IsGate(QStringView word) {
    static const Table t = Sorted(kGates, std::size(kGates));
    return In(t, word);
}

qsizetype InstanceSyntax::ReservedCount() { return qsizetype(Reserved().size()); }

bool InstanceSyntax::OpensItem(QStringView text, qsizetype pos, bool afterAnyName) {
    const qsizetype last = Back(text, pos);
    if (last < 0) return true;
    const QChar c = text.at(last);
    if (c == u';' || c == u')') return true;
    // The second colon of "pkg::" opens nothing, and after a label colon comes the label's name,
    // not an item.
    if (c == u':') return !(last > 0 && text.at(last - 1) == u':') && !LabelColon(text, last);
    // Operators, commas and opening brackets end here.
    if (!IsIdentChar(c)) return false;
    const qsizetype start = WordStart(text, last);
    // Tested ahead of the word checks, since a macro may have any name.
    if (start > 0 && text.at(start - 1) == u'`') return true;  // a macro
    const QStringView word = text.mid(start, last + 1 - start);
    if (word == u"begin" || word == u"else" || word == u"generate" || word == u"default" || word == u"fork" ||
        (word.startsWith(u"end") && IsReserved(word)) || word == u"join" || word == u"join_any" ||
        word == u"join_none")
        return true;
    // A reserved word such as "wire" gets no pass from `afterAnyName` and goes on to the checks
    // below.
    if (afterAnyName && !IsReserved(word)) return true;
    // The word may itself be a label: for "begin : gen_a fifo u1 (" with `pos` at "fifo", the word
    // is "gen_a", and the single colon before it follows "begin".
    const qsizetype before = Back(text, start);
    if (before >= 0 && text.at(before) == u':' && (before == 0 || text.at(before - 1) != u':') &&
        LabelColon(text, before))
        return true;
    // Searching from the start of the word keeps it out of the test: in "bind top fifo u1 (" with
    // `pos` at "fifo", the word is "top" and "bind" is found ahead of it.
    return InBind(text, start);
}

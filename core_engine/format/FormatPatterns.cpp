/*
 * Classifies words as language keywords and hands out the one compiled pattern set. Both word
 * questions go through the same binary search over a constant sorted table, which answers with the
 * entry found or null, so a lookup allocates nothing. The table needs no setup, while the pattern
 * set is built by the first call that asks for it.
 */
#include "format/FormatPatterns.h"

#include <algorithm>
#include <iterator>

namespace orvane {

namespace {

// An entry written with its word alone, such as {"case"}, keeps declares false. The mark is also
// left off wire, reg and logic, although they open declarations: signal_decl reads those lines,
// and the mark stands for declarations the row patterns do not read.
struct Keyword {
    std::string_view word;
    bool declares = false;  // a built-in type or a qualifier that opens a declaration
};

// The keywords of Verilog and SystemVerilog, sorted.
constexpr Keyword kKeywords[] = {
    {"accept_on"}, {"alias"}, {"always"}, {"always_comb"}, {"always_ff"}, {"always_latch"}, {"and"}, {"assert"},
    {"assign"}, {"assume"}, {"automatic", true}, {"before"}, {"begin"}, {"bind"}, {"bins"}, {"binsof"},
    {"bit", true}, {"break"}, {"buf"}, {"bufif0"}, {"bufif1"}, {"byte", true}, {"case"}, {"casex"}, {"casez"},
    {"cell"}, {"chandle", true}, {"checker"}, {"class"}, {"clocking"}, {"cmos"}, {"config"}, {"const", true},
    {"constraint"}, {"context"}, {"continue"}, {"cover"}, {"covergroup"}, {"coverpoint"}, {"cross"}, {"deassign"},
    {"default"}, {"defparam"}, {"design"}, {"disable"}, {"dist"}, {"do"}, {"edge"}, {"else"}, {"end"}, {"endcase"},
    {"endchecker"}, {"endclass"}, {"endclocking"}, {"endconfig"}, {"endfunction"}, {"endgenerate"}, {"endgroup"},
    {"endinterface"}, {"endmodule"}, {"endpackage"}, {"endprimitive"}, {"endprogram"}, {"endproperty"},
    {"endsequence"}, {"endspecify"}, {"endtable"}, {"endtask"}, {"enum"}, {"event", true}, {"eventually"},
    {"expect"}, {"export"}, {"extends"}, {"extern"}, {"final"}, {"first_match"}, {"for"}, {"force"}, {"foreach"},
    {"forever"}, {"fork"}, {"forkjoin"}, {"function"}, {"generate"}, {"genvar", true}, {"global"}, {"highz0"},
    {"highz1"}, {"if"}, {"iff"}, {"ifnone"}, {"ignore_bins"}, {"illegal_bins"}, {"implements"}, {"implies"},
    {"import"}, {"incdir"}, {"include"}, {"initial"}, {"inout"}, {"input"}, {"inside"}, {"instance"}, {"int", true},
    {"integer", true}, {"interconnect", true}, {"interface"}, {"intersect"}, {"join"}, {"join_any"}, {"join_none"},
    {"large"}, {"let"}, {"liblist"}, {"library"}, {"local", true}, {"localparam"}, {"logic"}, {"longint", true},
    {"macromodule"}, {"matches"}, {"medium"}, {"modport"}, {"module"}, {"nand"}, {"negedge"}, {"nettype"}, {"new"},
    {"nexttime"}, {"nmos"}, {"nor"}, {"noshowcancelled"}, {"not"}, {"notif0"}, {"notif1"}, {"null"}, {"or"},
    {"output"}, {"package"}, {"packed"}, {"parameter"}, {"pmos"}, {"posedge"}, {"primitive"}, {"priority"},
    {"program"}, {"property"}, {"protected", true}, {"pull0"}, {"pull1"}, {"pulldown"}, {"pullup"},
    {"pulsestyle_ondetect"}, {"pulsestyle_onevent"}, {"pure"}, {"rand", true}, {"randc", true}, {"randcase"},
    {"randsequence"}, {"rcmos"}, {"real", true}, {"realtime", true}, {"ref"}, {"reg"}, {"reject_on"}, {"release"},
    {"repeat"}, {"restrict"}, {"return"}, {"rnmos"}, {"rpmos"}, {"rtran"}, {"rtranif0"}, {"rtranif1"}, {"s_always"},
    {"s_eventually"}, {"s_nexttime"}, {"s_until"}, {"s_until_with"}, {"scalared"}, {"sequence"}, {"shortint", true},
    {"shortreal", true}, {"showcancelled"}, {"signed"}, {"small"}, {"soft"}, {"solve"}, {"specify"}, {"specparam"},
    {"static", true}, {"string", true}, {"strong"}, {"strong0"}, {"strong1"}, {"struct"}, {"super"},
    {"supply0", true}, {"supply1", true}, {"sync_accept_on"}, {"sync_reject_on"}, {"table"}, {"tagged"}, {"task"},
    {"this"}, {"throughout"}, {"time", true}, {"timeprecision"}, {"timeunit"}, {"tran"}, {"tranif0"}, {"tranif1"},
    {"tri", true}, {"tri0", true}, {"tri1", true}, {"triand", true}, {"trior", true}, {"trireg", true}, {"type"},
    {"typedef"}, {"union"}, {"unique"}, {"unique0"}, {"unsigned"}, {"until"}, {"until_with"}, {"untyped"}, {"use"},
    {"uwire", true}, {"var", true}, {"vectored"}, {"virtual", true}, {"void"}, {"wait"}, {"wait_order"},
    {"wand", true}, {"weak"}, {"weak0"}, {"weak1"}, {"while"}, {"wildcard"}, {"wire"}, {"with"}, {"within"},
    {"wor", true}, {"xnor"}, {"xor"},
};

// The search works only while the table stays in byte order, where digits come before the
// underscore and the underscore before lower-case letters: s_until_with stands ahead of scalared.
// An entry put elsewhere can be missed or hide others. Case counts, so "Wire" is not found, though
// many of the patterns ignore case.
const Keyword* find_keyword(std::string_view word) {
    const auto it = std::lower_bound(std::begin(kKeywords), std::end(kKeywords), word,
                                     [](const Keyword& k, std::string_view w) { return k.word < w; });
    // The search gives the first entry not less than the word, which need not be the word itself:
    // "bits" lands on break and yields null. A word sorted behind xor lands on the end, so that
    // test must come before the entry is read.
    return it != std::end(kKeywords) && it->word == word ? it : nullptr;
}

}  // namespace

bool is_keyword(std::string_view word) { return find_keyword(word) != nullptr; }

bool opens_declaration(std::string_view word) {
    const Keyword* k = find_keyword(word);
    // A plain name such as state_t has no entry and a keyword such as begin has an unmarked one;
    // both give false, while int gives true.
    return k != nullptr && k->declares;
}

const FormatPatterns& Patterns() {
    static const FormatPatterns patterns;
    return patterns;
}

}  // namespace orvane

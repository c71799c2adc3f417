/*
 * Classifies single words of Verilog text and tells which arguments a system task writes. The word
 * lists are built on first use from space-separated literals through WordSet, whose sets ignore
 * ASCII case; tests that want the exact lower-case spelling add IsLower to the lookup. The
 * argument masks sit in one shared hash that WrittenArguments and UpdatedArguments both read.
 */
#include "Tools/UsageWords.h"

#include "Tools/SystemVerilogSupport.h"

#include <QHash>
#include <QStringList>

namespace {

const AsciiFoldSet& Keywords() {
    static const AsciiFoldSet s = [] {
        AsciiFoldSet all = UsageWords::WordSet(
            "always and assign automatic begin buf bufif0 bufif1 case casex casez cell cmos config deassign "
            "default defparam design disable edge else end endcase endconfig endfunction endgenerate endmodule "
            "endprimitive endspecify endtable endtask event for force forever fork function generate genvar "
            "highz0 highz1 if ifnone incdir include initial inout input instance integer join large liblist "
            "library localparam macromodule medium module nand negedge nmos nor noshowcancelled not notif0 "
            "notif1 or output parameter pmos posedge primitive pull0 pull1 pulldown pullup pulsestyle_onevent "
            "pulsestyle_ondetect rcmos real realtime reg release repeat rnmos rpmos rtran rtranif0 rtranif1 "
            "scalared showcancelled signed small specify specparam strong0 strong1 supply0 supply1 table task "
            "time tran tranif0 tranif1 tri tri0 tri1 triand trior trireg unsigned use uwire vectored wait wand "
            "weak0 weak1 while wire wor xnor xor always_comb always_ff always_latch logic bit byte shortint int "
            "longint enum struct typedef package endpackage import interface endinterface modport program "
            "endprogram class endclass virtual extends const static protected local rand randc ref continue "
            "break return do foreach unique priority true false null");
        // The SystemVerilog words come from the support module, so a word added there becomes a
        // keyword here without a change to the literal.
        all.insert(SystemVerilogSupport::Words().begin(), SystemVerilogSupport::Words().end());
        return all;
    }();
    return s;
}

// Bits of the argument positions that a system task writes, and of those it also reads.
struct Written {
    // -1 has every bit set, the first two included, so it has to be told apart from a plain mask
    // before single bits are tested.
    int Bits = 0;
    int Updated = 0;
};

const QHash<QString, Written>& WrittenTable() {
    static const QHash<QString, Written> t = [] {
        QHash<QString, Written> h;
        const auto add = [&h](const char* names, int bits, int updated) {
            // This split keeps empty parts, so a doubled space in a list would enter an empty
            // name. The keys are case-sensitive, unlike the word sets.
            for (const QString& n : QString::fromLatin1(names).split(u' ')) h.insert(n, {bits, updated});
        };
        add("cast fread fgets sformat swrite swriteb swriteo swriteh", 1, 0);
        add("value$plusargs readmemh readmemb ferror", 2, 0);
        add("fscanf sscanf", -1, 0);
        add("random dist_uniform dist_normal dist_exponential dist_poisson dist_chi_square dist_t dist_erlang",
            1, 1);
        // Timing checks: the notifier, and the delayed reference and data signals.
        add("setuphold recrem", (1 << 4) | (1 << 7) | (1 << 8), 0);
        add("setup hold recovery removal skew timeskew width", 1 << 3, 0);
        add("period", 1 << 2, 0);
        add("fullskew nochange", 1 << 4, 0);
        return h;
    }();
    return t;
}

}  // namespace

// Skipping empty parts lets a piece of a split literal end in a space without adding an empty
// word, which would make an empty text count as a member.
AsciiFoldSet UsageWords::WordSet(const char* words) {
    const QStringList list = QString::fromLatin1(words).split(u' ', Qt::SkipEmptyParts);
    return AsciiFoldSet(list.begin(), list.end());
}

bool UsageWords::IsKeyword(QStringView w) { return Keywords().contains(w); }

// Only A to Z make it false; digits, underscores and an empty text pass, so it narrows a set
// lookup and proves nothing about a word by itself.
bool UsageWords::IsLower(QStringView w) {
    for (QChar c : w)
        if (c >= u'A' && c <= u'Z') return false;
    return true;
}

// The set alone would accept Wire or REG; Verilog is case-sensitive, so those are ordinary names
// and IsLower turns them away.
bool UsageWords::IsDeclKeyword(QStringView w) {
    static const AsciiFoldSet s = WordSet(
        "wire reg logic localparam parameter integer genvar real realtime time bit byte int shortint longint "
        "event tri wand wor supply0 supply1 uwire tri0 tri1 triand trior trireg shortreal string");
    return s.contains(w) && IsLower(w);
}

bool UsageWords::IsDirective(QStringView w) {
    static const AsciiFoldSet s = WordSet(
        "define undef undefineall ifdef ifndef elsif else endif include timescale default_nettype resetall "
        "celldefine endcelldefine unconnected_drive nounconnected_drive pragma line begin_keywords end_keywords "
        "default_decay_time default_trireg_strength delay_mode_distributed delay_mode_path delay_mode_unit "
        "delay_mode_zero protect endprotect");
    return s.contains(w);
}

bool UsageWords::IsPrimitive(QStringView w) {
    static const AsciiFoldSet s = WordSet(
        "and nand or nor xor xnor buf not bufif0 bufif1 notif0 notif1 pullup pulldown tran tranif0 tranif1 "
        "rtran rtranif0 rtranif1 nmos pmos rnmos rpmos cmos rcmos");
    return s.contains(w) && IsLower(w);
}

bool UsageWords::IsQueryFunction(QStringView w) {
    static const AsciiFoldSet s =
        WordSet("bits size left right high low increment dimensions unpacked_dimensions typename");
    return s.contains(w) && IsLower(w);
}

// The lookup needs the exact spelling; an unknown word yields 0, the same answer as a task that
// writes nothing.
int UsageWords::WrittenArguments(QStringView w) {
    const auto it = WrittenTable().constFind(w.toString());
    return it == WrittenTable().cend() ? 0 : it->Bits;
}

int UsageWords::UpdatedArguments(QStringView w) {
    const auto it = WrittenTable().constFind(w.toString());
    return it == WrittenTable().cend() ? 0 : it->Updated;
}

// Holds the same twelve names as the timing rows of WrittenTable, so a check added to one belongs
// in the other too.
bool UsageWords::IsTimingCheck(QStringView w) {
    static const AsciiFoldSet s =
        WordSet("setuphold recrem setup hold recovery removal skew timeskew width period fullskew nochange");
    return s.contains(w) && IsLower(w);
}

bool UsageWords::IsParameterKind(QStringView w) {
    return Is(w, "parameter") || Is(w, "localparam") || Is(w, "genvar");
}

bool UsageWords::IsAlwaysWord(QStringView w) {
    return Is(w, "always") || Is(w, "initial") || Is(w, "final") || Is(w, "always_ff") || Is(w, "always_comb") ||
           Is(w, "always_latch");
}

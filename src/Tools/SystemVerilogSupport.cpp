/*
 * Tells whether a word is a SystemVerilog keyword or one of its always forms, by lookup in word
 * sets that are built from space-separated lists on first use and then kept.
 */
#include "Tools/SystemVerilogSupport.h"

#include <QStringList>

namespace {

// Skipping empty parts lets a list end in a space or hold two in a row.
AsciiFoldSet WordSet(const char* words) {
    const QStringList list = QString::fromLatin1(words).split(u' ', Qt::SkipEmptyParts);
    return AsciiFoldSet(list.begin(), list.end());
}

const AsciiFoldSet& AlwaysWords() {
    static const AsciiFoldSet s = WordSet("always_ff always_comb always_latch");
    return s;
}

}  // namespace

// The literals join into one string, so the space ending each line but the last keeps "realtime"
// and "interface" apart.
const AsciiFoldSet& SystemVerilogSupport::Words() {
    static const AsciiFoldSet s = WordSet(
        // always keywords
        "always_ff always_comb always_latch "
        // data types
        "logic bit byte shortint int longint real shortreal string event chandle void integer time realtime "
        // other keywords
        "interface endinterface modport clocking endclocking class endclass virtual extends super this package "
        "endpackage import export program endprogram property endproperty assert assume cover sequence "
        "endsequence foreach do break continue return inside dist wildcard unique priority rand randc "
        "constraint new delete size name num union packed");
    return s;
}

bool SystemVerilogSupport::IsSvKeyword(QStringView word) {
    return !word.isEmpty() && Words().contains(word);
}

bool SystemVerilogSupport::IsSvAlwaysBlock(QStringView word) {
    return !word.isEmpty() && AlwaysWords().contains(word);
}

#pragma once

#include <QStringView>

// What an instantiation is made of, as both instance scans read it: the words that cannot name
// its module or instance, and the places where one can begin. Words are compared as written:
// Verilog keywords are lower case and names are case-sensitive, so "Else" or "Cover" is a name.
class InstanceSyntax {
public:
    // A reserved word of Verilog or SystemVerilog.
    static bool IsReserved(QStringView word);
    // A gate or switch primitive: a reserved word that is instantiated as a module is.
    static bool IsGate(QStringView word);
    // Whether a module item may begin at `pos` of cleaned text (comments and strings blanked):
    // at the start, after «;», after «)» (a generate condition, an attribute, a macro's
    // arguments), after the «:» of a case item, after a block word («begin», «else», «end»,
    // «generate», «default», «fork»…) or a block's label, after a macro, or after the target of «bind».
    // Not after any other word («function my_t f (», «begin : lbl task_call (»), an operator,
    // «::», «,» or an opening bracket. `afterAnyName`: after any word that is not reserved too
    // (a reading of whole lines, which takes what a broken line before leaves open).
    static bool OpensItem(QStringView text, qsizetype pos, bool afterAnyName = false);
    // The number of reserved words (for tests).
    static qsizetype ReservedCount();
};

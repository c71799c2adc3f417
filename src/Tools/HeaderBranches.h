#pragma once

#include <QString>
#include <QStringList>

// A module header may declare ports inside `ifdef / `ifndef / `elsif / `else branches (one board
// or another). The variants are the text under the settings of the macros those directives test:
// the text as written first, then each setting, so that every branch is read in one of them.
class HeaderBranches {
public:
    // Macro names up to this many are set in every combination; with more, each is set alone
    // against all the others set and unset.
    static constexpr int kCombinedNames = 6;

    // The macro names the conditional directives test before the first "endmodule", in order:
    // those of the conditionals that hold a port declaration (input, output, inout) inside.
    static QStringList TestedNames(const QString& text);
    // The text as written, then one text per setting (at least one when a name is tested).
    static QStringList Variants(const QString& text);
};

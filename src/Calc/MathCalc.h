#pragma once

#include <QString>
#include <QStringList>

#include <gmpxx.h>

// The Math Calc report: one block per non-blank line with its value rows and worked lines.
class MathCalc {
public:
    // Never fails: a line that cannot be evaluated shows its failure inside its block.
    static QString Calculate(const QString& text, int paneWidth);

    // ---- shared by both reports ----
    // The label right-aligned in 8 characters, " : ", the value.
    static QString Row(const QString& label, const QString& value);
    // Four CR LF, then every line behind the centring indent, each ending with CR LF.
    static QString Assemble(const QStringList& lines, int paneWidth);
    // The rounded width of the value (at least the declared width when one is given), widened to
    // the rounded signed width when a negative value would not fit it.
    static int ReportWidth(const mpz_class& value, int declared);
};

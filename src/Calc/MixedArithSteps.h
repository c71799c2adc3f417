#pragma once

#include <gmpxx.h>

#include <QString>
#include <QStringList>

#include <optional>

// Worked steps of a mixed expression: the token list is rewritten one step at a time in the order of
// precedence, one line per step. Display radix 10 writes decimal or real numbers, 16 hexadecimal
// digits, any other radix binary digits.
class MixedArithSteps {
public:
    // The display radix of an integer expression written in decimal: exact integers as the integer
    // evaluator works them (~ the complement, / truncating, % its remainder). Radix 10 works in doubles.
    static constexpr int kExactDecimal = -10;
    // Lines shown at most; the rest are counted in one last line "… (N more steps)".
    static constexpr int kMaxLines = 200;

    // The lines " " + expression, "=" + each step, the last one "=" + the result (resultText for
    // radix 10 and kExactDecimal, value in the radix otherwise). False with no lines for a single
    // operation, an expression the tokens do not cover, any evaluation error, or a step that
    // reduces nothing.
    static bool TryGenerate(const QString& expression, int radix, const QString& resultText, const mpz_class& value,
                            QStringList& steps);
    // How many more Step calls the tokens take to one token, counted from their structure without
    // evaluating; nullopt where stepping would fail on the structure.
    static std::optional<qsizetype> RemainingSteps(const QStringList& tokens);

    // One visible step; false when it left the tokens unchanged. Errors throw EvalError.
    static bool Step(QStringList& tokens, int radix);
    static void ReduceRange(QStringList& tokens, qsizetype open, qsizetype close, int radix);
    static bool ReduceFuncs(QStringList& tokens, int radix);
    // True when it merged anything.
    static bool MergeUnary(QStringList& tokens, int radix);
    static bool ReduceChain(QStringList& tokens, int radix);
    // Levels: 1 {* / %}, 2 {+ - << >>}, 3 {& ^ |}.
    static bool ReduceLevel(QStringList& tokens, int radix, int level);
    static bool ReduceLeftmost(QStringList& tokens, int radix, int level);
    static void EvalOp(QStringList& tokens, qsizetype i, int radix);
    static QString Negate(const QString& token, int radix);
    static void NormalizeAtoms(QStringList& tokens, int radix);
    static mpz_class ValInt(const QString& token, int radix);
    static double Val(const QString& token, int radix);
    static QString FormatInt(const mpz_class& value, int radix);
    static QString Format(double x, int radix);
    // One of + - * / % ** & | ^ << >>.
    static bool IsOp(const QString& token);
};

#pragma once

#include "Calc/RadixValue.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

// The calculator's expression evaluator: exact integers with Verilog and C literals, and doubles with
// constants and functions. Stateless; every failure throws EvalError with the message to show.
class MathExprParser {
public:
    // ---- integer side ----
    static RadixValue Evaluate(const QString& expression);
    // The same, and for text written in plain decimal numbers only (as the real side reads it) the
    // value its divisions give with their fractions kept (7/2 is 7/2, 7/2*2 is 7), where it differs
    // from the integer value: bitwise operators, shifts and % take the integer part of a fraction,
    // and ** an integral exponent. None where it does not differ or cannot be had exactly.
    static RadixValue Evaluate(const QString& expression, std::optional<mpq_class>& quotient);
    // Verilog literals, C literals, decimal numbers with U/L suffixes and operators; anything else
    // is skipped.
    static QStringList Tokenize(const QString& expression);
    // The prefix negation that PreprocessUnary writes where a unary minus is not merged into a number.
    static inline const QString kNegate = QStringLiteral("neg");
    // Merges a unary minus into the number after it; before a group or a power base it becomes
    // kNegate, which binds below ** and above * / %.
    static QStringList PreprocessUnary(const QStringList& tokens);
    // True when the integer tokens cover every character but blanks: the text is the integer
    // side's to evaluate (nothing of it would be skipped).
    static bool IsIntegerText(const QString& expression);
    // The radix all number tokens share (10 when none names one); a plain one-digit number that reads
    // the same in the named radix shares it (8'hFF + 1). A conflict throws.
    static int DetectRadix(const QStringList& tokens);
    // The largest declared width, 0 for none; a width above the bound throws.
    static int DetectWidth(const QStringList& tokens);
    static QString GetRadixName(int radix);
    static mpz_class ParseNum(const QString& token, int radix);
    static mpz_class Eval(const QStringList& tokens, int radix);
    // Precedence level of an operator key (~ p n * / % + - < > & ^ |), 0 for anything else.
    static int Level(QChar op);

    // ---- real side ----
    static double EvaluateReal(const QString& expression);
    // False only for text EvaluateReal certainly rejects: a character outside its tokens, or a run of
    // letters that names no function or constant. A cheap test before the call.
    static bool CouldBeReal(const QString& expression);
    // Constants and function calls replaced by their values as number text.
    static QString ExpandFunctions(const QString& expression);
    static double EvalDouble(const QStringList& tokens);
    static int64_t Gcd(int64_t a, int64_t b);
    static double Comb(int n, int k);
    static double Perm(int n, int k);
    static double Factorial(int n);
    // The product 2 × 3 × ... × n without range checks; 1 below 2.
    static double FactorialRaw(int n);

    // ---- column layouts (rule character U+2500); empty lists where a layout does not apply ----
    // A layout is drawn only when the shown operator on the shown operands (with the ~ and minus
    // written before them) gives the whole expression's value; otherwise, and on any failure, none.
    static bool IsBitwise(const QString& expression);
    static QStringList BitwiseVertical(const QString& expression);
    static bool IsShift(const QString& expression);
    static QStringList ShiftVertical(const QString& expression);
    // The first comb/perm/C/P call: name "comb" or "perm" and its two arguments.
    static bool TryGetCombPerm(const QString& expression, QString& name, int& n, int& k);
    static QStringList CombVertical(int n, int k, double value);
    static QStringList PermVertical(int n, int k, double value);
};

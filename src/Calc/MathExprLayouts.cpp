// The column layouts of MathExprParser: bitwise rows, shifts and the combinatorics formulas.
#include "Calc/MathExprParser.h"

#include "Calc/BigIntOps.h"
#include "Calc/EvalError.h"
#include "Calc/MathCalc.h"
#include "Calc/NumConvert.h"
#include "Calc/NumberFormat.h"
#include "Calc/RadixConverter.h"

#include <QRegularExpression>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

// The line character drawn between the operand rows and the result row.
const QChar kRule(0x2500);

// The radix the tokens share; none for a conflict.
std::optional<int> SharedRadix(const QStringList& tokens) {
    // DetectRadix reports mixed radices by throwing. Here that only means there is no layout to
    // draw, so it becomes an empty optional.
    try {
        return MathExprParser::DetectRadix(tokens);
    } catch (const EvalError&) {
        return std::nullopt;
    }
}

// Compares whole tokens instead of searching the text, so an operator counts only as the tokenizer
// cut it. One occurrence anywhere is enough, even inside a group.
bool Yields(const QString& expression, std::initializer_list<const char16_t*> ops) {
    const QStringList tokens = MathExprParser::Tokenize(expression);
    return std::any_of(ops.begin(), ops.end(), [&](const char16_t* op) { return tokens.contains(QString::fromUtf16(op)); });
}

// Drops the two leading characters and the grouping underscores, so that digits of equal weight
// stand in the same column.
QString BareBin(const mpz_class& v, int width) { return RadixConverter::ToBin(v, width).mid(2).remove(u'_'); }

QString Dec(const mpz_class& v) { return QString::fromStdString(v.get_str(10)); }

}  // namespace

bool MathExprParser::IsBitwise(const QString& expression) { return Yields(expression, {u"&", u"|", u"^"}); }

bool MathExprParser::IsShift(const QString& expression) { return Yields(expression, {u"<<", u">>"}); }

namespace {

// The operands of a layout in order, each with the ~ and minus written straight before it; a
// prefix before a group is dropped (the value check then decides). `op` is the last operator of
// `ops` met.
struct Operands {
    QString op;
    std::vector<mpz_class> values;
    std::vector<bool> afterOp;  // whether an operator of the layout came before the operand
};

std::optional<Operands> ReadOperands(const QStringList& tokens, std::initializer_list<const char16_t*> ops) {
    const std::optional<int> radix = SharedRadix(tokens);
    if (!radix) return std::nullopt;
    static const QStringList kOperators = {"+", "-", "*", "/", "%", "&", "|", "^", "<<", ">>", "**"};
    Operands out;
    QString prefixes;  // 'n' and '~', outermost first
    for (const QString& t : tokens) {
        // The layout's own operators are tested first; the other operators are skipped further
        // down, and the value check in the callers catches whatever that loses.
        if (std::any_of(ops.begin(), ops.end(), [&](const char16_t* o) { return t == QStringView(o); })) {
            out.op = t;
        } else if (t == u"~") {
            prefixes += u'~';
        } else if (t == MathExprParser::kNegate) {
            prefixes += u'n';
        } else if (t == u"(") {
            prefixes.clear();
        } else if (t == u")" || kOperators.contains(t)) {
            continue;
        } else {
            mpz_class v = MathExprParser::ParseNum(t, *radix);
            // The last prefix written stands nearest to the number and is applied first: a ~
            // followed by a minus before 5 negates 5 and then inverts the bits of -5.
            for (qsizetype i = prefixes.size() - 1; i >= 0; --i)
                v = prefixes[i] == u'~' ? BigIntOps::Not(v) : mpz_class(-v);
            prefixes.clear();
            out.values.push_back(std::move(v));
            // op is not cleared once set, so every operand after the first layout operator is
            // marked, not just the next one.
            out.afterOp.push_back(!out.op.isEmpty());
        }
    }
    return out;
}

// A width that holds the value, as a signed value when it is negative (the report's rows' width).
int Holding(const mpz_class& v) { return MathCalc::ReportWidth(v, 0); }

}  // namespace

// Gives four rows (first operand, operator with second operand, rule, result), or an empty list
// when the expression is not simply two operands and one operator in effect, or cannot be
// evaluated.
QStringList MathExprParser::BitwiseVertical(const QString& expression) {
    try {
        const QStringList tokens = PreprocessUnary(Tokenize(expression));
        const std::optional<Operands> in = ReadOperands(tokens, {u"&", u"|", u"^"});
        if (!in || in->op.isEmpty() || in->values.size() < 2) return {};
        const RadixValue r = Evaluate(expression);
        const mpz_class& a = in->values[0];
        const mpz_class& b = in->values[1];
        // The rows show just the first two operands, so they must give the value of the whole
        // expression. In (2 + 3) & 1 the operands read are 2, 3 and 1; 2 & 3 is 2 but the
        // expression is 1, so no layout is drawn.
        if (BigIntOps::Apply(static_cast<char>(in->op[0].unicode()), a, b) != r.Value) return {};
        // One width for all three numbers keeps the columns aligned. It covers the widest value
        // and any width declared in a literal.
        const int w = std::max({Holding(r.Value), Holding(a), Holding(b), r.Width});
        const QString first = BareBin(a, w);
        // The rule is two characters longer than the digits because the operator and its space, or
        // two blanks, stand before each number.
        return {QStringLiteral("  ") + first, in->op + QStringLiteral(" ") + BareBin(b, w),
                QString(first.size() + 2, kRule), QStringLiteral("  ") + BareBin(r.Value, w)};
    } catch (const EvalError&) {
        return {};
    }
}

QStringList MathExprParser::ShiftVertical(const QString& expression) {
    try {
        const QStringList tokens = PreprocessUnary(Tokenize(expression));
        const std::optional<Operands> in = ReadOperands(tokens, {u"<<", u">>"});
        if (!in || in->op.isEmpty() || in->values.empty()) return {};
        // x is the first operand, c the first one after a shift operator.
        const mpz_class& x = in->values[0];
        // The search starts at the second operand, since the first is x. Adding 1 to begin()
        // relies on the check above that there is at least one operand.
        const auto after = std::find(in->afterOp.begin() + 1, in->afterOp.end(), true);
        if (after == in->afterOp.end()) return {};
        const mpz_class& c = in->values[static_cast<size_t>(after - in->afterOp.begin())];
        const mpz_class y = in->op == u"<<" ? BigIntOps::ShiftLeft(x, c) : BigIntOps::ShiftRight(x, c);
        // As in BitwiseVertical, the two operands must account for the whole expression: (1 + 2)
        // << 3 would be drawn as 1 << 3 = 8 while its value is 24, so it is turned down.
        if (y != Evaluate(expression).Value) return {};
        const int w = std::max({DetectWidth(tokens), Holding(x), Holding(y)});
        const QString o = RadixConverter::ToBin(x, w);
        const QString t = RadixConverter::ToBin(y, w);
        // Counts the binary digits alone, without the two leading characters and the underscores.
        const qsizetype n = o.size() - 2 - o.count(u'_');
        return {QStringLiteral("  ") + o + QStringLiteral("  (") + Dec(x) + QStringLiteral(")"),
                in->op + QStringLiteral(" ") + Dec(c), QString(n + 4, kRule),
                QStringLiteral("  ") + t + QStringLiteral("  (") + Dec(y) + QStringLiteral(")")};
    } catch (const EvalError&) {
        return {};
    }
}

// Finds the first call in the text whose arguments hold no parentheses. Without a match it returns
// false and leaves name, n and k untouched. The arguments may be expressions, so EvaluateReal can
// throw from here.
bool MathExprParser::TryGetCombPerm(const QString& expression, QString& name, int& n, int& k) {
    static const QRegularExpression call(QStringLiteral("(comb|perm|C|P)\\(([^()]+),([^()]+)\\)"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = call.match(expression);
    if (!m.hasMatch()) return false;
    name = m.captured(1).toLower();
    // The short spellings are folded into the long ones, so callers have only comb and perm to
    // tell apart.
    if (name == u"c") name = QStringLiteral("comb");
    if (name == u"p") name = QStringLiteral("perm");
    n = NumConvert::ToInt32(EvaluateReal(m.captured(2)));
    k = NumConvert::ToInt32(EvaluateReal(m.captured(3)));
    return true;
}

namespace {

// The argument is 64 bits wide because n - k can leave the int range; it is clamped before the
// call. FactorialRaw gives 1 for negative numbers, and 20! is the largest factorial that fits
// int64_t.
int64_t FactorialAsInt(int64_t n) {
    const int clamped = static_cast<int>(std::clamp<int64_t>(n, INT32_MIN, INT32_MAX));
    return NumConvert::ToInt64(MathExprParser::FactorialRaw(clamped));
}

QString Num(int64_t v) { return QString::number(v); }

}  // namespace

// Writes the formula, the factorials, the multiplied denominator and the result. C(5,2) runs
// through 120 / (2 × 6) and 120 / 12 to 10. The last line prints the value passed in; it is not
// worked out from the factorials shown.
QStringList MathExprParser::CombVertical(int n, int k, double value) {
    const int64_t a = FactorialAsInt(n);
    const int64_t b = FactorialAsInt(k);
    const int64_t c = FactorialAsInt(int64_t{n} - k);
    // Multiplied as unsigned because overflow there wraps, while signed overflow would be
    // undefined behaviour.
    const auto product = static_cast<int64_t>(static_cast<uint64_t>(b) * static_cast<uint64_t>(c));
    const QString ns = Num(n);
    const QString ks = Num(k);
    return {QStringLiteral("C(") + ns + u',' + ks + QStringLiteral(") = ") + ns + QStringLiteral("! / (") + ks +
                QStringLiteral("! × (") + ns + u'-' + ks + QStringLiteral(")!)"),
            QStringLiteral("       = ") + Num(a) + QStringLiteral(" / (") + Num(b) + QStringLiteral(" × ") + Num(c) +
                QStringLiteral(")"),
            QStringLiteral("       = ") + Num(a) + QStringLiteral(" / ") + Num(product),
            QStringLiteral("       = ") + NumberFormat::General(value)};
}

// The same scheme with a single factorial below the line: P(5,2) shows 120 / 6 and then the value
// passed in, 20.
QStringList MathExprParser::PermVertical(int n, int k, double value) {
    const QString ns = Num(n);
    const QString ks = Num(k);
    return {QStringLiteral("P(") + ns + u',' + ks + QStringLiteral(") = ") + ns + QStringLiteral("! / (") + ns + u'-' +
                ks + QStringLiteral(")!"),
            QStringLiteral("       = ") + Num(FactorialAsInt(n)) + QStringLiteral(" / ") +
                Num(FactorialAsInt(int64_t{n} - k)),
            QStringLiteral("       = ") + NumberFormat::General(value)};
}

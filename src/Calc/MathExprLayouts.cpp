// The column layouts of MathExprParser: bitwise rows, shifts and the combinatorics formulas.
#include "Calc/MathExprParser.h"

#include "Calc/BigIntOps.h"
#include "Calc/EvalError.h"
#include "Calc/NumConvert.h"
#include "Calc/NumberFormat.h"
#include "Calc/RadixConverter.h"

#include <QRegularExpression>

#include <algorithm>
#include <optional>

namespace {

const QChar kRule(0x2500);

// The radix the tokens share; none for a conflict.
std::optional<int> SharedRadix(const QStringList& tokens) {
    try {
        return MathExprParser::DetectRadix(tokens);
    } catch (const EvalError&) {
        return std::nullopt;
    }
}

bool Yields(const QString& expression, std::initializer_list<const char16_t*> ops) {
    const QStringList tokens = MathExprParser::Tokenize(expression);
    return std::any_of(ops.begin(), ops.end(), [&](const char16_t* op) { return tokens.contains(QString::fromUtf16(op)); });
}

int Rounded(const mpz_class& v) { return RadixConverter::RoundedWidth(RadixConverter::ActualWidth(v)); }

QString BareBin(const mpz_class& v, int width) { return RadixConverter::ToBin(v, width).mid(2).remove(u'_'); }

QString Dec(const mpz_class& v) { return QString::fromStdString(v.get_str(10)); }

}  // namespace

bool MathExprParser::IsBitwise(const QString& expression) { return Yields(expression, {u"&", u"|", u"^"}); }

bool MathExprParser::IsShift(const QString& expression) { return Yields(expression, {u"<<", u">>"}); }

QStringList MathExprParser::BitwiseVertical(const QString& expression) {
    const QStringList tokens = Tokenize(expression);
    const std::optional<int> radix = SharedRadix(tokens);
    if (!radix) return {};
    QString op;
    std::vector<mpz_class> operands;
    for (const QString& t : tokens) {
        if (t == u"&" || t == u"|" || t == u"^") {
            op = t;
        } else if (t != u"(" && t != u")" && t != u"~") {
            operands.push_back(ParseNum(t, *radix));
        }
    }
    if (op.isEmpty() || operands.size() < 2) return {};
    const RadixValue r = Evaluate(expression);
    const mpz_class& a = operands[0];
    const mpz_class& b = operands[1];
    if (BigIntOps::Apply(static_cast<char>(op[0].unicode()), a, b) != r.Value) return {};
    const int w = std::max({Rounded(r.Value), Rounded(a), Rounded(b), r.Width});
    const QString first = BareBin(a, w);
    return {QStringLiteral("  ") + first, op + QStringLiteral(" ") + BareBin(b, w),
            QString(first.size() + 2, kRule), QStringLiteral("  ") + BareBin(r.Value, w)};
}

QStringList MathExprParser::ShiftVertical(const QString& expression) {
    const QStringList tokens = Tokenize(expression);
    const std::optional<int> radix = SharedRadix(tokens);
    if (!radix) return {};
    QString op;
    std::optional<mpz_class> x;
    std::optional<mpz_class> c;
    for (const QString& t : tokens) {
        if (t == u"<<" || t == u">>") {
            op = t;
        } else if (t == u"(" || t == u")" || t == u"~") {
            continue;
        } else if (!x) {
            x = ParseNum(t, *radix);
        } else if (!op.isEmpty() && !c) {
            c = ParseNum(t, *radix);
        }
    }
    if (op.isEmpty() || !x || !c) return {};
    const mpz_class y = op == u"<<" ? BigIntOps::ShiftLeft(*x, *c) : BigIntOps::ShiftRight(*x, *c);
    const int w = std::max(DetectWidth(tokens), Rounded(std::max(*x, y)));
    const QString o = RadixConverter::ToBin(*x, w);
    const QString t = RadixConverter::ToBin(y, w);
    const qsizetype n = o.size() - 2 - o.count(u'_');
    return {QStringLiteral("  ") + o + QStringLiteral("  (") + Dec(*x) + QStringLiteral(")"),
            op + QStringLiteral(" ") + Dec(*c), QString(n + 4, kRule),
            QStringLiteral("  ") + t + QStringLiteral("  (") + Dec(y) + QStringLiteral(")")};
}

bool MathExprParser::TryGetCombPerm(const QString& expression, QString& name, int& n, int& k) {
    static const QRegularExpression call(QStringLiteral("(comb|perm|C|P)\\(([^()]+),([^()]+)\\)"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = call.match(expression);
    if (!m.hasMatch()) return false;
    name = m.captured(1).toLower();
    if (name == u"c") name = QStringLiteral("comb");
    if (name == u"p") name = QStringLiteral("perm");
    n = NumConvert::ToInt32(EvaluateReal(m.captured(2)));
    k = NumConvert::ToInt32(EvaluateReal(m.captured(3)));
    return true;
}

namespace {

int64_t FactorialAsInt(int64_t n) {
    const int clamped = static_cast<int>(std::clamp<int64_t>(n, INT32_MIN, INT32_MAX));
    return NumConvert::ToInt64(MathExprParser::FactorialRaw(clamped));
}

QString Num(int64_t v) { return QString::number(v); }

}  // namespace

QStringList MathExprParser::CombVertical(int n, int k, double value) {
    const int64_t a = FactorialAsInt(n);
    const int64_t b = FactorialAsInt(k);
    const int64_t c = FactorialAsInt(int64_t{n} - k);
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

QStringList MathExprParser::PermVertical(int n, int k, double value) {
    const QString ns = Num(n);
    const QString ks = Num(k);
    return {QStringLiteral("P(") + ns + u',' + ks + QStringLiteral(") = ") + ns + QStringLiteral("! / (") + ns + u'-' +
                ks + QStringLiteral(")!"),
            QStringLiteral("       = ") + Num(FactorialAsInt(n)) + QStringLiteral(" / ") +
                Num(FactorialAsInt(int64_t{n} - k)),
            QStringLiteral("       = ") + NumberFormat::General(value)};
}

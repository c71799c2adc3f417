/*
 * Lays out a binary addition or subtraction as text rows, the way it is worked by hand. TryParse
 * splits an expression into operator and operands; Add and Sub then return the rows, and
 * HexExprLine gives the same calculation as one hexadecimal line. Subtraction is shown as adding
 * the two's complement of b. Rows share a digit width chosen from operands and result, so the
 * columns line up.
 */
#include "Calc/BinaryArithVertical.h"

#include "Calc/BigIntOps.h"
#include "Calc/EvalError.h"
#include "Calc/MathCalc.h"
#include "Calc/RadixConverter.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

const QChar kRule(0x2500);

QString Dec(const mpz_class& v) { return QString::fromStdString(v.get_str(10)); }

int Bits(const mpz_class& v) { return RadixConverter::ActualWidth(v); }

mpz_class TwoTo(int w) {
    mpz_class r;
    mpz_ui_pow_ui(r.get_mpz_t(), 2, static_cast<unsigned long>(w));
    return r;
}

// The fewest bits that hold a negative v in two's complement.
int SignedBits(const mpz_class& v) {
    // For -8, m is 7, which takes 3 bits, plus one for the sign: 4. For -1, m is 0 and only the
    // sign bit remains.
    const mpz_class m = -v - 1;
    return (m == 0 ? 0 : Bits(m)) + 1;
}

// The indent of four matches the prefix of the operand rows.
QString Rule(int n) { return QStringLiteral("    ") + QString(n, kRule); }

}  // namespace

bool BinaryArithVertical::TryParse(const QString& expression, QString& op, mpz_class& a, mpz_class& b) {
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*([0-9A-Fa-f'_hbod]+)\\s*([+\\-])\\s*([0-9A-Fa-f'_hbod]+)\\s*$"));
    const QRegularExpressionMatch m = pattern.match(expression);
    if (!m.hasMatch()) return false;
    try {
        a = RadixConverter::Parse(m.captured(1)).Value;
        b = RadixConverter::Parse(m.captured(3)).Value;
    } catch (const EvalError&) {
        // On this path a may already hold the left operand; op is written only on success.
        return false;
    }
    op = m.captured(2);
    return true;
}

QString BinaryArithVertical::Bin(int width, const mpz_class& value) {
    // Drops the two leading characters and the digit separators, leaving bare digits for the
    // columns.
    return RadixConverter::ToBin(value, width).mid(2).remove(u'_');
}

QString BinaryArithVertical::Field(int width, const mpz_class& value, int digits) {
    return Bin(width, value) + QStringLiteral("   (") + Dec(value).rightJustified(digits, u' ') + u')';
}

QString BinaryArithVertical::HexExprLine(const QString& op, const mpz_class& a, const mpz_class& b) {
    const bool plus = op == u"+";
    const mpz_class r = plus ? BigIntOps::Add(a, b) : BigIntOps::Sub(a, b);
    const auto rounded = [](const mpz_class& v) { return RadixConverter::RoundedWidth(Bits(v)); };
    // The result's width holds it as a signed value, as the report's rows do.
    const int w = std::max({rounded(a), rounded(b), MathCalc::ReportWidth(r, 0)});
    const mpz_class full = TwoTo(w);
    const mpz_class a2 = RadixConverter::ToTwos(a, w);
    // Subtraction becomes an addition: with w = 8, 5 - 3 uses 256 - 3 = 253, FD in hex. The
    // decimal at the end of the line is r itself, not the wrapped sum.
    const mpz_class b2 = plus ? RadixConverter::ToTwos(b, w) : mpz_class(full - b);
    const mpz_class s = a2 + b2;
    const QString ws = QString::number(w);
    const auto hex = [&](const mpz_class& v) { return ws + QStringLiteral("'h") + RadixConverter::ToHex(v, w).mid(2).remove(u'_'); };
    return u'=' + hex(a2) + u'+' + hex(b2) + u'=' + hex(s) + u'=' + ws + QStringLiteral("'d") + Dec(r);
}

QStringList BinaryArithVertical::Add(const mpz_class& a, const mpz_class& b) {
    const mpz_class r = BigIntOps::Add(a, b);
    // Including the result makes room for a carry: 7 + 1 = 8 needs 4 bits, so the rows read 0111,
    // 0001 and 1000.
    const int w = std::max({Bits(a), Bits(b), Bits(r)});
    const int d = static_cast<int>(std::max({Dec(a).size(), Dec(b).size(), Dec(r).size()}));
    return {QStringLiteral("    ") + Field(w, a, d), QStringLiteral("  + ") + Field(w, b, d), Rule(w + 11),
            QStringLiteral("    ") + Field(w, r, d)};
}

QStringList BinaryArithVertical::Sub(const mpz_class& a, const mpz_class& b) {
    const mpz_class r = BigIntOps::Sub(a, b);
    // Wide enough for the negative result as a signed value: -2^(w-1) <= r.
    const int w = std::max({Bits(a), Bits(b), Bits(mpz_class(abs(r))), r < 0 ? SignedBits(r) : 0});
    const mpz_class full = TwoTo(w);
    // Inverts the w bits of b and adds 1, which equals full - b for b in 0..full-1. For 5 - 3, w
    // is 3 and nb is (3 ^ 7) + 1 = 5.
    const mpz_class nb = (b ^ mpz_class(full - 1)) + 1;
    const mpz_class sum = a + nb;
    // For b = 0 the inverted bits are all ones and adding 1 gives full itself, which needs one
    // more digit.
    const int o = nb >= full ? w + 1 : w;
    // With r >= 0 the sum is full + r and carries out of w bits, so the addition rows get an extra
    // column. With r < 0 it stays below full.
    const int m = r >= 0 ? w + 1 : w;
    const int h = static_cast<int>(std::max(Dec(a).size(), Dec(b).size()));
    const QString negB = b == 0 ? QStringLiteral("0") : QStringLiteral("-") + Dec(b);
    QStringList lines{QStringLiteral("    ") + Field(w, a, h),
                      QStringLiteral("  - ") + Field(w, b, h),
                      Rule(w + 11),
                      QStringLiteral("    -") + Dec(b) + QStringLiteral(" = ~") + Bin(w, b) + QStringLiteral(" + 1 = ") +
                          Bin(o, nb),
                      Rule(w + 11),
                      QStringLiteral("    ") + Field(m, a, h),
                      QStringLiteral("  + ") + Bin(m, nb) + QStringLiteral("   (") + negB.rightJustified(h, u' ') + u')',
                      Rule(m + 11)};
    if (r < 0) {
        // The w bits are already the two's complement of r: 3 - 5 gives 3 + 3 = 6, 110, which
        // reads as -2.
        lines << QStringLiteral("    ") + Bin(w, sum) + QStringLiteral("   → ") + Dec(r);
    } else {
        // The row shows the sum with its carry, then the result without it: 5 - 3 gives 5 + 5 =
        // 10, 1010, and then 010 for 2.
        lines << QStringLiteral("    ") + Bin(m, sum) + QStringLiteral("   → ") + Bin(w, r) + QStringLiteral(" (") + Dec(r) +
                     u')';
    }
    return lines;
}

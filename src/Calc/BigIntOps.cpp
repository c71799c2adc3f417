/*
 * Carries out the calculator's integer arithmetic on GMP numbers while keeping results within
 * kMaxBits. Growing operations estimate the result's size first, so a huge product, power or shift
 * is refused before memory is spent on it. Apply maps an operator key to the matching operation.
 */
#include "Calc/BigIntOps.h"

#include "Calc/EvalError.h"

#include <utility>

namespace {

mpz_class Checked(mpz_class r) {
    BigIntOps::CheckValue(r);
    return r;
}

// The count is widened to 64 bits so that the callers can negate -2147483648 without overflow.
int64_t ShiftCount(const mpz_class& count) {
    if (!mpz_fits_sint_p(count.get_mpz_t())) throw EvalError(QStringLiteral("移位位数超出 32 位整数范围"));
    return mpz_get_si(count.get_mpz_t());
}

mpz_class Left(const mpz_class& a, int64_t n) {
    // Zero has a BitLength of 1, so without this exit 0 << 70000 would be refused although the
    // result is 0.
    if (a == 0) return a;
    // Exact for a nonzero value: 1 << 65535 needs 65536 bits and passes, 1 << 65536 throws.
    if (BigIntOps::BitLength(a) + n > BigIntOps::kMaxBits) BigIntOps::ThrowTooLarge();
    mpz_class r;
    mpz_mul_2exp(r.get_mpz_t(), a.get_mpz_t(), static_cast<mp_bitcnt_t>(n));
    return r;
}

mpz_class Right(const mpz_class& a, int64_t n) {
    mpz_class r;
    // Floor division keeps the arithmetic shift for negatives: -5 >> 1 is -3. The result never
    // outgrows a, so no check follows.
    mpz_fdiv_q_2exp(r.get_mpz_t(), a.get_mpz_t(), static_cast<mp_bitcnt_t>(n));
    return r;
}

}  // namespace

int64_t BigIntOps::BitLength(const mpz_class& v) {
    // The sign is ignored: both 8 and -8 give 4.
    return static_cast<int64_t>(mpz_sizeinbase(v.get_mpz_t(), 2));
}

void BigIntOps::ThrowTooLarge() {
    throw EvalError(QStringLiteral("数值过大（超过 65536 位）"));
}

void BigIntOps::CheckValue(const mpz_class& v) {
    if (BitLength(v) > kMaxBits) ThrowTooLarge();
}

void BigIntOps::CheckWidth(int64_t width) {
    if (width > kMaxBits) throw EvalError(QStringLiteral("位宽必须 <= 65536"));
}

mpz_class BigIntOps::Add(const mpz_class& a, const mpz_class& b) {
    return Checked(a + b);
}

mpz_class BigIntOps::Sub(const mpz_class& a, const mpz_class& b) {
    return Checked(a - b);
}

mpz_class BigIntOps::Mul(const mpz_class& a, const mpz_class& b) {
    if (a == 0 || b == 0) return mpz_class(0);
    // The product has BitLength(a) + BitLength(b) bits or one fewer.
    if (BitLength(a) + BitLength(b) - 1 > kMaxBits) ThrowTooLarge();
    // The estimate above is the lower one, so the result still needs a check: 2 * 2 = 4 takes 3
    // bits, 3 * 3 = 9 takes 4.
    return Checked(a * b);
}

mpz_class BigIntOps::Div(const mpz_class& a, const mpz_class& b) {
    if (b == 0) throw EvalError(QStringLiteral("除数不能为零"));
    mpz_class r;
    // -7 / 2 gives -3, and Rem gives the matching -1.
    mpz_tdiv_q(r.get_mpz_t(), a.get_mpz_t(), b.get_mpz_t());
    return r;
}

mpz_class BigIntOps::Rem(const mpz_class& a, const mpz_class& b) {
    if (b == 0) throw EvalError(QStringLiteral("除数不能为零"));
    mpz_class r;
    mpz_tdiv_r(r.get_mpz_t(), a.get_mpz_t(), b.get_mpz_t());
    return r;
}

mpz_class BigIntOps::Pow(const mpz_class& a, const mpz_class& b) {
    if (b < 0) throw NotIntegerError(QStringLiteral("指数必须 >= 0"));
    if (!mpz_fits_sint_p(b.get_mpz_t())) throw EvalError(QStringLiteral("指数必须 <= 2147483647"));
    const int64_t n = mpz_get_si(b.get_mpz_t());
    // Any base to the power 0 is 1, 0 included.
    if (n == 0) return mpz_class(1);
    const int64_t bits = BitLength(a);
    // |a| >= 2 gives at least (bits - 1) * n + 1 bits.
    if (bits >= 2 && (bits - 1) * n + 1 > kMaxBits) ThrowTooLarge();
    mpz_class r;
    mpz_pow_ui(r.get_mpz_t(), a.get_mpz_t(), static_cast<unsigned long>(n));
    return Checked(std::move(r));
}

mpz_class BigIntOps::ShiftLeft(const mpz_class& a, const mpz_class& count) {
    const int64_t n = ShiftCount(count);
    return n >= 0 ? Left(a, n) : Right(a, -n);
}

mpz_class BigIntOps::ShiftRight(const mpz_class& a, const mpz_class& count) {
    const int64_t n = ShiftCount(count);
    return n >= 0 ? Right(a, n) : Left(a, -n);
}

mpz_class BigIntOps::And(const mpz_class& a, const mpz_class& b) {
    // Negative operands can gain a bit: -3 & -2 is -4, whose magnitude needs 3 bits instead of 2.
    return Checked(a & b);
}

mpz_class BigIntOps::Or(const mpz_class& a, const mpz_class& b) {
    return Checked(a | b);
}

mpz_class BigIntOps::Xor(const mpz_class& a, const mpz_class& b) {
    return Checked(a ^ b);
}

mpz_class BigIntOps::Not(const mpz_class& v) {
    return Checked(-(v + 1));
}

mpz_class BigIntOps::Apply(char op, const mpz_class& a, const mpz_class& b) {
    switch (op) {
    case '+': return Add(a, b);
    case '-': return Sub(a, b);
    case '*': return Mul(a, b);
    case '/': return Div(a, b);
    case '%': return Rem(a, b);
    case 'p': return Pow(a, b);
    case '<': return ShiftLeft(a, b);
    case '>': return ShiftRight(a, b);
    case '&': return And(a, b);
    case '|': return Or(a, b);
    case '^': return Xor(a, b);
    default: throw EvalError(QStringLiteral("未知运算符: ") + QChar::fromLatin1(op));
    }
}

#pragma once

#include <gmpxx.h>

#include <cstdint>

// The calculator's integer operations with the one size bound: no value and no declared width above
// kMaxBits. Operations that can grow a value without limit (*, **, <<, and >> with a negative count)
// check the bound from their operands' sizes before any work; the others check their result.
// Failures throw EvalError.
class BigIntOps {
public:
    static constexpr int kMaxBits = 65536;

    // Bit length of the magnitude, 1 for 0.
    static int64_t BitLength(const mpz_class& v);
    // Throws "数值过大（超过 65536 位）" when v needs more than kMaxBits bits.
    static void CheckValue(const mpz_class& v);
    // Throws the value message; for checks made before a value exists.
    [[noreturn]] static void ThrowTooLarge();
    // Throws "位宽必须 <= 65536" when width > kMaxBits.
    static void CheckWidth(int64_t width);

    static mpz_class Add(const mpz_class& a, const mpz_class& b);
    static mpz_class Sub(const mpz_class& a, const mpz_class& b);
    static mpz_class Mul(const mpz_class& a, const mpz_class& b);
    // Truncates towards zero; b = 0 throws "除数不能为零".
    static mpz_class Div(const mpz_class& a, const mpz_class& b);
    // The remainder of Div: the sign of a; b = 0 throws "除数不能为零".
    static mpz_class Rem(const mpz_class& a, const mpz_class& b);
    // b must fit a signed 32-bit integer; a negative b throws NotIntegerError.
    static mpz_class Pow(const mpz_class& a, const mpz_class& b);
    // The count must fit a signed 32-bit integer; a negative count shifts the other way.
    static mpz_class ShiftLeft(const mpz_class& a, const mpz_class& count);
    // Rounds towards minus infinity (arithmetic shift of the two's complement).
    static mpz_class ShiftRight(const mpz_class& a, const mpz_class& count);
    // Bitwise on unbounded two's complement.
    static mpz_class And(const mpz_class& a, const mpz_class& b);
    static mpz_class Or(const mpz_class& a, const mpz_class& b);
    static mpz_class Xor(const mpz_class& a, const mpz_class& b);
    // ~v = -(v + 1).
    static mpz_class Not(const mpz_class& v);

    // One binary operator by its key: + - * / % p (**) < (<<) > (>>) & | ^. Any other key throws
    // "未知运算符: " + the key.
    static mpz_class Apply(char op, const mpz_class& a, const mpz_class& b);
};

#pragma once

#include <gmpxx.h>

// Signed codes of a value in a given width (the two's complement is RadixConverter::ToTwos).
// A width below 1 throws EvalError "位宽必须 >= 1".
class SignedCodes {
public:
    // v for v >= 0, else the sign bit 2^(w-1) set above |v|.
    static mpz_class SignMagnitude(const mpz_class& v, int w);
    // v for v >= 0, else (2^w - 1) + v.
    static mpz_class OnesComplement(const mpz_class& v, int w);
    // A w-bit pattern read as signed.
    static mpz_class SignedValue(const mpz_class& u, int w);
    // Bit length of |v| plus one; 1 for 0.
    static int MinSignedWidth(const mpz_class& v);
};

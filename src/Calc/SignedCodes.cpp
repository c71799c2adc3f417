/*
 * Builds and reads signed codes of big integers from the power 2^w, which is computed before the
 * sign is tested so that a bad width throws for every value.
 */
#include "Calc/SignedCodes.h"

#include "Calc/BigIntOps.h"
#include "Calc/EvalError.h"

namespace {

mpz_class TwoTo(int w) {
    if (w < 1) throw EvalError(QStringLiteral("位宽必须 >= 1"));
    mpz_class r;
    mpz_ui_pow_ui(r.get_mpz_t(), 2, static_cast<unsigned long>(w));
    return r;
}

}  // namespace

mpz_class SignedCodes::SignMagnitude(const mpz_class& v, int w) {
    const mpz_class full = TwoTo(w);
    if (v >= 0) return v;
    return mpz_class(full / 2) | mpz_class(abs(v));
}

mpz_class SignedCodes::OnesComplement(const mpz_class& v, int w) {
    const mpz_class full = TwoTo(w);
    if (v >= 0) return v;
    // -5 in 4 bits gives 15 - 5 = 10, binary 1010, the inverse of 0101.
    return full - 1 + v;
}

mpz_class SignedCodes::SignedValue(const mpz_class& u, int w) {
    const mpz_class full = TwoTo(w);
    return u < full / 2 ? u : mpz_class(u - full);
}

int SignedCodes::MinSignedWidth(const mpz_class& v) {
    return v == 0 ? 1 : static_cast<int>(BigIntOps::BitLength(v)) + 1;
}

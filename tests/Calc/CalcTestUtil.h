#pragma once

#include "Calc/EvalError.h"

#include <gmpxx.h>

#include <string>

namespace CalcTest {

// The message of the EvalError that f throws, "" when it returns.
template <typename F>
std::string ErrorOf(F f) {
    try {
        f();
    } catch (const EvalError& e) {
        return e.what();
    }
    return {};
}

inline mpz_class Big(const char* decimal) { return mpz_class(decimal, 10); }

inline mpz_class TwoTo(unsigned long n) {
    mpz_class r;
    mpz_ui_pow_ui(r.get_mpz_t(), 2, n);
    return r;
}

}  // namespace CalcTest

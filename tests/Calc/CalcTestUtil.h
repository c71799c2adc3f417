#pragma once

#include "Calc/EvalError.h"
#include "Calc/RadixValue.h"

#include <gmpxx.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>

inline void PrintTo(const RadixValue& r, std::ostream* os) {
    *os << "(radix " << r.Radix << ", width " << r.Width << ", " << r.Value.get_str() << ")";
}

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

// f returns `want`, or throws exactly `error` when that is not empty.
template <typename T, typename F>
void ExpectOutcome(F f, const T& want, const char* error) {
    if (*error) {
        EXPECT_EQ(ErrorOf(f), error);
        return;
    }
    try {
        EXPECT_EQ(f(), want);
    } catch (const EvalError& e) {
        ADD_FAILURE() << "failed with " << e.what();
    }
}

inline mpz_class Big(const char* decimal) { return mpz_class(decimal, 10); }

inline mpz_class TwoTo(unsigned long n) {
    mpz_class r;
    mpz_ui_pow_ui(r.get_mpz_t(), 2, n);
    return r;
}

}  // namespace CalcTest

#pragma once

#include "Calc/EvalError.h"
#include "Calc/RadixValue.h"

#include <gmpxx.h>
#include <gtest/gtest.h>

#include <QStringList>

#include <ostream>
#include <string>
#include <vector>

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

// Text lines as UTF-8, so a failing comparison prints them readably.
inline std::vector<std::string> Strings(const QStringList& lines) {
    std::vector<std::string> out;
    for (const QString& s : lines) out.push_back(s.toStdString());
    return out;
}

// n rule characters (U+2500).
inline std::string Rule(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "─";
    return s;
}

}  // namespace CalcTest

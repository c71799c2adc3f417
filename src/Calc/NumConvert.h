#pragma once

#include <gmpxx.h>

#include <cstdint>
#include <optional>

class QString;

// Conversions between the calculator's doubles and integers.
class NumConvert {
public:
    // Truncate towards zero and saturate: NaN gives 0, values beyond the range the extreme.
    static int32_t ToInt32(double x);
    static int64_t ToInt64(double x);
    // Truncates towards zero; a non-finite x throws EvalError.
    static mpz_class ToBigInt(double x);
    // Rounds to the nearest double (ties to even); beyond the double range gives ±∞.
    static double ToDouble(const mpz_class& v);
    static double ToDouble(const mpq_class& q);
    // A whole token as a decimal double (1.5, .5, 2e3); beyond the range reads as ±∞, below it as ±0,
    // as strtod reads it. nullopt for any other text.
    static std::optional<double> ReadReal(const QString& token);
};

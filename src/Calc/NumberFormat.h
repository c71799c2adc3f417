#pragma once

#include <gmpxx.h>

#include <QString>

// How the calculator writes a double as text.
class NumberFormat {
public:
    // The shortest digits that read back to the same double, '.' as the point; plain from 0.0001 up to
    // below 1E+15, else mantissa, "E", sign and at least two exponent digits (1E+15, 1E-05).
    // "NaN", "∞" and "-∞"; -0 writes "0".
    static QString General(double x);
    // An exact quotient: an integer in all its digits; below 1E+15 in magnitude as General writes
    // its nearest double (7/2 writes 3.5); else all digits before the point and the first 16 after
    // it, trailing zeros dropped.
    static QString Quotient(const mpq_class& q);

    // The constants as the calculator writes them, 17 significant digits.
    static constexpr const char* kPi = "3.1415926535897931";
    static constexpr const char* kE = "2.7182818284590451";
};

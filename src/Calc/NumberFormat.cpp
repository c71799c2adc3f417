/*
 * Lays out numbers as decimal text. General takes the shortest digits from std::to_chars and
 * places the point or exponent itself. Quotient passes fractions below 10^15 to General and works
 * larger ones out in exact arithmetic, because a double has too few digits left for their
 * fractional part.
 */
#include "Calc/NumberFormat.h"

#include "Calc/NumConvert.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

QString NumberFormat::Quotient(const mpq_class& q) {
    if (q.get_den() == 1) return QString::fromStdString(q.get_num().get_str(10));
    static const mpq_class plainLimit(mpz_class("1000000000000000"));
    if (abs(q) < plainLimit) return General(NumConvert::ToDouble(q));
    const mpq_class mag = abs(q);
    mpz_class whole;
    mpz_tdiv_q(whole.get_mpz_t(), mag.get_num_mpz_t(), mag.get_den_mpz_t());
    mpz_class scale;
    mpz_ui_pow_ui(scale.get_mpz_t(), 10, 16);
    // The fraction is below 1, so its first 16 digits are the whole part of this product; the rest
    // are cut off, not rounded.
    const mpq_class fraction = (mag - whole) * scale;
    mpz_class digits;
    mpz_tdiv_q(digits.get_mpz_t(), fraction.get_num_mpz_t(), fraction.get_den_mpz_t());
    std::string tail = digits.get_str(10);
    // Zeros lost from the front come back here: a fraction of 1/80 gives 125000000000000, 15
    // digits, and becomes 0125000000000000, then 0125.
    tail.insert(0, 16 - tail.size(), '0');
    while (tail.size() > 1 && tail.back() == '0') tail.pop_back();
    std::string text = q < 0 ? "-" : "";
    text += whole.get_str(10);
    text += '.';
    text += tail;
    return QString::fromStdString(text);
}

QString NumberFormat::General(double x) {
    if (std::isnan(x)) return QStringLiteral("NaN");
    if (std::isinf(x)) return x > 0 ? QStringLiteral("∞") : QStringLiteral("-∞");
    if (x == 0) return QStringLiteral("0");

    // Shortest round-trip digits as d.ddde±x, split into the digit run and the decimal exponent.
    char buf[64];
    const auto end = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific).ptr;
    const std::string sci(buf, end);
    const size_t ePos = sci.find('e');
    std::string digits;
    for (size_t i = 0; i < ePos; ++i) {
        if (sci[i] >= '0' && sci[i] <= '9') digits += sci[i];
    }
    const int exp10 = std::atoi(sci.c_str() + ePos + 1);

    std::string out = x < 0 ? "-" : "";
    if (exp10 >= -4 && exp10 < 15) {
        if (exp10 < 0) {
            out += "0." + std::string(-exp10 - 1, '0') + digits;
        } else {
            // The first exp10 + 1 digits stand before the point: 1234.5 has digits 12345 and
            // exponent 3, so four of them; 1200 has digits 12 and is filled with two zeros.
            const size_t intLen = static_cast<size_t>(exp10) + 1;
            if (digits.size() <= intLen) {
                out += digits + std::string(intLen - digits.size(), '0');
            } else {
                out += digits.substr(0, intLen) + "." + digits.substr(intLen);
            }
        }
    } else {
        out += digits.substr(0, 1);
        if (digits.size() > 1) {
            out += '.';
            out += digits.substr(1);
        }
        const int mag = std::abs(exp10);
        out += exp10 < 0 ? "E-" : "E+";
        if (mag < 10) out += '0';
        out += std::to_string(mag);
    }
    return QString::fromLatin1(out.data(), static_cast<qsizetype>(out.size()));
}

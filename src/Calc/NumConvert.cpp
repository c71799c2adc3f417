#include "Calc/NumConvert.h"

#include "Calc/EvalError.h"
#include "Calc/NumberFormat.h"

#include <QByteArray>
#include <QString>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale.h>

namespace {

// 2^31 and 2^63 are exact doubles; every double strictly between -2^k - 1 and 2^k truncates into range.
template <typename Int>
Int Saturate(double x, double twoToK) {
    // NaN has to go first: it fails both comparisons below and would reach the cast, which is
    // undefined for it.
    if (std::isnan(x)) return 0;
    if (x >= twoToK) return std::numeric_limits<Int>::max();
    if (x <= -twoToK) return std::numeric_limits<Int>::min();
    return static_cast<Int>(x);
}

}  // namespace

int32_t NumConvert::ToInt32(double x) { return Saturate<int32_t>(x, 2147483648.0); }

int64_t NumConvert::ToInt64(double x) { return Saturate<int64_t>(x, 9223372036854775808.0); }

mpz_class NumConvert::ToBigInt(double x) {
    if (!std::isfinite(x)) throw EvalError(QStringLiteral("无法转换为整数: ") + NumberFormat::General(x));
    return mpz_class(std::trunc(x));
}

double NumConvert::ToDouble(const mpq_class& q) {
    if (q.get_den() == 1) return ToDouble(mpz_class(q.get_num()));
    if (q == 0) return 0;
    // An integer quotient of at least 64 bits, its lowest bit set when a remainder is left, rounds
    // as the exact value does.
    const mpz_class n = abs(q.get_num());
    const mpz_class& d = q.get_den();
    // The shift gives a quotient of 64 or 65 bits whatever the sizes of n and d: for 1/3 it is 64
    // - (1 - 2) = 65, and 2^65 / 3 has 64 bits.
    const long shift = 64 - (static_cast<long>(mpz_sizeinbase(n.get_mpz_t(), 2)) -
                             static_cast<long>(mpz_sizeinbase(d.get_mpz_t(), 2)));
    mpz_class scaled = n;
    mpz_class den = d;
    if (shift > 0)
        mpz_mul_2exp(scaled.get_mpz_t(), scaled.get_mpz_t(), static_cast<mp_bitcnt_t>(shift));
    else
        mpz_mul_2exp(den.get_mpz_t(), den.get_mpz_t(), static_cast<mp_bitcnt_t>(-shift));
    mpz_class quot;
    mpz_class rem;
    mpz_tdiv_qr(quot.get_mpz_t(), rem.get_mpz_t(), scaled.get_mpz_t(), den.get_mpz_t());
    if (rem != 0) mpz_setbit(quot.get_mpz_t(), 0);
    const double r = std::ldexp(ToDouble(quot), static_cast<int>(-shift));
    return q < 0 ? -r : r;
}

double NumConvert::ToDouble(const mpz_class& v) {
    const size_t bits = mpz_sizeinbase(v.get_mpz_t(), 2);
    if (bits <= 53) return mpz_get_d(v.get_mpz_t());
    // Keep 54 bits and note whether anything below them is set, then round the 54th bit away.
    mpz_class mag = abs(v);
    const size_t drop = bits - 54;
    const bool sticky = mpz_scan1(mag.get_mpz_t(), 0) < drop;
    mpz_class top;
    mpz_fdiv_q_2exp(top.get_mpz_t(), mag.get_mpz_t(), drop);
    uint64_t q = mpz_get_ui(top.get_mpz_t());
    const bool half = q & 1;
    q >>= 1;
    // Ties go to the even neighbour: 2^53 + 1 leaves q = 2^52 with half set and stays at 2^53,
    // while 2^53 + 3 leaves the odd 2^52 + 1 and goes up to 2^53 + 4.
    if (half && (sticky || (q & 1))) ++q;
    const double r = std::ldexp(static_cast<double>(q), static_cast<int>(drop + 1));
    return v < 0 ? -r : r;
}

std::optional<double> NumConvert::ReadReal(const QString& token) {
    const QByteArray bytes = token.toLatin1();
    const char* begin = bytes.constData();
    const char* end = begin + bytes.size();
    double v = 0;
    const auto [ptr, ec] = std::from_chars(begin, end, v, std::chars_format::general);
    if (ptr != end) return std::nullopt;
    if (ec == std::errc::result_out_of_range) {
        // from_chars leaves v unchanged when out of range. The "C" locale, made once and kept,
        // holds the point to '.' whatever the process locale is.
        static const locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
        return strtod_l(begin, nullptr, c);
    }
    if (ec != std::errc()) return std::nullopt;
    return v;
}

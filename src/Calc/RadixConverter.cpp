/*
 * Reads integer literals and writes integers as grouped digits. Parse drops blanks, underscores
 * and the sign, chooses the radix from the prefix, passes the digits to the reader for that radix
 * and applies the sign last. The readers work out a least bit length from the digit count before
 * they build a number, so overlong text throws early; where that count is only a lower bound, the
 * finished value is checked as well. The writers turn a negative value into its two's complement
 * pattern, then pad and group it.
 */
#include "Calc/RadixConverter.h"

#include "Calc/BigIntOps.h"
#include "Calc/EvalError.h"

#include <QRegularExpression>

#include <algorithm>
#include <string>

namespace {

// Gives digits.size() when every digit is zero, so callers get a count of 0 and must guard their
// count - 1 estimates.
qsizetype SkipZeros(const QString& digits, qsizetype from = 0) {
    while (from < digits.size() && digits[from] == u'0') ++from;
    return from;
}

// The digits must already be valid in the base, without a plus sign: the status of mpz_set_str is
// not looked at. Both callers match a pattern first.
mpz_class FromAscii(const QString& digits, int base) {
    const std::string s = digits.toStdString();
    mpz_class v;
    mpz_set_str(v.get_mpz_t(), s.c_str(), base);
    return v;
}

bool IsHexDigit(QChar c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

QString Padded(QString digits, int count) {
    // Padding only widens: a value longer than the asked width keeps all its digits.
    if (digits.size() < count) digits.prepend(QString(count - digits.size(), u'0'));
    return digits;
}

}  // namespace

RadixValue RadixConverter::Parse(const QString& text) {
    if (text.trimmed().isEmpty()) throw EvalError(QStringLiteral("输入为空"));
    QString s = text.trimmed().remove(u'_');
    const bool negative = s.startsWith(u'-');
    if (negative) s.remove(0, 1);
    // Digits of a literal that names its radix: a digit outside the radix is "无效数字".
    const auto read = [&s](int radix, const QString& digits) -> mpz_class {
        static const QRegularExpression bits(QStringLiteral("^[01]+\\z"));
        static const QRegularExpression octal(QStringLiteral("^[0-7]+\\z"));
        switch (radix) {
        case 16:
            // The added zero lets an empty digit run through, so 0x alone reads as 0; 0b alone
            // throws, as its pattern wants at least one digit.
            if (const auto v = ReadHex(QStringLiteral("0") + digits)) return *v;
            break;
        case 2:
            if (!bits.match(digits).hasMatch()) throw EvalError(QStringLiteral("二进制只能包含 0/1"));
            return BinToBigInt(digits);
        case 8:
            if (!octal.match(digits).hasMatch()) break;
            return OctalToBigInt(digits);
        default:
            if (const auto v = ReadDecimal(digits)) return *v;
            break;
        }
        // The message depends on what the text holds: 'o9 has only hexadecimal digits and is
        // reported as an invalid number, while 'o7z is reported as unreadable input.
        const bool digitsOnly = std::all_of(digits.begin(), digits.end(), [](QChar c) { return IsHexDigit(c); });
        throw EvalError(digitsOnly ? QStringLiteral("无效数字") : QStringLiteral("无法解析输入: ") + s);
    };

    RadixValue r;
    static const QRegularExpression verilog(QStringLiteral("^(\\d+)?'([hbod])(.+)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const auto cPrefix = [&s](QChar letter) { return s.size() >= 2 && s[0] == u'0' && s[1].toLower() == letter; };
    if (const QRegularExpressionMatch m = verilog.match(s); m.hasMatch()) {
        // The width is recorded but does not cut the value: 4'hFF gives Width 4 and Value 255.
        // Without a prefix it stays 0.
        r.Width = ReadWidth(m.captured(1)).value_or(0);
        const QChar letter = m.captured(2).at(0).toLower();
        r.Radix = letter == u'h' ? 16 : letter == u'b' ? 2 : letter == u'o' ? 8 : 10;
        r.Value = read(r.Radix, m.captured(3));
    } else if (cPrefix(u'x')) {
        r.Radix = 16;
        r.Value = read(16, s.mid(2));
    } else if (cPrefix(u'b')) {
        r.Radix = 2;
        r.Value = read(2, s.mid(2));
    } else if (const auto v = ReadDecimal(s)) {
        r.Value = *v;
    } else {
        throw EvalError(QStringLiteral("无法解析输入: ") + s);
    }
    // The sign belongs to the whole literal, so -4'd9 is read as 4'd9 and then becomes -9, with
    // Width still 4.
    if (negative) r.Value = -r.Value;
    return r;
}

int RadixConverter::ActualWidth(const mpz_class& value) {
    return static_cast<int>(BigIntOps::BitLength(value));
}

int RadixConverter::RoundedWidth(int bits) { return (bits + 3) / 4 * 4; }

int RadixConverter::CalcSignedWidth(const mpz_class& value) {
    // -8 has 4 magnitude bits and one for the sign, 5 in all, which rounds up to 8.
    return RoundedWidth(ActualWidth(value) + (value < 0 ? 1 : 0));
}

mpz_class RadixConverter::ToTwos(const mpz_class& value, int width) {
    // The width is checked before the sign, so a width below 1 throws for non-negative values too.
    if (width < 1) throw EvalError(QStringLiteral("位宽必须 >= 1"));
    if (value >= 0) return value;
    mpz_class r;
    mpz_ui_pow_ui(r.get_mpz_t(), 2, static_cast<unsigned long>(width));
    // The sum is a pattern of width bits only for values down to -2^width; anything lower stays
    // negative.
    return r + value;
}

QString RadixConverter::Group(const QString& digits, int group) {
    const qsizetype n = digits.size();
    if (n <= group) return digits;
    // The size must match what the loop writes, as the buffer starts uninitialized. Nine digits in
    // groups of 4 need (9 - 1) / 4 = 2 underscores, placed before i = 1 and i = 5: 1_2345_6789.
    QString out(n + (n - 1) / group, Qt::Uninitialized);
    QChar* o = out.data();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % group == 0) *o++ = u'_';
        *o++ = digits[i];
    }
    return out;
}

QString RadixConverter::ToBin(const mpz_class& value, int width) {
    const mpz_class v = value < 0 ? ToTwos(value, width) : value;
    const QString digits = v > 0 ? QString::fromStdString(v.get_str(2)) : QStringLiteral("0");
    return QStringLiteral("'b") + Group(Padded(digits, width), 4);
}

QString RadixConverter::HexDigits(const mpz_class& value) {
    if (value >= 0) return QString::fromStdString(value.get_str(16)).toUpper();
    // The fewest digits n with -value <= 2^(4n - 1), so that the top digit has its high bit set.
    const mpz_class m = -value - 1;
    // Subtracting one first lets an exact power of two keep the shorter form: -8 gives m = 7, k =
    // 3 and one digit, 8, while -9 gives m = 8, k = 4 and two digits.
    const int64_t k = m == 0 ? 0 : BigIntOps::BitLength(m);
    const int64_t n = k / 4 + 1;
    mpz_class r;
    mpz_ui_pow_ui(r.get_mpz_t(), 2, static_cast<unsigned long>(4 * n));
    return Padded(QString::fromStdString(mpz_class(r + value).get_str(16)).toUpper(), static_cast<int>(n));
}

QString RadixConverter::ToHex(const mpz_class& value, int width) {
    const mpz_class v = value < 0 ? ToTwos(value, width) : value;
    return QStringLiteral("'h") + Group(Padded(HexDigits(v), (width + 3) / 4), 4);
}

QString RadixConverter::OctalFromBigInt(const mpz_class& value) {
    return QString::fromStdString(value.get_str(8));
}

QString RadixConverter::ToOct(const mpz_class& value, int width) {
    const mpz_class v = value < 0 ? ToTwos(value, width) : value;
    // The digit count rounds up: -1 in 8 bits is the pattern 255, padded to (8 + 2) / 3 = 3
    // digits, 'o377.
    return QStringLiteral("'o") + Group(Padded(OctalFromBigInt(v), (width + 2) / 3), 3);
}

mpz_class RadixConverter::BinToBigInt(const QString& digits) {
    const qsizetype first = digits.indexOf(u'1');
    mpz_class v;
    if (first < 0) return v;
    const qsizetype last = digits.size() - 1;
    // Counting from the first '1' gives the exact bit length, so leading zeros cost nothing and no
    // check of the finished value is needed.
    if (last - first + 1 > BigIntOps::kMaxBits) BigIntOps::ThrowTooLarge();
    for (qsizetype i = first; i <= last; ++i) {
        if (digits[i] == u'1') mpz_setbit(v.get_mpz_t(), static_cast<mp_bitcnt_t>(last - i));
    }
    return v;
}

mpz_class RadixConverter::OctalToBigInt(const QString& digits) {
    const qsizetype first = SkipZeros(digits);
    const qsizetype count = digits.size() - first;
    // With no character below '0' the value has at least 3 * (count - 1) + 1 bits.
    const bool growing = std::all_of(digits.begin() + first, digits.end(), [](QChar c) { return c >= u'0'; });
    if (growing && count > 0 && 3 * (count - 1) + 1 > BigIntOps::kMaxBits) BigIntOps::ThrowTooLarge();

    // Sixteen characters at a time; |character - '0'| < 2^16 keeps a chunk within 62 bits.
    mpz_class v;
    int64_t chunk = 0;
    int len = 0;
    const auto flush = [&] {
        // Shifting by 3 bits per character makes room for the chunk, which may be negative when
        // characters below '0' were read.
        mpz_mul_2exp(v.get_mpz_t(), v.get_mpz_t(), static_cast<mp_bitcnt_t>(3 * len));
        v += mpz_class(static_cast<long>(chunk));
        chunk = 0;
        len = 0;
        // Whatever characters follow, a value this long can no longer come back under the bound.
        if (BigIntOps::BitLength(v) > BigIntOps::kMaxBits + 1) BigIntOps::ThrowTooLarge();
    };
    for (qsizetype i = first; i < digits.size(); ++i) {
        chunk = chunk * 8 + (digits[i].unicode() - u'0');
        if (++len == 16) flush();
    }
    // Adds the last chunk of fewer than 16 characters; with none pending it shifts by 0 and adds
    // 0.
    flush();
    BigIntOps::CheckValue(v);
    return v;
}

std::optional<mpz_class> RadixConverter::ReadDecimal(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral("^\\s*[+-]?\\d+\\s*\\z"));
    if (!pattern.match(text).hasMatch()) return std::nullopt;
    QString s = text.trimmed();
    const bool negative = s.startsWith(u'-');
    if (negative || s.startsWith(u'+')) s.remove(0, 1);
    // 10^(count - 1) has more than (count - 1) * 3.321928 bits.
    const qsizetype count = s.size() - SkipZeros(s);
    // The factor lies just under log2(10) and the division rounds down, so no value within the
    // bound is refused here: 1000 gives 3 * 3.321928 = 9, plus 1, its 10 bits.
    if (count > 0 && (count - 1) * 3321928 / 1000000 + 1 > BigIntOps::kMaxBits) BigIntOps::ThrowTooLarge();
    mpz_class v = FromAscii(s, 10);
    BigIntOps::CheckValue(v);
    if (negative) v = -v;
    return v;
}

std::optional<int> RadixConverter::ReadWidth(const QString& digits) {
    if (digits.isEmpty() || !std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return std::nullopt;
    const QString significant = digits.mid(SkipZeros(digits));
    // More than six significant digits are replaced by a width one above the bound, which
    // CheckWidth refuses; toLongLong would return 0 for a number too long for it.
    const int64_t width = significant.size() > 6 ? int64_t{BigIntOps::kMaxBits} + 1 : significant.toLongLong();
    BigIntOps::CheckWidth(width);
    return static_cast<int>(width);
}

std::optional<mpz_class> RadixConverter::ReadHex(const QString& digits) {
    static const QRegularExpression pattern(QStringLiteral("^[0-9A-Fa-f]+\\z"));
    if (!pattern.match(digits).hasMatch()) return std::nullopt;
    const qsizetype count = digits.size() - SkipZeros(digits);
    // The leading digit may hold a single bit, so this is a least length: 1F gives 5, its true
    // size, but FF also gives 5 and has 8. CheckValue settles the rest.
    if (count > 0 && 4 * (count - 1) + 1 > BigIntOps::kMaxBits) BigIntOps::ThrowTooLarge();
    mpz_class v = FromAscii(digits, 16);
    BigIntOps::CheckValue(v);
    return v;
}

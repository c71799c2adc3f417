#pragma once

#include "Calc/RadixValue.h"

#include <QString>

#include <optional>

class Sci;

// Reads one literal into a RadixValue and writes values as grouped binary, hexadecimal and octal
// digit strings. Failures throw EvalError; every value read is held to the BigIntOps bound.
class RadixConverter {
public:
    // A Verilog (8'hFF, 'b1010, -4'd9), C (0x1F, 0b1010) or decimal literal; underscores are dropped.
    static RadixValue Parse(const QString& text);

    // Bit length of the magnitude, at least 1.
    static int ActualWidth(const mpz_class& value);
    // The rounded width ((x + 3) / 4) * 4 of ActualWidth, plus a sign bit for a negative value.
    static int CalcSignedWidth(const mpz_class& value);
    static int RoundedWidth(int bits);
    // 2^width + value for a negative value, the value itself otherwise; width < 1 throws.
    static mpz_class ToTwos(const mpz_class& value, int width);

    // "'b" / "'h" / "'o" + digits padded to width bits and grouped from the right by 4 (octal by 3);
    // a negative value is written as its ToTwos pattern.
    static QString ToBin(const mpz_class& value, int width);
    static QString ToHex(const mpz_class& value, int width);
    static QString ToOct(const mpz_class& value, int width);
    // Upper-case digits; a negative value gives its shortest two's complement (-9 gives F7).
    static QString HexDigits(const mpz_class& value);
    static QString OctalFromBigInt(const mpz_class& value);
    // Underscores before every group-th digit from the right.
    static QString Group(const QString& digits, int group);

    // Every '1' is a one bit, any other character a zero bit.
    static mpz_class BinToBigInt(const QString& digits);
    // value * 8 + (character - '0') per character; digits are not range-checked.
    static mpz_class OctalToBigInt(const QString& digits);
    // "^\s*[+-]?\d+\s*$"; nullopt for any other text.
    static std::optional<mpz_class> ReadDecimal(const QString& text);
    // A width prefix of ASCII digits; nullopt for any other text, throws above the bound.
    static std::optional<int> ReadWidth(const QString& digits);
    // "^[0-9A-Fa-f]+$"; nullopt for any other text.
    static std::optional<mpz_class> ReadHex(const QString& digits);

    // ---- the Radix Convert report ----
    // The report of one literal, centred for a pane of paneWidth characters (22 blanks when 0 or
    // less); "⚠️ " + the message alone when the literal cannot be read.
    static QString FormatAll(const QString& input, int paneWidth);
    // Colours the label and value of every "label : value" line the editor shows with the
    // calculator's indicators. Nothing is cleared first.
    static void ApplyColors(Sci* editor);
};

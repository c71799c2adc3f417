#pragma once

#include <gmpxx.h>

#include <QString>
#include <QStringList>

// Binary addition and subtraction of two literals laid out in columns, the subtraction through the
// two's complement of the subtrahend.
class BinaryArithVertical {
public:
    // Two literals joined by one + or -; false when the text is not of that form or a literal is
    // unreadable.
    static bool TryParse(const QString& expression, QString& op, mpz_class& a, mpz_class& b);
    // "=" + the sized hexadecimal literals of a, the added pattern of b and their sum, "=" + the
    // decimal result.
    static QString HexExprLine(const QString& op, const mpz_class& a, const mpz_class& b);
    static QStringList Add(const mpz_class& a, const mpz_class& b);
    static QStringList Sub(const mpz_class& a, const mpz_class& b);
    // Binary digits of a non-negative value padded to width, no prefix or underscores.
    static QString Bin(int width, const mpz_class& value);
    // Bin + "   (" + the decimal value padded on the left to digits + ")".
    static QString Field(int width, const mpz_class& value, int digits);
};

#pragma once

#include <gmpxx.h>

#include <QColor>
#include <QList>
#include <QString>

// One line of the calculator window's result view.
struct CalcLine {
    QString Text;
    QColor Colour;

    bool operator==(const CalcLine&) const = default;
};

// The calculator window's result text, built without the window: every line of the input evaluated
// in the input radix (2, 10 or 16), optionally with the signed codes.
class CalcDisplay {
public:
    static inline const QColor kDefault{230, 230, 230};
    static inline const QColor kGrey{160, 160, 160};
    static inline const QColor kGreen{100, 255, 100};
    static inline const QColor kCyan{0, 230, 255};
    static inline const QColor kDec{0, 255, 180};
    static inline const QColor kBlue{120, 180, 255};
    static inline const QColor kOrange{255, 170, 60};
    static inline const QColor kWidth{180, 180, 180};
    static inline const QColor kError{255, 255, 100};
    static inline const QColor kSummary{200, 160, 255};
    static inline const QColor kColumns{127, 216, 201};

    CalcDisplay(int inputRadix, bool signedDisplay) : m_radix(inputRadix), m_signed(signedDisplay) {}

    // The blocks of every non-blank line of text, one empty line between blocks.
    QList<CalcLine> Build(const QString& text);

    // Bare digit runs prefixed with 'h / 'b in HEX and BIN mode, when the line holds only the mode's
    // characters and no radix literal.
    QString ApplyRadixMode(const QString& line) const;
    static bool IsExpression(const QString& line);
    // The label padded on the left to 6 characters, " : ", the value.
    static QString Row(const QString& label, const QString& value);

    void ShowBigInt(const QString& line, bool expression, int widthHint);
    void ShowIntDisplay(const mpz_class& v, int width, bool expression);
    // exact: the value is the integer evaluator's, so decimal steps are worked in exact integers.
    void ShowVerticals(const QString& line, bool expression, const QString& resultText, const mpz_class& value,
                       bool exact);

private:
    void Append(const QString& text, const QColor& colour) { m_lines.push_back({text, colour}); }
    void AppendCentred(const QString& text);
    // Step 9.3's widening of a signed or negative value.
    int SignedWidth(const mpz_class& value, int width) const;

    int m_radix;
    bool m_signed;
    QList<CalcLine> m_lines;
};

/*
 * Turns each non-blank input line into a block of coloured lines. Build picks one of two routes:
 * exact integers through ShowBigInt, or a double from EvaluateReal that falls back to ShowBigInt
 * when it fails. Both routes end in ShowIntDisplay for the radix rows and ShowVerticals for the
 * worked steps. Everything is appended to m_lines, so the order of the Show calls is the order on
 * screen. Build clears that list first, while the Show methods called directly add to whatever is
 * there.
 */
#include "Calc/CalcDisplay.h"

#include "Calc/BigIntOps.h"
#include "Calc/BinaryArithVertical.h"
#include "Calc/EvalError.h"
#include "Calc/MathCalc.h"
#include "Calc/MathExprParser.h"
#include "Calc/MixedArithSteps.h"
#include "Calc/NumConvert.h"
#include "Calc/NumberFormat.h"
#include "Calc/RadixConverter.h"
#include "Calc/SignedCodes.h"
#include "Calc/WidthRules.h"

#include <QRegularExpression>

#include <algorithm>
#include <optional>

namespace {

// The pattern is unanchored, so one literal anywhere in the line is enough. The quoted form needs
// just the base letter, with an optional width before it: both 8'hFF and 'h match. The 0x and 0b
// forms need a word boundary in front and at least one digit behind.
const QRegularExpression& RadixLiteral() {
    static const QRegularExpression re(QStringLiteral("\\d*'[hbod]|\\b0x[0-9A-Fa-f]|\\b0b[01]"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

QString Dec(const mpz_class& v) { return QString::fromStdString(v.get_str(10)); }

// Relies on a two-character base prefix in front of the digits: 'hFF_00 gives FF00.
QString Bare(const QString& digits) { return digits.mid(2).remove(u'_'); }

}  // namespace

QString CalcDisplay::Row(const QString& label, const QString& value) {
    return label.rightJustified(6, u' ') + QStringLiteral(" : ") + value;
}

// Decides from the characters alone, without evaluating. This choice later selects between the
// expression evaluator and the single-literal parser.
bool CalcDisplay::IsExpression(const QString& line) {
    static const QRegularExpression negativeLiteral(
        QStringLiteral("^-\\d+(\\.\\d+)?$|^-0x[0-9A-Fa-f]+$|^-0b[01]+$|^-\\d*'[hbod][0-9A-Fa-f_]+$"),
        QRegularExpression::CaseInsensitiveOption);
    if (std::any_of(line.begin(), line.end(), [](QChar c) { return QStringView(u"+*/%&|^~<>()").contains(c); }))
        return true;
    // This looks at the first minus only. One further in makes an expression, so 1e-3 counts as
    // one even though it is a single number.
    const qsizetype minus = line.indexOf(u'-');
    if (minus > 0) return true;
    // A leading minus is still an expression unless the whole line is one negative literal: -5 is
    // a literal, -5-3 is not. A lone minus is too short to count.
    return line.startsWith(u'-') && line.size() >= 2 && !negativeLiteral.match(line).hasMatch();
}

// In HEX mode FF+1 becomes 'hFF+'h1; in decimal mode the line comes back as it was.
QString CalcDisplay::ApplyRadixMode(const QString& line) const {
    if (m_radix != 16 && m_radix != 2) return line;
    if (RadixLiteral().match(line).hasMatch() || line.contains(QStringLiteral("0x"), Qt::CaseInsensitive) ||
        line.contains(QStringLiteral("0b"), Qt::CaseInsensitive))
        return line;
    const QString allowed = m_radix == 16 ? QStringLiteral("0123456789ABCDEFabcdef_+-*/%&|^~<>() ")
                                          : QStringLiteral("01_+-*/%&|^~<>() ");
    // One character outside the set, such as a decimal point, leaves the whole line untouched, so
    // a line is never half prefixed.
    if (!std::all_of(line.begin(), line.end(), [&](QChar c) { return allowed.contains(c); })) return line;
    static const QRegularExpression hexRun(QStringLiteral("[0-9A-Fa-f_]+"));
    static const QRegularExpression binRun(QStringLiteral("[01_]+"));
    const QString prefix = m_radix == 16 ? QStringLiteral("'h") : QStringLiteral("'b");
    QString out;
    qsizetype last = 0;
    // The text between two runs is copied unchanged, with last marking the end of the previous
    // run; the append after the loop adds whatever follows the final run.
    for (const QRegularExpressionMatch& m : (m_radix == 16 ? hexRun : binRun).globalMatch(line)) {
        out += QStringView(line).mid(last, m.capturedStart() - last);
        out += prefix + m.captured();
        last = m.capturedEnd();
    }
    out += QStringView(line).mid(last);
    return out;
}

QList<CalcLine> CalcDisplay::Build(const QString& text) {
    m_lines.clear();
    bool first = true;
    // Dropping the carriage returns first lets CR LF text split on the line feed alone.
    for (const QString& raw : QString(text).remove(u'\r').split(u'\n')) {
        QString line = raw.trimmed();
        if (line.isEmpty()) continue;
        const int w = WidthRules::Extract(line, m_radix);
        line = ApplyRadixMode(line);
        // The spacer goes in front of each block but the first, so the result neither starts nor
        // ends with one, and blank input lines add none.
        if (!first) Append(QString(), kDefault);
        first = false;
        const bool expression = IsExpression(line);
        // Integer text is the exact evaluator's, its failures included; the real side only takes
        // what that refuses as no integer (a fraction, a function, a negative exponent).
        bool exact = RadixLiteral().match(line).hasMatch() || MathExprParser::IsIntegerText(line);
        if (exact && expression) {
            try {
                // A trial run whose value is discarded; what matters is how it fails.
                // NotIntegerError hands the line to the real side. Another EvalError leaves exact
                // set, so ShowBigInt evaluates again and prints the message.
                MathExprParser::Evaluate(line);
            } catch (const NotIntegerError&) {
                exact = false;
            } catch (const EvalError&) {
            }
        }
        if (exact) {
            ShowBigInt(line, expression, w);
            continue;
        }
        try {
            const double x = MathExprParser::EvaluateReal(line);
            const QString f = NumberFormat::General(x);
            AppendCentred(f);
            const mpz_class v = NumConvert::ToBigInt(x);
            // Passing 0 means no declared width: outside signed mode SignedWidth returns it
            // unchanged and ShowIntDisplay then chooses the width itself.
            ShowIntDisplay(v, SignedWidth(v, 0), expression);
            ShowVerticals(line, expression, f, v, false);
        } catch (const EvalError&) {
            ShowBigInt(line, expression, w);
        }
    }
    return m_lines;
}

// Centres within 30 columns: a 10-character result gets 10 spaces, and text of 30 characters or
// more starts at the left edge.
void CalcDisplay::AppendCentred(const QString& text) {
    Append(QString(std::max<qsizetype>(0, (30 - text.size()) / 2), u' ') + text, kCyan);
}

// Widens but never narrows. Signed 200 needs 9 bits, because 8 signed bits end at 127. Zero is
// left alone.
int CalcDisplay::SignedWidth(const mpz_class& value, int width) const {
    if ((m_signed || value < 0) && value != 0) {
        int m = SignedCodes::MinSignedWidth(value);
        if (m_signed && m_radix == 10) m = RadixConverter::RoundedWidth(m);
        // A width of 0 stands for undeclared and stays 0 outside signed mode, even for a negative
        // value; a declared width is raised in either mode.
        if (width < m && (width > 0 || m_signed)) width = m;
    }
    return width;
}

void CalcDisplay::ShowBigInt(const QString& line, bool expression, int widthHint) {
    try {
        std::optional<mpq_class> quotient;
        // The quotient is filled in by the expression overload only, so a single literal always
        // shows its integer value.
        const RadixValue r = expression ? MathExprParser::Evaluate(line, quotient) : RadixConverter::Parse(line);
        // The wider of the literal's own width and the typed hint wins. If neither is given, 0 is
        // passed on instead of asking ReportWidth.
        const int declared = std::max(r.Width, widthHint);
        const int width = SignedWidth(r.Value, declared > 0 ? MathCalc::ReportWidth(r.Value, declared) : 0);
        BigIntOps::CheckWidth(width);  // a typed hint can ask for more
        const QString dec = Dec(r.Value);
        // An inexact division shows its fraction here; the rows and steps are the integer value's.
        AppendCentred(quotient ? NumberFormat::Quotient(*quotient) : dec);
        ShowIntDisplay(r.Value, width, expression);
        ShowVerticals(line, expression, dec, r.Value, true);
    } catch (const EvalError& e) {
        Append(line, kGrey);
        Append(Row(QStringLiteral("Error"), e.Message()), kError);
    }
}

void CalcDisplay::ShowIntDisplay(const mpz_class& v, int width, bool expression) {
    if (width <= 0) width = RadixConverter::CalcSignedWidth(v);
    // The non-negative bit pattern of v in width bits, for example 255 for -1 in 8 bits.
    const mpz_class u = RadixConverter::ToTwos(v, width);
    const QString ws = QString::number(width);
    Append(QString(), kDefault);
    Append(Row(QStringLiteral("Dec"), Dec(v)), kDec);
    Append(Row(QStringLiteral("Hex"), ws + RadixConverter::ToHex(v, width)), kGreen);
    Append(Row(QStringLiteral("Bin"), ws + RadixConverter::ToBin(v, width)), kBlue);
    if (!expression) Append(Row(QStringLiteral("Oct"), ws + RadixConverter::ToOct(v, width)), kOrange);
    Append(QString(), kDefault);
    Append(Row(QStringLiteral("Width"), ws + QStringLiteral("bits / ") + QString::number(RadixConverter::ActualWidth(v)) +
                                            QStringLiteral("bits")),
           kWidth);
    Append(Row(QStringLiteral("C fmt"), QStringLiteral("0x") + Bare(RadixConverter::ToHex(u, width)).toLower() +
                                            QStringLiteral("  0b") + Bare(RadixConverter::ToBin(u, width))),
           kBlue);
    // The signed codes describe one number, so expressions stop here even in signed mode.
    if (!m_signed || expression) return;
    // The first two codes are derived from the pattern read back as a signed number; the two's
    // complement row is the pattern u itself.
    const mpz_class s = SignedCodes::SignedValue(u, width);
    const auto code = [&](const mpz_class& c) {
        return ws + RadixConverter::ToBin(c, width) + QStringLiteral("  =  ") + ws + RadixConverter::ToHex(c, width);
    };
    Append(QString(), kDefault);
    Append(Row(QStringLiteral("YM/SM"), code(SignedCodes::SignMagnitude(s, width))), kOrange);
    Append(Row(QStringLiteral("FM/1C"), code(SignedCodes::OnesComplement(s, width))), kBlue);
    Append(Row(QStringLiteral("BM/2C"), code(u)), kGreen);
}

void CalcDisplay::ShowVerticals(const QString& line, bool expression, const QString& resultText,
                                const mpz_class& value, bool exact) {
    if (!expression) return;
    QStringList steps;
    // The exact-decimal setting replaces radix 10 only when the value came from the integer
    // evaluator; HEX and BIN mode keep their own radix.
    const int radix = m_radix == 10 && exact ? MixedArithSteps::kExactDecimal : m_radix;
    if (MixedArithSteps::TryGenerate(line, radix, resultText, value, steps)) {
        Append(QString(), kDefault);
        for (const QString& s : steps) Append(QStringLiteral("    ") + s, kCyan);
        // Generated steps replace the column layouts below, which are tried only when TryGenerate
        // declines.
        return;
    }
    const auto group = [this](const QStringList& lines) {
        // An empty list must return before the spacer is added, or a stray blank line would
        // appear.
        if (lines.isEmpty()) return;
        Append(QString(), kDefault);
        for (const QString& l : lines) Append(l, kBlue);
    };
    // The two tests are independent, so a line that passes both gets both layouts.
    if (MathExprParser::IsBitwise(line)) group(MathExprParser::BitwiseVertical(line));
    if (MathExprParser::IsShift(line)) group(MathExprParser::ShiftVertical(line));
    QString op;
    mpz_class a;
    mpz_class b;
    if (!BinaryArithVertical::TryParse(line, op, a, b)) return;
    Append(QString(), kDefault);
    Append(QStringLiteral("  ") + BinaryArithVertical::HexExprLine(op, a, b), kSummary);
    Append(QString(), kDefault);
    for (const QString& l : op == u"+" ? BinaryArithVertical::Add(a, b) : BinaryArithVertical::Sub(a, b))
        Append(l, kColumns);
}

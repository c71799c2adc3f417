// The Radix Convert and Math Calc reports and their colouring in the output pane.
#include "Calc/MathCalc.h"

#include "Calc/BinaryArithVertical.h"
#include "Calc/EvalError.h"
#include "Calc/MathExprParser.h"
#include "Calc/MixedArithSteps.h"
#include "Calc/NumConvert.h"
#include "Calc/NumberFormat.h"
#include "Calc/RadixConverter.h"
#include "Calc/SignedCodes.h"
#include "Editor/Sci.h"
#include "Editor/SciResources.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace {

const QChar kRule(0x2500);

QString Dec(const mpz_class& v) { return QString::fromStdString(v.get_str(10)); }

// Ten rule characters on each side. Around the 11 characters of " Math Calc " that makes 31, the
// length of the separator in Calculate.
QString Header(const char* title) {
    return QString(10, kRule) + QString::fromLatin1(title) + QString(10, kRule);
}

// The callers here write their own prefix or a 0x or 0b, so the two-character base prefix and the
// digit grouping both have to go.
QString Bare(const QString& digits) { return digits.mid(2).remove(u'_'); }

}  // namespace

QString MathCalc::Row(const QString& label, const QString& value) {
    return label.rightJustified(8, u' ') + QStringLiteral(" : ") + value;
}

// Joins the lines with CR LF below four blank lines. A single indent is shared by all of them,
// since centring each line separately would break the colon and digit columns.
QString MathCalc::Assemble(const QStringList& lines, int paneWidth) {
    qsizetype longest = 0;
    // Starts at 8 for the four leading CR LF pairs. The reservation is an upper bound, because
    // empty lines get no indent.
    qsizetype total = 8;
    for (const QString& l : lines) {
        longest = std::max(longest, l.size());
        total += l.size() + 2;
    }
    // The width is counted in characters: a pane of 100 with a longest line of 60 gives an indent
    // of 20. A line wider than the pane gives 0, and a pane width of zero or less falls back to
    // 22.
    const qsizetype indentSize = paneWidth <= 0 ? 22 : std::max<qsizetype>(0, (paneWidth - longest) / 2);
    const QString indent(indentSize, u' ');
    QString out;
    out.reserve(total + lines.size() * indentSize);
    out += QStringLiteral("\r\n\r\n\r\n\r\n");
    for (const QString& l : lines) {
        if (!l.isEmpty()) {
            out += indent;
            out += l;
        }
        out += QStringLiteral("\r\n");
    }
    return out;
}

// A positive declared width is a minimum and is not rounded; without one the width comes from the
// value and goes through RoundedWidth.
int MathCalc::ReportWidth(const mpz_class& value, int declared) {
    // A declared width too narrow for the value grows to the bits that hold it, as a literal would need.
    if (declared > 0)
        return std::max(declared, value < 0 ? SignedCodes::MinSignedWidth(value) : RadixConverter::ActualWidth(value));
    int w = RadixConverter::RoundedWidth(RadixConverter::ActualWidth(value));
    // A negative value also needs room for its sign. If w is 8, least is -128: -128 itself keeps
    // the 8 bits, while -129 no longer fits and the width is taken again from MinSignedWidth.
    if (value < 0) {
        mpz_class least;  // -2^(w-1), the most negative value w bits hold
        mpz_ui_pow_ui(least.get_mpz_t(), 2, static_cast<unsigned long>(w - 1));
        if (value < -least) w = RadixConverter::RoundedWidth(SignedCodes::MinSignedWidth(value));
    }
    return w;
}

// Reports on a single literal. An EvalError becomes the returned text, so the caller gets a
// message instead of an exception.
QString RadixConverter::FormatAll(const QString& input, int paneWidth) {
    try {
        const RadixValue r = Parse(input);
        const int w = MathCalc::ReportWidth(r.Value, r.Width);
        // The bits the value itself takes, shown in the Width row beside the report width w that
        // sizes the digits.
        const int a = ActualWidth(r.Value);
        const QString hex = Bare(ToHex(r.Value, w));
        const QString bin = Bare(ToBin(r.Value, w));
        const QString oct = Bare(ToOct(r.Value, w));
        const QString ws = QString::number(w);
        const QStringList lines{Header(" Radix Convert "),
                                QString(),
                                MathCalc::Row(QStringLiteral("Input"), input.trimmed()),
                                QString(),
                                MathCalc::Row(QStringLiteral("Dec"), ws + QStringLiteral("'d") + Dec(r.Value)),
                                MathCalc::Row(QStringLiteral("Hex"), ws + QStringLiteral("'h") + hex),
                                MathCalc::Row(QStringLiteral("Bin"), ws + QStringLiteral("'b") + bin),
                                MathCalc::Row(QStringLiteral("Oct"), ws + QStringLiteral("'o") + oct),
                                QString(),
                                MathCalc::Row(QStringLiteral("Width"), ws + QStringLiteral(" bit(s)  /  ") +
                                                                           QString::number(a) + QStringLiteral(" bit(s)")),
                                MathCalc::Row(QStringLiteral("C fmt"),
                                              QStringLiteral("0x") + hex.toLower() + QStringLiteral("  0b") + bin)};
        return MathCalc::Assemble(lines, paneWidth);
    } catch (const EvalError& e) {
        return QStringLiteral("⚠️ ") + e.Message();
    }
}

namespace {

// The rows and worked lines of one expression line; throws on the first failure.
void AddBlock(const QString& line, QStringList& out) {
    // Integer text is the exact evaluator's, its failures included; the real side only takes what
    // that refuses as no integer (a fraction, a function, a negative exponent).
    std::optional<double> real;
    std::optional<mpq_class> quotient;  // an inexact division's fraction, for the Input row only
    mpz_class value;
    int declared = 0;
    bool exact = false;
    if (MathExprParser::IsIntegerText(line)) {
        try {
            // Any failure other than NotIntegerError leaves the function from here, so such a line
            // never reaches the real side.
            const RadixValue r = MathExprParser::Evaluate(line, quotient);
            value = r.Value;
            declared = r.Width;
            exact = true;
        } catch (const NotIntegerError&) {
        }
    }
    if (!exact && MathExprParser::CouldBeReal(line)) {
        try {
            // A failure leaves real empty, and the line below then runs the integer evaluator
            // again so that its own error is the one reported.
            real = MathExprParser::EvaluateReal(line);
        } catch (const EvalError&) {
        }
    }
    // Where the real side answers, the integer reading of the same text skipped part of it.
    if (!exact) value = real ? NumConvert::ToBigInt(*real) : MathExprParser::Evaluate(line).Value;
    // When the value did not come from the exact evaluation above, declared is still 0 and the
    // width follows the value alone.
    const int w = MathCalc::ReportWidth(value, declared);
    const QString ws = QString::number(w);
    const QString hexText = RadixConverter::ToHex(value, w);
    const QString binText = RadixConverter::ToBin(value, w);
    // The order matters: a real result comes first, then the fraction of an inexact division, then
    // the plain integer. The other rows show the integer value in all three cases.
    const QString result = real       ? NumberFormat::General(*real)
                           : quotient ? NumberFormat::Quotient(*quotient)
                                      : Dec(value);
    // First write to out. A failure in the evaluation above therefore leaves no partial block, and
    // Calculate adds an Input row of its own.
    out << MathCalc::Row(QStringLiteral("Input"), line + QStringLiteral(" = ") + result) << QString()
        << MathCalc::Row(QStringLiteral("Dec"), ws + QStringLiteral("'d") + Dec(value))
        << MathCalc::Row(QStringLiteral("Hex"), ws + hexText) << MathCalc::Row(QStringLiteral("Bin"), ws + binText)
        << QString()
        << MathCalc::Row(QStringLiteral("Width"), ws + QStringLiteral(" bit(s)  /  ") +
                                                      QString::number(RadixConverter::ActualWidth(value)) +
                                                      QStringLiteral(" bit(s)"))
        << MathCalc::Row(QStringLiteral("C fmt"),
                         QStringLiteral("0x") + Bare(hexText).toLower() + QStringLiteral("  0b") + Bare(binText));

    // Each line is prefixed in place and moved: the steps of a long selection are megabytes.
    const auto group = [&out](QStringList lines) {
        // Nothing is added for an empty list, not even the spacer line.
        if (lines.isEmpty()) return;
        out << QString();
        for (QString& l : lines) out << std::move(l.prepend(QStringLiteral("  ")));
    };
    QStringList steps;
    // In the exact case the steps get the integer as their result text, even when the Input row
    // shows a fraction, because they work in exact integers.
    if (MixedArithSteps::TryGenerate(line, exact ? MixedArithSteps::kExactDecimal : 10, exact ? Dec(value) : result,
                                     value, steps)) {
        group(std::move(steps));
    } else {
        // Reached only when no steps were generated. Bitwise and shift are separate tests, so both
        // groups can appear.
        if (MathExprParser::IsBitwise(line)) group(MathExprParser::BitwiseVertical(line));
        if (MathExprParser::IsShift(line)) group(MathExprParser::ShiftVertical(line));
        QString name;
        int n = 0;
        int k = 0;
        if (MathExprParser::TryGetCombPerm(line, name, n, k)) {
            // The layouts take the result as a double, so an exact integer is converted first.
            const double v = real ? *real : NumConvert::ToDouble(value);
            group(name == u"comb" ? MathExprParser::CombVertical(n, k, v) : MathExprParser::PermVertical(n, k, v));
        }
    }
    QString op;
    mpz_class a;
    mpz_class b;
    // Tried whether or not steps were generated, unlike in CalcDisplay::ShowVerticals, where
    // generated steps end the output.
    if (BinaryArithVertical::TryParse(line, op, a, b)) {
        group({BinaryArithVertical::HexExprLine(op, a, b)});
        group(op == u"+" ? BinaryArithVertical::Add(a, b) : BinaryArithVertical::Sub(a, b));
    }
}

}  // namespace

// Builds one report from all non-blank lines of text, in their order. An input with nothing but
// blank lines gets a prompt instead of an empty report.
QString MathCalc::Calculate(const QString& text, int paneWidth) {
    QStringList exprs;
    exprs.reserve(text.count(u'\n') + 1);
    for (const QString& raw : QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(u'\n')) {
        const QString line = raw.trimmed();
        if (!line.isEmpty()) exprs << line;
    }
    if (exprs.isEmpty()) return QStringLiteral("⚠️ 请输入表达式");
    const QString separator(31, kRule);
    QStringList out;
    out.reserve(exprs.size() * 8);
    for (const QString& line : exprs) {
        // The list is empty only before the first expression, so that one gets the title and each
        // later one a separator.
        if (out.isEmpty()) {
            out << Header(" Math Calc ") << QString() << QString();
        } else {
            out << QString() << separator << QString();
        }
        // Caught per line, so one bad expression shows its message in its own block and the
        // remaining lines are still calculated.
        try {
            AddBlock(line, out);
        } catch (const EvalError& e) {
            out << Row(QStringLiteral("Input"), line) << QStringLiteral("        ⚠️ ") + e.Message();
        }
    }
    // Assembled once for all blocks, so the longest line of the whole report sets the shared
    // indent.
    return Assemble(out, paneWidth);
}

// Works from the finished text alone: it reads each line back, finds the first colon, and colours
// the label before it and the value after it. The label texts must match those passed to Row, or
// the value falls back to the default indicator.
void RadixConverter::ApplyColors(Sci* editor) {
    if (!editor) return;
    constexpr int kLabel = SciRes::IndicRadixFirst + 4;  // 9
    static const struct {
        const char* label;
        int indicator;
    } kValues[] = {{"Input", SciRes::IndicRadixFirst + 5}, {"Dec", SciRes::IndicRadixLast},
                   {"Hex", SciRes::IndicRadixFirst + 1},   {"Bin", SciRes::IndicRadixFirst + 2},
                   {"Oct", SciRes::IndicRadixFirst + 3},   {"Width", SciRes::IndicRadixFirst},
                   {"C fmt", SciRes::IndicRadixFirst + 2}};
    // Scintilla positions count bytes, not characters, so the scan runs over the raw bytes and its
    // offsets can be passed on directly.
    const QByteArray text = editor->TextBytes();
    const qsizetype n = text.size();
    qsizetype start = 0;
    while (start < n) {
        // The line with its end (CR LF, LF or a lone CR).
        qsizetype end = start;
        while (end < n && text[end] != '\n' && text[end] != '\r') ++end;
        if (end < n) end += (text[end] == '\r' && end + 1 < n && text[end + 1] == '\n') ? 2 : 1;
        const QByteArrayView line(text.constData() + start, end - start);
        // Lines without a colon, such as the rules and blank lines, are left uncoloured.
        const qsizetype colon = line.indexOf(':');
        if (colon >= 0) {
            editor->SendMessage(QsciScintillaBase::SCI_SETINDICATORCURRENT, kLabel);
            editor->SendMessage(QsciScintillaBase::SCI_INDICATORFILLRANGE, uintptr_t(start), intptr_t(colon));
            qsizetype lead = 0;
            while (lead < colon && line[lead] == ' ') ++lead;
            // The indent and the padding are skipped so the label can be compared from its first
            // letter.
            const QByteArrayView label = line.sliced(lead);
            int indicator = SciRes::IndicRadixFirst;
            // No label in the table is the start of another, so the order of the entries does not
            // affect the match.
            for (const auto& v : kValues) {
                if (label.startsWith(QByteArrayView(v.label))) {
                    indicator = v.indicator;
                    break;
                }
            }
            // The value starts two characters after the colon.
            qsizetype from = colon;
            // Steps over whole UTF-8 characters: bytes of the form 10xxxxxx continue the previous
            // one and are skipped with it, so a three-byte character counts once.
            for (int chars = 0; chars < 2 && from < line.size(); ++chars) {
                ++from;
                while (from < line.size() && (static_cast<unsigned char>(line[from]) & 0xC0) == 0x80) ++from;
            }
            editor->SendMessage(QsciScintillaBase::SCI_SETINDICATORCURRENT, uintptr_t(indicator));
            editor->SendMessage(QsciScintillaBase::SCI_INDICATORFILLRANGE, uintptr_t(start + colon + 2),
                                intptr_t(std::max<qsizetype>(1, line.size() - from)));
        }
        start = end;
    }
}

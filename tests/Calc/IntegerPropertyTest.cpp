// Random integer expressions against a reference evaluator of its own: the window's rows, the
// report's rows and every worked step must give the exact value; the window's centre and the
// report's Input row the value with the divisions' fractions kept, for plain decimal text.
#include "Calc/CalcDisplay.h"
#include "Calc/MathCalc.h"
#include "Calc/MixedArithSteps.h"
#include "Calc/MathExprParser.h"
#include "Calc/RadixConverter.h"

#include "CalcTestUtil.h"

#include <gmpxx.h>
#include <gtest/gtest.h>

#include <QRegularExpression>

#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

// Recursive descent over Verilog's precedence: | < ^ < & < << >> < + - < * / % < unary minus <
// ** (right-associative) < ~. A minus negates the power that follows it (-2**2 is -4), a ~ only the
// operand straight after it (~2**3 is (~2)**3). Literals: decimal, 0x, 0b and Verilog forms.
// Beside each integer value it keeps the value with the divisions' fractions: + - * / ** work on
// it, the other operators on its integer part; none where that has no exact value.
class Reference {
public:
    struct Value {
        mpz_class integer;
        std::optional<mpq_class> quotient;
    };

    // nullopt for text it cannot read and for any value the calculator refuses or that grows large.
    static std::optional<mpz_class> Eval(const std::string& text) {
        const std::optional<Value> v = EvalBoth(text);
        return v ? std::optional<mpz_class>(v->integer) : std::nullopt;
    }
    static std::optional<Value> EvalBoth(const std::string& text) {
        Reference r(text);
        try {
            Value v = r.Expr(1);
            r.Blank();
            if (r.m_pos != r.m_text.size()) return std::nullopt;
            return v;
        } catch (const Refused&) {
            return std::nullopt;
        }
    }

private:
    struct Refused {};

    static mpz_class Whole(const mpq_class& q) {
        mpz_class t;
        mpz_tdiv_q(t.get_mpz_t(), q.get_num_mpz_t(), q.get_den_mpz_t());
        return t;
    }

    explicit Reference(const std::string& text) : m_text(text) {}

    void Blank() {
        while (m_pos < m_text.size() && m_text[m_pos] == ' ') ++m_pos;
    }
    bool Take(const std::string& s) {
        Blank();
        if (m_text.compare(m_pos, s.size(), s) != 0) return false;
        m_pos += s.size();
        return true;
    }
    // The binary operator at the position and its level, without taking it.
    std::pair<std::string, int> Peek() {
        Blank();
        for (const auto& [op, level] : std::vector<std::pair<std::string, int>>{
                 {"**", 7}, {"<<", 4}, {">>", 4}, {"*", 6}, {"/", 6}, {"%", 6}, {"+", 5}, {"-", 5}, {"&", 3},
                 {"|", 1}, {"^", 2}}) {
            if (m_text.compare(m_pos, op.size(), op) == 0) return {op, level};
        }
        return {"", 0};
    }
    static void Check(const mpz_class& v) {
        if (mpz_sizeinbase(v.get_mpz_t(), 2) > 4000) throw Refused{};
    }
    static long Small(const mpz_class& v, long limit) {
        if (v < 0 || v > limit) throw Refused{};
        return v.get_si();
    }

    Value Expr(int minLevel) {
        Value left = Prefix();
        for (;;) {
            const auto [op, level] = Peek();
            if (level == 0 || level < minLevel) return left;
            m_pos += op.size();
            const Value rightValue = Expr(op == "**" ? 7 : level + 1);
            left = {Apply(op, left.integer, rightValue.integer), Fraction(op, left.quotient, rightValue.quotient)};
        }
    }

    static std::optional<mpq_class> Fraction(const std::string& op, const std::optional<mpq_class>& a,
                                             const std::optional<mpq_class>& b) {
        if (!a || !b) return std::nullopt;
        if (op == "+") return *a + *b;
        if (op == "-") return *a - *b;
        if (op == "*") return *a * *b;
        if (op == "/") return *b == 0 ? std::nullopt : std::optional<mpq_class>(*a / *b);
        if (op == "**") {
            if (b->get_den() != 1 || *b < 0) return std::nullopt;
            mpq_class r = 1;
            for (unsigned long i = 0; i < b->get_num().get_ui(); ++i) r *= *a;
            return r;
        }
        const mpz_class x = Whole(*a);
        const mpz_class y = Whole(*b);
        if (op == "%" && y == 0) return std::nullopt;
        return mpq_class(Apply(op, x, y));  // what the reference refuses leaves the sample out
    }

    static mpz_class Apply(const std::string& op, const mpz_class& left, const mpz_class& right) {
        {
            mpz_class r;
            if (op == "+") r = left + right;
            else if (op == "-") r = left - right;
            else if (op == "*") r = left * right;
            else if (op == "&") r = left & right;
            else if (op == "|") r = left | right;
            else if (op == "^") r = left ^ right;
            else if (op == "/" || op == "%") {
                if (right == 0) throw Refused{};
                if (op == "/") mpz_tdiv_q(r.get_mpz_t(), left.get_mpz_t(), right.get_mpz_t());
                else mpz_tdiv_r(r.get_mpz_t(), left.get_mpz_t(), right.get_mpz_t());
            } else if (op == "**") {
                mpz_pow_ui(r.get_mpz_t(), left.get_mpz_t(), static_cast<unsigned long>(Small(right, 64)));
            } else if (op == "<<") {
                mpz_mul_2exp(r.get_mpz_t(), left.get_mpz_t(), static_cast<mp_bitcnt_t>(Small(right, 1000)));
            } else {
                mpz_fdiv_q_2exp(r.get_mpz_t(), left.get_mpz_t(), static_cast<mp_bitcnt_t>(Small(right, 1000)));
            }
            Check(r);
            return r;
        }
    }

    Value Prefix() {
        if (Take("~")) {
            const Value v = Prefix();
            return {-v.integer - 1, v.quotient ? std::optional<mpq_class>(-Whole(*v.quotient) - 1) : std::nullopt};
        }
        if (Take("-")) {
            const Value v = Expr(7);
            return {-v.integer, v.quotient ? std::optional<mpq_class>(-*v.quotient) : std::nullopt};
        }
        if (Take("(")) {
            Value v = Expr(1);
            if (!Take(")")) throw Refused{};
            return v;
        }
        const mpz_class n = Number();
        return {n, mpq_class(n)};
    }

    mpz_class Number() {
        Blank();
        static const QRegularExpression literal(
            QStringLiteral("\\G(?:(\\d*)'([hdob])([0-9A-Fa-f_]+)|0x([0-9A-Fa-f_]+)|0b([01_]+)|(\\d[\\d_]*))"));
        const QString text = QString::fromStdString(m_text);
        const QRegularExpressionMatch m = literal.match(text, static_cast<qsizetype>(m_pos));
        if (!m.hasMatch()) throw Refused{};
        m_pos += static_cast<size_t>(m.capturedLength());
        const auto read = [](QString digits, int base) {
            digits.remove(u'_');
            return mpz_class(digits.toStdString(), base);
        };
        if (m.capturedLength(2)) {
            const QChar r = m.captured(2).at(0);
            return read(m.captured(3), r == u'h' ? 16 : r == u'o' ? 8 : r == u'b' ? 2 : 10);
        }
        if (m.capturedLength(4)) return read(m.captured(4), 16);
        if (m.capturedLength(5)) return read(m.captured(5), 2);
        return read(m.captured(6), 10);
    }

    std::string m_text;
    size_t m_pos = 0;
};

// Random expressions in one literal style each, with every operator, unary minus before literals
// and groups, and values of 1 to 300 bits.
class Generator {
public:
    // decimalOnly: plain decimal literals only, the text the real side reads too.
    explicit Generator(unsigned seed, bool decimalOnly = false) : m_rng(seed), m_decimalOnly(decimalOnly) {}

    // C literals (decimal, 0x, 0b) with underscores between their digits.
    static Generator Underscored(unsigned seed) {
        Generator g(seed);
        g.m_underscores = true;
        return g;
    }

    std::string Next() {
        static const size_t cStyles[] = {0, 1, 6};
        m_style = m_decimalOnly ? 0 : m_underscores ? cStyles[Pick(3)] : Pick(7);
        return Expr(static_cast<int>(Pick(4)));
    }

    // One literal of the current style, of 1 to 300 bits.
    std::string NextLiteral(mpz_class& value) {
        Next();
        value = Random(1 + static_cast<int>(Pick(300)));
        return Literal(value);
    }

private:
    size_t Pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(m_rng); }

    std::string Space() { return Pick(3) == 0 ? " " : ""; }

    std::string Literal(const mpz_class& v) {
        const size_t bits = mpz_sizeinbase(v.get_mpz_t(), 2);
        const std::string width = std::to_string(bits + Pick(8));
        switch (m_style) {
        case 1: return "0x" + Digits(v, 16);
        case 2: return width + "'h" + v.get_str(16);
        case 3: return width + "'d" + v.get_str(10);
        case 4: return "'o" + v.get_str(8);
        case 5: return width + "'b" + v.get_str(2);
        case 6: return "0b" + Digits(v, 2);
        default: return Digits(v, 10);
        }
    }

    // The digits, with runs of underscores after any of them when underscored.
    std::string Digits(const mpz_class& v, int base) {
        const std::string digits = v.get_str(base);
        if (!m_underscores) return digits;
        std::string out;
        for (const char d : digits) {
            out += d;
            if (Pick(3) == 0) out += Pick(4) == 0 ? "__" : "_";
        }
        return out;
    }

    mpz_class Random(int bits) {
        mpz_class v = 0;
        for (int i = 0; i < bits; ++i) v = v * 2 + static_cast<unsigned long>(Pick(2));
        mpz_setbit(v.get_mpz_t(), static_cast<mp_bitcnt_t>(bits - 1));
        return v;
    }

    std::string Operand(int depth) {
        std::string core;
        const bool group = depth > 0 && Pick(2) == 0;
        if (group) {
            core = "(" + Space() + Expr(depth - 1) + Space() + ")";
        } else {
            // Mostly small values, so that products and powers stay readable; some up to 300 bits.
            core = Literal(Random(Pick(4) == 0 ? 1 + static_cast<int>(Pick(300)) : 1 + static_cast<int>(Pick(12))));
        }
        switch (Pick(6)) {
        case 0: return "-" + core;
        case 1: return "~" + Space() + core;
        case 2: return "~-" + core;
        default: return core;
        }
    }

    std::string Expr(int depth) {
        static const char* const ops[] = {"+", "-", "*", "/", "%", "&", "|", "^", "**", "<<", ">>"};
        std::string out = Operand(depth);
        const size_t terms = depth == 0 ? Pick(2) : 1 + Pick(3);
        for (size_t i = 0; i < terms; ++i) {
            const std::string op = ops[Pick(std::size(ops))];
            // Exponents and shift counts stay small plain literals.
            const std::string right = op == "**"   ? Literal(mpz_class(static_cast<unsigned long>(Pick(4))))
                                      : op == "<<" || op == ">>" ? Literal(mpz_class(static_cast<unsigned long>(Pick(300))))
                                                                 : Operand(depth);
            out += Space() + op + Space() + right;
        }
        return out;
    }

    std::mt19937 m_rng;
    bool m_decimalOnly = false;
    bool m_underscores = false;
    size_t m_style = 0;
};

// The exact value of a decimal text "-12.5", "0.25" or "1E-05".
std::optional<mpq_class> ReadDecimal(const QString& text) {
    static const QRegularExpression form(QStringLiteral("^(-?)(\\d+)(?:\\.(\\d+))?(?:E([+-]\\d+))?$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch()) return std::nullopt;
    const std::string fraction = m.captured(3).toStdString();
    mpz_class scale;
    mpz_ui_pow_ui(scale.get_mpz_t(), 10, static_cast<unsigned long>(fraction.size()));
    mpq_class v(mpz_class(m.captured(2).toStdString() + fraction, 10), scale);
    const int exp10 = m.captured(4).toInt();
    mpz_class p;
    mpz_ui_pow_ui(p.get_mpz_t(), 10, static_cast<unsigned long>(std::abs(exp10)));
    v = exp10 < 0 ? mpq_class(v / p) : mpq_class(v * p);
    v.canonicalize();
    return m.captured(1).isEmpty() ? v : mpq_class(-v);
}

// The shown result of plain decimal text is the value with the fractions kept: all its digits for
// an integer, else within a double's rounding (or the sixteenth fraction digit of a large value).
// True when that value differs from the integer one.
bool ExpectResultShows(const QString& shown, const std::string& expr, const Reference::Value& want) {
    const bool plain = expr.find_first_of("'xb") == std::string::npos;
    if (!plain || !want.quotient || *want.quotient == want.integer) {
        EXPECT_EQ(shown.toStdString(), want.integer.get_str(10));
        return false;
    }
    const mpq_class& q = *want.quotient;
    if (q.get_den() == 1) {
        EXPECT_EQ(shown.toStdString(), q.get_num().get_str(10));
        return true;
    }
    const std::optional<mpq_class> read = ReadDecimal(shown);
    EXPECT_TRUE(read.has_value()) << shown.toStdString();
    if (!read) return true;
    const mpq_class error = abs(*read - q);
    const mpq_class relative = abs(q) / mpq_class(CalcTest::TwoTo(52));
    const mpq_class digit(1, mpz_class("10000000000000000"));
    EXPECT_LE(error, relative > digit ? relative : digit) << shown.toStdString() << " for " << q.get_str();
    return true;
}

QString After(const QString& line, const QString& label) {
    const qsizetype at = line.indexOf(label);
    return at < 0 ? QString() : line.mid(at + label.size());
}

// Every worked step "=<expression>" (one '=' only: the summary line of a layout has more) gives v.
void ExpectStepsGive(const QStringList& lines, const QString& indent, const mpz_class& v) {
    for (const QString& l : lines) {
        if (!l.startsWith(indent + u'=') || l.count(u'=') != 1) continue;
        const std::optional<mpz_class> step = Reference::Eval(l.mid(indent.size() + 1).toStdString());
        ASSERT_TRUE(step.has_value()) << l.toStdString();
        EXPECT_EQ(*step, v) << l.toStdString();
    }
}

// The values of the report's Input and Dec rows.
std::pair<QString, QString> InputAndDecRows(const QStringList& report, const QString& text) {
    QString input;
    QString decRow;
    for (const QString& l : report) {
        if (input.isEmpty()) input = After(l, QStringLiteral("   Input : ") + text + QStringLiteral(" = "));
        if (decRow.isEmpty()) decRow = After(l, QStringLiteral("     Dec : "));
    }
    return {input, decRow};
}

// Checks up to `wanted` readable expressions of the generator in the window and the report;
// returns how many it checked.
int CheckWindowAndReport(Generator& gen, int wanted) {
    int checked = 0;
    for (int n = 0; n < 2 * wanted && checked < wanted; ++n) {
        const std::string expr = gen.Next();
        const std::optional<Reference::Value> both = Reference::EvalBoth(expr);
        if (!both) continue;  // division by zero, or a value the reference keeps out
        const std::optional<mpz_class> want = both->integer;
        ++checked;
        SCOPED_TRACE(expr);
        const QString text = QString::fromStdString(expr);
        const std::string dec = want->get_str(10);

        // The window in DEC mode: the Dec row, and the Hex row read in its width.
        QStringList window;
        for (const CalcLine& l : CalcDisplay(10, false).Build(text)) window << l.Text;
        const auto row = [&](const char* label) {
            for (const QString& l : window) {
                if (l.startsWith(QString::fromLatin1(label))) return l.mid(9);
            }
            return QString();
        };
        const std::string shownDec = row("   Dec : ").toStdString();
        EXPECT_EQ(shownDec, dec) << window.join(u'\n').toStdString();
        const QString hex = row("   Hex : ");
        const qsizetype quote = hex.indexOf(u'\'');
        EXPECT_GT(quote, 0) << hex.toStdString();
        if (shownDec != dec || quote <= 0) return checked;
        const unsigned long width = hex.left(quote).toULong();
        const mpz_class digits(hex.mid(quote + 2).remove(u'_').toStdString(), 16);
        EXPECT_EQ(digits, *want >= 0 ? *want : mpz_class(*want + CalcTest::TwoTo(width))) << hex.toStdString();
        ExpectStepsGive(window, QStringLiteral("    "), *want);
        ExpectResultShows(window[0].trimmed(), expr, *both);

        // The report: the Input row's value is the Dec row's.
        const QStringList report = MathCalc::Calculate(text, 0).split(QStringLiteral("\r\n"));
        const auto [input, decRow] = InputAndDecRows(report, text);
        ExpectResultShows(input, expr, *both);
        EXPECT_EQ(decRow.mid(decRow.indexOf(u'\'') + 2).toStdString(), dec);
        QStringList body;
        for (const QString& l : report) body << l.mid(22);
        ExpectStepsGive(body, QStringLiteral("  "), *want);
    }
    return checked;
}

}  // namespace

TEST(IntegerProperty, WindowAndReportGiveTheExactValue) {
    Generator gen(20261216);
    EXPECT_GE(CheckWindowAndReport(gen, 1500), 1000);
}

// 0xFFFF_FFFF + 1 once read as 0 + 1: every C literal with underscores reads its whole value, in
// expressions (window, report, evaluator) and alone (radix conversion).
TEST(IntegerProperty, UnderscoredCLiteralsReadWhole) {
    Generator gen = Generator::Underscored(6601);
    EXPECT_GE(CheckWindowAndReport(gen, 800), 500);
    for (int n = 0; n < 600; ++n) {
        mpz_class value;
        const std::string literal = gen.NextLiteral(value);
        SCOPED_TRACE(literal);
        const QString text = QString::fromStdString(literal);
        EXPECT_EQ(RadixConverter::Parse(text).Value, value);
        EXPECT_EQ(MathExprParser::Evaluate(text).Value, value);
        EXPECT_EQ(MathExprParser::Evaluate(text + " + 1").Value, value + 1);
    }
}

// Plain decimal text with divisions: the window's centre and the report's Input row keep the
// fractions, the Dec rows stay the integer value.
TEST(IntegerProperty, DivisionsKeepTheirFractionsAboveExactRows) {
    Generator gen(4848, true);
    int fractions = 0;
    for (int n = 0; n < 3000 && fractions < 400; ++n) {
        const std::string expr = gen.Next();
        if (expr.find('/') == std::string::npos) continue;
        const std::optional<Reference::Value> both = Reference::EvalBoth(expr);
        if (!both) continue;
        SCOPED_TRACE(expr);
        const QString text = QString::fromStdString(expr);
        const std::string dec = both->integer.get_str(10);
        QStringList window;
        for (const CalcLine& l : CalcDisplay(10, false).Build(text)) window << l.Text;
        ASSERT_GE(window.size(), 3);
        EXPECT_EQ(window[2].toStdString(), "   Dec : " + dec);
        if (ExpectResultShows(window[0].trimmed(), expr, *both)) ++fractions;
        const QStringList report = MathCalc::Calculate(text, 0).split(QStringLiteral("\r\n"));
        const auto [input, decRow] = InputAndDecRows(report, text);
        ExpectResultShows(input, expr, *both);
        EXPECT_EQ(decRow.mid(decRow.indexOf(u'\'') + 2).toStdString(), dec);
    }
    EXPECT_GE(fractions, 150);
}

// "!0 + 1" once read as 0 + 1: a character that no token takes, put between the tokens of any
// expression, refuses it by name and place in the evaluator, the window and the report.
TEST(IntegerProperty, ForeignCharactersAreNeverSkipped) {
    Generator gen(9090);
    std::mt19937 rng(90);
    const auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
    const QString foreign = QStringLiteral("!#$@?:=;`\"\\");
    const QString boundary = QStringLiteral(" +-*/%&|^~()");
    for (int n = 0; n < 400; ++n) {
        const QString base = QString::fromStdString(gen.Next());
        std::vector<qsizetype> places{0, base.size()};
        for (qsizetype i = 0; i < base.size(); ++i) {
            if (boundary.contains(base[i])) places.push_back(i), places.push_back(i + 1);
        }
        const qsizetype at = places[pick(places.size())];
        const QChar c = foreign[static_cast<qsizetype>(pick(static_cast<size_t>(foreign.size())))];
        const QString text = base.left(at) + c + base.mid(at);
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(CalcTest::ErrorOf([&] { MathExprParser::Evaluate(text); }),
                  QStringLiteral("无法识别的字符 '%1' (第 %2 个字符)").arg(c).arg(at + 1).toStdString());
        QStringList window;
        for (const CalcLine& l : CalcDisplay(10, false).Build(text)) window << l.Text;
        EXPECT_FALSE(window.join(u'\n').contains(QStringLiteral("Dec :")));
        EXPECT_FALSE(MathCalc::Calculate(text, 0).contains(QStringLiteral("Dec :")));
    }
}

TEST(IntegerProperty, RemainingStepsCountsWhatStepDoes) {
    std::mt19937 rng(7);
    const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    const QStringList ops = {"+", "-", "*", "/", "&", "|", "^", "**", "<<", ">>"};
    int checked = 0;
    for (int n = 0; n < 600; ++n) {
        // Tokens as the steps see them: small values, groups, unary minus and ~.
        QStringList tokens;
        int depth = 0;
        const int terms = 1 + pick(12);
        for (int t = 0; t < terms; ++t) {
            if (t > 0) tokens << ops[pick(static_cast<int>(ops.size()))];
            if (pick(4) == 0) tokens << (pick(2) ? QStringLiteral("-") : QStringLiteral("~"));
            while (pick(4) == 0) {
                tokens << QStringLiteral("(");
                ++depth;
            }
            tokens << QString::number(1 + pick(3));
            while (depth > 0 && pick(3) == 0) {
                tokens << QStringLiteral(")");
                --depth;
            }
        }
        while (depth-- > 0) tokens << QStringLiteral(")");
        SCOPED_TRACE(tokens.join(QString()).toStdString());

        std::vector<QStringList> states{tokens};
        bool failed = false;
        try {
            while (states.back().size() > 1) {
                QStringList next = states.back();
                if (!MixedArithSteps::Step(next, MixedArithSteps::kExactDecimal)) {
                    failed = true;
                    break;
                }
                states.push_back(next);
            }
        } catch (const EvalError&) {
            failed = true;
        }
        if (failed) continue;
        ++checked;
        for (size_t i = 0; i < states.size(); ++i) {
            EXPECT_EQ(MixedArithSteps::RemainingSteps(states[i]), static_cast<qsizetype>(states.size() - 1 - i))
                << states[i].join(QString()).toStdString();
        }
    }
    EXPECT_GE(checked, 300);
}

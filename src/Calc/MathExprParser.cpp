/*
 * Evaluates calculator text in two ways: exactly, on integers of any size with radix-prefixed
 * literals, and on doubles with functions and constants. Both sides cut the text into tokens, let
 * PreprocessUnary sort signs from subtractions, and feed one shared two-stack walk with their own
 * number reader and reduce step. The integer side checks the raw text for characters the tokenizer
 * would skip, then settles radix and width before it computes. The real side first replaces
 * function calls by their values, evaluating each argument through itself. Syntax and argument
 * errors leave as EvalError with a message for the user.
 */
#include "Calc/MathExprParser.h"


#include "Calc/BigIntOps.h"
#include "Calc/EvalError.h"
#include "Calc/NumConvert.h"
#include "Calc/NumberFormat.h"
#include "Calc/OperatorLevels.h"
#include "Calc/RadixConverter.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>
#include <vector>

namespace {

// Builds the error without throwing it; the caller has to write throw in front.
EvalError Fail(const char* message) { return EvalError(QString::fromUtf8(message)); }

bool IsBinaryOperatorChar(QChar c) { return QStringView(u"+-*/%&|^").contains(c); }

// The two-stack precedence walk shared by both sides; `number` pushes operands, `reduce` pops one
// operator and applies it.
template <typename V>
V RunStacks(const QStringList& tokens, const std::function<V(const QString&)>& number,
            const std::function<void(std::vector<QChar>&, std::vector<V>&)>& reduce, const char* extraParen,
            const char* leftover) {
    // Each operator is held as one character: < and > for the shifts, p for the power, n for the
    // negation of a group or power, and the open parenthesis itself as a barrier.
    std::vector<QChar> ops;
    std::vector<V> values;
    // Stops at an open parenthesis, so an operator inside a group cannot pull in operands from
    // outside it.
    const auto reduceWhile = [&](auto pred) {
        while (!ops.empty() && ops.back() != u'(' && pred(MathExprParser::Level(ops.back()))) reduce(ops, values);
    };
    for (const QString& t : tokens) {
        if (t == u"(") {
            ops.push_back(u'(');
        } else if (t == u")") {
            while (!ops.empty() && ops.back() != u'(') reduce(ops, values);
            // The stack ran out before an open parenthesis turned up, so this one closes nothing.
            if (ops.empty()) throw Fail(extraParen);
            ops.pop_back();
        } else if (t == u"<<" || t == u">>") {
            // Both shifts are compared at the level of <, and >= groups them from the left: 1 << 2
            // << 3 is 4 << 3 = 32.
            reduceWhile([](int level) { return level >= MathExprParser::Level(u'<'); });
            ops.push_back(t[0]);
        } else if (t == u"**") {
            // The strict comparison leaves an earlier power waiting, which groups powers from the
            // right: 2 ** 3 ** 2 is 2 ** 9 = 512, not 8 ** 2 = 64.
            reduceWhile([](int level) { return level > MathExprParser::Level(u'p'); });
            ops.push_back(u'p');
        } else if (t.size() == 1 && IsBinaryOperatorChar(t[0])) {
            const int own = MathExprParser::Level(t[0]);
            // An operator of the same level is applied before the new one is pushed, so 8 - 3 - 2
            // is 5 - 2 = 3 and not 8 - 1.
            reduceWhile([own](int level) { return level >= own; });
            ops.push_back(t[0]);
        } else if (t == u"~") {
            // A prefix operator reduces nothing when it arrives: its operand is still to come, and
            // operators already waiting may need the result.
            ops.push_back(u'~');
        } else if (t == MathExprParser::kNegate) {
            ops.push_back(u'n');
        } else {
            values.push_back(number(t));
        }
    }
    while (!ops.empty()) reduce(ops, values);
    // A well-formed expression leaves exactly one value. Two numbers side by side leave two, and
    // an empty pair of parentheses leaves none.
    if (values.size() != 1) throw Fail(leftover);
    return values.back();
}

// Needs a non-empty stack, since back() on an empty vector is undefined behaviour; the reduce
// steps therefore check the number of values before they pop.
template <typename V>
V Pop(std::vector<V>& stack) {
    V v = std::move(stack.back());
    stack.pop_back();
    return v;
}

void CalcOnce(std::vector<QChar>& ops, std::vector<mpz_class>& values) {
    if (ops.empty()) throw Fail("表达式语法错误: 缺少操作数");
    const QChar op = Pop(ops);
    if (op == u'~') {
        if (values.empty()) throw Fail("表达式语法错误: ~ 需要操作数");
        values.push_back(BigIntOps::Not(Pop(values)));
        return;
    }
    if (op == u'n') {
        if (values.empty()) throw Fail("表达式语法错误: 缺少操作数");
        values.push_back(-Pop(values));
        return;
    }
    if (values.size() < 2) throw Fail("表达式语法错误: 缺少操作数");
    // The right operand was pushed last and so comes off first; swapping these two lines would
    // turn 7 - 2 into 2 - 7.
    const mpz_class b = Pop(values);
    const mpz_class a = Pop(values);
    // The narrowing to char loses nothing, because RunStacks pushes only ASCII characters as
    // operators.
    values.push_back(BigIntOps::Apply(static_cast<char>(op.unicode()), a, b));
}

// ---- integer side with the fractions of its divisions kept ----

// An operand's integer value and, beside it, its value with every division's fraction kept (none
// once an operation cannot give that exactly).
struct WithQuotient {
    // For 7 / 2 * 2 the integer runs 3, then 6, while the quotient runs 7/2, then 7.
    mpz_class integer;
    std::optional<mpq_class> quotient;
};

// Rounds toward zero, so -7/2 becomes -3 and not -4.
mpz_class Truncated(const mpq_class& q) {
    mpz_class t;
    mpz_tdiv_q(t.get_mpz_t(), q.get_num_mpz_t(), q.get_den_mpz_t());
    return t;
}

int64_t Bits(const mpz_class& v) { return BigIntOps::BitLength(v); }

// Numerator and denominator stay within the integer side's size bound, or the quotient is none.
std::optional<mpq_class> Bounded(mpq_class q) {
    // The denominator needs the check too, as it grows even in a sum: 1/3 + 1/7 is 10/21.
    if (Bits(q.get_num()) > BigIntOps::kMaxBits || Bits(q.get_den()) > BigIntOps::kMaxBits) return std::nullopt;
    return q;
}

std::optional<mpq_class> QuotientOp(char op, const mpq_class& a, const mpq_class& b) {
    switch (op) {
    case '+': return Bounded(a + b);
    case '-': return Bounded(a - b);
    case '*':
        // Tested before multiplying, so that an oversized product is not built just to be thrown
        // away.
        if (Bits(a.get_num()) + Bits(b.get_num()) > 2 * BigIntOps::kMaxBits) return std::nullopt;
        return Bounded(a * b);
    case '/':
        // The kept value can be zero where the integer is not. In 5 / (1 / 2 * 2 - 1) the integer
        // divisor is 0 * 2 - 1 = -1, but the exact one is 1 - 1 = 0; the expression keeps its
        // integer value and merely loses the quotient.
        if (b == 0) return std::nullopt;
        return Bounded(a / b);
    case 'p': {
        // Only whole exponents from 0 to 65536 are taken, which also makes the conversion to
        // unsigned long below lossless.
        if (b.get_den() != 1 || b < 0 || b > 65536) return std::nullopt;
        const unsigned long e = b.get_num().get_ui();
        // A number of L bits is at least 2 to the power L - 1, so this is a lower bound on the
        // size of the result: 3 ** 10 is estimated at 10 bits and really has 16. It stops hopeless
        // cases before the work, and Bounded then checks the true size.
        if ((Bits(a.get_num()) - 1) * static_cast<int64_t>(e) > BigIntOps::kMaxBits ||
            (Bits(a.get_den()) - 1) * static_cast<int64_t>(e) > BigIntOps::kMaxBits)
            return std::nullopt;
        mpq_class r;
        mpz_pow_ui(r.get_num_mpz_t(), a.get_num_mpz_t(), e);
        mpz_pow_ui(r.get_den_mpz_t(), a.get_den_mpz_t(), e);
        // The two halves were written directly into the rational, and GMP's rational arithmetic
        // and comparison expect canonical form.
        r.canonicalize();
        return Bounded(r);
    }
    default:
        // Remainder, bit operations and shifts work on integers, so the operands lose their
        // fractions first. A failure here costs only the quotient, because CalcBoth has already
        // obtained the integer result.
        try {
            return mpq_class(BigIntOps::Apply(op, Truncated(a), Truncated(b)));
        } catch (const EvalError&) {
            return std::nullopt;
        }
    }
}

// CalcOnce on both values: the integer side's failures are the expression's.
void CalcBoth(std::vector<QChar>& ops, std::vector<WithQuotient>& values) {
    if (ops.empty()) throw Fail("表达式语法错误: 缺少操作数");
    const QChar op = Pop(ops);
    if (op == u'~' || op == u'n') {
        if (values.empty()) throw Fail(op == u'~' ? "表达式语法错误: ~ 需要操作数" : "表达式语法错误: 缺少操作数");
        WithQuotient v = Pop(values);
        if (op == u'~') {
            v.integer = BigIntOps::Not(v.integer);
            // Inverting bits has no meaning for a fraction, so the kept value is truncated first;
            // negation below keeps its fraction.
            if (v.quotient) v.quotient = mpq_class(BigIntOps::Not(Truncated(*v.quotient)));
        } else {
            v.integer = -v.integer;
            if (v.quotient) v.quotient = -*v.quotient;
        }
        values.push_back(std::move(v));
        return;
    }
    if (values.size() < 2) throw Fail("表达式语法错误: 缺少操作数");
    const WithQuotient b = Pop(values);
    const WithQuotient a = Pop(values);
    const char key = static_cast<char>(op.unicode());
    // The integer result is computed first, and an exception from it ends the evaluation. The
    // quotient follows only if both operands still have one, so once lost it stays lost for
    // everything built on that operand.
    WithQuotient r{BigIntOps::Apply(key, a.integer, b.integer), std::nullopt};
    if (a.quotient && b.quotient) r.quotient = QuotientOp(key, *a.quotient, *b.quotient);
    values.push_back(std::move(r));
}

// ---- real side ----

void Calc(std::vector<QChar>& ops, std::vector<double>& values) {
    // No check for an empty operator stack is needed: RunStacks calls the reduce step only while
    // an operator is waiting.
    const QChar op = Pop(ops);
    if (op == u'~' || op == u'n') {
        if (values.empty()) throw Fail("表达式语法错误: 缺少操作数");
        values.push_back(-Pop(values));
        return;
    }
    if (values.size() < 2) throw Fail("表达式语法错误: 缺少操作数");
    const double b = Pop(values);
    const double a = Pop(values);
    // The operands go through int64_t and the result back to double, so results beyond 2 to the
    // power 53 may be rounded.
    const auto bits = [&](auto f) {
        values.push_back(static_cast<double>(f(NumConvert::ToInt64(a), NumConvert::ToInt64(b))));
    };
    // The count is taken modulo 64; the left shift runs on the unsigned pattern.
    const auto count = [&] { return static_cast<unsigned>(NumConvert::ToInt32(b)) & 63U; };
    switch (op.unicode()) {
    case u'+': values.push_back(a + b); break;
    case u'-': values.push_back(a - b); break;
    case u'*': values.push_back(a * b); break;
    case u'/':
        // Tested explicitly because double division by zero would not throw but yield ∞ or NaN.
        if (b == 0) throw Fail("除数不能为零");
        values.push_back(a / b);
        break;
    case u'p': values.push_back(std::pow(a, b)); break;
    case u'&': bits([](int64_t x, int64_t y) { return x & y; }); break;
    case u'|': bits([](int64_t x, int64_t y) { return x | y; }); break;
    case u'^': bits([](int64_t x, int64_t y) { return x ^ y; }); break;
    case u'<':
        // The shifted pattern is read as signed again, so 1 << 63 comes out as -2 to the power 63.
        values.push_back(static_cast<double>(static_cast<int64_t>(static_cast<uint64_t>(NumConvert::ToInt64(a)) << count())));
        break;
    case u'>': values.push_back(static_cast<double>(NumConvert::ToInt64(a) >> count())); break;
    default: break;  // an unmatched "(" takes its two operands with it
    }
}

// Every match of `re` in `text` replaced by what `value` writes for it.
QString ReplaceEach(const QString& text, const QRegularExpression& re,
                    const std::function<QString(const QRegularExpressionMatch&)>& value) {
    // All positions refer to the original text, and replacements are not searched again in the
    // same pass; ExpandFunctions repeats its passes for that reason.
    QString out;
    qsizetype last = 0;
    for (const QRegularExpressionMatch& m : re.globalMatch(text)) {
        out += QStringView(text).mid(last, m.capturedStart() - last);
        out += value(m);
        last = m.capturedEnd();
    }
    out += QStringView(text).mid(last);
    return out;
}

// Expects a lower-case name that the unary pattern of ExpandFunctions can capture; one not tested
// for falls through to the last line. Arguments outside a function's domain do not throw in the
// standard math calls: sqrt(-1) gives NaN.
double Unary(const QString& name, double x) {
    if (name == u"sqrt") return std::sqrt(x);
    if (name == u"sqr") return x * x;
    if (name == u"cube") return x * x * x;
    if (name == u"log2") return std::log2(x);
    if (name == u"log10") return std::log10(x);
    if (name == u"log") return std::log(x);
    if (name == u"exp") return std::exp(x);
    if (name == u"sin") return std::sin(x);
    if (name == u"cos") return std::cos(x);
    if (name == u"tan") return std::tan(x);
    if (name == u"abs") return std::fabs(x);
    if (name == u"factorial") return MathExprParser::Factorial(NumConvert::ToInt32(x));
    if (name == u"floor") return std::floor(x);
    if (name == u"ceil") return std::ceil(x);
    return static_cast<double>(NumConvert::ToInt64(std::sqrt(x)));  // isqrt
}

// Expects a lower-case name from the binary pattern; whatever is left after the tests is taken as
// perm.
double Binary(const QString& name, double x, double y) {
    if (name == u"pow") return std::pow(x, y);
    if (name == u"gcd") return static_cast<double>(MathExprParser::Gcd(NumConvert::ToInt64(x), NumConvert::ToInt64(y)));
    if (name == u"lcm") {
        const int64_t f = NumConvert::ToInt64(x);
        const int64_t g = NumConvert::ToInt64(y);
        const int64_t h = MathExprParser::Gcd(f, g);
        // The greatest common divisor is zero only when both arguments are, and the division below
        // would then be undefined.
        if (h == 0) throw Fail("除数不能为零");
        // Wraps on overflow.
        return static_cast<double>(static_cast<int64_t>(static_cast<uint64_t>(g) * static_cast<uint64_t>(f / h)));
    }
    // The second argument is the base: log(8,2) is 3.
    if (name == u"log") return std::log(x) / std::log(y);
    if (name == u"comb" || name == u"c") return MathExprParser::Comb(NumConvert::ToInt32(x), NumConvert::ToInt32(y));
    return MathExprParser::Perm(NumConvert::ToInt32(x), NumConvert::ToInt32(y));  // perm, p
}

// Declared ahead because Evaluate calls them, while they are defined further down beside the token
// pattern they use.
void RefuseGluedNumbers(const QString& expression);
void RefuseUnknownCharacters(const QString& expression);

}  // namespace

// ---- integer side ----

int MathExprParser::Level(QChar op) { return CalcOperators::Level(op.unicode()); }

RadixValue MathExprParser::Evaluate(const QString& expression) {
    std::optional<mpq_class> unused;
    return Evaluate(expression, unused);
}

RadixValue MathExprParser::Evaluate(const QString& expression, std::optional<mpq_class>& quotient) {
    // Cleared at the start, so the caller finds no stale quotient after an exception or on the
    // path without divisions.
    quotient.reset();
    if (expression.trimmed().isEmpty()) throw Fail("请输入表达式");
    QStringList tokens = Tokenize(expression);
    if (tokens.isEmpty()) throw Fail("表达式为空");
    // Both checks read the raw expression, since the tokens no longer show what was skipped. Glued
    // numbers go first: 12abc is reported as a syntax error, not as an unknown character a.
    RefuseGluedNumbers(expression);
    RefuseUnknownCharacters(expression);
    tokens = PreprocessUnary(tokens);
    RadixValue r;
    r.Radix = DetectRadix(tokens);
    r.Width = DetectWidth(tokens);
    // Only a division can make the two values differ, and only plain decimal numbers are the real
    // side's text too.
    static const QStringList notNumbers = {"+", "-", "*", "/", "%", "&", "|", "^", "~", "<<", ">>", "**", "(", ")", kNegate};
    // Digits and underscores with a merged minus pass; 12UL or 8'd10 does not.
    const bool plainDecimal = std::all_of(tokens.cbegin(), tokens.cend(), [](const QString& t) {
        if (notNumbers.contains(t)) return true;
        const QStringView digits = t.startsWith(u'-') ? QStringView(t).mid(1) : QStringView(t);
        return !digits.isEmpty() && std::all_of(digits.begin(), digits.end(), [](QChar c) { return (c >= u'0' && c <= u'9') || c == u'_'; });
    });
    // The plain walk is enough when no quotient can be reported, and it spares the rational
    // arithmetic.
    if (!plainDecimal || !tokens.contains(QStringLiteral("/"))) {
        r.Value = Eval(tokens, r.Radix);
        return r;
    }
    const WithQuotient both = RunStacks<WithQuotient>(
        tokens,
        [&r](const QString& t) {
            const mpz_class v = ParseNum(t, r.Radix);
            return WithQuotient{v, mpq_class(v)};
        },
        CalcBoth, "括号不匹配: 多余的 )", "表达式语法错误");
    r.Value = both.integer;
    // A quotient is handed out only when it differs from the integer value: 7 / 2 gives 3 with 7/2
    // beside it, 8 / 2 gives 4 with none.
    if (both.quotient && *both.quotient != r.Value) quotient = both.quotient;
    return r;
}

namespace {

// The order of the alternatives matters: literals with a radix come before plain digits, or 8'hFF
// would break up after the 8, and ** comes before the single *. Digits too large for the radix are
// accepted on purpose in the quoted and 0b forms, so 0b12 stays one token and ParseNum can refuse
// it.
const QRegularExpression& IntegerToken() {
    static const QRegularExpression token(QStringLiteral(
        "\\d+'[hbodHBOD][0-9A-Fa-f_]+"
        "|'[hbodHBOD][0-9A-Fa-f_]+"
        "|\\b0[xX][0-9A-Fa-f][0-9A-Fa-f_]*\\b"
        "|0[bB][0-9][0-9_]*"
        "|\\d[\\d_]*[ULul]*"
        "|\\*\\*|<<|>>|[+\\-*/%&|^~()]"));
    return token;
}

// A number straight followed by a letter, digit, quote or point that no token takes (0x1FG, 12abc,
// 5'x) would lose those characters: the expression is refused instead.
void RefuseGluedNumbers(const QString& expression) {
    // In 0x1FG the word boundary keeps the hexadecimal form from matching, so the token is just 0
    // and the x after it gives the error away. A point after a number is refused as well, which
    // keeps 1.5 off the integer side.
    for (const QRegularExpressionMatch& m : IntegerToken().globalMatch(expression)) {
        const QChar first = m.captured().at(0);
        // Operators may touch whatever follows; only tokens starting with a digit or a quote are
        // numbers.
        if (!first.isDigit() && first != u'\'') continue;
        const qsizetype end = m.capturedEnd();
        if (end >= expression.size()) continue;
        const QChar next = expression.at(end);
        if (next.isLetterOrNumber() || next == u'_' || next == u'\'' || next == u'.') throw Fail("表达式语法错误");
    }
}

// A character outside every token and no blank (!0 + 1, 3+#2, a stray letter or '<') is never
// skipped: the expression is refused, naming it and its 1-based place. A character that no side of
// the calculator reads is named before a letter that is only out of place.
void RefuseUnknownCharacters(const QString& expression) {
    // One flag per character of the text, set for those inside a token.
    std::vector<bool> covered(static_cast<size_t>(expression.size()), false);
    for (const QRegularExpressionMatch& m : IntegerToken().globalMatch(expression))
        std::fill(covered.begin() + m.capturedStart(), covered.begin() + m.capturedEnd(), true);
    const auto calculatorChar = [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
               QStringView(u"_'.,+-*/%&|^~()<>").contains(c);
    };
    qsizetype strayAt = -1;
    for (qsizetype i = 0; i < expression.size(); ++i) {
        const QChar c = expression.at(i);
        if (covered[static_cast<size_t>(i)] || c.isSpace()) continue;
        if (!calculatorChar(c)) {
            strayAt = i;
            break;
        }
        // Remembers the first leftover but keeps looking for a character the calculator does not
        // know at all: in "a + #" the a is noted first, yet # is named, as the 5th character.
        if (strayAt < 0) strayAt = i;
    }
    if (strayAt < 0) return;
    // A character stored as a surrogate pair is taken whole, since half of it could not be
    // displayed.
    const QString character = expression.mid(strayAt, expression.at(strayAt).isHighSurrogate() ? 2 : 1);
    throw EvalError(QStringLiteral("无法识别的字符 '%1' (第 %2 个字符)").arg(character).arg(strayAt + 1));
}

}  // namespace

// Text that matches no token is dropped without notice, so a caller that needs the whole
// expression read has to check separately, as Evaluate does.
QStringList MathExprParser::Tokenize(const QString& expression) {
    QStringList tokens;
    for (const QRegularExpressionMatch& m : IntegerToken().globalMatch(expression)) tokens << m.captured();
    return tokens;
}

// Only blanks may stand between tokens, and there must be at least one token. The syntax is not
// judged: "1 + +" passes, "1.5" does not because of the point, and blank text does not either.
bool MathExprParser::IsIntegerText(const QString& expression) {
    const auto blank = [&](qsizetype from, qsizetype to) {
        return std::all_of(expression.begin() + from, expression.begin() + to, [](QChar c) { return c.isSpace(); });
    };
    qsizetype last = 0;
    bool any = false;
    for (const QRegularExpressionMatch& m : IntegerToken().globalMatch(expression)) {
        if (!blank(last, m.capturedStart())) return false;
        last = m.capturedEnd();
        any = true;
    }
    return any && blank(last, expression.size());
}

QStringList MathExprParser::PreprocessUnary(const QStringList& tokens) {
    static const QStringList operators = {"+", "-", "*", "/", "%", "&", "|", "^", "~", "<<", ">>", "**"};
    QStringList out;
    out.reserve(tokens.size());
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const QString& t = tokens[i];
        // A minus is a sign at the start, after an open parenthesis or after another operator;
        // otherwise it subtracts. One at the very end stays an operator and fails later for want
        // of an operand.
        const bool unary = t == u"-" && i + 1 < tokens.size() &&
                           (i == 0 || tokens[i - 1] == u"(" || operators.contains(tokens[i - 1]));
        if (!unary) {
            out << t;
            continue;
        }
        // A group or a power base is negated as a whole: 8 / -(2) is 8 / (-2), -(2) ** 2 is -(2 ** 2).
        if (tokens[i + 1] == u"(" || (i + 2 < tokens.size() && tokens[i + 2] == u"**")) {
            out << kNegate;
        } else {
            // Sign and number become one token, so 3 * -2 gives 3, * and -2; the extra step skips
            // the number already used.
            out << t + tokens[i + 1];
            ++i;
        }
    }
    return out;
}

int MathExprParser::DetectRadix(const QStringList& tokens) {
    static const QStringList skipped = {"(", ")", "~", "+", "-", "*", "/", "%", "&",
                                        "|", "^", "<<", ">>", "**", kNegate};
    // 0 for a plain decimal token; throws for a token that is no number. A merged sign is no part of
    // the radix: -0x1F is hexadecimal.
    const auto radixOf = [](const QString& token) {
        const QStringView t = token.startsWith(u'-') ? QStringView(token).mid(1) : QStringView(token);
        if (t.size() >= 2 && t[0] == u'0' && (t[1] == u'x' || t[1] == u'X')) return 16;
        if (t.size() >= 2 && t[0] == u'0' && (t[1] == u'b' || t[1] == u'B')) return 2;
        const qsizetype quote = t.indexOf(u'\'');
        if (quote < 0) {
            if (t.isEmpty() || t[0] < u'0' || t[0] > u'9') throw EvalError(QStringLiteral("无法识别: ") + token);
            return 0;
        }
        const QChar letter = quote + 1 < t.size() ? t[quote + 1].toLower() : QChar();
        return letter == u'h' ? 16 : letter == u'b' ? 2 : letter == u'o' ? 8 : 10;
    };
    // A plain number of one significant digit that reads the same in the named radix (1 beside 8'hFF)
    // takes that radix instead of conflicting with it.
    const auto sameIn = [](const QString& t, int radix) {
        // Leading zeros and a sign are allowed. 1 beside 8'hFF counts as hexadecimal, whereas 10
        // stays decimal and causes a conflict, because its value would depend on the radix. Beside
        // a binary literal only 0 and 1 adapt.
        static const QRegularExpression oneDigit(QStringLiteral("^-?0*(\\d)\\z"));
        const QRegularExpressionMatch m = oneDigit.match(t);
        return m.hasMatch() && (radix != 2 || m.captured(1).at(0) <= u'1');
    };

    // The first pass looks for a named radix before anything is compared, so 1 + 8'hFF works just
    // like 8'hFF + 1.
    int named = 0;
    for (const QString& t : tokens) {
        if (skipped.contains(t)) continue;
        if ((named = radixOf(t)) != 0) break;
    }
    int first = 0;
    for (const QString& t : tokens) {
        if (skipped.contains(t)) continue;
        int radix = radixOf(t);
        // A plain number either adapts to the named radix or counts as decimal; the comparison
        // below then accepts only one radix for the whole expression.
        if (radix == 0) radix = named != 0 && sameIn(t, named) ? named : 10;
        if (first == 0) {
            first = radix;
        } else if (radix != first) {
            throw EvalError(QStringLiteral("不能混合进制: ") + GetRadixName(first) + QStringLiteral("和") +
                            GetRadixName(radix));
        }
    }
    // Tokens without any number give decimal.
    return first == 0 ? 10 : first;
}

int MathExprParser::DetectWidth(const QStringList& tokens) {
    int width = 0;
    for (const QString& t : tokens) {
        const qsizetype quote = t.indexOf(u'\'');
        // Skips tokens without a quote and literals such as 'hFF that have nothing before it.
        if (quote < 1) continue;
        QString prefix = t.left(quote);
        if (prefix.startsWith(u'-')) prefix.remove(0, 1);
        // The largest declared width wins, so 8'hFF + 16'h1 gives 16; 0 means that none was
        // declared.
        width = std::max(width, RadixConverter::ReadWidth(prefix).value_or(0));
    }
    return width;
}

QString MathExprParser::GetRadixName(int radix) {
    // Widened first, because abs of the smallest int would overflow.
    switch (std::abs(static_cast<long long>(radix))) {
    case 2: return QStringLiteral("二进制");
    case 8: return QStringLiteral("八进制");
    case 10: return QStringLiteral("十进制");
    case 16: return QStringLiteral("十六进制");
    default: return QStringLiteral("未知");
    }
}

// The radix argument is only checked for being one of the four supported; how the digits are read
// depends on the literal itself.
mpz_class MathExprParser::ParseNum(const QString& token, int radix) {
    QString t = token;
    t.remove(u'_');
    const bool negative = t.startsWith(u'-');
    if (negative) t.remove(0, 1);
    // A literal that names its radix is read in it, every digit checked; a plain number is decimal
    // (a one-digit number shares the radix of the others and reads the same in it).
    int own = 10;
    bool named = true;
    if (const qsizetype quote = t.indexOf(u'\''); quote >= 0) {
        const QChar letter = quote + 1 < t.size() ? t[quote + 1].toLower() : QChar();
        own = letter == u'h' ? 16 : letter == u'b' ? 2 : letter == u'o' ? 8 : 10;
        // Drops the width, the quote and the radix letter. The width does not cut the value: 4'hFF
        // is read as 255.
        t = t.mid(quote + 2);
    } else if (t.size() >= 2 && t[0] == u'0' && (t[1].toLower() == u'x' || t[1].toLower() == u'b')) {
        own = t[1].toLower() == u'x' ? 16 : 2;
        t.remove(0, 2);
    } else {
        named = false;
    }
    if (radix != 2 && radix != 8 && radix != 10 && radix != 16) throw EvalError(QStringLiteral("无法识别: ") + t);

    mpz_class v;
    if (!named) {
        while (!t.isEmpty() && QStringView(u"UuLl").contains(t.back())) t.chop(1);
        const auto d = RadixConverter::ReadDecimal(t);
        if (!d) throw EvalError(QStringLiteral("无法识别: ") + token);
        v = *d;
    } else {
        // The first characters of this list are exactly the digits of the radix: for 2 it is cut
        // to 01, so 8'b12 is refused. Text with no digits left passes this test.
        const QStringView digits = QStringView(u"0123456789ABCDEF").left(own);
        const bool valid = std::all_of(t.begin(), t.end(), [&](QChar c) { return digits.contains(c.toUpper()); });
        if (!valid) throw Fail("无效数字");
        switch (own) {
        // The added zero keeps the text from being empty, as it is for 8'h_ once the underscore is
        // gone. The optional may be dereferenced because the digits were checked above.
        case 16: v = *RadixConverter::ReadHex(QStringLiteral("0") + t); break;
        case 2: v = RadixConverter::BinToBigInt(t); break;
        case 8: v = RadixConverter::OctalToBigInt(t); break;
        default: v = t.isEmpty() ? mpz_class(0) : *RadixConverter::ReadDecimal(t); break;
        }
    }
    if (negative) v = -v;
    return v;
}

mpz_class MathExprParser::Eval(const QStringList& tokens, int radix) {
    return RunStacks<mpz_class>(
        tokens, [radix](const QString& t) { return ParseNum(t, radix); }, CalcOnce, "括号不匹配: 多余的 )",
        "表达式语法错误");
}

// ---- real side ----

double MathExprParser::EvaluateReal(const QString& expression) {
    static const QRegularExpression token(QStringLiteral(
        "\\d+\\.?\\d*(?:[eE][+\\-]?\\d+)?|\\.\\d+(?:[eE][+\\-]?\\d+)?|\\*\\*|<<|>>|[+\\-*/&|^~(),]"));
    // Calls and constants are replaced by numbers first, so the token pattern needs no names.
    const QString text = ExpandFunctions(expression);
    QStringList tokens;
    for (const QRegularExpressionMatch& m : token.globalMatch(text)) tokens << m.captured();
    QString bare = text;
    bare.removeIf([](QChar c) { return c.isSpace(); });
    // Text without any token is empty only when it is blank: a written-back NaN or ∞ is unreadable.
    if (bare.isEmpty()) throw Fail("表达式为空");
    // Anything the pattern skipped makes the joined tokens differ from the text without its
    // blanks, so 2 $ 3 or a % is refused here. "1 2" gets through and fails in the walk, which
    // ends with two values.
    if (tokens.join(QString()) != bare) throw EvalError(QStringLiteral("无法识别: ") + expression.trimmed());
    return EvalDouble(PreprocessUnary(tokens));
}

// Looks only at characters and words, not at syntax, so a true result does not promise that
// EvaluateReal succeeds. The x in 0x1F is no known name and rules the text out; the digits of log2
// and log10 are passed separately from their letters.
bool MathExprParser::CouldBeReal(const QString& expression) {
    static const QStringList names = {"sqrt", "sqr",   "cube", "log",  "exp",  "sin",  "cos", "tan",
                                      "abs",  "factorial", "floor", "ceil", "isqrt", "pow", "gcd", "lcm",
                                      "comb", "perm",  "c",    "p",    "pi",   "e"};
    const auto letter = [](QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); };
    for (qsizetype i = 0; i < expression.size();) {
        const QChar c = expression[i];
        if (letter(c)) {
            qsizetype end = i;
            while (end < expression.size() && letter(expression[end])) ++end;
            if (!names.contains(expression.mid(i, end - i), Qt::CaseInsensitive)) return false;
            i = end;
            continue;
        }
        if (!c.isSpace() && !(c >= u'0' && c <= u'9') && !QStringView(u".+-*/&|^~(),<>").contains(c)) return false;
        ++i;
    }
    return true;
}

QString MathExprParser::ExpandFunctions(const QString& expression) {
    using Re = QRegularExpression;
    // The word boundaries leave the e in exp and in 1e5 alone.
    static const Re constant(QStringLiteral("\\b(pi|e)\\b"), Re::CaseInsensitiveOption);
    // An argument holds no parentheses but those around a negative value written back below.
    static const QString arg = QStringLiteral("((?:[^()]|(?<![\\w.])\\(-[0-9.]+(?:E[+\\-]\\d+)?\\))+)");
    static const Re binary(QStringLiteral("(pow|gcd|lcm|log|comb|perm|C|P)\\(") + arg + u',' + arg +
                               QStringLiteral("\\)"),
                           Re::CaseInsensitiveOption);
    // isqrt(9) is not mistaken for sqrt(9), because a match starting at the i is found before one
    // starting further right.
    static const Re unary(
        QStringLiteral("(sqrt|sqr|cube|log2|log10|log|exp|sin|cos|tan|abs|factorial|floor|ceil|isqrt)\\(") + arg +
            QStringLiteral("\\)"),
        Re::CaseInsensitiveOption);
    // A value is written back as one operand: -3 as (-3), so that floor(-2.5)**2 is (-3)**2.
    const auto operand = [](double v) {
        const QString text = NumberFormat::General(v);
        return text.startsWith(u'-') ? u'(' + text + u')' : text;
    };

    QString text = ReplaceEach(expression, constant, [](const QRegularExpressionMatch& m) {
        return QString::fromLatin1(m.captured(1).toLower() == u"pi" ? NumberFormat::kPi : NumberFormat::kE);
    });
    // Only calls without a further call inside can match, so nesting dissolves from the inside
    // out: pow(sqrt(16),2) becomes pow(4,2), then 16, and a last round that changes nothing ends
    // the loop. A one-argument log lacks the comma and is left to the unary pattern.
    for (;;) {
        const QString before = text;
        text = ReplaceEach(text, binary, [&](const QRegularExpressionMatch& m) {
            const double x = EvaluateReal(m.captured(2));
            const double y = EvaluateReal(m.captured(3));
            return operand(Binary(m.captured(1).toLower(), x, y));
        });
        text = ReplaceEach(text, unary, [&](const QRegularExpressionMatch& m) {
            return operand(Unary(m.captured(1).toLower(), EvaluateReal(m.captured(2))));
        });
        if (text == before) return text;
    }
}

double MathExprParser::EvalDouble(const QStringList& tokens) {
    return RunStacks<double>(
        tokens,
        [](const QString& t) {
            // Complete calls have been replaced by now, so a comma still here separates no
            // arguments.
            if (t == u",") throw Fail("逗号只能在函数内使用，如 comb(5,2)");
            const auto v = NumConvert::ReadReal(t);
            if (!v) throw EvalError(QStringLiteral("无法识别: ") + t);
            return *v;
        },
        Calc, "多余的 )", "表达式语法错误: 缺少运算符");
}

int64_t MathExprParser::Gcd(int64_t a, int64_t b) {
    // The smallest int64_t has no positive counterpart, so taking its absolute value below would
    // overflow.
    if (a == INT64_MIN || b == INT64_MIN) throw Fail("gcd 参数超出 64 位整数范围");
    a = a < 0 ? -a : a;
    b = b < 0 ? -b : b;
    // Euclid's algorithm: 12 and 18 become 18 and 12, then 12 and 6, then 6 and 0, giving 6. Two
    // zeros skip the loop and give 0, which the lcm branch of Binary checks for.
    while (b != 0) {
        const int64_t r = a % b;
        a = b;
        b = r;
    }
    return a;
}

// The products stop once they are infinite: the result stays ∞ and huge arguments answer at once.
double MathExprParser::Comb(int n, int k) {
    if (k < 0 || k > n) throw Fail("comb 参数无效 (0 <= k <= n)");
    // Choosing k or leaving out k gives the same count, so the shorter product is used: C(50,48)
    // takes 2 steps instead of 48.
    if (k > n / 2) k = n - k;
    double r = 1;
    for (int i = 0; i < k && !std::isinf(r); ++i) {
        // Multiplying before dividing makes each step end on a whole binomial coefficient as long
        // as doubles are exact: C(5,2) goes 5 / 1 = 5, then 5 * 4 / 2 = 10. Dividing first would
        // bring in fractions.
        r *= static_cast<double>(n - i);
        r /= static_cast<double>(i + 1);
    }
    return r;
}

// Multiplies the k largest factors of n!: P(5,2) is 5 * 4 = 20, and k = 0 gives 1.
double MathExprParser::Perm(int n, int k) {
    if (k < 0 || k > n) throw Fail("perm 参数无效 (0 <= k <= n)");
    double r = 1;
    for (int i = 0; i < k && !std::isinf(r); ++i) r *= static_cast<double>(n - i);
    return r;
}

// The checked form behind the factorial function; the column layouts call FactorialRaw directly
// and so avoid these errors.
double MathExprParser::Factorial(int n) {
    if (n < 0) throw Fail("阶乘参数必须 >= 0");
    if (n > 170) throw Fail("阶乘参数过大（> 170 溢出 double）");
    return FactorialRaw(n);
}

// Does no range check: below 2, negative numbers included, the loop does not run and the result is
// 1, and from 171 on the product reaches ∞ and the loop stops.
double MathExprParser::FactorialRaw(int n) {
    double r = 1;
    for (int64_t i = 2; i <= n && !std::isinf(r); ++i) r *= static_cast<double>(i);
    return r;
}

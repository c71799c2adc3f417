/*
 * Turns a mixed arithmetic expression into the lines of a worked solution, one reduction per line.
 * TryGenerate splits the text into a token list, and Step shortens that list in place until one
 * value is left; the list is the only state passed between the helpers. Within a step the order is
 * innermost group, calls, unary signs, powers, then the binary levels from tightest to loosest.
 * Values stay text between steps, so FormatInt and Format must write what ValInt and Val can read
 * back in the same radix. RemainingSteps predicts the number of lines still to come without
 * computing values, so it must change together with Step.
 */
#include "Calc/MixedArithSteps.h"

#include "Calc/BigIntOps.h"
#include "Calc/EvalError.h"
#include "Calc/MathExprParser.h"
#include "Calc/NumConvert.h"
#include "Calc/NumberFormat.h"
#include "Calc/OperatorLevels.h"
#include "Calc/RadixConverter.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

// The argument part admits no parentheses, so a call with a nested call or group inside is not one
// token.
const QRegularExpression& CallToken() {
    static const QRegularExpression re(QStringLiteral("^[A-Za-z]+\\([^()]*\\)$"));
    return re;
}

// The token must not be empty, since back() needs a character. The cheap tests on the last and
// first characters keep the regular expression away from plain numbers and operators.
bool IsFuncToken(const QString& t) {
    if (t.size() == 1) return t[0] == u'e';
    if (t.size() == 2) return t[0] == u'p' && t[1] == u'i';
    return t.back() == u')' && t[0].isLetter() && CallToken().match(t).hasMatch();
}

// Reduction levels, first reduced first: 1 for * / %, up to kLevels for |. Read by its characters:
// the token lists of a long selection are walked many times per step.
constexpr int kLevels = CalcOperators::kBinaryLevels;
int LevelOf(const QString& t) {
    char16_t key = 0;
    // A lone < or > gets no key, because those characters stand for the doubled shift operators in
    // the level table.
    if (t.size() == 1 && t[0] != u'<' && t[0] != u'>') key = t[0].unicode();
    else if (t.size() == 2 && t[0] == t[1] && (t[0] == u'<' || t[0] == u'>')) key = t[0].unicode();
    // Turns the table's order round: a table level of kLevels becomes 1 and is reduced first, a
    // table level of 1 becomes kLevels. Anything outside the binary range gives 0, which callers
    // read as "not a binary operator".
    const int level = CalcOperators::Level(key);
    return level >= 1 && level <= kLevels ? kLevels + 1 - level : 0;
}

bool IsPower(const QString& t) { return t.size() == 2 && t[0] == u'*' && t[1] == u'*'; }

bool IsChar(const QString& t, char16_t c) { return t.size() == 1 && t[0] == c; }

// Both radices show decimal digits but compute differently: 10 works in doubles, while
// kExactDecimal takes the big-integer path in EvalOp unless an operand has a decimal point.
bool IsDecimal(int radix) { return radix == 10 || radix == MixedArithSteps::kExactDecimal; }

// A negative value before ** is shown in parentheses, as it is worked: (-3)**2.
QString Joined(const QStringList& tokens, QChar lead = QChar()) {
    const auto wrapped = [&](qsizetype i) {
        const QString& t = tokens[i];
        return t.size() > 1 && t[0] == u'-' && i + 1 < tokens.size() && IsPower(tokens[i + 1]);
    };
    // This count must equal exactly what the second loop writes, since the string is allocated
    // once and uninitialized. A wrapped token adds two characters for its parentheses.
    qsizetype size = lead.isNull() ? 0 : 1;
    for (qsizetype i = 0; i < tokens.size(); ++i) size += tokens[i].size() + (wrapped(i) ? 2 : 0);
    QString out(size, Qt::Uninitialized);
    QChar* o = out.data();
    if (!lead.isNull()) *o++ = lead;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const bool paren = wrapped(i);
        if (paren) *o++ = u'(';
        o = std::copy(tokens[i].begin(), tokens[i].end(), o);
        if (paren) *o++ = u')';
    }
    return out;
}

}  // namespace

// True for a minus even where it is a sign; MergeUnary tells the two apart by the token before it.
// ** has no level of its own, so it is tested separately.
bool MixedArithSteps::IsOp(const QString& t) { return LevelOf(t) != 0 || IsPower(t); }

// On false, steps is left empty: lines are gathered in a local list and handed over only on
// success. An EvalError raised by any reduction also ends in false and does not reach the caller.
bool MixedArithSteps::TryGenerate(const QString& expression, int radix, const QString& resultText,
                                  const mpz_class& value, QStringList& steps) {
    steps.clear();
    // Alternatives are tried from left to right, so a sized literal must precede plain digits, or
    // 8'hFF would lose its 8 to a token of its own; likewise ** must precede the single *.
    static const QRegularExpression hexTokens(QStringLiteral(
        "\\d*'[hbod][0-9A-Fa-f_]+|[0-9A-Fa-f_]+|<<|>>|\\*\\*|[+\\-*/%&|^~()]|[A-Za-z]+\\([^()]*\\)|\\b(pi|e)\\b"));
    static const QRegularExpression otherTokens(QStringLiteral(
        "\\d*'[hbod][0-9A-Fa-f_]+|\\d+\\.?\\d*|\\.\\d+|<<|>>|\\*\\*|[+\\-*/%&|^~()]|[A-Za-z]+\\([^()]*\\)|\\b(pi|e)\\b"));
    QStringList tokens;
    for (const QRegularExpressionMatch& m : (radix == 16 ? hexTokens : otherTokens).globalMatch(expression))
        tokens << m.captured();
    QString bare = expression;
    bare.removeIf([](QChar c) { return c.isSpace(); });
    // The match iterator silently passes over characters that fit no token. Comparing the joined
    // tokens with the blank-free text catches this: 7@2 yields 7 and 2, and 72 differs from 7@2.
    if (Joined(tokens) != bare) return false;

    int operators = 0;
    bool grouped = false;
    for (const QString& t : tokens) {
        if (IsOp(t)) ++operators;
        if (t == u"(" || t == u")" || IsFuncToken(t)) grouped = true;
    }
    // With at most one operator and no group or call there is nothing to show between the
    // expression and its result.
    if (operators <= 1 && !grouped) return false;

    QStringList lines;
    try {
        NormalizeAtoms(tokens, radix);
        lines << Joined(tokens, u' ');
        while (tokens.size() > 1) {
            // Past the limit, the rest is only counted. The list then ends with the note, one line
            // beyond kMaxLines, and carries no result line.
            if (lines.size() == kMaxLines) {
                const std::optional<qsizetype> more = RemainingSteps(tokens);
                if (!more) return false;
                lines << QStringLiteral("… (") + QString::number(*more) + QStringLiteral(" more steps)");
                steps = lines;
                return true;
            }
            if (!Step(tokens, radix)) return false;
            lines << Joined(tokens, u'=');
        }
        const QString result = IsDecimal(radix) ? resultText : FormatInt(value, radix);
        // The last line shows the caller's result instead of the value the steps arrived at, so
        // the layout ends in the same text as the calculator's answer.
        lines.last() = QStringLiteral("=") + result;
    } catch (const EvalError&) {
        return false;
    }
    steps = lines;
    return true;
}

// Performs one visible step and returns whether anything changed; false with several tokens left
// means the expression cannot be reduced further.
bool MixedArithSteps::Step(QStringList& tokens, int radix) {
    // One walk notes what the token list holds, so that each pass below runs only where it can act.
    const QStringList& in = tokens;
    qsizetype open = -1;
    bool funcs = false;
    bool unary = false;
    bool powers = false;
    unsigned levels = 0;
    for (qsizetype i = 0; i < in.size(); ++i) {
        const QString& t = in[i];
        if (IsChar(t, u'(')) {
            // Overwritten by each later opening parenthesis, so at the first closing one it marks
            // the innermost group.
            open = i;
        } else if (IsChar(t, u')') && open >= 0) {
            ReduceRange(tokens, open, i, radix);
            return true;
        } else if (const int level = LevelOf(t); level != 0) {
            levels |= 1U << level;
            unary = unary || IsChar(t, u'-');
        } else {
            funcs = funcs || IsFuncToken(t);
            unary = unary || IsChar(t, u'~');
            powers = powers || IsPower(t);
        }
    }
    if (funcs && ReduceFuncs(tokens, radix)) return true;
    // Merging signs does not end the step: 2**-1 becomes 2 ** (-1) and is raised in the same step.
    // The result is kept so that a list like - 4, where only a merge is possible, still counts as
    // progress.
    const bool merged = unary && MergeUnary(tokens, radix);
    // Returning here lets a minus held back before a power be merged at the start of the next
    // step, before a binary level could take it for a subtraction.
    if (powers && ReduceChain(tokens, radix)) return true;
    for (int level = 1; level <= kLevels; ++level) {
        // The mask was taken before signs were merged, so a bit may be stale; both passes then
        // find no operator and the loop moves on.
        if ((levels & (1U << level)) == 0) continue;
        if (ReduceLevel(tokens, radix, level) || ReduceLeftmost(tokens, radix, level)) return true;
    }
    return merged;
}

// Works the whole group out in one shown step by running Step on a copy of its tokens. In 2*(3+4),
// open is 2 and close is 6: slot 2 receives 7 and the four tokens after it go, leaving 2*7. A
// group holding a single token is merely unwrapped.
void MixedArithSteps::ReduceRange(QStringList& tokens, qsizetype open, qsizetype close, int radix) {
    QStringList inner = tokens.mid(open + 1, close - open - 1);
    if (inner.isEmpty()) throw EvalError(QStringLiteral("括号内为空"));
    while (inner.size() > 1) {
        if (!Step(inner, radix)) throw EvalError(QStringLiteral("表达式语法错误"));
    }
    tokens[open] = inner.first();
    tokens.remove(open + 1, close - open);
}

bool MixedArithSteps::ReduceFuncs(QStringList& tokens, int radix) {
    bool any = false;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        // Read through a const view so that the shared list is not detached until a call is
        // actually found.
        if (!IsFuncToken(std::as_const(tokens)[i])) continue;
        QString& t = tokens[i];
        const double x = MathExprParser::EvaluateReal(t);
        const bool whole = std::isfinite(x) && x == std::trunc(x);
        t = radix == 10 || !whole ? Format(x, radix) : FormatInt(NumConvert::ToBigInt(x), radix);
        any = true;
    }
    return any;
}

bool MixedArithSteps::MergeUnary(QStringList& tokens, int radix) {
    bool merged = false;
    const QStringList& in = tokens;
    for (qsizetype i = 0; i < in.size(); ++i) {
        const bool minus = IsChar(in[i], u'-');
        if (!minus && !IsChar(in[i], u'~')) continue;
        // A sign is unary only at the start or right after an operator: in 5--3 the first minus
        // follows a value and stays, the second merges to give 5 - (-3).
        if (i > 0 && !IsOp(in[i - 1])) continue;
        if (i + 1 >= tokens.size()) throw EvalError(QStringLiteral("表达式语法错误: 缺少操作数"));
        if (minus) {
            // So -2**2 gives -4: the power yields 4 first, and the next step merges the minus.
            if (i + 2 < tokens.size() && IsPower(tokens[i + 2])) continue;  // the power binds first
            tokens[i + 1] = Negate(tokens[i + 1], radix);
        } else if (radix == 10) {
            tokens[i + 1] = Format(-Val(tokens[i + 1], radix), radix);
        } else {
            // Integers here have no fixed width, so the complement of x is -(x+1): 101 in binary
            // becomes -110.
            tokens[i + 1] = FormatInt(-(ValInt(tokens[i + 1], radix) + 1), radix);
        }
        tokens.removeAt(i);
        merged = true;
    }
    return merged;
}

// Walks from the right because powers group that way: 2**3**2 first becomes 2**9, then 512, all
// within one step.
bool MixedArithSteps::ReduceChain(QStringList& tokens, int radix) {
    bool any = false;
    qsizetype i = tokens.size() - 2;
    while (i >= 1) {
        if (IsPower(std::as_const(tokens)[i])) {
            EvalOp(tokens, i, radix);
            any = true;
            // EvalOp removed two tokens, so the index is pulled back to the last place an operator
            // can stand.
            i = std::min(i, tokens.size() - 2);
        } else {
            --i;
        }
    }
    return any;
}

// Reduces together all operators of the level that have no neighbour of the same level: 1*2+3*4
// becomes 2+12 in one step. Runs such as 8/2*3 are left to ReduceLeftmost, which takes one
// operator per step to keep left-to-right order.
bool MixedArithSteps::ReduceLevel(QStringList& tokens, int radix, int level) {
    bool any = false;
    const QStringList& in = tokens;
    for (qsizetype i = 1; i + 1 < in.size(); ++i) {
        if (LevelOf(in[i]) != level) continue;
        const bool before = i >= 2 && LevelOf(in[i - 2]) == level;
        const bool after = i + 2 < in.size() && LevelOf(in[i + 2]) == level;
        if (before || after) continue;
        EvalOp(tokens, i, radix);
        any = true;  // the new value sits at i - 1; the walk goes on at i
        --i;
    }
    return any;
}

bool MixedArithSteps::ReduceLeftmost(QStringList& tokens, int radix, int level) {
    const QStringList& in = tokens;
    for (qsizetype i = 1; i + 1 < in.size(); ++i) {
        if (LevelOf(in[i]) == level) {
            EvalOp(tokens, i, radix);
            return true;
        }
    }
    return false;
}

// Replaces operand, operator and operand around index i with their value, which ends up at i - 1.
void MixedArithSteps::EvalOp(QStringList& tokens, qsizetype i, int radix) {
    if (i < 1 || i + 1 >= tokens.size()) throw EvalError(QStringLiteral("表达式语法错误: 缺少操作数"));
    const QString& a = tokens[i - 1];
    const QString& op = tokens[i];
    const QString& b = tokens[i + 1];
    QString result;
    // A decimal point, as left by a call with a fractional value, moves even a binary or
    // hexadecimal expression to double arithmetic for this operator.
    if (radix == 10 || a.contains(u'.') || b.contains(u'.')) {
        const double x = Val(a, radix);
        const double y = Val(b, radix);
        double r = 0;
        // Keeps the shift count within 0 to 63, the range a 64-bit shift allows; a count of 65
        // acts as 1.
        const auto count = [y] { return static_cast<unsigned>(NumConvert::ToInt32(y)) & 63U; };
        if (op == u"+") r = x + y;
        else if (op == u"-") r = x - y;
        else if (op == u"*") r = x * y;
        else if (op == u"**") r = std::pow(x, y);
        else if (op == u"/") {
            if (y == 0) throw EvalError(QStringLiteral("除数不能为零"));
            r = x / y;
        } else if (op == u"&") r = static_cast<double>(NumConvert::ToInt64(x) & NumConvert::ToInt64(y));
        else if (op == u"|") r = static_cast<double>(NumConvert::ToInt64(x) | NumConvert::ToInt64(y));
        else if (op == u"^") r = static_cast<double>(NumConvert::ToInt64(x) ^ NumConvert::ToInt64(y));
        else if (op == u"<<")
            r = static_cast<double>(static_cast<int64_t>(static_cast<uint64_t>(NumConvert::ToInt64(x)) << count()));
        else if (op == u">>") r = static_cast<double>(NumConvert::ToInt64(x) >> count());
        else throw EvalError(QStringLiteral("未知运算符: ") + op);
        result = Format(r, radix);
    } else {
        char key = 0;
        if (op == u"<<") key = '<';
        else if (op == u">>") key = '>';
        else if (op == u"**") key = 'p';
        else if (op.size() == 1 && QStringView(u"+-*/%&|^").contains(op[0])) key = static_cast<char>(op[0].unicode());
        else throw EvalError(QStringLiteral("未知运算符: ") + op);
        result = FormatInt(BigIntOps::Apply(key, ValInt(a, radix), ValInt(b, radix)), radix);
    }
    // The value takes the place of b and the list loses a and the operator: at the list's start that
    // costs nothing, where removing the operator and b would move the whole rest of a long list.
    tokens[i + 1] = result;
    tokens.remove(i - 1, 2);
}

QString MixedArithSteps::Negate(const QString& token, int radix) {
    // Dropping the sign from the text keeps the digits exactly as they are: -(-3) becomes 3
    // without a conversion.
    if (token.startsWith(u'-')) return token.mid(1);
    if (radix == 10) {
        const auto x = NumConvert::ReadReal(token);
        if (!x) throw EvalError(QStringLiteral("无法识别: ") + token);
        return Format(-*x, radix);
    }
    return FormatInt(-ValInt(token, radix), radix);
}

// Rewrites only tokens with a quote mark, so later steps show one notation: 8'hFF becomes 255 in
// radix 10. Other numbers keep the digits as typed.
void MixedArithSteps::NormalizeAtoms(QStringList& tokens, int radix) {
    for (QString& t : tokens) {
        if (!t.contains(u'\'')) continue;
        const mpz_class v = RadixConverter::Parse(t).Value;
        t = radix == 10 ? Format(NumConvert::ToDouble(v), radix) : FormatInt(v, radix);
    }
}

// The sign is taken off first, because the radix prefix has to stand directly before the digits:
// in radix 16, -A is read as 'hA and then negated to -10. A radix other than 16 and the two
// decimal ones is read as binary, matching FormatInt.
mpz_class MixedArithSteps::ValInt(const QString& token, int radix) {
    const bool negative = token.startsWith(u'-');
    const QString t = negative ? token.mid(1) : token;
    const QString prefix = radix == 16 ? QStringLiteral("'h") : IsDecimal(radix) ? QString() : QStringLiteral("'b");
    const QString literal = t.contains(u'\'') ? t : prefix + t;
    const mpz_class v = RadixConverter::Parse(literal).Value;
    return negative ? mpz_class(-v) : v;
}

double MixedArithSteps::Val(const QString& token, int radix) {
    const bool negative = token.startsWith(u'-');
    const QString t = negative ? token.mid(1) : token;
    double x = 0;
    if (t.contains(u'\'')) {
        x = NumConvert::ToDouble(RadixConverter::Parse(t).Value);
    } else if ((radix == 16 || radix == 2) && !t.contains(u'.')) {
        x = NumConvert::ToDouble(RadixConverter::Parse((radix == 16 ? QStringLiteral("'h") : QStringLiteral("'b")) + t).Value);
    } else {
        const auto v = NumConvert::ReadReal(t);
        if (!v) throw EvalError(QStringLiteral("无法识别: ") + token);
        x = *v;
    }
    return negative ? -x : x;
}

// Converts the magnitude and puts a minus in front, so negative values are not shown in two's
// complement: -10 in binary is -1010.
QString MixedArithSteps::FormatInt(const mpz_class& value, int radix) {
    const mpz_class m = abs(value);
    const int width = RadixConverter::ActualWidth(m);
    const QString digits = radix == 16        ? RadixConverter::ToHex(m, width).mid(2)
                           : IsDecimal(radix) ? QString::fromStdString(m.get_str(10))
                                              : RadixConverter::ToBin(m, width).mid(2).remove(u'_');
    return value < 0 ? QStringLiteral("-") + digits : digits;
}

QString MixedArithSteps::Format(double x, int radix) {
    if (radix == 10 || std::isnan(x) || x != std::trunc(x)) return NumberFormat::General(x);
    return FormatInt(NumConvert::ToBigInt(x), radix);
}

// Mirrors Step: every group collapses in a step of its own, all calls left outside groups in one,
// all powers in one; then each level, lowest first, takes one step for all its operators that stand
// alone among their neighbours, plus one step per operator of every run of two or more.
std::optional<qsizetype> MixedArithSteps::RemainingSteps(const QStringList& tokens) {
    qsizetype steps = 0;
    int depth = 0;
    QStringList top;  // the tokens outside groups, each group one value
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const QString& t = tokens[i];
        if (t == u"(") {
            if (i + 1 < tokens.size() && tokens[i + 1] == u")") return std::nullopt;
            // The group's own step covers everything inside it, so outside it counts as one plain
            // value; the 0 is only a placeholder.
            if (depth++ == 0) top << QStringLiteral("0");
            ++steps;
        } else if (t == u")") {
            if (depth-- == 0) return std::nullopt;
        } else if (depth == 0) {
            top << t;
        }
    }
    if (depth != 0) return std::nullopt;
    if (std::any_of(top.begin(), top.end(), IsFuncToken)) ++steps;

    std::vector<int> levels;  // the binary operators in order, 0 for **
    bool merges = false;      // unary operators merged in the first step
    bool lateMinus = false;   // a minus left until the power after its operand is done
    bool wantValue = true;
    for (qsizetype i = 0; i < top.size(); ++i) {
        const QString& t = top[i];
        if (wantValue) {
            if (t == u"-" || t == u"~") {
                // A sign must be followed by a value. Without this, the count would promise steps
                // for text that Step cannot reduce.
                if (i + 1 >= top.size() || IsOp(top[i + 1]) || top[i + 1] == u"~") return std::nullopt;
                if (t == u"-" && i + 2 < top.size() && IsPower(top[i + 2])) {
                    lateMinus = true;
                } else {
                    merges = true;
                }
                continue;
            }
            if (IsOp(t) || t == u"~") return std::nullopt;
            wantValue = false;
        } else {
            if (!IsOp(t)) return std::nullopt;
            levels.push_back(IsPower(t) ? 0 : LevelOf(t));
            wantValue = true;
        }
    }
    if (wantValue && !top.isEmpty()) return std::nullopt;

    const bool powers = std::erase(levels, 0) > 0;
    if (powers) ++steps;
    if (levels.empty()) {
        // Only merges are left: they take a step of their own.
        if (lateMinus || (merges && !powers)) ++steps;
        return steps;
    }
    for (int level = 1; level <= kLevels; ++level) {
        bool single = false;
        for (size_t i = 0; i < levels.size();) {
            size_t j = i;
            while (j < levels.size() && levels[j] == level) ++j;
            const size_t run = j - i;
            if (run == 1) single = true;
            if (run >= 2) steps += static_cast<qsizetype>(run);
            i = run == 0 ? i + 1 : j;
        }
        if (single) ++steps;
        // Once a level is done its operators are gone, and looser ones become neighbours: in
        // 1+2*3+4 the product takes one step, then the two additions form a run and take two,
        // three in all.
        std::erase(levels, level);
    }
    return steps;
}

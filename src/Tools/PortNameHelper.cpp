/*
 * Works out bus ranges and matches port names between Verilog and constraint text. A width such as
 * [W-1:0] goes through FirstGroup and BusRange, which has Evaluator compute each bound from the
 * parameters, and ExpandPortName turns the range into bit names. DeclaredPortsOf collects the
 * ports of all header branches, and DeclaredName uses those sets to rewrite a flattened name as an
 * indexed one. Text that cannot be evaluated gives none, while a value beyond 32 bits throws
 * std::overflow_error, which nothing here catches.
 */
#include "Tools/PortNameHelper.h"

#include "Tools/HeaderBranches.h"
#include "Tools/VerilogParser.h"


#include <algorithm>
#include <stdexcept>

namespace {

constexpr qint64 kMax = std::numeric_limits<qint32>::max();

[[noreturn]] void Overflow(const QString& what) {
    throw std::overflow_error("bus range bound " + what.toStdString() + " is beyond the 32-bit range");
}

// Recursive descent over + - * / % ** << >>, unary + -, parentheses, $clog2, numbers (plain,
// sized and based) and parameter names. Values beyond the 32-bit range are an overflow.
class Evaluator {
public:
    // Keeps references to the text and the parameters, so both have to outlive the evaluator.
    Evaluator(const QString& text, const PortNameHelper::Params& params, int depth)
        : m_s(text), m_params(params), m_depth(depth) {}

    std::optional<qint64> Run() {
        const std::optional<qint64> v = Shift();
        Blanks();
        // Leftover text makes the whole expression invalid: "7 & 3" stops after 7 and gives none,
        // not 7.
        if (!v || m_i != m_s.size()) return std::nullopt;
        return v;
    }

private:
    const QString& m_s;
    const PortNameHelper::Params& m_params;
    int m_depth;
    // The one cursor all the parse methods share; each leaves it just past what it has read.
    qsizetype m_i = 0;

    void Blanks() {
        while (m_i < m_s.size() && m_s.at(m_i).isSpace()) ++m_i;
    }
    bool Take(QLatin1StringView op) {
        Blanks();
        if (!QStringView(m_s).mid(m_i).startsWith(op)) return false;
        m_i += op.size();
        return true;
    }
    // Checking after each operation keeps operands near 32 bits, so the next sum or product still
    // fits qint64 before it is checked itself.
    static qint64 Checked(qint64 v, const QString& what) {
        if (v > kMax || v < -kMax - 1) Overflow(what);
        return v;
    }

    // The lowest precedence level. Each level reads its operands through the next tighter one, so
    // "1 << 2 + 1" is 1 << 3, or 8.
    std::optional<qint64> Shift() {
        std::optional<qint64> a = Sum();
        while (a) {
            if (Take(QLatin1StringView("<<"))) {
                const std::optional<qint64> b = Sum();
                if (!b || *b < 0) return std::nullopt;
                // Refused before shifting, as a count of 64 or more is undefined in C++. 1 << 30
                // passes, while 1 << 31 is 2147483648 and is thrown by Checked.
                if (*b > 32) Overflow(m_s);
                a = Checked(*a << *b, m_s);
            } else if (Take(QLatin1StringView(">>"))) {
                const std::optional<qint64> b = Sum();
                if (!b || *b < 0) return std::nullopt;
                a = *b > 62 ? 0 : *a >> *b;
            } else {
                break;
            }
        }
        return a;
    }
    std::optional<qint64> Sum() {
        std::optional<qint64> a = Product();
        while (a) {
            if (Take(QLatin1StringView("+"))) {
                const std::optional<qint64> b = Product();
                if (!b) return std::nullopt;
                a = Checked(*a + *b, m_s);
            } else if (Take(QLatin1StringView("-"))) {
                const std::optional<qint64> b = Product();
                if (!b) return std::nullopt;
                a = Checked(*a - *b, m_s);
            } else {
                break;
            }
        }
        return a;
    }
    std::optional<qint64> Product() {
        std::optional<qint64> a = Power();
        while (a) {
            Blanks();
            if (m_i + 1 < m_s.size() && m_s.at(m_i) == u'*' && m_s.at(m_i + 1) == u'*') break;
            if (Take(QLatin1StringView("*"))) {
                const std::optional<qint64> b = Power();
                if (!b) return std::nullopt;
                a = Checked(*a * *b, m_s);
            } else if (Take(QLatin1StringView("/")) || Take(QLatin1StringView("%"))) {
                // Take has just moved past the operator, so it is the character before the cursor;
                // this has to be read before Power moves on.
                const bool divide = m_s.at(m_i - 1) == u'/';
                const std::optional<qint64> b = Power();
                // A zero divisor gives none, as an integer division by zero is undefined in C++.
                if (!b || *b == 0) return std::nullopt;
                a = divide ? *a / *b : *a % *b;
            } else {
                break;
            }
        }
        return a;
    }
    // The sign belongs to the base, because Unary is read first: "-2 ** 2" is 4. A negative
    // exponent gives none and a zero exponent gives 1.
    std::optional<qint64> Power() {
        std::optional<qint64> a = Unary();
        if (a && Take(QLatin1StringView("**"))) {
            const std::optional<qint64> b = Power();
            if (!b || *b < 0) return std::nullopt;
            qint64 r = 1;
            for (qint64 k = 0; k < *b; ++k) {
                r = Checked(r * *a, m_s);
                if (r == 0 || r == 1) break;
            }
            a = r;
        }
        return a;
    }
    std::optional<qint64> Unary() {
        if (Take(QLatin1StringView("-"))) {
            const std::optional<qint64> v = Unary();
            return v ? std::optional<qint64>(-*v) : std::nullopt;
        }
        if (Take(QLatin1StringView("+"))) return Unary();
        return Primary();
    }
    std::optional<qint64> Primary() {
        Blanks();
        if (m_i >= m_s.size()) return std::nullopt;
        if (Take(QLatin1StringView("("))) {
            // Parentheses start again at the loosest level, so any operator may stand inside them.
            const std::optional<qint64> v = Shift();
            if (!v || !Take(QLatin1StringView(")"))) return std::nullopt;
            return v;
        }
        if (Take(QLatin1StringView("$clog2"))) {
            if (!Take(QLatin1StringView("("))) return std::nullopt;
            const std::optional<qint64> v = Shift();
            if (!v || !Take(QLatin1StringView(")"))) return std::nullopt;
            // Counts up to the first power of two that is not below the value: 8 gives 3, 9 gives
            // 4, and 1 or less gives 0.
            qint64 bits = 0;
            while ((qint64(1) << bits) < *v) ++bits;
            return bits;
        }
        const QChar c = m_s.at(m_i);
        if (c.isDigit() || c == u'\'') return Number();
        if (c.isLetter() || c == u'_') {
            const qsizetype start = m_i;
            while (m_i < m_s.size() && (m_s.at(m_i).isLetterOrNumber() || m_s.at(m_i) == u'_')) ++m_i;
            const auto it = m_params.constFind(m_s.mid(start, m_i - start));
            // The depth limit ends parameters that refer to themselves, such as A defined as "A",
            // with none instead of endless recursion.
            if (it == m_params.constEnd() || m_depth > 32) return std::nullopt;
            // The parameter's text is evaluated on its own, not pasted in: with W as "4+4", "W*2"
            // is 16 and not 12.
            return Evaluator(*it, m_params, m_depth + 1).Run();
        }
        return std::nullopt;
    }
    // 12, 1_000, 8'd4, 'h1F, 4'b1010; digits x, z or ? give none.
    std::optional<qint64> Number() {
        const qsizetype start = m_i;
        QString digits;
        while (m_i < m_s.size() && (m_s.at(m_i).isDigit() || m_s.at(m_i) == u'_')) {
            if (m_s.at(m_i) != u'_') digits += m_s.at(m_i);
            ++m_i;
        }
        int base = 10;
        if (m_i < m_s.size() && m_s.at(m_i) == u'\'') {
            ++m_i;
            if (m_i < m_s.size() && (m_s.at(m_i) == u's' || m_s.at(m_i) == u'S')) ++m_i;
            if (m_i >= m_s.size()) return std::nullopt;
            switch (m_s.at(m_i).toLower().unicode()) {
            case 'd': base = 10; break;
            case 'h': base = 16; break;
            case 'o': base = 8; break;
            case 'b': base = 2; break;
            default: return std::nullopt;
            }
            ++m_i;
            Blanks();
            // What was read so far is the size, not the value: 8'h1F drops the "8" and reads "1F",
            // or 31.
            digits.clear();
            // Takes letters and digits of any base, so a bad digit, as in 4'b10x0, reaches the
            // conversion and fails there.
            while (m_i < m_s.size() && (m_s.at(m_i).isLetterOrNumber() || m_s.at(m_i) == u'_')) {
                if (m_s.at(m_i) != u'_') digits += m_s.at(m_i);
                ++m_i;
            }
        }
        if (digits.isEmpty()) return std::nullopt;
        bool ok = false;
        const qulonglong v = digits.toULongLong(&ok, base);
        if (!ok) {
            // Digits of the base that do not fit are an overflow; other characters are no number.
            const bool allDigits = std::all_of(digits.cbegin(), digits.cend(), [base](QChar d) {
                const int v = d.isDigit() ? d.digitValue() : (d.toLower() >= u'a' && d.toLower() <= u'f')
                                                                  ? d.toLower().unicode() - 'a' + 10
                                                                  : 99;
                return v < base;
            });
            // Twenty nines are valid decimal digits that do not fit 64 bits, so they overflow;
            // 'b12 has a digit outside its base and gives none.
            if (allDigits) Overflow(m_s.mid(start, m_i - start));
            return std::nullopt;
        }
        // A value may fit 64 bits and still be too large: 'hFFFFFFFF is 4294967295 and throws.
        if (v > qulonglong(kMax)) Overflow(m_s.mid(start, m_i - start));
        return qint64(v);
    }
};

// The text of the first bracket group, without its brackets, or none.
std::optional<QString> FirstGroup(const QString& width) {
    const qsizetype open = width.indexOf(QLatin1Char('['));
    if (open < 0) return std::nullopt;
    int depth = 0;
    for (qsizetype i = open; i < width.size(); ++i) {
        if (width.at(i) == u'[') ++depth;
        // Counting depth keeps inner brackets: "[P[1]:0]" gives "P[1]:0", and "[7:0][3:0]" gives
        // only "7:0". A group that never closes gives none.
        if (width.at(i) == u']' && --depth == 0) return width.mid(open + 1, i - open - 1);
    }
    return std::nullopt;
}

}  // namespace

std::optional<qint64> PortNameHelper::Evaluate(const QString& expression, const Params& params) {
    return Evaluator(expression, params, 0).Run();
}

std::optional<PortNameHelper::Range> PortNameHelper::BusRange(const QString& width, const Params& params) {
    const std::optional<QString> group = FirstGroup(width);
    if (!group) return std::nullopt;
    // The colon of the range, outside parentheses.
    int depth = 0;
    qsizetype colon = -1;
    for (qsizetype i = 0; i < group->size() && colon < 0; ++i) {
        const QChar c = group->at(i);
        if (c == u'(' || c == u'[' || c == u'{') ++depth;
        if (c == u')' || c == u']' || c == u'}') --depth;
        if (c == u':' && depth == 0) colon = i;
    }
    if (colon < 0) return std::nullopt;
    const std::optional<qint64> a = Evaluate(group->left(colon), params);
    const std::optional<qint64> b = Evaluate(group->mid(colon + 1), params);
    if (!a || !b || *a < 0 || *b < 0) return std::nullopt;
    // The order of the bounds is dropped, so [7:0] and [0:7] both give Low 0 and High 7.
    return Range{std::min(*a, *b), std::max(*a, *b)};
}

QStringList PortNameHelper::ExpandPortName(const QString& name, const QString& width, const Params& params,
                                           qint64 limit) {
    const std::optional<Range> r = BusRange(width, params);
    // Without a usable range the name stands for itself, which also covers a scalar port with an
    // empty width.
    if (!r) return {name};
    // Cuts the range to the limit before the list is built: [7:0] with limit 3 ends at bit 2. A
    // limit of 0 or less puts last below Low and gives an empty list.
    const qint64 last = r->Low + std::min(r->Bits(), std::max<qint64>(limit, 0)) - 1;
    QStringList bits;
    bits.reserve(std::max<qint64>(last - r->Low + 1, 0));
    for (qint64 i = r->Low; i <= last; ++i) bits << name + QLatin1Char('[') + QString::number(i) + QLatin1Char(']');
    return bits;
}

std::optional<PortNameHelper::DeclaredPorts> PortNameHelper::DeclaredPortsOf(const QString& verilogText) {
    DeclaredPorts declared;
    bool any = false;
    // The sets are joined over all variants, so a port that is scalar in one branch and a vector
    // in another ends up in both.
    for (const QString& text : HeaderBranches::Variants(verilogText)) {
        QList<VerilogParser::PortInfo> ports;
        try {
            ports = VerilogParser::GetPortList(text);
        } catch (const VerilogParser::HdlError&) {
            continue;  // a branch without ports; the others may have some
        }
        any = true;
        for (const VerilogParser::PortInfo& port : ports)
            (port.Width.isEmpty() && port.Unpacked.isEmpty() ? declared.Scalars : declared.Vectors).insert(port.Name);
    }
    // None means no variant could be parsed, which differs from a parsed header with an empty port
    // list.
    if (!any) return std::nullopt;
    return declared;
}

QString PortNameHelper::DeclaredName(const QString& name, const DeclaredPorts& ports) {
    // A declared name wins over any split, so a port really called rs10 is not turned into a bit
    // of rs1.
    if (name.contains(QLatin1Char('[')) || ports.Scalars.contains(name) || ports.Vectors.contains(name)) return name;
    qsizetype digits = name.size();
    while (digits > 0 && name.at(digits - 1).isDigit() && name.at(digits - 1).unicode() < 128) --digits;
    // The trailing digits may end the stem too (bit 0 of rs1 is rs10): the longest stem that is a
    // vector port takes the rest as its index.
    for (qsizetype at = name.size() - 1; at >= std::max<qsizetype>(digits, 1); --at) {
        const QString stem = name.left(at);
        if (!ports.Vectors.contains(stem)) continue;
        // With vector data, "data07" has index "07", which becomes data[7]; the last digit is
        // kept, so "00" gives 0.
        QString index = name.mid(at);
        while (index.size() > 1 && index.front() == QLatin1Char('0')) index.remove(0, 1);
        return stem + QLatin1Char('[') + index + QLatin1Char(']');
    }
    return name;
}

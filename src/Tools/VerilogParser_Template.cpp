// The instance template (F6): the child's imports, parameters and signals, then the instance.
#include "Tools/VerilogParser.h"
#include "Tools/VerilogParserSupport.h"

#include <algorithm>

using namespace VerilogParserSupport;

namespace {

QString RightTrimmed(const QString& s) {
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1).isSpace()) --n;
    return s.left(n);
}

qsizetype Longest(const QStringList& texts) {
    qsizetype n = 0;
    for (const QString& t : texts) n = std::max(n, t.size());
    return n;
}

// Template column stops fall on multiples of four.
qsizetype Stop(qsizetype n) { return n / 4 * 4; }

QString Pad(const QString& s, qsizetype width) { return s.leftJustified(std::max<qsizetype>(width, 0)); }

// Lines joined by LF, the last one closed with a single space instead of a comma.
QString JoinListLines(const QStringList& lines) {
    QString out;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0) out += QLatin1Char('\n');
        out += lines[i] + (i + 1 < lines.size() ? QLatin1Char(',') : QLatin1Char(' '));
    }
    return out;
}

}  // namespace

QString VerilogParser::GenHdlInst(const QString& text, const IncludeSource& includes) {
    const HeaderReader reader(text, includes);
    const QString module = ModuleOf(reader.Result());
    const ParamTable params = ParamTableOf(reader.Result().params);
    const PortTable ports = PortTableOf(reader.Result());

    QString out;
    // The signals' ranges and types and the values of the #( ) list may name the child's
    // parameters and what its packages hold, which the parent does not have.
    const QStringList& imports = reader.Result().imports;
    const Header& h = reader.Result();
    const ParamTable used =
        ParamsUsedByInstance(ParamTableOf(h.params + h.bodyLocals + h.unitParams), ports).WithVisibleTypes(imports);
    for (const QString& statement : imports) out += statement + QLatin1Char('\n');
    for (qsizetype i = 0; i < used.Names.size(); ++i) out += LocalparamDeclaration(used, i) + QLatin1Char('\n');
    if (!imports.isEmpty() || !used.Names.isEmpty()) out += QLatin1Char('\n');

    QStringList declared;
    QStringList types;  // a wire, a signal of the port's own named type, or an interface's instance
    QStringList widths;
    for (const PortInfo& p : ports.Ports) {
        if (!p.Interface.isEmpty()) {
            // a generic interface port names no interface to declare
            if (InterfaceInstance(p).isEmpty()) continue;
            types << p.Interface;
            declared << InterfaceInstance(p).mid(p.Interface.size() + 1);
            widths << QString();
            continue;
        }
        declared << (p.Unpacked.isEmpty() ? p.Name : p.Name + QLatin1Char(' ') + p.Unpacked);
        const QString named = SignalTypeOf(p);
        types << (named.isEmpty() ? QStringLiteral("wire") : named);
        widths << SignalWidthOf(p);
    }
    const qsizetype a = Stop(Longest(types) + 5);
    const qsizetype c = Stop(a + std::max<qsizetype>(Longest(widths), 1) + 5);
    const qsizetype f = Stop(c + Longest(declared) + 4);
    for (qsizetype i = 0; i < declared.size(); ++i) {
        const QString line = Pad(types[i], a - 2) + QStringLiteral("  ") +
                             Pad(widths[i], c - a - 2) + QStringLiteral("  ") + Pad(declared[i], f - c - 1) +
                             QStringLiteral(" ;");
        out += RightTrimmed(line) + QLatin1Char('\n');
    }
    out += QLatin1Char('\n');

    out += module + InstParamBlock(params) + QStringLiteral(" inst1 (\n");
    out += InstPortMap(ports) + QLatin1Char('\n');
    out += QStringLiteral(");\n");
    return out;
}

QString VerilogParser::InstParamBlock(const ParamTable& params) {
    QStringList names;
    QStringList values;
    for (qsizetype i = 0; i < params.Names.size(); ++i) {
        if (params.Local.value(i)) continue;
        names << params.Names[i];
        values << params.Values[i];
    }
    if (names.isEmpty()) return {};
    const qsizetype d = Stop(Longest(names) + 10);
    const qsizetype g = Stop(d + Longest(values) + 5);
    QStringList lines;
    for (qsizetype i = 0; i < names.size(); ++i)
        lines.append(QStringLiteral("    .") + Pad(names[i], d - 7) + QStringLiteral(" (") + Pad(values[i], g - d - 2) +
                     QStringLiteral(" )"));
    return QStringLiteral(" #(\n") + JoinListLines(lines) + QStringLiteral("\n)");
}

QString VerilogParser::InstPortMap(const PortTable& ports) {
    const QStringList& names = ports.Names;
    const qsizetype m = Longest(names);
    const qsizetype b = Stop(m + 9);
    const qsizetype e = Stop(b + m + 4);
    QStringList lines;
    for (const QString& n : names)
        lines.append(QStringLiteral("    .") + Pad(n, b - 6) + QLatin1Char('(') + Pad(n, e - b - 1) + QLatin1Char(')'));
    return JoinListLines(lines);
}

// The parser's queries: a module's name, parameters, ports and imports, and the parameter tables.
#include "Tools/VerilogParser.h"
#include "Tools/VerilogParserSupport.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cstdlib>

using namespace VerilogParserSupport;

namespace {

const RE kNumericRange(QStringLiteral("\\[(\\d+)\\s*:\\s*(\\d+)\\]"));
const RE kSingleSize(QStringLiteral("\\[(\\d+)\\]"));
const RE kRangeLeft(QStringLiteral("\\[(.+?)\\s*:\\s*.+?\\]"));

// |m - l| + 1 for [m:l], n for [n], otherwise 0.
qlonglong NumericSize(const QString& bracket) {
    if (const auto m = kNumericRange.match(bracket); m.hasMatch())
        return std::llabs(m.captured(1).toLongLong() - m.captured(2).toLongLong()) + 1;
    if (const auto m = kSingleSize.match(bracket); m.hasMatch()) return m.captured(1).toLongLong();
    return 0;
}

// x of [x:y], otherwise the bracket text itself.
QString LeftPart(const QString& bracket) {
    const auto m = kRangeLeft.match(bracket);
    return m.hasMatch() ? m.captured(1) : bracket;
}

// The bracket groups of a dimensions text.
QStringList Groups(const QString& dims) {
    QStringList groups;
    int depth = 0;
    qsizetype start = -1;
    for (qsizetype i = 0; i < dims.size(); ++i) {
        if (dims.at(i) == u'[' && depth++ == 0) start = i;
        if (dims.at(i) == u']' && depth > 0 && --depth == 0) groups << dims.mid(start, i - start + 1);
    }
    return groups;
}

// The element count of the dimensions when all are numeric, else the first one's left part.
QString SizeText(const QString& dims) {
    const QStringList groups = Groups(dims);
    qlonglong product = groups.isEmpty() ? 0 : 1;
    for (const QString& g : groups) product *= NumericSize(g);
    return product > 0 ? QString::number(product) : LeftPart(groups.value(0, dims));
}

}  // namespace

namespace VerilogParserSupport {

VerilogParser::ParamTable ParamTableOf(const QList<Param>& params) {
    VerilogParser::ParamTable t;
    for (const Param& p : params) {
        t.Names.append(p.name);
        t.Values.append(p.value);
        t.Local.append(p.local);
        t.Type.append(p.type);
        t.DataTypes.append(p.dataType);
    }
    return t;
}

VerilogParser::PortTable PortTableOf(const Header& h) {
    if (h.ports.isEmpty()) throw VerilogParser::HdlError(QStringLiteral("未找到 I/O 端口声明"));
    VerilogParser::PortTable t;
    bool logicType = false;
    for (const VerilogParser::PortInfo& p : h.ports) {
        t.Names.append(p.Name);
        t.Widths.append(p.Width);
        t.Directions.append(p.Direction);
        if (p.Type.split(QLatin1Char(' ')).contains(QLatin1String("logic"), Qt::CaseInsensitive)) logicType = true;
    }
    t.Ports = h.ports;
    t.UsesLogic = logicType || h.usesLogic;
    return t;
}

QString ModuleOf(const Header& h) {
    if (!h.hasModule) throw VerilogParser::HdlError(QStringLiteral("未找到 module 声明"));
    return h.module;
}

}  // namespace VerilogParserSupport

namespace {

// The identifiers that the ports' ranges and types name.
QStringList PortNamesOf(const QList<VerilogParser::PortInfo>& ports) {
    QStringList names;
    for (const VerilogParser::PortInfo& p : ports) names << VerilogParser::IdentifiersOf(p.Type + u' ' + p.Width + p.Unpacked);
    return names;
}

// The parameters the seed names name, with those their values name, in table order; of two
// parameters of one name the first.
VerilogParser::ParamTable Closure(const VerilogParser::ParamTable& params, QStringList pending) {
    QSet<QString> wanted;
    while (!pending.isEmpty()) {
        const QString name = pending.takeLast();
        const qsizetype i = params.Names.indexOf(name);
        if (i < 0 || wanted.contains(name)) continue;
        wanted.insert(name);
        pending << params.NamesUsedBy(i);
    }
    VerilogParser::ParamTable used;
    for (qsizetype i = 0; i < params.Names.size(); ++i) {
        if (wanted.contains(params.Names[i]) && !used.Names.contains(params.Names[i])) used.Append(params, i);
    }
    return used;
}

}  // namespace

VerilogParser::HdlError::HdlError(const QString& message)
    : std::runtime_error(message.toStdString()), m_message(message) {}

QString VerilogParser::StripCommentsInternal(const QString& text) {
    // One pass, so that "//" inside a block comment or a string, or "/*" after "//", is read as
    // the language reads it.
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        if (const qsizetype end = CommentEnd(text, i); end >= 0) {
            i = end;
        } else if (c == u'"') {
            const qsizetype j = StringEnd(text, i);
            out += QStringView(text).mid(i, j - i);
            i = j;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

QString VerilogParser::FindModuleInternal(const QString& text, const IncludeSource& includes) {
    return ModuleOf(HeaderReader(text, includes).Result());
}

VerilogParser::ParamTable VerilogParser::FindParamsInternal(const QString& text) {
    return ParamTableOf(HeaderReader(text).Result().params);
}

namespace {

// The parameters the port ranges may name (see FindRangeParamsInternal).
VerilogParser::ParamTable RangeParamsOf(const Header& h) {
    if (h.bodyLocals.isEmpty()) return VerilogParser::InDependencyOrder(ParamTableOf(h.params));
    QStringList seeds = PortNamesOf(h.ports);
    for (const Param& p : h.params) seeds << p.name;
    return VerilogParser::InDependencyOrder(Closure(ParamTableOf(h.params + h.bodyLocals), seeds));
}

}  // namespace

VerilogParser::ParamTable VerilogParser::FindRangeParamsInternal(const QString& text, const IncludeSource& includes) {
    return RangeParamsOf(HeaderReader(text, includes).Result());
}

VerilogParser::ModuleReading VerilogParser::ReadModuleInternal(const QString& text, const IncludeSource& includes,
                                                               bool needName) {
    const HeaderReader reader(text, includes);
    const Header& h = reader.Result();
    ModuleReading r;
    r.Name = needName ? ModuleOf(h) : h.module;
    r.Ports = PortTableOf(h);
    r.Imports = h.imports;
    r.RangeParams = RangeParamsOf(h);
    r.AllParams = ParamTableOf(h.params + h.bodyLocals + h.unitParams);
    r.Macros = reader.Macros();
    return r;
}

VerilogParser::ParamTable VerilogParser::ParamsNamedBy(const ModuleReading& module, const QStringList& names) {
    ParamTable needed = InDependencyOrder(Closure(module.AllParams, names));
    // macros inside macro texts too, in a bounded number of rounds
    static const RE use(QStringLiteral("`(\\w+)"));
    for (QStringList* texts : {&needed.Values, &needed.DataTypes})
        for (QString& value : *texts)
            for (int round = 0; round < 16 && value.contains(u'`'); ++round) {
                QString out;
                qsizetype last = 0;
                bool changed = false;
                for (auto it = use.globalMatch(value); it.hasNext();) {
                    const QRegularExpressionMatch m = it.next();
                    const auto macro = module.Macros.constFind(m.captured(1));
                    if (macro == module.Macros.constEnd()) continue;
                    out += QStringView(value).mid(last, m.capturedStart() - last);
                    if (!macro->isEmpty()) out += u'(' + *macro + u')';
                    last = m.capturedEnd();
                    changed = true;
                }
                if (!changed) break;
                value = out + value.mid(last);
            }
    return needed;
}

QStringList VerilogParser::FindImportsInternal(const QString& text, const IncludeSource& includes) {
    return HeaderReader(text, includes).Result().imports;
}

VerilogParser::PortTable VerilogParser::FindPortsInternal(const QString& text, const IncludeSource& includes) {
    return PortTableOf(HeaderReader(text, includes).Result());
}

QList<VerilogParser::PortInfo> VerilogParser::GetPortList(const QString& text) {
    QList<PortInfo> ports = FindPortsInternal(text).Ports;
    ports.removeIf([](const PortInfo& p) { return !p.Interface.isEmpty(); });
    if (ports.isEmpty()) throw HdlError(QStringLiteral("未找到 I/O 端口声明"));
    return ports;
}

std::optional<VerilogParser::InterfaceHeader> VerilogParser::FindInterfaceInternal(const QString& text,
                                                                                   const QString& name,
                                                                                   const IncludeSource& includes) {
    if (name.isEmpty()) return std::nullopt;
    const HeaderReader reader(text, includes, name);
    const Header& h = reader.Result();
    if (!h.hasModule) return std::nullopt;
    return InterfaceHeader{ParamTableOf(h.params), h.ports};
}

QString VerilogParser::InterfaceInstance(const PortInfo& port) {
    if (port.Interface.isEmpty() || port.Interface == QLatin1StringView("interface")) return {};
    return port.Interface + u' ' + port.Name + (port.Unpacked.isEmpty() ? QString() : u' ' + port.Unpacked) +
           QStringLiteral(" ()");
}

VerilogParser::DetailedPorts VerilogParser::FindPortsDetailedInternal(const QString& text) {
    const HeaderReader reader(text);
    const Header& h = reader.Result();
    DetailedPorts result{ModuleOf(h), {}};
    if (!h.listClosed) return result;
    for (const PortInfo& p : h.ports) {
        if (!p.Interface.isEmpty()) continue;
        const QString range = SignalWidthOf(p);
        PortDetail d{p.Name, p.Direction.toLower(), range, range.isEmpty() ? QStringLiteral("1") : SizeText(range), false};
        if (!p.Unpacked.isEmpty()) {
            d.Width += QStringLiteral("×") + SizeText(p.Unpacked);
            d.IsArray = true;
        }
        result.Ports.append(d);
    }
    return result;
}

QStringList VerilogParser::IdentifiersOf(const QString& expression) {
    QStringList names;
    const Lexer lexer(expression);
    const QList<Token>& t = lexer.Tokens();
    const auto punct = [&](qsizetype i, QChar c) {
        return i >= 0 && i < t.size() && t[i].kind == Token::Punct && expression.at(t[i].pos) == c;
    };
    const auto scope = [&](qsizetype i) { return punct(i, u':') && punct(i + 1, u':') && t[i].pos + 1 == t[i + 1].pos; };
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (t[i].kind != Token::Ident || scope(i + 1) || scope(i - 2) || punct(i - 1, u'.')) continue;
        const QString word = expression.mid(t[i].pos, t[i].len);
        // keywords are lower case: "Logic" is a name
        static const QSet<QString> typeWords = {QStringLiteral("signed"), QStringLiteral("unsigned"), QStringLiteral("type")};
        if ((IsBuiltInTypeWord(word) || typeWords.contains(word)) && word == word.toLower()) continue;
        names << word;
    }
    return names;
}

VerilogParser::ParamTable VerilogParser::ParamsUsedByRanges(const ParamTable& params, const PortTable& ports) {
    return Closure(params, PortNamesOf(ports.Ports));
}

VerilogParser::ParamTable VerilogParser::ParamsUsedByInstance(const ParamTable& params, const PortTable& ports) {
    QStringList seeds = PortNamesOf(ports.Ports);
    for (qsizetype i = 0; i < params.Names.size(); ++i)
        if (!params.Local.value(i)) seeds << IdentifiersOf(params.Values[i]);
    return InDependencyOrder(Closure(params, seeds));
}

VerilogParser::ParamTable VerilogParser::InDependencyOrder(const ParamTable& params) {
    const qsizetype n = params.Names.size();
    QList<QStringList> needs(n);
    for (qsizetype i = 0; i < n; ++i)
        for (const QString& id : params.NamesUsedBy(i))
            if (id != params.Names[i] && params.Names.contains(id)) needs[i] << id;
    ParamTable ordered;
    QList<bool> done(std::max<qsizetype>(n, 0), false);
    for (qsizetype count = 0; count < n; ++count) {
        qsizetype pick = -1;
        for (qsizetype i = 0; i < n && pick < 0; ++i) {
            if (done[i]) continue;
            if (std::all_of(needs[i].cbegin(), needs[i].cend(),
                            [&](const QString& id) { return ordered.Names.contains(id); }))
                pick = i;
        }
        if (pick < 0) pick = done.indexOf(false);  // a cycle: header order
        done[pick] = true;
        ordered.Append(params, pick);
    }
    return ordered;
}

QString VerilogParser::LocalparamDeclaration(const ParamTable& params, qsizetype i) {
    const QString dataType = params.Type.value(i) ? QStringLiteral("type") : params.DataTypes.value(i);
    return QStringLiteral("localparam ") + (dataType.isEmpty() ? QString() : dataType + u' ') + params.Names[i] +
           QStringLiteral(" = ") + params.Values[i] + u';';
}

QString VerilogParser::NamedTypeOf(const PortInfo& port) {
    QStringList named;
    for (const QString& w : port.Type.split(u' ', Qt::SkipEmptyParts))
        if (!IsBuiltInTypeWord(w)) named << w;
    return named.join(u' ');
}

QString VerilogParser::SignalTypeOf(const PortInfo& port) {
    if (QString named = NamedTypeOf(port); !named.isEmpty()) return named;
    static const QSet<QString> unpackedTypes = {QStringLiteral("real"), QStringLiteral("realtime"),
                                                QStringLiteral("shortreal"), QStringLiteral("string")};
    for (const QString& w : port.Type.split(u' ', Qt::SkipEmptyParts))
        if (unpackedTypes.contains(w)) return w;
    return {};
}

QString VerilogParser::SignalWidthOf(const PortInfo& port) {
    if (!port.Width.isEmpty()) return port.Width;
    static const QHash<QString, QString> atoms = {
        {QStringLiteral("byte"), QStringLiteral("[7:0]")},     {QStringLiteral("shortint"), QStringLiteral("[15:0]")},
        {QStringLiteral("int"), QStringLiteral("[31:0]")},     {QStringLiteral("integer"), QStringLiteral("[31:0]")},
        {QStringLiteral("longint"), QStringLiteral("[63:0]")}, {QStringLiteral("time"), QStringLiteral("[63:0]")}};
    for (const QString& w : port.Type.split(u' ', Qt::SkipEmptyParts))
        if (const auto it = atoms.constFind(w); it != atoms.constEnd()) return *it;
    return {};
}

const QHash<QString, QString>& VerilogParser::TbNetTypes() {
    static const QHash<QString, QString> types = {
        {QStringLiteral("input"), QStringLiteral("reg")},
        {QStringLiteral("output"), QStringLiteral("wire")},
        {QStringLiteral("inout"), QStringLiteral("wire")},
    };
    return types;
}

#include "Tools/VerilogParser.h"

#include <QRegularExpression>

#include <algorithm>
#include <cstdlib>

namespace {

using RE = QRegularExpression;

const RE kLineComment(QStringLiteral("//[^\\n]*"));
const RE kBlockComment(QStringLiteral("/\\*[\\s\\S]*?\\*/"));
const RE kModuleName(QStringLiteral("module\\s+(\\w+)"), RE::CaseInsensitiveOption);
const RE kParameter(QStringLiteral("parameter\\s+(?:integer\\s+)?(\\w+)\\s*=\\s*([^,;\\n]+)"));
const RE kPortDecl(QStringLiteral("(input|output|inout)\\s+(?:(wire|reg|logic)\\s+)?(?:(signed)\\s+)?"
                                  "(\\[[^\\]]*\\]\\s*)?(.+?)"
                                  "(?=\\s*(?:input|output|inout)\\b|\\s*;|\\s*\\)|$)"),
                   RE::CaseInsensitiveOption | RE::MultilineOption);
const RE kLogicUse(QStringLiteral("\\blogic\\b"));
const RE kBlanks(QStringLiteral("\\s+"));
const RE kTrailingArray(QStringLiteral("\\s*\\[[^\\]]*\\]\\s*$"));
const RE kAnsiStart(QStringLiteral("module\\s+\\w+\\s*(?:#\\s*\\([^)]*\\))?\\s*\\("), RE::CaseInsensitiveOption);
const RE kEntryDirection(QStringLiteral("^\\s*(input|output|inout)\\s+"), RE::CaseInsensitiveOption);
const RE kEntryType(QStringLiteral("^(wire|reg|logic)\\s+"), RE::CaseInsensitiveOption);
const RE kEntrySigned(QStringLiteral("^signed\\s+"), RE::CaseInsensitiveOption);
const RE kEntryRange(QStringLiteral("^\\s*(\\[[^\\]]*\\])\\s*"));
const RE kEntryName(QStringLiteral("^([^\\[,]+?)(?:\\s*(\\[.*)?)?$"));
const RE kArrayBracket(QStringLiteral("^\\s*(\\[[^\\]]*\\])"));
const RE kNumericRange(QStringLiteral("\\[(\\d+)\\s*:\\s*(\\d+)\\]"));
const RE kSingleSize(QStringLiteral("\\[(\\d+)\\]"));
const RE kRangeLeft(QStringLiteral("\\[(.+?)\\s*:\\s*.+?\\]"));

// Removes the match at the front of text and returns it.
QRegularExpressionMatch TakeFront(const RE& re, QString& text) {
    QRegularExpressionMatch m = re.match(text);
    if (m.hasMatch()) text.remove(0, m.capturedEnd());
    return m;
}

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

QString SizeText(const QString& bracket) {
    const qlonglong n = NumericSize(bracket);
    return n > 0 ? QString::number(n) : LeftPart(bracket);
}

// Commas inside square brackets do not split.
QStringList SplitOutsideBrackets(const QString& list) {
    QStringList parts;
    int depth = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QChar c = list.at(i);
        if (c == u'[') {
            ++depth;
        } else if (c == u']') {
            if (depth > 0) --depth;
        } else if (c == u',' && depth == 0) {
            parts.append(list.mid(start, i - start));
            start = i + 1;
        }
    }
    parts.append(list.mid(start));
    return parts;
}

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

VerilogParser::HdlError::HdlError(const QString& message)
    : std::runtime_error(message.toStdString()), m_message(message) {}

QString VerilogParser::StripCommentsInternal(const QString& text) {
    QString s = text;
    s.remove(kLineComment);
    s.remove(kBlockComment);
    return s;
}

QString VerilogParser::FindModuleInternal(const QString& text) {
    const QRegularExpressionMatch m = kModuleName.match(text);
    if (!m.hasMatch()) throw HdlError(QStringLiteral("未找到 module 声明"));
    return m.captured(1);
}

VerilogParser::ParamTable VerilogParser::FindParamsInternal(const QString& text) {
    ParamTable t;
    for (auto it = kParameter.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        t.Names.append(m.captured(1).trimmed());
        t.Values.append(m.captured(2).trimmed());
    }
    return t;
}

VerilogParser::PortTable VerilogParser::FindPortsInternal(const QString& text) {
    PortTable t;
    bool logicType = false;
    for (auto it = kPortDecl.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString direction = m.captured(1);
        const QString width = m.captured(4).trimmed();
        if (m.captured(2).compare(QLatin1String("logic"), Qt::CaseInsensitive) == 0) logicType = true;
        for (const QString& piece : m.captured(5).split(QLatin1Char(','))) {
            const QString name = piece.section(QLatin1Char('='), 0, 0).trimmed().replace(kBlanks, QStringLiteral(" "));
            if (name.isEmpty()) continue;
            t.Names.append(name);
            t.Widths.append(width);
            t.Directions.append(direction);
        }
    }
    if (t.Names.isEmpty()) throw HdlError(QStringLiteral("未找到 I/O 端口声明"));
    t.UsesLogic = logicType || kLogicUse.match(text).hasMatch();
    return t;
}

QList<VerilogParser::PortInfo> VerilogParser::GetPortList(const QString& text) {
    const PortTable t = FindPortsInternal(StripCommentsInternal(text));
    QList<PortInfo> ports;
    ports.reserve(t.Names.size());
    for (qsizetype i = 0; i < t.Names.size(); ++i) ports.append({t.Names[i], t.Widths[i], t.Directions[i]});
    return ports;
}

VerilogParser::DetailedPorts VerilogParser::FindPortsDetailedInternal(const QString& text) {
    const QString clean = StripCommentsInternal(text);
    DetailedPorts result{FindModuleInternal(clean), {}};

    QString list;
    if (const QRegularExpressionMatch start = kAnsiStart.match(clean); start.hasMatch()) {
        int depth = 1;
        for (qsizetype i = start.capturedEnd(); i < clean.size(); ++i) {
            const QChar c = clean.at(i);
            if (c == u'(') ++depth;
            if (c == u')' && --depth == 0) {
                list = clean.mid(start.capturedEnd(), i - start.capturedEnd());
                break;
            }
        }
    }

    QString carriedDirection;
    QString carriedRange;
    for (const QString& piece : SplitOutsideBrackets(list)) {
        QString entry = piece.trimmed();
        if (entry.isEmpty()) continue;

        QString direction = carriedDirection;
        const QRegularExpressionMatch own = TakeFront(kEntryDirection, entry);
        if (own.hasMatch()) direction = own.captured(1).toLower();
        if (direction.isEmpty()) continue;
        TakeFront(kEntryType, entry);
        TakeFront(kEntrySigned, entry);

        QString range = own.hasMatch() ? QString() : carriedRange;
        if (const QRegularExpressionMatch r = TakeFront(kEntryRange, entry); r.hasMatch()) range = r.captured(1);

        QString name;
        QString array;
        if (const QRegularExpressionMatch n = kEntryName.match(entry); n.hasMatch()) {
            name = n.captured(1).trimmed();
            const QRegularExpressionMatch a = kArrayBracket.match(n.captured(2));
            if (a.hasMatch()) array = a.captured(1);
        } else {
            const qsizetype bracket = entry.indexOf(QLatin1Char('['));
            name = (bracket > 0 ? entry.left(bracket) : entry).trimmed();
        }
        if (name.isEmpty()) continue;

        PortDetail d{name, direction, range, range.isEmpty() ? QStringLiteral("1") : SizeText(range), false};
        if (!array.isEmpty()) {
            d.Width += QStringLiteral("×") + SizeText(array);
            d.IsArray = true;
        }
        result.Ports.append(d);
        carriedDirection = direction;
        carriedRange = range;
    }
    return result;
}

QString VerilogParser::GenHdlInst(const QString& text) {
    const QString clean = StripCommentsInternal(text);
    const QString module = FindModuleInternal(clean);
    const ParamTable params = FindParamsInternal(clean);
    const PortTable ports = FindPortsInternal(clean);

    QString out;
    const qsizetype a = Stop(4 + 5);
    const qsizetype c = Stop(a + std::max<qsizetype>(Longest(ports.Widths), 1) + 5);
    const qsizetype f = Stop(c + Longest(ports.Names) + 4);
    for (qsizetype i = 0; i < ports.Names.size(); ++i) {
        const QString line = Pad(QStringLiteral("wire"), a - 2) + QStringLiteral("  ") +
                             Pad(ports.Widths[i], c - a - 2) + QStringLiteral("  ") + Pad(ports.Names[i], f - c - 1) +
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
    if (params.Names.isEmpty()) return {};
    const qsizetype d = Stop(Longest(params.Names) + 10);
    const qsizetype g = Stop(d + Longest(params.Values) + 5);
    QStringList lines;
    for (qsizetype i = 0; i < params.Names.size(); ++i)
        lines.append(QStringLiteral("    .") + Pad(params.Names[i], d - 7) + QStringLiteral(" (") +
                     Pad(params.Values[i], g - d - 2) + QStringLiteral(" )"));
    return QStringLiteral(" #(\n") + JoinListLines(lines) + QStringLiteral("\n)");
}

QString VerilogParser::InstPortMap(const PortTable& ports) {
    QStringList names;
    for (const QString& n : ports.Names) names.append(QString(n).remove(kTrailingArray).trimmed());
    const qsizetype m = Longest(names);
    const qsizetype b = Stop(m + 9);
    const qsizetype e = Stop(b + m + 4);
    QStringList lines;
    for (const QString& n : names)
        lines.append(QStringLiteral("    .") + Pad(n, b - 6) + QLatin1Char('(') + Pad(n, e - b - 1) + QLatin1Char(')'));
    return JoinListLines(lines);
}

const QHash<QString, QString>& VerilogParser::TbNetTypes() {
    static const QHash<QString, QString> types = {
        {QStringLiteral("input"), QStringLiteral("reg")},
        {QStringLiteral("output"), QStringLiteral("wire")},
        {QStringLiteral("inout"), QStringLiteral("wire")},
    };
    return types;
}

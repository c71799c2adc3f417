#include "Hierarchy/HierarchyParser.h"

#include "Hierarchy/HdlPattern.h"
#include "Hierarchy/HdlTextCleaner.h"
#include "Tools/TextLines.h"

namespace {

// The nine patterns of the scan, and the test for an "endmodule" after other text on a line.
const QRegularExpression& ReModuleLine() {
    static const auto re = HdlPattern(R"(^\s*module\s+(\w+))", true);
    return re;
}
const QRegularExpression& ReEndModule() {
    static const auto re = HdlPattern(R"(^\s*endmodule\b)", true);
    return re;
}
const QRegularExpression& ReEndModuleWord() {
    static const auto re = HdlPattern(R"(\bendmodule\b)", true);
    return re;
}
const QRegularExpression& ReLeadingIdent() {
    static const auto re = HdlPattern(R"(^\s*(\w+))");
    return re;
}
const QRegularExpression& ReModInst() {
    static const auto re = HdlPattern(R"(^(\w+)\s+(\w+)\s*\()");
    return re;
}
const QRegularExpression& ReModHash() {
    static const auto re = HdlPattern(R"(^(\w+)\s*#\s*\()");
    return re;
}
const QRegularExpression& ReModInstOnly() {
    static const auto re = HdlPattern(R"(^(\w+)\s+(\w+)\s*$)");
    return re;
}
const QRegularExpression& ReModOnly() {
    static const auto re = HdlPattern(R"(^(\w+)\s*$)");
    return re;
}
const QRegularExpression& ReParamStart() {
    static const auto re = HdlPattern(R"(#\s*\()");
    return re;
}
const QRegularExpression& ReInstAfterParam() {
    static const auto re = HdlPattern(R"(^(\w+)\s*\()");
    return re;
}

constexpr int kMaxPortLines = 500;

bool IsAsciiSpace(QChar c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

// Whether the line's first non-blank character can begin the match of a pattern opening with
// `first` ignoring case: only ASCII characters rule a line out, anything else goes to the pattern.
bool MayBeginWith(QStringView line, char16_t first) {
    for (const QChar c : line) {
        if (IsAsciiSpace(c)) continue;
        return c.unicode() >= 0x80 || (c.unicode() | 0x20) == first;
    }
    return false;
}

// Whether, after the leading word, the line can still take an instantiation's shape: every form
// goes on with a blank, a word character, "#" or the end of the line.
bool MayTakeInstanceShape(QStringView s, qsizetype wordEnd) {
    qsizetype i = wordEnd;
    while (i < s.size() && IsAsciiSpace(s.at(i))) ++i;
    if (i == s.size()) return true;
    const char16_t c = s.at(i).unicode();
    const char16_t lower = c | 0x20;
    return c >= 0x80 || c == u'#' || c == u'_' || (c >= u'0' && c <= u'9') || (lower >= u'a' && lower <= u'z');
}

bool HoldsEndModuleWord(QStringView line) {
    return line.contains(QLatin1String("endmodule"), Qt::CaseInsensitive) && ReEndModuleWord().match(line).hasMatch();
}

qsizetype NextNonBlank(const QStringList& lines, qsizetype from) {
    for (qsizetype i = from; i < lines.size(); ++i)
        if (!QStringView(lines[i]).trimmed().isEmpty()) return i;
    return -1;
}

QStringView TrimmedLine(const QStringList& lines, qsizetype i) { return QStringView(lines[i]).trimmed(); }

}  // namespace

const HdlNameSet& HierarchyParser::Keywords() {
    static const HdlNameSet set = [] {
        HdlNameSet s;
        for (const char* w : {"module", "endmodule", "function", "endfunction", "task", "endtask", "if", "else",
                              "case", "casex", "casez", "endcase", "for", "foreach", "while", "forever", "repeat",
                              "assign", "always", "always_ff", "always_comb", "always_latch", "initial", "generate",
                              "endgenerate", "specify", "endspecify", "parameter", "localparam", "input", "output",
                              "inout", "wire", "reg", "logic", "begin", "end", "typedef", "struct", "enum", "union",
                              "package", "import", "export", "return", "not", "and", "or", "xor", "xnor", "nand",
                              "nor", "buf", "notif0", "notif1", "bufif0", "bufif1", "tran", "rtran", "pullup",
                              "pulldown"})
            s.Insert(QString::fromLatin1(w));
        return s;
    }();
    return set;
}

const QStringList& HierarchyParser::StatementWords() {
    static const QStringList words{
        "unique", "unique0", "priority", "assert", "assume", "cover", "restrict", "property", "sequence", "disable",
        "nmos", "pmos", "cmos", "rnmos", "rpmos", "rcmos", "tranif0", "tranif1", "rtranif0", "rtranif1"};
    return words;
}

bool HierarchyParser::IsKeyword(QStringView word) {
    return Keywords().Contains(word) || StatementWords().contains(word);
}

std::vector<ModuleDef> HierarchyParser::Parse(const QString& text, const QString& path) {
    std::vector<ModuleDef> modules;
    if (text.isEmpty()) return modules;
    QStringList lines = TextLines::Split(HdlTextCleaner::Clean(text));
    MergeHashLines(lines);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (!MayBeginWith(line, u'm')) continue;
        const QRegularExpressionMatch m = ReModuleLine().match(line);
        if (!m.hasMatch()) continue;
        ModuleDef def;
        def.Name = m.captured(1);
        def.File = path;
        def.Line = static_cast<int>(i + 1);
        // "module a; endmodule": nothing after the header line belongs to it.
        if (!HoldsEndModuleWord(QStringView(line).mid(m.capturedEnd(1)))) {
            qsizetype position = i + 1;
            ScanBody(lines, position, def);
            i = position;
        }
        modules.push_back(std::move(def));
    }
    return modules;
}

void HierarchyParser::MergeHashLines(QStringList& lines) {
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QStringView head = lines[i];
        while (!head.isEmpty() && head.back().isSpace()) head.chop(1);
        if (!head.endsWith(u'#')) continue;
        const qsizetype j = NextNonBlank(lines, i + 1);
        if (j < 0) continue;
        const QStringView next = TrimmedLine(lines, j);
        if (!next.startsWith(u'(')) continue;
        lines[i] = head.toString() + next.toString();
        lines[j] = QString();
        i = j;
    }
}

void HierarchyParser::ScanBody(const QStringList& lines, qsizetype& position, ModuleDef& module) {
    while (position < lines.size()) {
        const QString& line = lines[position];
        if (MayBeginWith(line, u'e') && ReEndModule().match(line).hasMatch()) return;
        // An "endmodule" after other text ends the body once this line is examined.
        const bool last = HoldsEndModuleWord(line);
        const QStringView s = QStringView(line).trimmed();
        const int n = static_cast<int>(position + 1);
        qsizetype next = position + 1;
        const QRegularExpressionMatch lead = s.isEmpty() ? QRegularExpressionMatch() : ReLeadingIdent().match(s);
        if (lead.hasMatch() && !IsKeyword(lead.capturedView(1)) && MayTakeInstanceShape(s, lead.capturedEnd(1))) {
            QRegularExpressionMatch m;
            if ((m = ReModInst().match(s)).hasMatch()) {
                AddInst(module, m.captured(1), m.captured(2), n, &lines);
            } else if ((m = ReModHash().match(s)).hasMatch()) {
                qsizetype p = position;
                QString name;
                if (TryGetInstAfterParams(lines, p, name)) AddInst(module, m.captured(1), name, n, &lines);
                next = p + 1;
            } else if ((m = ReModInstOnly().match(s)).hasMatch()) {
                const qsizetype k = NextNonBlank(lines, position + 1);
                if (k >= 0 && TrimmedLine(lines, k).startsWith(u'('))
                    AddInst(module, m.captured(1), m.captured(2), n, &lines);
            } else if ((m = ReModOnly().match(s)).hasMatch()) {
                qsizetype p = NextNonBlank(lines, position + 1);
                QString name;
                if (p >= 0 && ReParamStart().match(TrimmedLine(lines, p)).hasMatch() &&
                    TryGetInstAfterParams(lines, p, name)) {
                    AddInst(module, m.captured(1), name, n, &lines);
                    next = p;  // the line of the name is examined again
                }
            }
        }
        if (last) return;
        position = next;
    }
}

bool HierarchyParser::TryGetInstAfterParams(const QStringList& lines, qsizetype& position, QString& name) {
    int depth = 0;
    bool seen = false;
    qsizetype j = -1;
    qsizetype k = -1;
    for (qsizetype q = position; q < lines.size() && j < 0; ++q) {
        const QString& line = lines[q];
        for (qsizetype c = 0; c < line.size(); ++c) {
            if (line.at(c) == u'(') {
                ++depth;
                seen = true;
            } else if (line.at(c) == u')' && --depth == 0 && seen) {
                j = q;
                k = c;
                break;
            }
        }
    }
    if (j < 0) {
        position = lines.size() - 1;
        return false;
    }
    QRegularExpressionMatch m = ReInstAfterParam().match(QStringView(lines[j]).mid(k + 1).trimmed());
    if (m.hasMatch()) {
        name = m.captured(1);
        position = j;
        return true;
    }
    position = j;
    const qsizetype l = NextNonBlank(lines, j + 1);
    if (l < 0) return false;
    const QStringView t = TrimmedLine(lines, l);
    if ((m = ReInstAfterParam().match(t)).hasMatch()) {
        name = m.captured(1);
        position = l;
        return true;
    }
    m = ReLeadingIdent().match(t);
    if (!m.hasMatch() || m.capturedLength(0) != t.size()) return false;
    const qsizetype open = NextNonBlank(lines, l + 1);
    if (open < 0 || !TrimmedLine(lines, open).startsWith(u'(')) return false;
    name = t.toString();
    position = open;
    return true;
}

void HierarchyParser::AddInst(ModuleDef& module, const QString& type, const QString& name, int line,
                              const QStringList* lines) {
    if (type.isEmpty() || name.isEmpty() || IsKeyword(type)) return;
    InstInfo inst;
    inst.ModuleType = type;
    inst.InstanceName = name;
    inst.Line = line;
    if (lines && line >= 1 && lines->size() >= line) {
        QString ports;
        const qsizetype end = qMin<qsizetype>(lines->size(), line - 1 + kMaxPortLines);
        for (qsizetype i = line - 1; i < end; ++i) {
            ports += (*lines)[i];
            ports += QLatin1String("\r\n");
            if ((*lines)[i].contains(QLatin1String(");"))) break;
        }
        inst.PortMap = InstancePortParser::Parse(ports);
    }
    module.Instances.push_back(std::move(inst));
}

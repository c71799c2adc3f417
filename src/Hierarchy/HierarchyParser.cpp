#include "Hierarchy/HierarchyParser.h"

#include "Text/CondCompAnalyzer.h"
#include "Hierarchy/HdlPattern.h"
#include "Hierarchy/HdlTextCleaner.h"
#include "Hierarchy/InstanceSyntax.h"
#include "Base/TextLines.h"

#include <algorithm>

namespace {

// The patterns of the scan, and the test for an "endmodule" after other text on a line. An
// interface is a definition as a module is ("interface class" is none); its body ends at
// "endinterface".
const QRegularExpression& ReModuleLine() {
    static const auto re = HdlPattern(R"(^\s*(macromodule|module|interface)(?![\w$]))");
    return re;
}
const QRegularExpression& ReEndModule() {
    static const auto re = HdlPattern(R"(^\s*end(?:module|interface)\b)");
    return re;
}
const QRegularExpression& ReEndModuleWord() {
    static const auto re = HdlPattern(R"(\bend(?:module|interface)\b)");
    return re;
}
const QRegularExpression& ReDefineWord() {
    static const auto re = HdlPattern(R"(^[ \t]*`define[ \t]+(\w+)[ \t]+([^\W\d]\w*|\\\S+)[ \t]*$)");
    return re;
}

constexpr int kMaxPortLines = 500;
constexpr int kMaxIncludeDepth = 16;

// An escaped identifier («\core.v2», up to the blank after it) names what its characters spell;
// one whose characters make a simple identifier that is no keyword is that identifier.
QString Unescaped(QStringView written) {
    static const auto simple = HdlPattern(R"(^\\([^\W\d]\w*)$)");
    if (!written.startsWith(u'\\')) return written.toString();
    const QRegularExpressionMatch m = simple.match(written);
    return m.hasMatch() && !HierarchyParser::IsKeyword(m.capturedView(1)) ? m.captured(1) : written.toString();
}

bool IsAsciiSpace(QChar c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

bool IsWordChar(QChar c) { return c.isLetterOrNumber() || c.isMark() || c == u'_'; }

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
    return c >= 0x80 || c == u'#' || c == u'_' || c == u'\\' || (c >= u'0' && c <= u'9') ||
           (lower >= u'a' && lower <= u'z');
}

bool HoldsEndModuleWord(QStringView line) {
    return (line.contains(QLatin1String("endmodule")) || line.contains(QLatin1String("endinterface"))) &&
           ReEndModuleWord().match(line).hasMatch();
}

// The lines of a text with comments, strings and attribute instances blanked.
QStringList CleanLines(const QString& text) {
    QString cleaned = HdlTextCleaner::Clean(text);
    HdlTextCleaner::BlankAttributes(cleaned);
    return TextLines::Split(cleaned);
}

qsizetype NextNonBlank(const QStringList& lines, qsizetype from) {
    for (qsizetype i = from; i < lines.size(); ++i)
        if (!QStringView(lines[i]).trimmed().isEmpty()) return i;
    return -1;
}

QStringView TrimmedLine(const QStringList& lines, qsizetype i) { return QStringView(lines[i]).trimmed(); }

// Whether a module item may begin where line `line` begins, as the text before it ends: no line
// that goes on with a function's head («function automatic», «my_pkg::»), a list or an expression
// instantiates.
bool OpensItemAt(const QStringList& lines, qsizetype line) {
    for (qsizetype p = line - 1; p >= 0; --p)
        if (!TrimmedLine(lines, p).isEmpty()) return InstanceSyntax::OpensItem(lines[p], lines[p].size(), true);
    return true;
}

// A position in the cleaned lines; blanks and line ends between the parts of an instantiation
// are passed over alike.
struct Cursor {
    const QStringList& Lines;
    qsizetype Line;
    qsizetype Col;

    // False at the end of the text.
    bool SkipBlanks() {
        for (; Line < Lines.size(); ++Line, Col = 0) {
            const QString& l = Lines[Line];
            while (Col < l.size() && l.at(Col).isSpace()) ++Col;
            if (Col < l.size()) return true;
        }
        return false;
    }
    QChar Peek() const { return Lines[Line].at(Col); }
    // A word, or an escaped identifier up to the blank that ends it.
    QString Word() {
        const QString& l = Lines[Line];
        const qsizetype from = Col;
        if (Col < l.size() && l.at(Col) == u'\\') {
            while (Col < l.size() && !l.at(Col).isSpace()) ++Col;
            return Unescaped(QStringView(l).mid(from, Col - from));
        }
        while (Col < l.size() && IsWordChar(l.at(Col))) ++Col;
        return l.mid(from, Col - from);
    }
    // A value written without parentheses: a number (real, based, time literal) or a name, scoped
    // by "::" optionally. False when none is at the cursor.
    bool SkipValue() {
        const QString& l = Lines[Line];
        const qsizetype from = Col;
        if (Col < l.size() && (l.at(Col).isDigit() || l.at(Col) == u'\'')) {
            bool based = false;
            while (Col < l.size() && (IsWordChar(l.at(Col)) || l.at(Col) == u'.' || l.at(Col) == u'\'')) {
                based = based || l.at(Col) == u'\'';
                const char16_t ch = l.at(Col++).unicode();
                if (!based && (ch == u'e' || ch == u'E') && Col < l.size() && (l.at(Col) == u'+' || l.at(Col) == u'-'))
                    ++Col;
            }
            return true;
        }
        if (Col >= l.size() || (!IsWordChar(l.at(Col)) && l.at(Col) != u'\\')) return false;
        Word();
        while (QStringView(l).mid(Col).startsWith(u"::")) {
            Col += 2;
            Word();
        }
        return Col > from;
    }
    // From the opening bracket at the cursor to just after its partner; false when the text, or
    // `maxLines` lines, end first.
    bool SkipGroup(QChar open, QChar close, qsizetype maxLines) {
        int depth = 0;
        const qsizetype limit = maxLines < 0 ? Lines.size() : qMin(Lines.size(), Line + maxLines);
        for (; Line < limit; ++Line, Col = 0) {
            const QString& l = Lines[Line];
            for (; Col < l.size(); ++Col) {
                const QChar c = l.at(Col);
                if (c == open) {
                    ++depth;
                } else if (c == close && --depth == 0) {
                    ++Col;
                    return true;
                }
            }
        }
        return false;
    }
};

constexpr qsizetype kMaxRangeLines = 16;

// What follows a module type: «#(…)» optionally, the instance name, optionally the ranges of an
// instance array, then «(»; any of them may be on a later line than the one before.
struct Shape {
    enum Kind { None, Instance, Unclosed } Result = None;
    QString Name;
    qsizetype Resume = -1;  // the line to go on with
    bool Parameters = false;  // "#" and its values stand between type and name
    // The connections of each instance of the statement, «(» to «)»: «m a (…), b (…);» has two.
    struct Named {
        QString Name;
        qsizetype Line = 0;
        QString Connections;
    };
    std::vector<Named> More;  // those after the first
    QString Connections;      // the first's, when more follow
};

// The text of the bracket group the cursor is on, its lines joined by CR LF; empty when the
// text, or `maxLines` lines, end first. The cursor moves past it.
QString GroupText(Cursor& c, qsizetype maxLines) {
    const qsizetype fromLine = c.Line, fromCol = c.Col;
    if (!c.SkipGroup(u'(', u')', maxLines)) return {};
    QString text;
    for (qsizetype i = fromLine; i <= c.Line; ++i) {
        const QStringView l(c.Lines[i]);
        text += l.mid(i == fromLine ? fromCol : 0, i == c.Line ? c.Col - (i == fromLine ? fromCol : 0) : -1);
        if (i < c.Line) text += QLatin1String("\r\n");
    }
    return text;
}

// «, name [ranges] (…)» after the first instance's connections, the cursor on its «(».
void ReadMore(Cursor c, Shape& out) {
    const Cursor open = c;
    if (!c.SkipGroup(u'(', u')', kMaxPortLines)) return;
    while (c.SkipBlanks() && c.Peek() == u',') {
        ++c.Col;
        if (!c.SkipBlanks() || (!IsWordChar(c.Peek()) && c.Peek() != u'\\')) break;
        const qsizetype at = c.Line;
        const QString name = c.Word();
        if (name.isEmpty() || HierarchyParser::IsKeyword(name) || !c.SkipBlanks()) break;
        bool ranges = true;
        while (ranges && c.Peek() == u'[') ranges = c.SkipGroup(u'[', u']', kMaxRangeLines) && c.SkipBlanks();
        if (!ranges || c.Peek() != u'(') break;
        QString connections = GroupText(c, kMaxPortLines);
        if (connections.isEmpty()) break;
        out.More.push_back({name, at, std::move(connections)});
    }
    if (out.More.empty()) return;
    Cursor first = open;
    out.Connections = GroupText(first, kMaxPortLines);
}

Shape ReadShape(const QStringList& lines, qsizetype line, qsizetype afterType) {
    Shape out;
    out.Resume = line + 1;
    Cursor c{lines, line, afterType};
    if (!c.SkipBlanks()) return out;
    if (c.Peek() == u'#') {
        const qsizetype hashLine = c.Line;
        ++c.Col;
        if (!c.SkipBlanks()) return out;
        if (c.Peek() != u'(') {
            // One value without parentheses: «#2», «#1.5», «#P», «#pkg::P».
            if (!c.SkipValue()) return out;
        } else if (!c.SkipGroup(u'(', u')', -1)) {
            // A list that never closes: with its "#" on the type's line, the rest of the text is in it.
            if (hashLine == line) {
                out.Result = Shape::Unclosed;
                out.Resume = lines.size();
            }
            return out;
        }
        out.Resume = qMax(out.Resume, c.Line + 1);
        out.Parameters = true;
        if (!c.SkipBlanks()) return out;
    } else if (c.Line == line && c.Col == afterType) {
        return out;  // the type runs straight into something else
    }
    if (!IsWordChar(c.Peek()) && c.Peek() != u'\\') return out;
    const qsizetype nameLine = c.Line;
    const QString name = c.Word();
    if (HierarchyParser::IsKeyword(name) || !c.SkipBlanks()) return out;
    while (c.Peek() == u'[') {
        if (!c.SkipGroup(u'[', u']', kMaxRangeLines) || !c.SkipBlanks()) return out;
    }
    if (c.Peek() != u'(') return out;
    out.Result = Shape::Instance;
    out.Name = name;
    out.Resume = qMax(line + 1, nameLine + 1);
    ReadMore(c, out);
    return out;
}

// The text after the last "]" group and before any "=", its last word: the name a declaration
// entry declares.
QString DeclaredName(QStringView part) {
    QString s;
    int depth = 0;
    for (const QChar c : part) {
        if (c == u'[') ++depth;
        else if (c == u']') depth = qMax(0, depth - 1);
        else if (depth == 0) {
            if (c == u'=') break;
            s += c;
        }
    }
    const QStringView t = QStringView(s).trimmed();
    qsizetype from = t.size();
    while (from > 0 && IsWordChar(t.at(from - 1))) --from;
    const QStringView word = t.mid(from);
    if (word.isEmpty() || word.front().isDigit() || HierarchyParser::IsKeyword(word)) return {};
    return word.toString();
}

}  // namespace

std::optional<HierarchyParser::Head> HierarchyParser::HeadAt(const QStringList& lines, qsizetype line) {
    if (line < 0 || line >= lines.size()) return std::nullopt;
    const QString& l = lines[line];
    if (!MayBeginWith(l, u'm') && !MayBeginWith(l, u'i')) return std::nullopt;
    const QRegularExpressionMatch m = ReModuleLine().match(l);
    if (!m.hasMatch()) return std::nullopt;
    Head head;
    head.IsInterface = m.capturedView(1) == QLatin1String("interface");
    Cursor c{lines, line, m.capturedEnd(1)};
    if (!c.SkipBlanks() || (c.Line == line && c.Col == m.capturedEnd(1))) return std::nullopt;
    const auto word = [&] {
        const QChar first = c.Peek();
        return first == u'\\' || (IsWordChar(first) && !first.isDigit()) ? c.Word() : QString();
    };
    QString name = word();
    if (name == u"automatic" || name == u"static") {
        if (!c.SkipBlanks()) return std::nullopt;
        name = word();
    }
    if (name.isEmpty() || name == u"\\" || (head.IsInterface && name == u"class") || IsKeyword(name))
        return std::nullopt;
    head.Name = name;
    head.NameLine = c.Line;
    head.NameEnd = c.Col;
    return head;
}

QString HierarchyParser::FirstModuleName(const QString& text) {
    if (!text.contains(QLatin1String("module"))) return {};
    const QStringList lines = CleanLines(text);
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (const std::optional<Head> head = HeadAt(lines, i); head && !head->IsInterface) return head->Name;
    return {};
}

const QSet<QString>& HierarchyParser::Keywords() {
    static const QSet<QString> set = [] {
        QSet<QString> s;
        for (const char* w : {"module", "endmodule", "function", "endfunction", "task", "endtask", "if", "else",
                              "case", "casex", "casez", "endcase", "for", "foreach", "while", "forever", "repeat",
                              "assign", "always", "always_ff", "always_comb", "always_latch", "initial", "generate",
                              "endgenerate", "specify", "endspecify", "parameter", "localparam", "input", "output",
                              "inout", "wire", "reg", "logic", "begin", "end", "typedef", "struct", "enum", "union",
                              "package", "import", "export", "return", "not", "and", "or", "xor", "xnor", "nand",
                              "nor", "buf", "notif0", "notif1", "bufif0", "bufif1", "tran", "rtran", "pullup",
                              "pulldown"})
            s.insert(QString::fromLatin1(w));
        return s;
    }();
    return set;
}

// Keywords() are reserved words all.
bool HierarchyParser::IsKeyword(QStringView word) { return InstanceSyntax::IsReserved(word); }

std::vector<ModuleDef> HierarchyParser::Parse(const QString& text, const QString& path, const MacroWords* macros) {
    CondCompContext alone;
    return Parse(text, path, alone, macros);
}

namespace {

// One `include the compiler reads: its 0-based line, the file and the macros in effect there.
struct IncludeAt {
    qsizetype Line = 0;
    CondCompInclude File;
    MacroTable Macros;
};

// A text as the compiler reads it: its cleaned lines with those it skips emptied, the macros that
// open lines, and the files its `include lines read.
struct ReadText {
    QStringList Lines;
    std::vector<bool> Skipped;
    QHash<int, QString> InEffect;
    std::vector<IncludeAt> Includes;
};

ReadText Read(const QString& text, CondCompContext& context) {
    ReadText out;
    const auto reader = context.ReadInclude;
    if (!reader || !text.contains(QLatin1String("`include"))) {
        out.Skipped = HdlTextCleaner::SkippedLines(text, &context, &out.InEffect);
        out.Lines = CleanLines(text);
    } else {
        // The files the analysis reads for this text itself, in the order of their lines, with
        // the macros in effect at each.
        struct Taken {
            QString Name;
            std::optional<CondCompInclude> File;
            MacroTable Macros;
        };
        std::vector<Taken> taken;
        const QString file = context.File;
        context.ReadInclude = [&](const QString& name, const QString& from) {
            std::optional<CondCompInclude> found = reader(name, from);
            if (from == file) taken.push_back({name, found, context.Macros});
            return found;
        };
        const CondCompResult cc = CondCompAnalyzer::AnalyzeText(text, context);
        context.ReadInclude = reader;
        out.InEffect = cc.LeadingMacros;
        out.Skipped.assign(cc.InactiveLines.size(), false);
        bool any = false;
        for (std::size_t i = 0; i < out.Skipped.size(); ++i)
            if (cc.InactiveLines[i] || cc.DirectiveLines[i] || cc.ProtectedLines[i]) out.Skipped[i] = any = true;
        out.Lines = CleanLines(text);
        const QStringList raw = TextLines::Split(text);
        static const auto includeLine = HdlPattern(R"re(^[ \t]*`include[ \t]*(?:"([^"]*)"|<([^>]*)>))re");
        std::size_t next = 0;
        const qsizetype n = std::min({out.Lines.size(), raw.size(), static_cast<qsizetype>(out.Skipped.size())});
        for (qsizetype i = 0; i < n && next < taken.size(); ++i) {
            const auto k = static_cast<std::size_t>(i);
            if (cc.InactiveLines[k] || !cc.DirectiveLines[k] || !out.Lines[i].contains(QLatin1String("`include")))
                continue;
            const QRegularExpressionMatch m = includeLine.match(raw[i]);
            if (!m.hasMatch()) continue;
            const QString name = (m.capturedStart(1) >= 0 ? m.captured(1) : m.captured(2)).trimmed();
            if (name != taken[next].Name) continue;
            if (taken[next].File) out.Includes.push_back({i, *taken[next].File, taken[next].Macros});
            ++next;
        }
        if (!any) out.Skipped.clear();
    }
    HdlTextCleaner::BlankLines(out.Lines, out.Skipped);
    HierarchyParser::MergeHashLines(out.Lines);
    return out;
}

// The instances of a text that a module body `include`s, as instances of `module` on the
// body's 0-based line `line`; the files it includes in turn alike.
void AddIncludedInstances(const IncludeAt& include, qsizetype line, const CondCompContext& outer,
                          const MacroWords* anywhere, ModuleDef& module, QStringList& chain) {
    if (chain.size() > kMaxIncludeDepth || chain.contains(include.File.Path)) return;
    CondCompContext context;
    context.Macros = include.Macros;
    context.File = include.File.Path;
    context.ReadInclude = outer.ReadInclude;
    const ReadText read = Read(include.File.Text, context);
    HierarchyParser::LineMacros macros{&read.InEffect, anywhere};
    ModuleDef part;
    qsizetype position = 0;
    HierarchyParser::ScanBody(read.Lines, position, part, &macros);
    chain.append(include.File.Path);
    for (const IncludeAt& inner : read.Includes)
        if (inner.Line < position) AddIncludedInstances(inner, line, context, anywhere, part, chain);
    chain.removeLast();
    for (InstInfo& inst : part.Instances) {
        inst.Line = static_cast<int>(line + 1);
        module.Instances.push_back(std::move(inst));
    }
}

}  // namespace

std::vector<ModuleDef> HierarchyParser::Parse(const QString& text, const QString& path, CondCompContext& context,
                                              const MacroWords* macros, std::vector<bool>* skippedOut) {
    std::vector<ModuleDef> modules;
    if (text.isEmpty()) return modules;
    const ReadText read = Read(text, context);
    const QStringList& lines = read.Lines;
    if (skippedOut) *skippedOut = read.Skipped;
    const QHash<int, QString>& inEffect = read.InEffect;
    LineMacros lineMacros{&inEffect, macros && !macros->isEmpty() ? macros : nullptr};
    const LineMacros* scanMacros = inEffect.isEmpty() && !lineMacros.Anywhere ? nullptr : &lineMacros;
    auto include = read.Includes.cbegin();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const std::optional<Head> head = HeadAt(lines, i);
        if (!head) continue;
        ModuleDef def;
        def.Name = head->Name;
        def.File = path;
        def.Line = static_cast<int>(i + 1);
        def.IsInterface = head->IsInterface;
        // "module a; endmodule": nothing after the header line belongs to it.
        if (!HoldsEndModuleWord(QStringView(lines[head->NameLine]).mid(head->NameEnd))) {
            qsizetype position = head->NameLine + 1;
            ScanBody(lines, position, def, scanMacros);
            // The files the body includes hold instances of it too, in the place of their line.
            while (include != read.Includes.cend() && include->Line <= i) ++include;
            bool included = false;
            for (; include != read.Includes.cend() && include->Line < position; ++include) {
                QStringList chain{path};
                AddIncludedInstances(*include, include->Line, context, lineMacros.Anywhere, def, chain);
                included = true;
            }
            if (included)
                std::stable_sort(def.Instances.begin(), def.Instances.end(),
                                 [](const InstInfo& a, const InstInfo& b) { return a.Line < b.Line; });
            i = position;
        } else {
            i = head->NameLine;
        }
        modules.push_back(std::move(def));
    }
    return modules;
}

QString HierarchyParser::LineMacros::TypeAt(qsizetype line, const QString& name) const {
    if (InEffect) {
        const auto it = InEffect->constFind(static_cast<int>(line));
        if (it != InEffect->cend()) {
            static const auto oneWord = HdlPattern(R"(^(?:[^\W\d]\w*|\\\S+)$)");
            return oneWord.match(*it).hasMatch() && !IsKeyword(*it) ? Unescaped(*it) : QString();
        }
    }
    if (Anywhere) {
        const auto it = Anywhere->constFind(name);
        if (it != Anywhere->cend() && !IsKeyword(*it)) return *it;
    }
    return {};
}

HierarchyParser::TextMacros::TextMacros(QString text, const CondCompContext* context,
                                        std::function<const MacroWords*()> anywhere)
    : m_text(std::move(text)),
      m_context(context ? std::make_unique<CondCompContext>(*context) : std::make_unique<CondCompContext>()),
      m_anywhere(std::move(anywhere)) {}

HierarchyParser::TextMacros::~TextMacros() = default;

QString HierarchyParser::TextMacros::TypeAt(qsizetype line, const QString& name) {
    if (!m_inEffect) {
        m_inEffect.emplace();
        HdlTextCleaner::SkippedLines(m_text, m_context.get(), &*m_inEffect);
        if (m_anywhere) m_words = m_anywhere();
    }
    const LineMacros macros{&*m_inEffect, m_words && !m_words->isEmpty() ? m_words : nullptr};
    return macros.TypeAt(line, name);
}

void HierarchyParser::CollectMacroWords(const QString& text, MacroWords& macros) {
    if (!text.contains(QLatin1String("`define"))) return;
    for (const QString& line : TextLines::Split(HdlTextCleaner::Clean(text))) {
        if (!line.contains(QLatin1String("`define"))) continue;
        const QRegularExpressionMatch m = ReDefineWord().match(line);
        if (m.hasMatch() && !macros.contains(m.captured(1))) macros.insert(m.captured(1), Unescaped(m.capturedView(2)));
    }
}

QStringList HierarchyParser::ModulePorts(const QString& text, int line, const std::vector<bool>* skipped) {
    QStringList ports;
    QStringList lines = CleanLines(text);
    if (skipped) HdlTextCleaner::BlankLines(lines, *skipped);
    if (line < 1 || line > lines.size()) return ports;
    QString body;
    for (qsizetype i = line - 1; i < lines.size(); ++i) {
        if (i >= line && ReEndModule().match(lines[i]).hasMatch()) break;
        body += lines[i];
        body += u'\n';
    }
    // Declarations of functions and tasks declare no ports.
    static const QRegularExpression routines(QStringLiteral(R"(\b(function|task)\b.*?\bend(function|task)\b)"),
                                             QRegularExpression::DotMatchesEverythingOption |
                                                 QRegularExpression::UseUnicodePropertiesOption);
    body.replace(routines, QStringLiteral(" "));
    HdlNameSet seen;
    const auto add = [&](QStringView part) {
        const QString name = DeclaredName(part);
        if (!name.isEmpty() && seen.Insert(name)) ports.append(name);
    };
    static const auto direction = HdlPattern(R"(\b(input|output|inout)\b)");
    const QStringList bodyLines = body.split(u'\n');
    const std::optional<Head> header = HeadAt(bodyLines, 0);
    if (!header) return ports;
    Cursor h{bodyLines, header->NameLine, header->NameEnd};
    const auto offset = [&](const Cursor& k) {
        qsizetype o = 0;
        for (qsizetype i = 0; i < k.Line; ++i) o += bodyLines[i].size() + 1;
        return o + k.Col;
    };
    qsizetype listEnd = offset(h);  // offset in `body` after the header's list
    if (h.SkipBlanks() && h.Peek() == u'#') {
        ++h.Col;
        if (h.SkipBlanks() && h.Peek() == u'(') h.SkipGroup(u'(', u')', -1);
    }
    if (h.SkipBlanks() && h.Peek() == u'(') {
        const qsizetype open = offset(h);
        if (h.SkipGroup(u'(', u')', -1)) {
            listEnd = offset(h);
            bool declared = false;
            for (const QString& part : InstancePortParser::SplitByCommaIgnoreBraces(
                     QStringView(body).mid(open + 1, listEnd - open - 2))) {
                if (!declared && direction.match(part).hasMatch()) declared = true;
                if (declared) add(part);
            }
        }
    }
    static const auto bodyDecl = HdlPattern(R"(\b(?:input|output|inout)\b([^;]*);)");
    auto it = bodyDecl.globalMatch(body, listEnd);
    while (it.hasNext())
        for (const QString& part : InstancePortParser::SplitByCommaIgnoreBraces(it.next().capturedView(1))) add(part);
    return ports;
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

void HierarchyParser::ScanBody(const QStringList& lines, qsizetype& position, ModuleDef& module,
                               const LineMacros* macros) {
    while (position < lines.size()) {
        const QString& line = lines[position];
        if (MayBeginWith(line, u'e') && ReEndModule().match(line).hasMatch()) return;
        // An "endmodule" after other text ends the body once this line is examined.
        const bool last = HoldsEndModuleWord(line);
        qsizetype next = position + 1;
        qsizetype col = 0;
        while (col < line.size() && line.at(col).isSpace()) ++col;
        QString type;
        qsizetype afterType = col;
        if (col < line.size() && line.at(col) == u'`') {
            // A macro standing for one module name.
            Cursor w{lines, position, col + 1};
            const QString macro = macros ? w.Word() : QString();
            if (!macro.isEmpty()) {
                type = macros->TypeAt(position, macro);
                afterType = w.Col;
            }
        } else if (col < line.size() && (IsWordChar(line.at(col)) || line.at(col) == u'\\')) {
            Cursor w{lines, position, col};
            const QString word = w.Word();
            const QStringView s = QStringView(line).mid(col);
            if (!word.isEmpty() && word != u"\\" && !IsKeyword(word) && MayTakeInstanceShape(s, w.Col - col)) {
                type = word;
                afterType = w.Col;
            }
        }
        if (!type.isEmpty()) {
            const Shape shape = ReadShape(lines, position, afterType);
            if (shape.Result == Shape::Instance && OpensItemAt(lines, position)) {
                const std::size_t before = module.Instances.size();
                AddInst(module, type, shape.Name, static_cast<int>(position + 1), &lines);
                if (module.Instances.size() > before) {
                    module.Instances.back().Parameters = shape.Parameters;
                    // Several instances in one statement: each reads its own connections.
                    if (!shape.More.empty()) module.Instances.back().PortMap = InstancePortParser::Parse(shape.Connections);
                    for (const Shape::Named& more : shape.More) {
                        const std::size_t was = module.Instances.size();
                        AddInst(module, type, more.Name, static_cast<int>(more.Line + 1), nullptr);
                        if (module.Instances.size() == was) continue;
                        module.Instances.back().Parameters = shape.Parameters;
                        module.Instances.back().PortMap = InstancePortParser::Parse(more.Connections);
                    }
                }
            }
            next = qMax(next, shape.Resume);
        }
        if (last) return;
        position = next;
    }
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
        // Escaped names may hold "." and "(": they are no connections.
        for (const QString& written : {type, name})
            if (written.startsWith(u'\\'))
                if (const qsizetype at = ports.indexOf(written); at >= 0) ports.replace(at, written.size(), QString(written.size(), u' '));
        inst.PortMap = InstancePortParser::Parse(ports);
    }
    module.Instances.push_back(std::move(inst));
}

#include "Hierarchy/JumpResolver.h"

#include "Base/TextLines.h"
#include "Text/CondCompAnalyzer.h"
#include "Text/FileUtil.h"
#include "Text/HdlKeywordCase.h"
#include "Text/PathUtil.h"
#include "Text/SavedText.h"
#include "Hierarchy/FileSetReading.h"
#include "Hierarchy/HdlTextCleaner.h"
#include "Hierarchy/SignalTracker.h"
#include "Hierarchy/WholeWords.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cstdlib>
#include <exception>

namespace {

using QRE = QRegularExpression;

// Names in it match only as spelled.
QRE WordPattern(const QString& pattern) { return QRE(pattern, QRE::UseUnicodePropertiesOption); }

QString FileName(const QString& path) { return QFileInfo(path).fileName(); }

bool IsPositionalKey(const QString& key) { return key.startsWith(QLatin1String("__pos_")); }

// The word alone between "(" or "," and "," or ")". The opening character must not belong to a
// named connection («.port(»): a look-behind of variable length, tested by hand.
QRE PositionalPattern(const QString& word) { return WordPattern("[,(]\\s*" + QRE::escape(word) + "\\s*[,)]"); }

bool OpensNamedConnection(const QString& line, qsizetype open) {
    qsizetype i = open;
    while (i > 0 && CondCompAnalyzer::IsIdentChar(line[i - 1])) --i;
    return i < open && i > 0 && line[i - 1] == u'.';
}

bool MatchesPositional(const QString& line, const QRE& re) {
    for (qsizetype from = 0;;) {
        const QRegularExpressionMatch m = re.match(line, from);
        if (!m.hasMatch()) return false;
        if (!OpensNamedConnection(line, m.capturedStart())) return true;
        from = m.capturedStart() + 1;
    }
}

// From the 1-based `start` line on, up to and including the first line holding ");".
template <typename Line>
bool PositionalFrom(qsizetype count, Line&& line, int start, const QRE& re) {
    if (start < 1 || start > count) return false;
    for (qsizetype i = start - 1; i < count; ++i) {
        const QString l = line(i);
        if (MatchesPositional(l, re)) return true;
        if (l.contains(QLatin1String(");"))) return false;
    }
    return false;
}

bool PositionalFrom(const QStringList& lines, int start, const QRE& re) {
    return PositionalFrom(lines.size(), [&](qsizetype i) { return lines[i]; }, start, re);
}

// «.word(», «.port(word)», or «.word» alone before "," or ")" from the 1-based `startLine` to the
// first line holding ");"; else the line of a «.*» there; else 0.
template <typename Line>
int PortLineFrom(qsizetype count, Line&& line, int startLine, const QString& word) {
    if (count == 0 || word.isEmpty() || startLine < 1 || startLine > count) return 0;
    const QString w = QRE::escape(word);
    const QRE re = WordPattern("(?:\\." + w + "\\s*\\(|\\.\\w+\\s*\\(\\s*" + w + "\\s*[,)]|(?<![\\w.])\\." + w +
                               "\\s*(?:[,)]|$))");
    static const QRE wildcard(QStringLiteral(R"((?<![\w.])\.\s*\*)"));
    int wildcardLine = 0;
    for (qsizetype i = startLine - 1; i < count; ++i) {
        const QString l = line(i);
        if (re.match(l).hasMatch()) return static_cast<int>(i) + 1;
        if (wildcardLine == 0 && wildcard.match(l).hasMatch()) wildcardLine = static_cast<int>(i) + 1;
        if (l.contains(QLatin1String(");"))) break;
    }
    return wildcardLine;
}

// SignalTracker's declaration searches around the name, as it builds them.
constexpr auto kM = QRE::MultilineOption;

// Verilog keywords are spelled exactly: "Input" or "Wire" is a name.
QRE DeclPattern(const char* pattern, const QString& word) {
    QRE re(QString::fromLatin1(pattern).arg(QLatin1String("(?-i:") + QRE::escape(word) + u')'),
           HdlKeywordCase::Options(Qt::CaseSensitive) | kM | QRE::UseUnicodePropertiesOption);
    re.optimize();
    return re;
}

bool AsciiWordChar(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
}

bool AsciiName(const QString& word) {
    if (word.isEmpty()) return false;
    for (QChar c : word)
        if (!AsciiWordChar(c.unicode())) return false;
    return true;
}

std::uint64_t NameHash(const char16_t* c, qsizetype n) {
    std::uint64_t h = 1469598103934665603ULL;
    for (qsizetype i = 0; i < n; ++i) h = (h ^ c[i]) * 1099511628211ULL;
    return h;
}

// The keyword a declaration may open with at `i`, spelled as DeclPattern's patterns take it; its
// length or 0.
qsizetype DeclKeywordAt(const char16_t* c, qsizetype n, qsizetype i) {
    static const char* const kWords[] = {"input", "output", "inout", "wire", "reg", "logic", "parameter", "localparam"};
    for (const char* k : kWords) {
        const auto len = static_cast<qsizetype>(qstrlen(k));
        if (i + len <= n && HdlKeywordCase::Is(QStringView(c + i, len), k)) return len;
    }
    return 0;
}

constexpr qsizetype kStride = 1024;

const ModuleDef* ModuleNamed(const std::vector<ModuleDef>& modules, const QString& name) {
    for (const ModuleDef& m : modules)
        if (m.Name == name) return &m;
    return nullptr;
}

// Whether the text holds the word, spelled so, as a whole word.
bool HoldsWord(const QString& text, const QString& word) {
    bool found = false;
    WholeWords::ForEachExact(text, word, [&](qsizetype) {
        found = true;
        return false;
    });
    return found;
}

// What the 0-based line `index` holds of the instance's connection list: all of it after the line
// naming the instance, the rest after the name on that line, nothing before it. None when the
// statement's lines do not name it: it was read from a file the module body includes.
std::optional<QString> ConnectionText(JumpText& text, const InstInfo& inst, qsizetype index) {
    if (inst.Line < 1 || inst.Line > text.LineCount() || index < inst.Line - 1) return std::nullopt;
    const qsizetype last = text.StatementEnd(inst.Line - 1);
    for (qsizetype k = inst.Line - 1; k <= last; ++k) {
        const QString line = text.BlankedLine(k);
        qsizetype at = -1;
        WholeWords::ForEachExact(line, inst.InstanceName, [&](qsizetype pos) {
            at = pos;
            return false;
        });
        if (at < 0) continue;
        if (index < k) return QString();
        return index == k ? line.mid(at + inst.InstanceName.size()) : text.BlankedLine(index);
    }
    return std::nullopt;
}

// The port of the first named connection in `part` whose parentheses hold the word; empty for none.
QString PortAround(const QString& part, const QString& word) {
    static const QRE open(QStringLiteral(R"(\.(\w+)\s*\()"), QRE::UseUnicodePropertiesOption);
    for (auto it = open.globalMatch(part); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        qsizetype end = m.capturedEnd();
        for (int depth = 1; end < part.size() && depth > 0; ++end) {
            if (part[end] == u'(') ++depth;
            else if (part[end] == u')') --depth;
        }
        if (HoldsWord(part.mid(m.capturedEnd(), end - m.capturedEnd()), word)) return m.captured(1);
    }
    return {};
}

// Whether a connection's signal is `word`, or `text` (may be null) holds it alone in the
// instance's positional list. `positional` is built on first need.
bool ConnectsWord(const InstInfo& inst, const QString& word, JumpText* text, std::optional<QRE>& positional) {
    for (const PortMap::Entry& e : inst.PortMap)
        if (e.second == word) return true;
    if (!text || text->Text().isEmpty() || inst.Line < 1 || inst.Line > text->LineCount()) return false;
    if (!positional) positional = PositionalPattern(word);
    // Of the statement's lines, up to the first holding ");", only those holding the word can match.
    const std::vector<qsizetype>& with = text->LinesWith(word);
    const qsizetype first = inst.Line - 1, last = text->StatementEnd(first);
    for (auto it = std::lower_bound(with.begin(), with.end(), first); it != with.end() && *it <= last; ++it)
        if (MatchesPositional(text->BlankedLine(*it), *positional)) return true;
    return false;
}

// The position after the `count`-th line end from `from` (CR LF, CR or LF, as TextLines splits);
// the text's end when there are fewer.
qsizetype AfterLines(const QString& text, qsizetype from, qsizetype count) {
    const qsizetype n = text.size();
    for (qsizetype i = from; i < n; ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n') continue;
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') ++i;
        if (--count == 0) return i + 1;
    }
    return n;
}

// The head opening 0-based `line` of `text`, read as the parser reads a file.
std::optional<HierarchyParser::Head> HeadIn(const QString& text, qsizetype line) {
    QString cleaned = HdlTextCleaner::CleanCompiled(text);
    HdlTextCleaner::BlankAttributes(cleaned);
    return HierarchyParser::HeadAt(TextLines::Split(cleaned), line);
}

// The 1-based line `line` of `text`, or none beyond its end.
std::optional<QString> LineOf(const QString& text, int line) {
    if (line < 1) return std::nullopt;
    const qsizetype start = line == 1 ? 0 : AfterLines(text, 0, line - 1);
    if (start >= text.size()) return std::nullopt;
    return text.mid(start, AfterLines(text, start, 1) - start);
}

// The head that 1-based `line` of `text` opens with its keyword, read from a stretch of lines from
// there; none when the line does not open with a head's keyword.
std::optional<HierarchyParser::Head> HeadStartingAt(const QString& text, int line) {
    static const QRegularExpression keyword(QStringLiteral("^\\s*(?:module|macromodule|interface)\\b"));
    const std::optional<QString> first = LineOf(text, line);
    if (!first || !keyword.match(*first).hasMatch()) return std::nullopt;
    const qsizetype start = line == 1 ? 0 : AfterLines(text, 0, line - 1);
    for (qsizetype lines = 16;; lines *= 8) {
        const qsizetype end = AfterLines(text, start, lines);
        if (auto head = HeadIn(text.mid(start, end - start), 0)) return head;
        if (end == text.size()) return std::nullopt;
    }
}

// Whether 1-based `line` of `text` holds both names as whole words.
bool LineHolds(const QString& text, int line, const QString& a, const QString& b) {
    const std::optional<QString> at = LineOf(text, line);
    if (!at) return false;
    const auto holds = [&](const QString& name) {
        return QRegularExpression(QStringLiteral("\\b") + QRegularExpression::escape(name) + QStringLiteral("\\b"),
                                  QRegularExpression::CaseInsensitiveOption)
            .match(*at)
            .hasMatch();
    };
    return holds(a) && holds(b);
}

}  // namespace

int JumpResolver::NameLine(const QString& text, int line) {
    if (line < 1) return line;
    const qsizetype start = line == 1 ? 0 : AfterLines(text, 0, line - 1);
    // A head takes a few lines: a stretch from its line is read, longer each time. Its first line
    // opens with the keyword, so the stretch starts outside comments and strings and reads as the
    // whole text does; a stretch that ends inside the head finds no name.
    for (qsizetype lines = 16;; lines *= 8) {
        const qsizetype end = AfterLines(text, start, lines);
        if (const auto head = HeadIn(text.mid(start, end - start), 0)) return line + static_cast<int>(head->NameLine);
        if (end == text.size()) break;
    }
    // A comment closed before the keyword on its line: only the whole text tells.
    const auto head = HeadIn(text, line - 1);
    return head ? static_cast<int>(head->NameLine) + 1 : line;
}

JumpResolver::JumpTarget JumpResolver::Resolve(const std::vector<ModuleDef>* modules, const QString& path,
                                               const QString& text, const QString& word, bool forward,
                                               int caretLine, const FileSetReading* reading, const OpenTexts* open) {
    JumpText compiled(FileSetReading::Compiled(reading, path, text));
    return Resolve(modules, path, compiled, word, forward, caretLine, reading, open);
}

JumpResolver::JumpTarget JumpResolver::Resolve(const std::vector<ModuleDef>* modules, const QString& path,
                                               JumpText& compiled, const QString& word, bool forward, int caretLine,
                                               const FileSetReading* reading, const OpenTexts* open) {
    static const std::vector<ModuleDef> none;
    const std::vector<ModuleDef>& all = modules ? *modules : none;
    const ModuleDef* current = CurrentModule(modules, path);
    return forward ? ResolveForward(all, current, path, compiled, word, caretLine, reading, open)
                   : ResolveBackward(all, current, path, compiled, word, caretLine, reading, open);
}

bool JumpResolver::CanJumpForward(const std::vector<ModuleDef>* modules, const QString& path, const QString& word,
                                  const QString& text, const FileSetReading* reading) {
    if (!modules || modules->empty() || word.isEmpty() || path.isEmpty()) return false;
    JumpText compiled(FileSetReading::Compiled(reading, path, text));
    return CanJumpForward(modules, path, word, compiled);
}

bool JumpResolver::CanJumpForward(const std::vector<ModuleDef>* modules, const QString& path, const QString& word,
                                  JumpText& compiled) {
    if (!modules || modules->empty() || word.isEmpty() || path.isEmpty()) return false;
    const ModuleDef* current = CurrentModule(modules, path);
    return current && FindParentInstance(*modules, current, word).has_value() &&
           !compiled.SignalDirection(word).isEmpty();
}

bool JumpResolver::CanJumpBackward(const std::vector<ModuleDef>* modules, const QString& path, const QString& word,
                                   const QString& text, const FileSetReading* reading) {
    if (!modules || modules->empty() || word.isEmpty() || path.isEmpty()) return false;
    JumpText compiled(FileSetReading::Compiled(reading, path, text));
    return CanJumpBackward(modules, path, word, compiled);
}

bool JumpResolver::CanJumpBackward(const std::vector<ModuleDef>* modules, const QString& path, const QString& word,
                                   JumpText& compiled) {
    if (!modules || modules->empty() || word.isEmpty() || path.isEmpty()) return false;
    const ModuleDef* current = CurrentModule(modules, path);
    return current && FindInstanceWithSignal(current, word, &compiled);
}

JumpResolver::JumpTarget JumpResolver::ResolveForward(const std::vector<ModuleDef>& modules, const ModuleDef* current,
                                                      const QString& path, const QString& text, const QString& word,
                                                      int caretLine, const FileSetReading* reading) {
    JumpText t(text);
    return ResolveForward(modules, current, path, t, word, caretLine, reading);
}

JumpResolver::JumpTarget JumpResolver::ResolveForward(const std::vector<ModuleDef>& modules, const ModuleDef* current,
                                                      const QString& path, JumpText& text, const QString& word,
                                                      int caretLine, const FileSetReading* reading,
                                                      const OpenTexts* open) {
    if (text.SignalDirection(word).isEmpty()) return Degrade(word, path, text);
    const std::optional<ParentInstance> parent = FindParentInstance(modules, current, word);
    if (!parent) return Err(QStringLiteral("⚠️ 无父文件（'%1' 未被任何文件例化）").arg(word));
    const int portLine = text.SignalLine(word);
    if (portLine > 0 && caretLine == portLine) {
        const QString& file = parent->Parent->File;
        JumpText parentText(ReadCompiled(file, reading, open));
        const InstInfo instance = InstanceIn(parentText.Text(), *parent->Parent, *parent->Instance);
        const int line = FindInstancePortLine(parentText, instance, word);
        return Ok(file, line, word, 0, QStringLiteral("→ ↑ 父 %1:%2").arg(FileName(file)).arg(line));
    }
    return Ok(path, portLine, word, 1, QStringLiteral("→ 边界：端口声明 :%1（再次 Ctrl+点击 跳父文件）").arg(portLine));
}

JumpResolver::JumpTarget JumpResolver::ResolveBackward(const std::vector<ModuleDef>& modules, const ModuleDef* current,
                                                       const QString& path, const QString& text, const QString& word,
                                                       int caretLine, const FileSetReading* reading) {
    JumpText t(text);
    return ResolveBackward(modules, current, path, t, word, caretLine, reading);
}

JumpResolver::JumpTarget JumpResolver::ResolveBackward(const std::vector<ModuleDef>& modules, const ModuleDef* current,
                                                       const QString& path, JumpText& text, const QString& word,
                                                       int caretLine, const FileSetReading* reading,
                                                       const OpenTexts* open) {
    if (const ModuleDef* def = ModuleNamed(modules, word)) {
        // At the name, which a head may put below its keyword; this file as the editor holds it.
        const bool here = PathUtil::NormPath(def->File) == PathUtil::NormPath(path);
        const QString defText = here ? text.Text() : ReadCompiled(def->File, reading, open);
        const int line = NameLine(defText, ModuleLineIn(defText, *def));
        return Ok(def->File, line, word, 0,
                  QStringLiteral("→ ↓ module %1 @ %2:%3").arg(word, FileName(def->File)).arg(line));
    }
    // The instance whose connections the caret is in, else the first that connects the word.
    const InstInfo* inst = FindInstanceAtLine(modules, current, word, text, caretLine);
    int instLine = 0;
    if (inst) {
        // On a line of its connections that holds the word the caret is at its boundary already.
        if (HoldsWord(ConnectionText(text, *inst, caretLine - 1).value_or(QString()), word)) instLine = caretLine;
    } else {
        inst = FindInstanceWithSignal(current, word, &text);
    }
    if (!inst) return Degrade(word, path, text);
    const ModuleDef* child = ModuleNamed(modules, inst->ModuleType);
    if (!child) return Err(QStringLiteral("⚠️ 无子文件 '%1'（工程内未找到定义）").arg(inst->ModuleType));
    if (instLine == 0) instLine = FindInstancePortLine(text, *inst, word);
    if (caretLine != instLine)
        return Ok(path, instLine, word, 1, QStringLiteral("→ 边界：例化括号 :%1（再次 Alt+点击 跳子文件）").arg(instLine));

    // The port whose connection on that line holds the word; else the first connected to it.
    std::optional<QString> port;
    if (const QString around = PortAround(ConnectionText(text, *inst, instLine - 1).value_or(QString()), word);
        !around.isEmpty())
        port = around;
    for (const PortMap::Entry& e : inst->PortMap) {
        if (port) break;
        if (!IsPositionalKey(e.first) && e.second == word) port = e.first;
    }
    JumpText childText(ReadCompiled(child->File, reading, open));
    int line = 0;
    if (port) {
        line = childText.SignalLine(*port);
        if (line < 1) line = childText.DeclLine(*port);
    }
    if (line < 1) line = NameLine(childText.Text(), ModuleLineIn(childText.Text(), *child));
    return Ok(child->File, line, port, 0, QStringLiteral("→ ↓ 子 %1:%2").arg(FileName(child->File)).arg(line));
}

JumpResolver::JumpTarget JumpResolver::Degrade(const QString& word, const QString& path, const QString& text) {
    JumpText t(text);
    return Degrade(word, path, t);
}

JumpResolver::JumpTarget JumpResolver::Degrade(const QString& word, const QString& path, JumpText& text) {
    const int line = text.DeclLine(word);
    if (line < 1) return Err(QStringLiteral("⚠️ 未找到 '%1' 的声明").arg(word));
    return Ok(path, line, word, 2,
              QStringLiteral("⚠️ 已跳至声明处：%1（快捷键仅在端口声明处/例化括号处使用）").arg(line));
}

JumpResolver::JumpTarget JumpResolver::Ok(const QString& file, int line, const std::optional<QString>& word, int kind,
                                          const QString& message) {
    JumpTarget t;
    t.File = file;
    t.Line = line;
    t.Word = word;
    t.Kind = kind;
    t.Message = message;
    return t;
}

JumpResolver::JumpTarget JumpResolver::Err(const QString& message) {
    JumpTarget t;
    t.Kind = 3;
    t.Message = message;
    return t;
}

const ModuleDef* JumpResolver::CurrentModule(const std::vector<ModuleDef>* modules, const QString& path) {
    if (!modules || modules->empty()) return nullptr;
    const QString self = PathUtil::NormPath(path);
    for (const ModuleDef& m : *modules)
        if (PathUtil::NormPath(m.File) == self) return &m;
    return nullptr;
}

std::optional<JumpResolver::ParentInstance> JumpResolver::FindParentInstance(const std::vector<ModuleDef>& modules,
                                                                             const ModuleDef* current,
                                                                             const QString& word) {
    if (!current) return std::nullopt;
    const QString self = PathUtil::NormPath(current->File);
    for (const ModuleDef& m : modules) {
        if (PathUtil::NormPath(m.File) == self) continue;
        for (const InstInfo& inst : m.Instances) {
            if (inst.ModuleType == current->Name && inst.PortMap.Contains(word))
                return ParentInstance{&m, &inst};
        }
    }
    return std::nullopt;
}

const InstInfo* JumpResolver::FindInstanceAtLine(const std::vector<ModuleDef>& modules, const ModuleDef* current,
                                                 const QString& word, JumpText& text, int line) {
    if (!current || word.isEmpty() || line < 1 || line > text.LineCount()) return nullptr;
    const QString self = PathUtil::NormPath(current->File);
    std::optional<QRE> positional;
    for (const ModuleDef& m : modules) {
        if (m.Instances.empty() || PathUtil::NormPath(m.File) != self) continue;
        // The instances that begin last at or above the line; the next one bounds their statement.
        const auto after = std::find_if(m.Instances.begin(), m.Instances.end(),
                                        [&](const InstInfo& i) { return i.Line > line; });
        if (after == m.Instances.begin()) continue;
        const int start = std::prev(after)->Line;
        if (start < 1) continue;
        qsizetype last = text.StatementEnd(start - 1);
        if (after != m.Instances.end()) last = std::min<qsizetype>(last, std::max(start, after->Line - 1) - 1);
        if (line - 1 > last) continue;
        for (auto it = std::find_if(m.Instances.begin(), after, [&](const InstInfo& i) { return i.Line == start; });
             it != after; ++it) {
            // Connected as a signal, or within an expression on the line.
            const std::optional<QString> part = ConnectionText(text, *it, line - 1);
            if (part && (ConnectsWord(*it, word, &text, positional) || !PortAround(*part, word).isEmpty()))
                return &*it;
        }
    }
    return nullptr;
}

const InstInfo* JumpResolver::FindInstanceWithSignal(const ModuleDef* module, const QString& word,
                                                     const QString& text) {
    if (text.isEmpty()) return FindInstanceWithSignal(module, word, nullptr);
    JumpText t(text);
    return FindInstanceWithSignal(module, word, &t);
}

const InstInfo* JumpResolver::FindInstanceWithSignal(const ModuleDef* module, const QString& word, JumpText* text) {
    if (!module || module->Instances.empty() || word.isEmpty()) return nullptr;
    std::optional<QRE> positional;
    for (const InstInfo& inst : module->Instances)
        if (ConnectsWord(inst, word, text, positional)) return &inst;
    return nullptr;
}

bool JumpResolver::WordInInstancePositional(const InstInfo& instance, const QString& word, const QString& text) {
    return PositionalFrom(HdlTextCleaner::BlankUncompiled(text).split(u'\n'), instance.Line, PositionalPattern(word));
}

int JumpResolver::FindInstancePortLine(const QString& text, const InstInfo& instance, const QString& word) {
    JumpText t(text);
    return FindInstancePortLine(t, instance, word);
}

int JumpResolver::FindInstancePortLine(JumpText& text, const InstInfo& instance, const QString& word) {
    if (text.Text().isEmpty()) return instance.Line;
    const qsizetype count = text.LineCount();
    if (instance.Line >= 1 && instance.Line <= count) {
        const int line = PortLineFrom(count, [&](qsizetype i) { return text.BlankedLine(i); }, instance.Line, word);
        if (line > 0) return line;
    }
    return instance.Line;
}

int JumpResolver::FindPortLine(const QStringList& lines, int startLine, const QString& word) {
    return PortLineFrom(lines.size(), [&](qsizetype i) { return lines[i]; }, startLine, word);
}

QString JumpResolver::SafeReadFile(const QString& path) {
    try {
        return FileUtil::DecodeText(FileUtil::ReadAllBytes(path));
    } catch (const std::exception&) {
        return {};
    }
}

QString JumpResolver::ReadCompiled(const QString& path, const FileSetReading* reading, const OpenTexts* open) {
    // An open file as the editor holds it, unsaved edits included.
    if (open && *open)
        if (const std::optional<QString> text = (*open)(path)) return FileSetReading::Compiled(reading, path, *text);
    // The saved files' store reads a file again only when it changed on disk.
    const std::shared_ptr<const SavedText::Content> saved = SavedText::Read(path);
    return FileSetReading::Compiled(reading, path, saved ? saved->Text : SafeReadFile(path));
}

int JumpResolver::ModuleLineIn(const QString& text, const ModuleDef& def) {
    if (text.isEmpty()) return def.Line;
    // Where the build found it, as mostly: only that stretch is read.
    if (const auto head = HeadStartingAt(text, def.Line); head && head->Name == def.Name) return def.Line;
    int line = def.Line;
    int distance = -1;
    // Of several heads of the name (in branches of a conditional), the one nearest the build's.
    for (const ModuleDef& m : HierarchyParser::Parse(text, def.File)) {
        if (m.Name != def.Name) continue;
        const int d = std::abs(m.Line - def.Line);
        if (distance < 0 || d < distance) {
            line = m.Line;
            distance = d;
        }
    }
    return line;
}

InstInfo JumpResolver::InstanceIn(const QString& text, const ModuleDef& parent, const InstInfo& instance) {
    InstInfo found = instance;
    if (text.isEmpty() || LineHolds(text, instance.Line, instance.ModuleType, instance.InstanceName)) return found;
    int distance = -1;
    for (const ModuleDef& m : HierarchyParser::Parse(text, parent.File)) {
        if (m.Name != parent.Name) continue;
        for (const InstInfo& i : m.Instances) {
            if (i.InstanceName != instance.InstanceName ||
                i.ModuleType.compare(instance.ModuleType, Qt::CaseInsensitive) != 0)
                continue;
            const int d = std::abs(i.Line - instance.Line);
            if (distance < 0 || d < distance) {
                found.Line = i.Line;
                distance = d;
            }
        }
    }
    return found;
}

QList<HorizontalResolver::Occurrence> HorizontalResolver::Collect(const QString& text, const QString& word,
                                                                  bool caseSensitive) {
    QList<Occurrence> out;
    if (text.isEmpty() || word.isEmpty()) return out;
    JumpText t(text);
    for (const qsizetype pos : t.Hits(word, caseSensitive)) out.append(Occurrence{pos, int(t.BytePosOf(pos))});
    return out;
}

HorizontalResolver::Step HorizontalResolver::Next(const QString& text, const QString& word, int bytePos,
                                                  bool caseSensitive) {
    JumpText t(text);
    return Next(t, word, bytePos, caseSensitive);
}

HorizontalResolver::Step HorizontalResolver::Previous(const QString& text, const QString& word, int bytePos,
                                                      bool caseSensitive) {
    JumpText t(text);
    return Previous(t, word, bytePos, caseSensitive);
}

HorizontalResolver::Step HorizontalResolver::Next(JumpText& text, const QString& word, int bytePos,
                                                  bool caseSensitive) {
    const std::vector<qsizetype>& all = text.Hits(word, caseSensitive);
    const int count = static_cast<int>(all.size());
    if (count < 2) return Step{0, 0, count};
    const auto it = std::upper_bound(all.begin(), all.end(), bytePos,
                                     [&](int b, qsizetype pos) { return b < text.BytePosOf(pos); });
    if (it == all.end()) return Step{int(text.BytePosOf(all.front())), 1, count};
    return Step{int(text.BytePosOf(*it)), int(it - all.begin()) + 1, count};
}

HorizontalResolver::Step HorizontalResolver::Previous(JumpText& text, const QString& word, int bytePos,
                                                      bool caseSensitive) {
    const std::vector<qsizetype>& all = text.Hits(word, caseSensitive);
    const int count = static_cast<int>(all.size());
    if (count < 2) return Step{0, 0, count};
    const int width = static_cast<int>(word.toUtf8().size());
    // The first hit ending after the position; the one before it is the answer.
    const auto it = std::upper_bound(all.begin(), all.end(), bytePos,
                                     [&](int b, qsizetype pos) { return b < text.BytePosOf(pos) + width; });
    if (it == all.begin()) return Step{int(text.BytePosOf(all.back())), count, count};
    return Step{int(text.BytePosOf(*(it - 1))), int(it - all.begin()), count};
}

JumpText::JumpText(QString text) : m_text(std::move(text)) {}

void JumpText::IndexLines() {
    if (m_linesIndexed) return;
    m_linesIndexed = true;
    const char16_t* c = reinterpret_cast<const char16_t*>(m_text.utf16());
    const qsizetype n = m_text.size();
    char16_t high = 0;
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (i % kStride == 0) m_bytesAt.push_back(bytes);
        const char16_t ch = c[i];
        high |= ch;
        if (ch == u'\n') m_lineFeeds.push_back(i);
        bool pair = false;
        bytes += FileUtil::Utf8Width(c, n, i, &pair);
        if (pair && ++i % kStride == 0) m_bytesAt.push_back(bytes);
        else if (!pair && QChar::isSurrogate(ch)) m_wellFormed = false;
    }
    m_ascii = high < 0x80;
}

qsizetype JumpText::CharIndexFromBytePos(qsizetype byteOffset) {
    const qsizetype n = m_text.size();
    if (n == 0 || byteOffset <= 0) return 0;
    IndexLines();
    if (m_ascii) return std::min(byteOffset, n);
    // The first unit whose end passes the offset, walked from the last stride starting at or before it.
    const auto it = std::upper_bound(m_bytesAt.begin(), m_bytesAt.end(), byteOffset);
    qsizetype i = static_cast<qsizetype>(it - m_bytesAt.begin() - 1) * kStride;
    qsizetype bytes = m_bytesAt[static_cast<std::size_t>(i / kStride)];
    const char16_t* c = reinterpret_cast<const char16_t*>(m_text.utf16());
    // A stride starting inside a pair: the pair's second unit adds nothing.
    if (i > 0 && QChar::isLowSurrogate(c[i]) && QChar::isHighSurrogate(c[i - 1])) ++i;
    for (; i < n; ++i) {
        bool pair = false;
        bytes += FileUtil::Utf8Width(c, n, i, &pair);
        if (pair) {
            // The pair's second unit ends where it does: the first unit alone ends before.
            if (byteOffset < bytes) return i;
            ++i;
        }
        if (byteOffset < bytes) return i;
    }
    return n;
}

qsizetype JumpText::BytePosOf(qsizetype index) {
    IndexLines();
    if (m_ascii || index <= 0) return index;
    const qsizetype n = m_text.size();
    index = std::min(index, n);
    const std::size_t k = std::min(static_cast<std::size_t>(index / kStride), m_bytesAt.size() - 1);
    qsizetype i = static_cast<qsizetype>(k) * kStride;
    qsizetype bytes = m_bytesAt[k];
    const char16_t* c = reinterpret_cast<const char16_t*>(m_text.utf16());
    if (i > 0 && i < index && QChar::isLowSurrogate(c[i]) && QChar::isHighSurrogate(c[i - 1])) ++i;
    while (i < index) {
        bool pair = false;
        bytes += FileUtil::Utf8Width(c, n, i, &pair);
        i += pair ? 2 : 1;
    }
    return bytes;
}

int JumpText::LineOf(qsizetype pos) {
    IndexLines();
    return static_cast<int>(std::lower_bound(m_lineFeeds.begin(), m_lineFeeds.end(), pos) - m_lineFeeds.begin()) + 1;
}

qsizetype JumpText::LineCount() {
    IndexLines();
    return static_cast<qsizetype>(m_lineFeeds.size()) + 1;
}

QString JumpText::BlankedLine(qsizetype index) {
    IndexLines();
    if (index < 0 || index > static_cast<qsizetype>(m_lineFeeds.size())) return {};
    const qsizetype from = index == 0 ? 0 : m_lineFeeds[static_cast<std::size_t>(index - 1)] + 1;
    const qsizetype to = index == static_cast<qsizetype>(m_lineFeeds.size())
                             ? m_text.size()
                             : m_lineFeeds[static_cast<std::size_t>(index)];
    QString line = m_text.mid(from, to - from);
    FindUncompiled();
    // The skipped lines are whole lines: a range holding the line's start blanks all of it.
    const auto& skipped = *m_uncompiled;
    auto it = std::upper_bound(skipped.begin(), skipped.end(), from,
                               [](qsizetype p, const std::pair<qsizetype, qsizetype>& r) { return p < r.first; });
    if (it != skipped.begin()) --it;
    for (; it != skipped.end() && it->first < to; ++it) {
        const qsizetype a = std::max(it->first, from), b = std::min(it->second, to);
        if (a < b) HdlTextCleaner::Erase(line.data(), a - from, b - from);
    }
    return line;
}

qsizetype JumpText::StatementEnd(qsizetype index) {
    IndexLines();
    if (!m_closeLines) {
        FindUncompiled();
        m_closeLines.emplace();
        const QStringView text(m_text);
        for (qsizetype p = text.indexOf(u");"); p >= 0; p = text.indexOf(u");", p + 1)) {
            // A skipped line is blanked whole.
            if (HdlTextCleaner::IsInComment(p, *m_uncompiled)) continue;
            const qsizetype line = LineOf(p) - 1;
            if (m_closeLines->empty() || m_closeLines->back() != line) m_closeLines->push_back(line);
        }
    }
    const auto it = std::lower_bound(m_closeLines->begin(), m_closeLines->end(), index);
    return it == m_closeLines->end() ? static_cast<qsizetype>(m_lineFeeds.size()) : *it;
}

const std::vector<qsizetype>& JumpText::LinesWith(const QString& word) {
    if (word == m_linesWord && !word.isEmpty()) return m_linesWith;
    m_linesWord = word;
    m_linesWith.clear();
    if (word.isEmpty()) return m_linesWith;
    const QStringView text(m_text);
    for (qsizetype p = text.indexOf(word); p >= 0; p = text.indexOf(word, p + 1)) {
        const qsizetype line = LineOf(p) - 1;
        if (m_linesWith.empty() || m_linesWith.back() != line) m_linesWith.push_back(line);
    }
    return m_linesWith;
}

void JumpText::FindUncompiled() {
    if (!m_uncompiled) m_uncompiled = HdlTextCleaner::FindUncompiledRanges(m_text);
}

bool JumpText::InCommentOrString(qsizetype pos) {
    if (!m_comments) m_comments = HdlTextCleaner::FindCommentRanges(m_text);
    if (HdlTextCleaner::IsInComment(pos, *m_comments)) return true;
    if (!m_strings) m_strings = HdlTextCleaner::FindStringRanges(m_text);
    return HdlTextCleaner::IsInString(pos, *m_strings);
}

bool JumpText::Hidden(qsizetype pos) {
    if (InCommentOrString(pos)) return true;
    FindUncompiled();
    return HdlTextCleaner::IsInComment(pos, *m_uncompiled);
}

void JumpText::IndexHeads() {
    if (m_headsIndexed) return;
    m_headsIndexed = true;
    const char16_t* c = reinterpret_cast<const char16_t*>(m_text.utf16());
    const qsizetype n = m_text.size();
    const auto space = [&](qsizetype i) { return QChar(c[i]).isSpace(); };
    // Every place a match can start at: the start of the text and after each CR or LF.
    for (qsizetype s = 0; s < n;) {
        qsizetype i = s;
        while (i < n && (c[i] == u' ' || c[i] == u'\t')) ++i;
        if (i < n && (c[i] == u',' || c[i] == u'(')) {
            ++i;
            while (i < n && (c[i] == u' ' || c[i] == u'\t')) ++i;
        }
        if (const qsizetype k = DeclKeywordAt(c, n, i)) {
            // The name ends a match on the line of the first thing after the keyword, or of the
            // first thing after the word standing there.
            qsizetype j = i + k;
            while (j < n && space(j)) ++j;
            const qsizetype first = j;
            while (j < n && (AsciiWordChar(c[j]) || c[j] >= 0x80)) ++j;
            // After "parameter" a name may also end the word standing there.
            const bool suffixes = k >= 9;
            while (j < n && space(j)) ++j;
            qsizetype end = j;
            while (end < n && c[end] != u'\n') ++end;
            const auto head = static_cast<std::uint32_t>(m_heads.size());
            m_heads.push_back(s);
            bool other = false;
            for (qsizetype t = s; t < end;) {
                if (c[t] >= 0x80) other = true;
                if (!AsciiWordChar(c[t])) {
                    ++t;
                    continue;
                }
                qsizetype e = t;
                while (e < end && AsciiWordChar(c[e])) ++e;
                m_names.emplace_back(NameHash(c + t, e - t), head);
                if (suffixes && t == first)
                    for (qsizetype f = t + 1; f < e; ++f) m_names.emplace_back(NameHash(c + f, e - f), head);
                t = e;
            }
            if (other) m_anyName.push_back(head);
        }
        while (s < n && c[s] != u'\n' && c[s] != u'\r') ++s;
        if (s < n) ++s;
    }
    std::sort(m_names.begin(), m_names.end());
    m_names.erase(std::unique(m_names.begin(), m_names.end()), m_names.end());
}

std::optional<QRegularExpressionMatch> JumpText::FirstVisible(const QRE& re, const QString& word) {
    if (!AsciiName(word)) {
        // Other names are looked for the long way.
        for (auto it = re.globalMatch(m_text); it.hasNext();) {
            QRegularExpressionMatch m = it.next();
            if (!Hidden(m.capturedStart())) return m;
        }
        return std::nullopt;
    }
    IndexLines();
    // No match at all in a text that is not well-formed UTF-16.
    if (!m_wellFormed) return std::nullopt;
    IndexHeads();
    const std::uint64_t h = NameHash(reinterpret_cast<const char16_t*>(word.utf16()), word.size());
    std::vector<std::uint32_t> heads = m_anyName;
    for (auto it = std::lower_bound(m_names.begin(), m_names.end(), std::make_pair(h, std::uint32_t(0)));
         it != m_names.end() && it->first == h; ++it)
        heads.push_back(it->second);
    std::sort(heads.begin(), heads.end());
    heads.erase(std::unique(heads.begin(), heads.end()), heads.end());
    // The walk through all matches goes on after the end of a hidden one.
    qsizetype from = 0;
    for (const std::uint32_t head : heads) {
        const qsizetype at = m_heads[head];
        if (at < from) continue;
        // The text was checked once: each match reads only what it needs.
        QRegularExpressionMatch m = re.match(m_text, at, QRE::NormalMatch,
                                             QRE::AnchorAtOffsetMatchOption | QRE::DontCheckSubjectStringMatchOption);
        if (!m.hasMatch()) continue;
        if (!Hidden(m.capturedStart())) return m;
        from = std::max(m.capturedEnd(), m.capturedStart() + 1);
    }
    return std::nullopt;
}

QString JumpText::SignalDirection(const QString& word) {
    if (m_text.isEmpty() || word.isEmpty()) return {};
    const auto m = FirstVisible(DeclPattern(SignalTracker::kPortDecl, word), word);
    return m ? m->captured(1).toLower() : QString();
}

int JumpText::SignalLine(const QString& word) {
    if (m_text.isEmpty() || word.isEmpty()) return -1;
    const auto m = FirstVisible(DeclPattern(SignalTracker::kPortDecl, word), word);
    return m ? LineOf(m->capturedStart()) : -1;
}

int JumpText::DeclLine(const QString& word) {
    if (m_text.isEmpty() || word.isEmpty()) return -1;
    for (const char* p : {SignalTracker::kPortDecl, SignalTracker::kNetDecl, SignalTracker::kParamDecl})
        if (const auto m = FirstVisible(DeclPattern(p, word), word)) return LineOf(m->capturedStart());
    return -1;
}

const std::vector<qsizetype>& JumpText::Hits(const QString& word, bool caseSensitive) {
    if (m_hits && m_hits->Word == word && m_hits->CaseSensitive == caseSensitive) return m_hits->At;
    m_hits.emplace();
    m_hits->Word = word;
    m_hits->CaseSensitive = caseSensitive;
    HorizontalResolver::ForEachHit(m_text, word, caseSensitive, [&](qsizetype pos) {
        if (!InCommentOrString(pos)) m_hits->At.push_back(pos);
        return true;
    });
    return m_hits->At;
}

bool JumpText::MoreThanOneHit(const QString& word, bool caseSensitive, qsizetype near) {
    if (word.isEmpty() || m_text.isEmpty()) return false;
    if (m_hits && m_hits->Word == word && m_hits->CaseSensitive == caseSensitive) return m_hits->At.size() > 1;
    IndexLines();
    bool plain = m_ascii;
    for (QChar ch : word) plain = plain && AsciiWordChar(ch.unicode());
    if (!plain) return Hits(word, caseSensitive).size() > 1;
    // Hits of an identifier cannot overlap: each place is a hit or not, whatever the walk, so
    // windows growing around `near` find what the walk from the start finds there.
    const auto known = m_moreThanOne.find(std::make_pair(word, caseSensitive));
    if (known != m_moreThanOne.end()) return known->second;
    const qsizetype n = m_text.size(), len = word.size();
    const QStringView text(m_text);
    const auto ident = [&](qsizetype i) { return CondCompAnalyzer::IsIdentChar(text[i]); };
    // In ASCII text, Qt's ignoring of case is the walk's upper-casing of ASCII letters.
    const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    int found = 0;
    // The hits starting in [from, to).
    const auto count = [&](qsizetype from, qsizetype to) {
        if (from >= to) return false;
        const QStringView hay = text.first(std::min(n, to + len - 1));
        for (qsizetype p = hay.indexOf(word, from, cs); p >= 0; p = hay.indexOf(word, p + 1, cs)) {
            if ((p > 0 && ident(p - 1)) || (p + len < n && ident(p + len)) || InCommentOrString(p)) continue;
            if (++found > 1) return true;
        }
        return false;
    };
    near = std::clamp<qsizetype>(near, 0, n);
    qsizetype lo = near, hi = near;  // [lo, hi) is searched
    bool more = false;
    for (qsizetype reach = 4096;; reach *= 2) {
        const qsizetype from = std::max<qsizetype>(0, near - reach), to = std::min(n, near + reach);
        if (count(from, lo) || count(hi, to)) {
            more = true;
            break;
        }
        lo = from;
        hi = to;
        if (from == 0 && to == n) break;
    }
    m_moreThanOne.emplace(std::make_pair(word, caseSensitive), more);
    return more;
}

#include "Hierarchy/JumpResolver.h"

#include "Editor/CondCompAnalyzer.h"
#include "Editor/FileUtil.h"
#include "Editor/PathUtil.h"
#include "Hierarchy/FileSetReading.h"
#include "Hierarchy/HdlTextCleaner.h"
#include "Hierarchy/SignalTracker.h"
#include "Hierarchy/WholeWords.h"

#include <QFileInfo>
#include <QRegularExpression>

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
bool PositionalFrom(const QStringList& lines, int start, const QRE& re) {
    if (start < 1 || start > lines.size()) return false;
    for (qsizetype i = start - 1; i < lines.size(); ++i) {
        if (MatchesPositional(lines[i], re)) return true;
        if (lines[i].contains(QLatin1String(");"))) return false;
    }
    return false;
}

const ModuleDef* ModuleNamed(const std::vector<ModuleDef>& modules, const QString& name) {
    for (const ModuleDef& m : modules)
        if (m.Name == name) return &m;
    return nullptr;
}

}  // namespace

JumpResolver::JumpTarget JumpResolver::Resolve(const std::vector<ModuleDef>* modules, const QString& path,
                                               const QString& text, const QString& word, bool forward,
                                               int caretLine, const FileSetReading* reading) {
    static const std::vector<ModuleDef> none;
    const std::vector<ModuleDef>& all = modules ? *modules : none;
    const ModuleDef* current = CurrentModule(modules, path);
    const QString compiled = FileSetReading::Compiled(reading, path, text);
    return forward ? ResolveForward(all, current, path, compiled, word, caretLine, reading)
                   : ResolveBackward(all, current, path, compiled, word, caretLine, reading);
}

bool JumpResolver::CanJumpForward(const std::vector<ModuleDef>* modules, const QString& path, const QString& word,
                                  const QString& text, const FileSetReading* reading) {
    if (!modules || modules->empty() || word.isEmpty() || path.isEmpty()) return false;
    const ModuleDef* current = CurrentModule(modules, path);
    return current &&
           !SignalTracker::FindSignalDirection(FileSetReading::Compiled(reading, path, text), word).isEmpty() &&
           FindParentInstance(*modules, current, word).has_value();
}

bool JumpResolver::CanJumpBackward(const std::vector<ModuleDef>* modules, const QString& path, const QString& word,
                                   const QString& text, const FileSetReading* reading) {
    if (!modules || modules->empty() || word.isEmpty() || path.isEmpty()) return false;
    const ModuleDef* current = CurrentModule(modules, path);
    return current && FindInstanceWithSignal(current, word, FileSetReading::Compiled(reading, path, text));
}

JumpResolver::JumpTarget JumpResolver::ResolveForward(const std::vector<ModuleDef>& modules, const ModuleDef* current,
                                                      const QString& path, const QString& text, const QString& word,
                                                      int caretLine, const FileSetReading* reading) {
    if (SignalTracker::FindSignalDirection(text, word).isEmpty()) return Degrade(word, path, text);
    const std::optional<ParentInstance> parent = FindParentInstance(modules, current, word);
    if (!parent) return Err(QStringLiteral("⚠️ 无父文件（'%1' 未被任何文件例化）").arg(word));
    const int portLine = SignalTracker::FindSignalLine(text, word);
    if (portLine > 0 && caretLine == portLine) {
        const QString& file = parent->Parent->File;
        const int line = FindInstancePortLine(ReadCompiled(file, reading), *parent->Instance, word);
        return Ok(file, line, word, 0, QStringLiteral("→ ↑ 父 %1:%2").arg(FileName(file)).arg(line));
    }
    return Ok(path, portLine, word, 1, QStringLiteral("→ 边界：端口声明 :%1（再次 Ctrl+点击 跳父文件）").arg(portLine));
}

JumpResolver::JumpTarget JumpResolver::ResolveBackward(const std::vector<ModuleDef>& modules, const ModuleDef* current,
                                                       const QString& path, const QString& text, const QString& word,
                                                       int caretLine, const FileSetReading* reading) {
    if (const ModuleDef* def = ModuleNamed(modules, word)) {
        return Ok(def->File, def->Line, word, 0,
                  QStringLiteral("→ ↓ module %1 @ %2:%3").arg(word, FileName(def->File)).arg(def->Line));
    }
    const InstInfo* inst = FindInstanceWithSignal(current, word, text);
    if (!inst) return Degrade(word, path, text);
    const ModuleDef* child = ModuleNamed(modules, inst->ModuleType);
    if (!child) return Err(QStringLiteral("⚠️ 无子文件 '%1'（工程内未找到定义）").arg(inst->ModuleType));
    const int instLine = FindInstancePortLine(text, *inst, word);
    if (caretLine != instLine)
        return Ok(path, instLine, word, 1, QStringLiteral("→ 边界：例化括号 :%1（再次 Alt+点击 跳子文件）").arg(instLine));

    std::optional<QString> port;
    for (const PortMap::Entry& e : inst->PortMap) {
        if (!IsPositionalKey(e.first) && e.second == word) {
            port = e.first;
            break;
        }
    }
    int line = child->Line;
    if (port) {
        const QString childText = ReadCompiled(child->File, reading);
        int found = SignalTracker::FindSignalLine(childText, *port);
        if (found < 1) found = SignalTracker::FindDeclLine(childText, *port);
        if (found >= 1) line = found;
    }
    return Ok(child->File, line, port, 0, QStringLiteral("→ ↓ 子 %1:%2").arg(FileName(child->File)).arg(line));
}

JumpResolver::JumpTarget JumpResolver::Degrade(const QString& word, const QString& path, const QString& text) {
    const int line = SignalTracker::FindDeclLine(text, word);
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

const InstInfo* JumpResolver::FindInstanceWithSignal(const ModuleDef* module, const QString& word,
                                                     const QString& text) {
    if (!module || module->Instances.empty() || word.isEmpty()) return nullptr;
    std::optional<QStringList> lines;
    std::optional<QRE> positional;
    for (const InstInfo& inst : module->Instances) {
        for (const PortMap::Entry& e : inst.PortMap)
            if (e.second == word) return &inst;
        if (text.isEmpty()) continue;
        if (!lines) {
            lines = HdlTextCleaner::BlankUncompiled(text).split(u'\n');
            positional = PositionalPattern(word);
        }
        if (PositionalFrom(*lines, inst.Line, *positional)) return &inst;
    }
    return nullptr;
}

bool JumpResolver::WordInInstancePositional(const InstInfo& instance, const QString& word, const QString& text) {
    return PositionalFrom(HdlTextCleaner::BlankUncompiled(text).split(u'\n'), instance.Line, PositionalPattern(word));
}

int JumpResolver::FindInstancePortLine(const QString& text, const InstInfo& instance, const QString& word) {
    if (text.isEmpty()) return instance.Line;
    const QStringList lines = HdlTextCleaner::BlankUncompiled(text).split(u'\n');
    if (instance.Line >= 1 && instance.Line <= lines.size()) {
        const int line = FindPortLine(lines, instance.Line, word);
        if (line > 0) return line;
    }
    return instance.Line;
}

int JumpResolver::FindPortLine(const QStringList& lines, int startLine, const QString& word) {
    if (lines.isEmpty() || word.isEmpty() || startLine < 1 || startLine > lines.size()) return 0;
    const QString w = QRE::escape(word);
    // «.word(», «.port(word)», or «.word» alone before "," or ")"; else the line of a «.*».
    const QRE re = WordPattern("(?:\\." + w + "\\s*\\(|\\.\\w+\\s*\\(\\s*" + w + "\\s*[,)]|(?<![\\w.])\\." + w +
                               "\\s*(?:[,)]|$))");
    static const QRE wildcard(QStringLiteral(R"((?<![\w.])\.\s*\*)"));
    int wildcardLine = 0;
    for (qsizetype i = startLine - 1; i < lines.size(); ++i) {
        if (re.match(lines[i]).hasMatch()) return static_cast<int>(i) + 1;
        if (wildcardLine == 0 && wildcard.match(lines[i]).hasMatch()) wildcardLine = static_cast<int>(i) + 1;
        if (lines[i].contains(QLatin1String(");"))) break;
    }
    return wildcardLine;
}

QString JumpResolver::SafeReadFile(const QString& path) {
    try {
        return FileUtil::DecodeText(FileUtil::ReadAllBytes(path));
    } catch (const std::exception&) {
        return {};
    }
}

QString JumpResolver::ReadCompiled(const QString& path, const FileSetReading* reading) {
    return FileSetReading::Compiled(reading, path, SafeReadFile(path));
}

QList<HorizontalResolver::Occurrence> HorizontalResolver::Collect(const QString& text, const QString& word,
                                                                  bool caseSensitive) {
    QList<Occurrence> out;
    if (text.isEmpty() || word.isEmpty()) return out;
    std::optional<HdlTextCleaner::Ranges> comments, strings;
    std::vector<int> bytes;
    const auto forEach = [&](auto&& take) {
        if (!caseSensitive) return WholeWords::ForEach(text, word, take);
        // The same whole-word walk with the word as spelled.
        const qsizetype len = word.size();
        for (qsizetype pos = text.indexOf(word); pos >= 0;) {
            const bool before = pos > 0 && CondCompAnalyzer::IsIdentChar(text[pos - 1]);
            const bool after = pos + len < text.size() && CondCompAnalyzer::IsIdentChar(text[pos + len]);
            if (before || after) {
                pos = text.indexOf(word, pos + 1);
                continue;
            }
            take(pos);
            pos = text.indexOf(word, pos + len);
        }
    };
    forEach([&](qsizetype pos) {
        if (!comments) {
            comments = HdlTextCleaner::FindCommentRanges(text);
            strings = HdlTextCleaner::FindStringRanges(text);
            bytes = FileUtil::BuildCharToByteMap(text);
        }
        if (!HdlTextCleaner::IsInComment(pos, *comments) && !HdlTextCleaner::IsInString(pos, *strings))
            out.append(Occurrence{pos, bytes[static_cast<std::size_t>(pos)]});
        return true;
    });
    return out;
}

HorizontalResolver::Step HorizontalResolver::Next(const QString& text, const QString& word, int bytePos,
                                                  bool caseSensitive) {
    const QList<Occurrence> all = Collect(text, word, caseSensitive);
    const int count = static_cast<int>(all.size());
    if (count < 2) return Step{0, 0, count};
    for (int i = 0; i < count; ++i)
        if (all[i].BytePos > bytePos) return Step{all[i].BytePos, i + 1, count};
    return Step{all.first().BytePos, 1, count};
}

HorizontalResolver::Step HorizontalResolver::Previous(const QString& text, const QString& word, int bytePos,
                                                      bool caseSensitive) {
    const QList<Occurrence> all = Collect(text, word, caseSensitive);
    const int count = static_cast<int>(all.size());
    if (count < 2) return Step{0, 0, count};
    const int width = static_cast<int>(word.toUtf8().size());
    for (int i = count - 1; i >= 0; --i)
        if (all[i].BytePos + width <= bytePos) return Step{all[i].BytePos, i + 1, count};
    return Step{all.last().BytePos, count, count};
}

#pragma once

#include "Text/CondCompAnalyzer.h"
#include "Hierarchy/HierarchyParser.h"
#include "Hierarchy/WholeWords.h"

struct FileSetReading;

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

// One text as the jumps read it, over and over between two changes: what they find of it is
// found once, and a question about one name reads only the lines that name can be on. Each answer
// equals that of the search of the whole text it stands for. Not for use from two threads.
class JumpText {
public:
    explicit JumpText(QString text = QString());
    const QString& Text() const { return m_text; }

    // Inside a comment or a string (HdlTextCleaner's ranges of this text).
    bool InCommentOrString(qsizetype pos);
    // HdlTextCleaner::CharIndexFromBytePos of this text.
    qsizetype CharIndexFromBytePos(qsizetype byteOffset);
    // The UTF-8 bytes before a position, as FileUtil::BuildCharToByteMap gives them.
    qsizetype BytePosOf(qsizetype index);
    // SignalTracker::FindSignalDirection, FindSignalLine and FindDeclLine of this text.
    QString SignalDirection(const QString& word);
    int SignalLine(const QString& word);
    int DeclLine(const QString& word);
    // Lines split at LF as HdlTextCleaner::BlankUncompiled(text).split('\n') gives them.
    qsizetype LineCount();
    QString BlankedLine(qsizetype index);  // 0-based
    // The first of those lines from `index` on holding ");"; the last line when none does.
    qsizetype StatementEnd(qsizetype index);
    // The lines holding `word` as spelled, anywhere, in order; found once per word.
    const std::vector<qsizetype>& LinesWith(const QString& word);
    // HorizontalResolver::Collect's positions of this text, found once per word.
    const std::vector<qsizetype>& Hits(const QString& word, bool caseSensitive);
    // Whether Collect would find more than one, from `near` (a position) outward.
    bool MoreThanOneHit(const QString& word, bool caseSensitive, qsizetype near);
    // In a comment, a string or a line the compiler skips, as SignalTracker tells them.
    bool Hidden(qsizetype pos);

private:
    void IndexLines();
    void IndexHeads();
    void FindUncompiled();
    // The first match of `re` outside comments, strings and uncompiled lines, as a walk through
    // all of the text's matches finds it; the match must end in `word` within a declaration head.
    std::optional<QRegularExpressionMatch> FirstVisible(const QRegularExpression& re, const QString& word);
    int LineOf(qsizetype pos);

    QString m_text;
    bool m_ascii = true;
    bool m_wellFormed = true;  // no lone surrogate
    bool m_linesIndexed = false;
    std::vector<qsizetype> m_lineFeeds;  // positions of the LFs
    std::vector<qsizetype> m_bytesAt;    // UTF-8 bytes before every kStride-th unit
    bool m_headsIndexed = false;
    std::vector<qsizetype> m_heads;                         // line starts that may open a declaration
    std::vector<std::pair<std::uint64_t, std::uint32_t>> m_names;  // (name's hash, head), sorted
    std::vector<std::uint32_t> m_anyName;                   // heads holding other than ASCII
    std::optional<std::vector<std::pair<qsizetype, qsizetype>>> m_comments, m_strings, m_uncompiled;
    struct HitList {
        QString Word;
        bool CaseSensitive = false;
        std::vector<qsizetype> At;
    };
    std::optional<HitList> m_hits;
    std::optional<std::vector<qsizetype>> m_closeLines;  // lines holding ");" once blanked
    QString m_linesWord;
    std::vector<qsizetype> m_linesWith;
    std::map<std::pair<QString, bool>, bool> m_moreThanOne;
};

// Where a hierarchical jump goes: up from a port to the parent's connection, down from a
// connected signal to the child's port, or to a module's definition. Stateless.
class JumpResolver {
public:
    struct JumpTarget {
        std::optional<QString> File;
        int Line = 0;  // 1-based
        std::optional<QString> Word;
        int Kind = 3;  // 0 other file or definition, 1 boundary stop, 2 plain declaration, 3 error
        QString Message;
    };

    // The text of a file as the editor holds it while a tab shows it; none for a file not open,
    // which is read from the disk.
    using OpenTexts = std::function<std::optional<QString>(const QString& path)>;

    // `modules` (the file's hierarchy result) may be null; `text` is the editor's text of `path`;
    // `caretLine` is 1-based. `reading` (the same result's) reads the files of its set as the
    // compiler does there; may be null. `open` (may be null) gives the open files' texts. The lines
    // of the target's module and instance are found in the text read of it. Never fails.
    static JumpTarget Resolve(const std::vector<ModuleDef>* modules, const QString& path, const QString& text,
                              const QString& word, bool forward, int caretLine,
                              const FileSetReading* reading = nullptr, const OpenTexts* open = nullptr);
    static bool CanJumpForward(const std::vector<ModuleDef>* modules, const QString& path, const QString& word,
                               const QString& text, const FileSetReading* reading = nullptr);
    static bool CanJumpBackward(const std::vector<ModuleDef>* modules, const QString& path, const QString& word,
                                const QString& text, const FileSetReading* reading = nullptr);
    // The same with `compiled`, the text as read through the file set already.
    static JumpTarget Resolve(const std::vector<ModuleDef>* modules, const QString& path, JumpText& compiled,
                              const QString& word, bool forward, int caretLine, const FileSetReading* reading,
                              const OpenTexts* open = nullptr);
    static bool CanJumpForward(const std::vector<ModuleDef>* modules, const QString& path, const QString& word,
                               JumpText& compiled);
    static bool CanJumpBackward(const std::vector<ModuleDef>* modules, const QString& path, const QString& word,
                                JumpText& compiled);

    // `text` is read already; `reading` serves the parent's or child's file.
    static JumpTarget ResolveForward(const std::vector<ModuleDef>& modules, const ModuleDef* current,
                                     const QString& path, const QString& text, const QString& word, int caretLine,
                                     const FileSetReading* reading = nullptr);
    static JumpTarget ResolveBackward(const std::vector<ModuleDef>& modules, const ModuleDef* current,
                                      const QString& path, const QString& text, const QString& word, int caretLine,
                                      const FileSetReading* reading = nullptr);
    static JumpTarget ResolveForward(const std::vector<ModuleDef>& modules, const ModuleDef* current,
                                     const QString& path, JumpText& text, const QString& word, int caretLine,
                                     const FileSetReading* reading, const OpenTexts* open = nullptr);
    static JumpTarget ResolveBackward(const std::vector<ModuleDef>& modules, const ModuleDef* current,
                                      const QString& path, JumpText& text, const QString& word, int caretLine,
                                      const FileSetReading* reading, const OpenTexts* open = nullptr);
    static JumpTarget Degrade(const QString& word, const QString& path, const QString& text);
    static JumpTarget Degrade(const QString& word, const QString& path, JumpText& text);
    static JumpTarget Ok(const QString& file, int line, const std::optional<QString>& word, int kind,
                         const QString& message);
    static JumpTarget Err(const QString& message);

    // The first definition whose file is `path` (both normalised); none without modules.
    static const ModuleDef* CurrentModule(const std::vector<ModuleDef>* modules, const QString& path);
    // The parent's definition and its instantiation of `current` that connects `word`.
    struct ParentInstance {
        const ModuleDef* Parent = nullptr;
        const InstInfo* Instance = nullptr;
    };
    static std::optional<ParentInstance> FindParentInstance(const std::vector<ModuleDef>& modules,
                                                            const ModuleDef* current, const QString& word);
    // The instance of `current`'s file whose statement holds the 1-based `line` (up to its first
    // line holding ");", before the next instance) and that connects `word` as
    // FindInstanceWithSignal tests it; none when there is none.
    static const InstInfo* FindInstanceAtLine(const std::vector<ModuleDef>& modules, const ModuleDef* current,
                                              const QString& word, JumpText& text, int line);
    // `text` may be empty: then only the port maps are searched.
    static const InstInfo* FindInstanceWithSignal(const ModuleDef* module, const QString& word, const QString& text);
    static const InstInfo* FindInstanceWithSignal(const ModuleDef* module, const QString& word, JumpText* text);
    static bool WordInInstancePositional(const InstInfo& instance, const QString& word, const QString& text);
    static int FindInstancePortLine(const QString& text, const InstInfo& instance, const QString& word);
    static int FindInstancePortLine(JumpText& text, const InstInfo& instance, const QString& word);
    static int FindPortLine(const QStringList& lines, int startLine, const QString& word);
    // The 1-based line of the name of the module head that opens 1-based `line` of `text` (as the
    // compiler reads it): a head may put its name lines below the keyword. `line` when no head
    // opens there.
    static int NameLine(const QString& text, int line);
    // The file's text, or the empty text when it cannot be read.
    static QString SafeReadFile(const QString& path);
    // SafeReadFile, or the open text `open` gives, read through `reading` (both may be null).
    static QString ReadCompiled(const QString& path, const FileSetReading* reading, const OpenTexts* open = nullptr);
    // The 1-based line of the head of `def` in `text`, the text of its file as read now: the
    // hierarchy's line is of the text its build read. The hierarchy's line when it is not there.
    static int ModuleLineIn(const QString& text, const ModuleDef& def);
    // `instance` of `parent` as `text` (the parent's file as read now) has it: its line there.
    static InstInfo InstanceIn(const QString& text, const ModuleDef& parent, const InstInfo& instance);
};

// Occurrences of a word within one text, for stepping through them.
class HorizontalResolver {
public:
    struct Occurrence {
        qsizetype CharIndex = 0;
        int BytePos = 0;  // UTF-8 bytes before it: the editor position
    };
    struct Step {
        int Target = 0;  // byte position
        int Index = 0;   // 1-based; 0 when there is nothing to step to
        int Count = 0;
    };

    // Whole-word hits outside comments and strings, in text order; ignoring case unless
    // `caseSensitive`, where names are one name only when spelled the same.
    static QList<Occurrence> Collect(const QString& text, const QString& word, bool caseSensitive = false);
    // The next occurrence after `bytePos`, wrapping to the first.
    static Step Next(const QString& text, const QString& word, int bytePos, bool caseSensitive = false);
    // The last occurrence ending at or before `bytePos`, wrapping to the last.
    static Step Previous(const QString& text, const QString& word, int bytePos, bool caseSensitive = false);
    static Step Next(JumpText& text, const QString& word, int bytePos, bool caseSensitive);
    static Step Previous(JumpText& text, const QString& word, int bytePos, bool caseSensitive);

    // The walk of Collect: `take(position)` for every whole-word hit, comments and strings
    // included; it returns false to stop.
    template <typename Take>
    static void ForEachHit(const QString& text, const QString& word, bool caseSensitive, Take&& take) {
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
            if (!take(pos)) return;
            pos = text.indexOf(word, pos + len);
        }
    }
};

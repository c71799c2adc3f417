#pragma once

#include "Hierarchy/HierarchyParser.h"

struct FileSetReading;

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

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

    // `modules` (the file's hierarchy result) may be null; `text` is the editor's text of `path`;
    // `caretLine` is 1-based. `reading` (the same result's) reads the files of its set as the
    // compiler does there; may be null. Never fails.
    static JumpTarget Resolve(const std::vector<ModuleDef>* modules, const QString& path, const QString& text,
                              const QString& word, bool forward, int caretLine,
                              const FileSetReading* reading = nullptr);
    static bool CanJumpForward(const std::vector<ModuleDef>* modules, const QString& path, const QString& word,
                               const QString& text, const FileSetReading* reading = nullptr);
    static bool CanJumpBackward(const std::vector<ModuleDef>* modules, const QString& path, const QString& word,
                                const QString& text, const FileSetReading* reading = nullptr);

    // `text` is read already; `reading` serves the parent's or child's file.
    static JumpTarget ResolveForward(const std::vector<ModuleDef>& modules, const ModuleDef* current,
                                     const QString& path, const QString& text, const QString& word, int caretLine,
                                     const FileSetReading* reading = nullptr);
    static JumpTarget ResolveBackward(const std::vector<ModuleDef>& modules, const ModuleDef* current,
                                      const QString& path, const QString& text, const QString& word, int caretLine,
                                      const FileSetReading* reading = nullptr);
    static JumpTarget Degrade(const QString& word, const QString& path, const QString& text);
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
    // `text` may be empty: then only the port maps are searched.
    static const InstInfo* FindInstanceWithSignal(const ModuleDef* module, const QString& word, const QString& text);
    static bool WordInInstancePositional(const InstInfo& instance, const QString& word, const QString& text);
    static int FindInstancePortLine(const QString& text, const InstInfo& instance, const QString& word);
    static int FindPortLine(const QStringList& lines, int startLine, const QString& word);
    // The file's text, or the empty text when it cannot be read.
    static QString SafeReadFile(const QString& path);
    // SafeReadFile, read through `reading` (may be null).
    static QString ReadCompiled(const QString& path, const FileSetReading* reading);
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
};

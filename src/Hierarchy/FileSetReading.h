#pragma once

#include "Text/CondCompAnalyzer.h"
#include "Text/SavedText.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

struct SourceUnit;

// Finds the file an `include names: beside the including file, then in the include folders, else
// the first file of the set with that file name. The set's texts, when given, are read from
// there, any other file as saved (`SavedText`); each file once per reader. Not shared between
// threads.
class IncludeReader {
public:
    // `units`, when given, must outlive the reader.
    IncludeReader(QStringList dirs, QStringList setFiles, const std::vector<SourceUnit>* units = nullptr);

    std::optional<CondCompInclude> Read(const QString& name, const QString& from);

    // A file looked for on disk, with its state when it was read (not `Valid`: there was none).
    struct Looked {
        QString Path;
        SavedText::FileState State;
    };
    // While `into` is set, every file a read looks for on disk is added to it, found or not.
    void Track(std::vector<Looked>* into) { m_track = into; }

private:
    std::optional<QString> TextOf(const QString& path);

    QStringList m_dirs;
    QStringList m_setFiles;
    const std::vector<SourceUnit>* m_units;
    bool m_indexed = false;
    QHash<QString, std::optional<QString>> m_texts;  // cleaned path -> text, none: no such file
    QHash<QString, SavedText::FileState> m_states;   // cleaned path -> its state when read from disk
    std::vector<Looked>* m_track = nullptr;
    QHash<QString, QString> m_byName;                // file name -> cleaned path of the set's first such file
};

// How the compiler reads each file of one set, as the build found it: the set's include folders,
// its files in order and, per file, the macros in effect before it (the set's defines, then what
// the files before it and their includes define). A file of the set is read with these; any
// other file as a text alone.
struct FileSetReading {
    QStringList IncludeDirs;
    QStringList Files;                        // build order, as given
    QHash<QString, MacroTable> MacrosBefore;  // PathUtil::NormPath of a file -> macros before it

    bool Holds(const QString& path) const;
    IncludeReader Includes() const { return IncludeReader(IncludeDirs, Files); }
    // The text with the lines the compiler does not read of it as this set's file `path` blanked
    // (branches not taken, directive lines), lines and positions kept. A text without a backtick,
    // or of a file not of the set, comes back as it is. `includes` may be shared by the calls of
    // one query; none reads the includes afresh. A large text's result is kept while the text,
    // the reading and the include files it read on disk stay as they were.
    QString Compiled(const QString& path, const QString& text, IncludeReader* includes = nullptr) const;
    // Compiled, through `reading` when there is one.
    static QString Compiled(const FileSetReading* reading, const QString& path, const QString& text,
                            IncludeReader* includes = nullptr);
};

#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

// The packages and interfaces of SystemVerilog files, which no module tree shows, and the files of
// a set that a part of the design needs of them. Stateless; safe from any thread.
class DesignUnits {
public:
    struct FileUnits {
        QStringList Defined;  // packages and interfaces defined at the top level, in text order
        QSet<QString> Words;  // every identifier of the text
        QSet<QString> Macros;     // names given a `define
        QSet<QString> MacroUses;  // macros used (`NAME) or tested (`ifdef NAME) and not defined here
        bool Modules = false;     // defines a design unit other than a package or interface
    };
    // `text` as the compiler reads it, comments and strings included (they are skipped here); the
    // macros from `source`, the text as written (directive lines and all), when it is given.
    static FileUnits Scan(const QString& text, const std::optional<QString>& source = std::nullopt);

    // The text of a file as the compiler reads it, none when it cannot be read.
    using TextOf = std::function<std::optional<QString>(const QString& path)>;
    // The files to compile `part` with: the files of `set` and of `part` that define a package or an
    // interface that `part` uses (directly or through another such file), and the files of `set`
    // without modules that define a macro one of those uses, in set order, then the rest of `part`
    // in its order. Names compare exactly, as the compiler compares them.
    // `source`, when given, reads the texts as written, for their macros.
    static QStringList ForPart(const QStringList& set, const QStringList& part, const TextOf& text,
                               const TextOf& source = {});
    // The units of a file, null when it cannot be read; asked once per file and call.
    using UnitsOf = std::function<std::shared_ptr<const FileUnits>(const QString& path)>;
    // The same, from units scanned before.
    static QStringList ForPart(const QStringList& set, const QStringList& part, const UnitsOf& units);
};

#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The packages and interfaces of SystemVerilog files, which no module tree shows, and the files of
// a set that a part of the design needs of them. Stateless; safe from any thread.
class DesignUnits {
public:
    struct FileUnits {
        QStringList Defined;  // packages and interfaces defined at the top level, in text order
        QSet<QString> Words;  // every identifier of the text
    };
    // `text` as the compiler reads it, comments and strings included (they are skipped here).
    static FileUnits Scan(const QString& text);

    // The text of a file as the compiler reads it, none when it cannot be read.
    using TextOf = std::function<std::optional<QString>(const QString& path)>;
    // The files to compile `part` with: the files of `set` and of `part` that define a package or an
    // interface that `part` uses (directly or through another such file), in set order, then the
    // rest of `part` in its order. Names compare exactly, as the compiler compares them.
    static QStringList ForPart(const QStringList& set, const QStringList& part, const TextOf& text);
};

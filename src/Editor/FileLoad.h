#pragma once

#include "Text/TextDigest.h"

#include <QByteArray>
#include <QString>

#include <memory>

class Sci;

// A file's text in a new editor document, with what its tab needs to know of it.
struct LoadedDocument {
    std::shared_ptr<void> Document;  // one reference of its own, given back when the last copy goes
    TextDigest Saved;                // of the text as the document holds it
    QString LineEnd;
    bool LongLine = false;  // a line longer than the limit asked for, in UTF-16 units
};

// Reads a regular file into an editor document. A file in UTF-8 or ASCII is read in pieces
// through one buffer and each piece goes to the document, to its digest and to the identifiers
// of the saved files' store while it is in the cache: no block of the file's size is made. Any
// other file is read whole and decoded, as FileUtil decodes it. The document keeps a history of
// changes once an editor shows it.
class FileLoad {
public:
    static constexpr qsizetype kPieceBytes = qsizetype(1) << 20;
    // Throws FileError when the file cannot be read, before any document is made.
    static LoadedDocument Read(Sci* editor, const QString& path, int longLineLimit,
                               qsizetype pieceBytes = kPieceBytes);
    // The file read whole and decoded for the editor; the saved files' store gets its bytes. Throws FileError.
    static QByteArray ReadDecoded(const QString& path);
};

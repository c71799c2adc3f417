#pragma once

#include <QDateTime>
#include <QString>

#include <cstdint>

// One document of a pane. A plain record owned by its tab manager's list.
struct TabInfo {
    QString Title;            // label text before decoration
    QString FilePath;         // normalised path; null or empty for an untitled or generated document
    QString Text;             // the document text as last stored from the editor
    QString SavedText;        // the text at the last load or save; "" for read-only tabs
    std::int32_t FirstVisibleLine = 0;
    std::int32_t SelectionStart = 0;  // anchor, UTF-8 byte offset
    std::int32_t SelectionEnd = 0;    // caret, UTF-8 byte offset
    bool Dirty = false;
    bool ReadOnly = false;
    bool IsOutput = false;    // report or log: no lexer, fixed scroll width
    QDateTime LastWriteTime;  // UTC, as the file operations last saw it

    // The one rule behind the label mark, its colour and the question on close.
    bool IsModified() const { return Dirty && Text != SavedText; }
};

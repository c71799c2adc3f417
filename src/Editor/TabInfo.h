#pragma once

#include <QAnyStringView>
#include <QByteArray>
#include <QDateTime>
#include <QLatin1String>
#include <QString>

#include "Text/TextDigest.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class Sci;

// The text of a document record. While its tab is shown, the record holds no copy: the text is
// read from the editor when someone asks for it. Once the editor shows another text, it is read
// from the record's own document, through the same editor. A text set into the record, and every
// copy of the record, holds the text itself.
class DocText {
public:
    DocText() = default;
    DocText(const QString& text) : m_text(text) {}
    DocText(const char* text) : m_text(QString::fromUtf8(text)) {}
    DocText(QLatin1String text) : m_text(text) {}
    DocText(const DocText& other) : m_text(other.ToString()), m_inDocument(other.InDocument()) {}
    DocText& operator=(const DocText& other) {
        if (this != &other) Set(other.ToString());
        return *this;
    }
    DocText& operator=(const QString& text) {
        Set(text);
        return *this;
    }
    DocText& operator=(const char* text) {
        Set(QString::fromUtf8(text));
        return *this;
    }

    operator QString() const { return ToString(); }
    QString ToString() const;
    QByteArray toUtf8() const;
    bool isEmpty() const;
    QString trimmed() const { return ToString().trimmed(); }
    // The first `chars` characters or a little more, without reading the rest of a shown text.
    QString Head(int chars) const;
    bool operator==(const DocText& other) const { return ToString() == other.ToString(); }
    bool operator==(const QString& text) const { return ToString() == text; }
    bool operator==(const char* text) const { return ToString() == QString::fromUtf8(text); }

    // The editor shows this text from now on; the copy is dropped. Unchanged: the editor shows
    // the document the text is read from, as it was, so what is known of it still holds.
    void Bind(Sci* editor, bool unchanged = false);
    // Before the editor shows something else: the text is read from `document` from now on when
    // the editor shows it now, else the record takes a copy.
    void Detach(const std::shared_ptr<void>& document);
    // Takes a copy of the text where it is read from a document, before the documents go.
    void TakeCopy();
    Sci* BoundEditor() const { return m_editor; }
    // Whether the text is read from the record's document while its tab is not shown.
    bool ReadFromDocument() const { return !m_editor && !m_document.expired(); }
    // Whether the text is what the record's own document holds: it was read from there and not
    // set since.
    bool InDocument() const { return m_editor || m_inDocument; }
    // The caller vouches that the record's document holds this text.
    void MarkInDocument() { m_inDocument = true; }

    // What is known of a text read from a document, kept until it changes: whether it equals a
    // saved text, and whether it has a line longer than the editor's limit for a fixed width.
    bool Matches(const TextDigest& saved) const;
    // The answer of Matches when it is known without reading the text.
    std::optional<bool> KnownMatch(const TextDigest& saved) const;
    TextDigest Digest() const;
    void NoteCompared(const TextDigest& saved, bool equal);
    std::optional<bool> LongLine() const { return m_known.longLine; }
    void NoteLongLine(bool longLine) { m_known.longLine = longLine; }

private:
    void Set(const QString& text) {
        m_text = text;
        m_editor = nullptr;
        m_document.reset();
        m_inDocument = false;
        m_known = {};
    }
    void Read(const std::function<void(Sci& viewer)>& read) const;
    qsizetype Bytes() const;

    QString m_text;
    Sci* m_editor = nullptr;
    std::weak_ptr<void> m_document;
    Sci* m_reader = nullptr;  // the editor that reads the document
    bool m_inDocument = false;
    struct Known {
        std::uint64_t changes = 0;  // the editor's change count when it took the text
        qsizetype bytes = -1;
        std::optional<TextDigest> digest;
        std::uint64_t differsFrom = 0;  // the generation of a saved text known to differ
        std::optional<bool> longLine;
    };
    mutable Known m_known;
};

// One document of a pane. A plain record owned by its tab manager's list.
struct TabInfo {
    QString Title;            // label text before decoration
    QString FilePath;         // normalised path; null or empty for an untitled or generated document
    DocText Text;             // the document text as last stored from the editor (read from it or the document)
    TextDigest SavedText;     // the text at the last load or save; "" for read-only tabs
    std::int32_t FirstVisibleLine = 0;
    std::int32_t XOffset = 0;         // first visible pixel column of the view
    std::int32_t SelectionStart = 0;  // anchor, UTF-8 byte offset
    std::int32_t SelectionEnd = 0;    // caret, UTF-8 byte offset
    bool Dirty = false;
    bool ReadOnly = false;
    bool IsOutput = false;    // report or log: no lexer, fixed scroll width
    QDateTime LastWriteTime;    // UTC, of the file as this tab last read or wrote it
    qint64 LastWriteSize = -1;  // the file's size then; -1 when not known
    QDateTime ReloadAskedTime;  // the outside change last offered for reload (time and size)
    qint64 ReloadAskedSize = -1;
    QString LineEnd = QStringLiteral("\n");  // what new line breaks are written as: the text's own
    // The editor document that holds the text and its undo history while the tab is open; copies
    // of the record share it. Null until the tab is first shown.
    std::shared_ptr<void> Document;

    // The one rule behind the label mark, its colour and the question on close. The manager
    // applies it to the active tab with the editor's text in place of Text.
    bool IsModified() const { return Dirty && !(SavedText == Text); }
};

#pragma once

#include <QAnyStringView>
#include <QByteArray>
#include <QDateTime>
#include <QLatin1String>
#include <QString>

#include <cstdint>

class Sci;

// The text of a document record. While its tab is shown, the record holds no copy: the text is
// read from the editor when someone asks for it. Otherwise, and in every copy of the record, it
// holds the text itself.
class DocText {
public:
    DocText() = default;
    DocText(const QString& text) : m_text(text) {}
    DocText(const char* text) : m_text(QString::fromUtf8(text)) {}
    DocText(QLatin1String text) : m_text(text) {}
    DocText(const DocText& other) : m_text(other.ToString()) {}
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
    bool operator==(const DocText& other) const { return ToString() == other.ToString(); }
    bool operator==(const QString& text) const { return ToString() == text; }
    bool operator==(const char* text) const { return ToString() == QString::fromUtf8(text); }

    // The editor shows this text from now on; the copy is dropped.
    void Bind(Sci* editor);
    // Takes the editor's text as the record's own, before the editor shows something else.
    void Detach();
    Sci* BoundEditor() const { return m_editor; }

private:
    void Set(const QString& text) {
        m_text = text;
        m_editor = nullptr;
    }

    QString m_text;
    Sci* m_editor = nullptr;
};

// A text kept compactly as UTF-8 that reads as a QString; comparing it with a QString converts nothing.
class Utf8Text {
public:
    Utf8Text() = default;
    Utf8Text(const QString& text) : m_bytes(text.toUtf8()) { Touch(); }
    Utf8Text(const char* text) : m_bytes(text) { Touch(); }
    Utf8Text(QLatin1String text) : Utf8Text(QString(text)) {}
    Utf8Text(const DocText& text) : m_bytes(text.toUtf8()) { Touch(); }
    static Utf8Text FromUtf8(const QByteArray& bytes) {
        Utf8Text t;
        t.m_bytes = bytes;
        t.Touch();
        return t;
    }

    operator QString() const { return QString::fromUtf8(m_bytes); }
    QString ToString() const { return QString::fromUtf8(m_bytes); }
    const QByteArray& Utf8() const { return m_bytes; }
    bool isEmpty() const { return m_bytes.isEmpty(); }
    // Changes whenever the text is replaced.
    std::uint64_t Generation() const { return m_generation; }

    bool operator==(const Utf8Text& other) const { return m_bytes == other.m_bytes; }
    bool operator==(const char* text) const { return m_bytes == QByteArray(text); }
    // A shown text is compared in the editor, without a copy.
    bool operator==(const DocText& text) const;
    bool operator==(const QString& text) const {
        // UTF-8 needs at least one and at most three bytes per UTF-16 unit.
        const qsizetype n = m_bytes.size(), u = text.size();
        if (n < u || n > 3 * u) return n == 0 && u == 0;
        return QAnyStringView::equal(QUtf8StringView(m_bytes), QStringView(text));
    }

private:
    void Touch() {
        static std::uint64_t counter = 0;
        m_generation = ++counter;
    }

    QByteArray m_bytes;
    std::uint64_t m_generation = 0;
};

// One document of a pane. A plain record owned by its tab manager's list.
struct TabInfo {
    QString Title;            // label text before decoration
    QString FilePath;         // normalised path; null or empty for an untitled or generated document
    DocText Text;             // the document text as last stored from the editor (read from it while shown)
    Utf8Text SavedText;       // the text at the last load or save; "" for read-only tabs
    std::int32_t FirstVisibleLine = 0;
    std::int32_t SelectionStart = 0;  // anchor, UTF-8 byte offset
    std::int32_t SelectionEnd = 0;    // caret, UTF-8 byte offset
    bool Dirty = false;
    bool ReadOnly = false;
    bool IsOutput = false;    // report or log: no lexer, fixed scroll width
    QDateTime LastWriteTime;  // UTC, as the file operations last saw it

    // The one rule behind the label mark, its colour and the question on close. The manager
    // applies it to the active tab with the editor's text in place of Text.
    bool IsModified() const { return Dirty && !(SavedText == Text); }
};

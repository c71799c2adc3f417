#pragma once

#include <QByteArray>
#include <QLatin1String>
#include <QString>

#include <cstdint>

class DocText;
class Sci;

// What is kept of a saved text: its UTF-8 length and a 128-bit hash of its bytes, not the text
// itself. Two texts are the same when both agree. What reads an editor's or a document's text is
// defined with the editor (Editor/TextDigestOf.cpp).
class TextDigest {
public:
    TextDigest() { Touch(); }
    TextDigest(const QString& text) : TextDigest(text.toUtf8()) {}
    TextDigest(const char* text) : TextDigest(QByteArray(text)) {}
    TextDigest(QLatin1String text) : TextDigest(QString(text)) {}
    TextDigest(const DocText& text);
    explicit TextDigest(const QByteArray& utf8);
    // The editor's text, read where it lies.
    static TextDigest Of(Sci* editor);
    // A text given in pieces, in order: the same digest as of the whole.
    class Builder {
    public:
        Builder();
        ~Builder();
        Builder(const Builder&) = delete;
        Builder& operator=(const Builder&) = delete;
        void Add(const char* data, qsizetype size);
        TextDigest Finish() const;

    private:
        void* m_state;
        qsizetype m_size = 0;
    };
    // No text: what a document whose file is gone has saved. No text matches it.
    static TextDigest None();
    bool IsNone() const { return m_size < 0; }

    bool isEmpty() const { return m_size == 0; }
    qsizetype Size() const { return m_size; }
    // Changes whenever the text is replaced.
    std::uint64_t Generation() const { return m_generation; }

    bool operator==(const TextDigest& other) const {
        return m_size == other.m_size && m_low == other.m_low && m_high == other.m_high;
    }
    bool operator==(const char* text) const { return *this == TextDigest(text); }
    bool operator==(const QString& text) const;
    // A text an editor or a document holds is hashed there, without a copy.
    bool operator==(const DocText& text) const;

private:
    void Touch();

    qsizetype m_size = 0;
    std::uint64_t m_low = 0;
    std::uint64_t m_high = 0;
    std::uint64_t m_generation = 0;
};

#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <QHash>

#include <vector>

class Sci;

// The words behind the editor's completion list: language keywords and words of the document.
class CompletionWords {
public:
    static const QStringList& VerilogWords();
    static const QStringList& PythonWords();
    // More document words than this make no list: it would take seconds to show and none to read.
    static constexpr int kMaxDocumentWords = 50000;
    // Keywords beginning with `word` (ignoring case) in list order, then the distinct document
    // words of at least three characters that begin with a letter or "_" and with `word`, sorted.
    // Nothing when the document words are more than kMaxDocumentWords.
    static QStringList Candidates(const QString& text, const QString& word, bool python);
    // The same list for an editor's text, read from its bytes in place or from the lists kept for it.
    static QStringList Candidates(Sci* editor, const QString& word, bool python);
    // The sorted distinct document words that begin with `word`, as Candidates lists them.
    static QStringList SortedDocumentWords(QStringList words);
    // The longest beginning all words share, ignoring case, as the first word has it.
    static QString FindCommonPrefix(const QStringList& words);

private:
    static QStringList Listed(const QString& word, bool python, QStringList documentWords);
};

// The document words of one editor that begin with the last few requested words, with their
// number of occurrences. A request not covered by a kept word reads the document's bytes in place
// once; each change then keeps every kept list from the lines it touches.
class CompletionIndex : public QObject {
public:
    // The index of an editor, made on first use and destroyed with the editor.
    static CompletionIndex* For(Sci* editor);
    ~CompletionIndex() override;

    // Distinct document words (letter or "_" first, at least three characters) that begin with
    // `word`, ignoring case; unsorted.
    QStringList Matches(const QString& word);
    // The number of requested words whose lists are kept.
    int KeptCount() const { return int(m_kept.size()); }
    // How often the document has been read for a request.
    int ScanCount() const { return m_scans; }

private:
    struct Kept {
        QString word;
        QHash<QString, int> counts;
        quint64 used = 0;
    };

    explicit CompletionIndex(Sci* editor);
    // The matching words with their counts; it stops past CompletionWords::kMaxDocumentWords of them.
    QHash<QString, int> Scan(const QString& word);
    void OnModified(int position, int type, int length, int linesAdded);
    void CountLines(int first, int last, int delta);

    Sci* m_editor;
    std::vector<Kept> m_kept;
    // The document the kept lists are of, and its length as their notifications tell it.
    long m_document = 0;
    long m_length = 0;
    quint64 m_clock = 0;
    int m_scans = 0;
};

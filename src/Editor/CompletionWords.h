#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <map>

class Sci;

// The words behind the editor's completion list: language keywords and words of the document.
class CompletionWords {
public:
    static const QStringList& VerilogWords();
    static const QStringList& PythonWords();
    // Keywords beginning with `word` (ignoring case) in list order, then the distinct document
    // words of at least three characters that begin with a letter or "_" and with `word`, sorted.
    static QStringList Candidates(const QString& text, const QString& word, bool python);
    // The same list for an editor's text, from the editor's kept word index.
    static QStringList Candidates(Sci* editor, const QString& word, bool python);
    // The sorted distinct document words that begin with `word`, as Candidates lists them.
    static QStringList SortedDocumentWords(QStringList words);
    // The longest beginning all words share, ignoring case, as the first word has it.
    static QString FindCommonPrefix(const QStringList& words);
};

// The distinct document words of one editor with their number of occurrences. Built from the
// whole text on first use, then kept from the lines each change touches: a change costs the
// length of those lines, not of the document.
class CompletionIndex : public QObject {
public:
    // The index of an editor, made on first use and destroyed with the editor.
    static CompletionIndex* For(Sci* editor);
    ~CompletionIndex() override;

    // Distinct document words (letter or "_" first, at least three characters) that begin with
    // `word`, ignoring case; unsorted.
    QStringList Matches(const QString& word);
    bool Built() const { return m_built; }

private:
    explicit CompletionIndex(Sci* editor);
    void Build();
    void Drop();
    void OnModified(int position, int type, int length, int linesAdded);
    void CountLines(int first, int last, int delta);
    void Count(QStringView text, int delta);

    Sci* m_editor;
    bool m_built = false;
    // Key: the case-folded word, U+0000, the word. Keys of one folded prefix lie together.
    std::map<QString, int> m_words;
};

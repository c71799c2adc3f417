#pragma once

#include <QString>
#include <QStringList>

// The words behind the editor's completion list: language keywords and words of the document.
class CompletionWords {
public:
    static const QStringList& VerilogWords();
    static const QStringList& PythonWords();
    // Keywords beginning with `word` (ignoring case) in list order, then the distinct document
    // words of at least three characters that begin with a letter or "_" and with `word`, sorted.
    static QStringList Candidates(const QString& text, const QString& word, bool python);
    // The longest beginning all words share, ignoring case, as the first word has it.
    static QString FindCommonPrefix(const QStringList& words);
};

#include "Editor/CompletionWords.h"

#include <QCollator>
#include <QSet>

#include <algorithm>

namespace {

bool IsWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c.isMark(); }

bool IsWordStart(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_'; }

}  // namespace

const QStringList& CompletionWords::VerilogWords() {
    static const QStringList words = QStringLiteral(
        "always assign begin end case endcase input output inout reg wire logic posedge negedge endmodule if else "
        "for while integer signed unsigned parameter localparam always_ff always_comb always_latch function "
        "endfunction task endtask generate endgenerate genvar initial default enum struct typedef bit int byte "
        "interface endinterface modport package endpackage import packed unique priority automatic rand ref")
        .split(QLatin1Char(' '));
    return words;
}

const QStringList& CompletionWords::PythonWords() {
    static const QStringList words = QStringLiteral(
        "False None True and as assert async await break class continue def del elif else except finally for from "
        "global if import in is lambda nonlocal not or pass raise return try while with yield print range len int "
        "str float list dict set tuple bool type isinstance enumerate zip map filter sorted reversed open super self "
        "abs all any bin chr dir eval format getattr hasattr hex id iter max min next oct ord pow repr round slice "
        "sum vars os sys re json math random datetime collections itertools functools pathlib time property "
        "staticmethod classmethod Exception ValueError TypeError KeyError IndexError AttributeError IOError OSError "
        "StopIteration ImportError")
        .split(QLatin1Char(' '));
    return words;
}

QStringList CompletionWords::Candidates(const QString& text, const QString& word, bool python) {
    QStringList out;
    for (const QString& k : python ? PythonWords() : VerilogWords())
        if (k.startsWith(word, Qt::CaseInsensitive)) out.append(k);

    // One pass over the text: a word is a maximal run of word characters.
    QSet<QString> seen;
    const QChar* data = text.constData();
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        if (!IsWordChar(data[i])) {
            ++i;
            continue;
        }
        const qsizetype start = i;
        while (i < n && IsWordChar(data[i])) ++i;
        const qsizetype len = i - start;
        if (len < 3 || len < word.size() || !IsWordStart(data[start])) continue;
        const QStringView w(data + start, len);
        if (w.startsWith(word, Qt::CaseInsensitive)) seen.insert(w.toString());
    }
    QStringList docWords(seen.begin(), seen.end());
    QCollator collator;
    std::sort(docWords.begin(), docWords.end(), [&](const QString& a, const QString& b) {
        const int c = collator.compare(a, b);
        return c != 0 ? c < 0 : a < b;
    });
    return out + docWords;
}

QString CompletionWords::FindCommonPrefix(const QStringList& words) {
    if (words.isEmpty()) return {};
    QString prefix = words.first();
    for (const QString& w : words) {
        qsizetype k = 0;
        while (k < prefix.size() && k < w.size() && prefix[k].toLower() == w[k].toLower()) ++k;
        prefix.truncate(k);
    }
    return prefix;
}

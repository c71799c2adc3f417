#include "Editor/CompletionWords.h"

#include "Editor/Sci.h"

#include <QCollator>
#include <QLocale>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <vector>

namespace {

bool IsWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c.isMark(); }

bool IsWordStart(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_'; }

// Calls `take` for every document word of `text`: a maximal run of word characters of at least
// three that begins with a letter or "_".
template <class F>
void ForEachWord(QStringView text, F&& take) {
    const QChar* data = text.data();
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        if (!IsWordChar(data[i])) {
            ++i;
            continue;
        }
        const qsizetype start = i;
        while (i < n && IsWordChar(data[i])) ++i;
        if (i - start >= 3 && IsWordStart(data[start])) take(QStringView(data + start, i - start));
    }
}

QString KeyOf(QStringView word) {
    const QString w = word.toString();
    return w.toCaseFolded() + QChar(u'\0') + w;
}

QHash<const Sci*, CompletionIndex*>& Indexes() {
    static QHash<const Sci*, CompletionIndex*> all;
    return all;
}

// Changes larger than this drop the index; the next request builds it again.
constexpr int kLargeChange = 1 << 16;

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
    ForEachWord(text, [&](QStringView w) {
        if (w.size() >= word.size() && w.startsWith(word, Qt::CaseInsensitive)) seen.insert(w.toString());
    });
    return out + SortedDocumentWords(QStringList(seen.begin(), seen.end()));
}

QStringList CompletionWords::Candidates(Sci* editor, const QString& word, bool python) {
    QStringList out;
    for (const QString& k : python ? PythonWords() : VerilogWords())
        if (k.startsWith(word, Qt::CaseInsensitive)) out.append(k);
    if (!editor) return out;
    return out + SortedDocumentWords(CompletionIndex::For(editor)->Matches(word));
}

QStringList CompletionWords::SortedDocumentWords(QStringList words) {
    // Made once per locale: opening a collator costs more than sorting a short list.
    static QCollator collator;
    if (collator.locale() != QLocale()) collator = QCollator();
    std::sort(words.begin(), words.end(), [&](const QString& a, const QString& b) {
        const int c = collator.compare(a, b);
        return c != 0 ? c < 0 : a < b;
    });
    return words;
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

// ---- CompletionIndex

CompletionIndex* CompletionIndex::For(Sci* editor) {
    if (CompletionIndex* index = Indexes().value(editor)) return index;
    return new CompletionIndex(editor);
}

CompletionIndex::CompletionIndex(Sci* editor) : QObject(editor), m_editor(editor) {
    Indexes().insert(editor, this);
    connect(editor, &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int position, int type, const char*, int length, int linesAdded, int, int, int, int, int) {
                OnModified(position, type, length, linesAdded);
            });
}

CompletionIndex::~CompletionIndex() { Indexes().remove(m_editor); }

void CompletionIndex::Drop() {
    m_built = false;
    m_words.clear();
}

void CompletionIndex::Build() {
    Drop();
    // Counted over views of the text: a string is made once per distinct word.
    const QString text = m_editor->Text();
    QHash<QStringView, int> counts;
    ForEachWord(text, [&](QStringView w) { ++counts[w]; });
    std::vector<std::pair<QString, int>> keyed;
    keyed.reserve(size_t(counts.size()));
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) keyed.emplace_back(KeyOf(it.key()), it.value());
    counts.clear();
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [key, n] : keyed) m_words.emplace_hint(m_words.end(), std::move(key), n);
    m_built = true;
}

QStringList CompletionIndex::Matches(const QString& word) {
    if (!m_built) Build();
    QStringList out;
    const QString folded = word.toCaseFolded();
    for (auto it = m_words.lower_bound(folded); it != m_words.end() && it->first.startsWith(folded); ++it) {
        const qsizetype cut = it->first.indexOf(QChar(u'\0'));
        // A word shorter than the typed one cannot begin with it.
        if (cut >= 0 && cut >= word.size()) out.append(it->first.mid(cut + 1));
    }
    return out;
}

void CompletionIndex::OnModified(int position, int type, int length, int linesAdded) {
    if (!m_built) return;
    using SB = QsciScintillaBase;
    if (type & (SB::SC_MOD_BEFOREINSERT | SB::SC_MOD_BEFOREDELETE)) {
        if (length > kLargeChange) {
            Drop();
            return;
        }
        const int first = m_editor->LineFromPosition(position);
        const int last = type & SB::SC_MOD_BEFOREDELETE ? m_editor->LineFromPosition(position + length) : first;
        CountLines(first, last, -1);
    } else if (type & SB::SC_MOD_INSERTTEXT) {
        const int first = m_editor->LineFromPosition(position);
        CountLines(first, first + linesAdded, +1);
    } else if (type & SB::SC_MOD_DELETETEXT) {
        const int first = m_editor->LineFromPosition(position);
        CountLines(first, first, +1);
    }
}

void CompletionIndex::CountLines(int first, int last, int delta) {
    for (int line = first; line <= last; ++line) Count(m_editor->Lines()[line].Text(), delta);
}

void CompletionIndex::Count(QStringView text, int delta) {
    ForEachWord(text, [&](QStringView w) {
        const QString key = KeyOf(w);
        if (delta > 0) {
            ++m_words[key];
            return;
        }
        const auto it = m_words.find(key);
        if (it != m_words.end() && --it->second <= 0) m_words.erase(it);
    });
}

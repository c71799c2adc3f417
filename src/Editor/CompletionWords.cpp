#include "Editor/CompletionWords.h"

#include "Editor/DocumentBytes.h"
#include "Editor/Sci.h"
#include "Text/Utf8Decode.h"

#include <QCollator>
#include <QLocale>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <bitset>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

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

// The reference's match: `w` begins with `word`, ignoring case.
bool Begins(QStringView w, QStringView word) { return w.size() >= word.size() && w.startsWith(word, Qt::CaseInsensitive); }

bool IsAsciiWordChar(unsigned char c) {
    const unsigned char l = c | 0x20;
    return (l >= 'a' && l <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// A character of the UTF-16 text that IsWordChar takes: beyond the first plane a character is a
// surrogate pair, never a word character.
bool IsWordCodePoint(char32_t cp) { return cp <= 0xFFFF && IsWordChar(QChar(char16_t(cp))); }

// The bytes [from, to) as a view; a range across the gap is copied into `spare`.
std::string_view ViewOf(const DocumentBytes& b, qsizetype from, qsizetype to, std::deque<std::string>& spare) {
    if (to <= b.Gap() || from >= b.Gap()) return std::string_view(b.At(from), size_t(to - from));
    std::string& s = spare.emplace_back(b.At(from), size_t(b.Gap() - from));
    s.append(b.At(b.Gap()), size_t(to - b.Gap()));
    return s;
}

int DecodeAt(const DocumentBytes& b, qsizetype i, char32_t& cp) {
    return Utf8Decode::At([&b](qsizetype k) { return b[k]; }, b.Size(), i, cp);
}

// Whether the character ending at byte `i` is a word character.
bool WordCharBefore(const DocumentBytes& b, qsizetype i) {
    if (i <= 0) return false;
    const unsigned char c = b[i - 1];
    if (c < 0x80) return IsAsciiWordChar(c);
    return Utf8Decode::CharBefore([&b](qsizetype k) { return b[k]; }, b.Size(), i, IsWordCodePoint);
}

// The first bytes a counted word can begin with: byte k (k < count) is one of those the word's
// unit k takes, `(b & mask[k]) == value[k]`, or a byte beyond ASCII, which take() compares decoded
// and after which the units no longer line up with the bytes. Byte 0 is always ASCII.
struct Screen {
    int count = 0;
    unsigned char mask[3] = {};
    unsigned char value[3] = {};
};

// The screen for the units' ASCII matches `fits`, or false when a unit's matches are no such pair
// of a byte and its other case (then every start byte is searched by itself).
bool MakeScreen(const std::vector<std::bitset<128>>& fits, const std::string& starts, Screen& out) {
    if (fits.size() < 2 || starts.empty()) return false;
    out.count = int(std::min<size_t>(fits.size(), 3));
    for (int k = 0; k < out.count; ++k) {
        std::vector<int> taken;
        for (int c = 0; c < 128; ++c)
            if (k == 0 ? starts.find(char(c)) != std::string::npos : fits[size_t(k)].test(size_t(c))) taken.push_back(c);
        if (taken.size() == 1) {
            out.mask[k] = 0xFF, out.value[k] = static_cast<unsigned char>(taken[0]);
        } else if (taken.size() == 2 && (taken[0] ^ taken[1]) == 0x20) {
            out.mask[k] = 0xDF, out.value[k] = static_cast<unsigned char>(taken[0] & 0xDF);
        } else if (taken.empty() && k > 0) {
            // Only a byte beyond ASCII can stand here: no ASCII byte equals it.
            out.mask[k] = 0xFF, out.value[k] = 0x80;
        } else {
            return false;
        }
    }
    return true;
}

bool PassesAt(const DocumentBytes& b, qsizetype p, const Screen& s) {
    for (int k = 0; k < s.count; ++k) {
        if (p + k >= b.Size()) return false;
        const unsigned char c = b[p + k];
        if (k > 0 && c >= 0x80) return true;
        if ((c & s.mask[k]) != s.value[k]) return false;
    }
    return true;
}

#if defined(__x86_64__) && defined(__GNUC__)
#define TARVIK_SCREEN_AVX2 1
// The bit mask of the positions [at, at + 32) of `base` that pass the screen.
__attribute__((target("avx2"))) inline unsigned Screened32(const char* base, const __m256i* mask, const __m256i* value) {
    unsigned fit[3], high[3];
    for (int k = 0; k < 3; ++k) {
        const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(base + k));
        fit[k] = unsigned(_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_and_si256(x, mask[k]), value[k])));
        high[k] = unsigned(_mm256_movemask_epi8(x));
    }
    // Unused bytes compare (x & 0) == 0: always a fit.
    return fit[0] & (high[1] | (fit[1] & (fit[2] | high[2])));
}

// The first position in [p, to) that passes, or the first of the last positions it leaves unread.
__attribute__((target("avx2"))) qsizetype NextCandidateAvx2(const char* base, qsizetype p, qsizetype to, const Screen& s) {
    __m256i mask[3], value[3];
    for (int k = 0; k < 3; ++k) {
        mask[k] = _mm256_set1_epi8(char(k < s.count ? s.mask[k] : 0));
        value[k] = _mm256_set1_epi8(char(k < s.count ? s.value[k] : 0));
    }
    for (; p + 64 + 2 <= to; p += 64) {
        const quint64 m = quint64(Screened32(base + p, mask, value)) | (quint64(Screened32(base + p + 32, mask, value)) << 32);
        if (m) return p + __builtin_ctzll(m);
    }
    return p;
}
#endif

// The first position in [from, to) that passes the screen; `to` when none. [from, to) lies on one
// side of the gap.
qsizetype NextCandidate(const DocumentBytes& b, qsizetype from, qsizetype to, const Screen& s) {
    qsizetype p = from;
    const char* base = b.At(from) - from;
#ifdef TARVIK_SCREEN_AVX2
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) {
        p = NextCandidateAvx2(base, p, to, s);
        if (p + 64 + 2 <= to) return p;
    }
#endif
#ifdef __SSE2__
    __m128i mask[3], value[3];
    for (int k = 0; k < 3; ++k) {
        mask[k] = _mm_set1_epi8(char(k < s.count ? s.mask[k] : 0));
        value[k] = _mm_set1_epi8(char(k < s.count ? s.value[k] : 0));
    }
    for (; p + 16 + 2 <= to; p += 16) {
        unsigned fit[3], high[3];
        for (int k = 0; k < 3; ++k) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + p + k));
            fit[k] = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(x, mask[k]), value[k])));
            high[k] = unsigned(_mm_movemask_epi8(x));
        }
        if (const unsigned m = fit[0] & (high[1] | (fit[1] & (fit[2] | high[2])))) return p + __builtin_ctz(m);
    }
#endif
    for (; p < to; ++p)
        if (PassesAt(b, p, s)) return p;
    return to;
}

QHash<const Sci*, CompletionIndex*>& Indexes() {
    static QHash<const Sci*, CompletionIndex*> all;
    return all;
}

// Changes larger than this drop the kept lists; the next request reads the document again.
constexpr int kLargeChange = 1 << 16;
// Lists kept at most, the least recently used dropped first.
constexpr size_t kKeptLists = 4;
// A list of more words than this is not kept.
constexpr qsizetype kKeptWords = CompletionWords::kMaxDocumentWords;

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

QStringList CompletionWords::Listed(const QString& word, bool python, QStringList documentWords) {
    if (documentWords.size() > kMaxDocumentWords) return {};
    QStringList out;
    for (const QString& k : python ? PythonWords() : VerilogWords())
        if (k.startsWith(word, Qt::CaseInsensitive)) out.append(k);
    return out + SortedDocumentWords(std::move(documentWords));
}

QStringList CompletionWords::Candidates(const QString& text, const QString& word, bool python) {
    // One pass over the text: a word is a maximal run of word characters.
    QSet<QString> seen;
    ForEachWord(text, [&](QStringView w) {
        if (w.size() >= word.size() && w.startsWith(word, Qt::CaseInsensitive)) seen.insert(w.toString());
    });
    return Listed(word, python, QStringList(seen.begin(), seen.end()));
}

QStringList CompletionWords::Candidates(Sci* editor, const QString& word, bool python) {
    return Listed(word, python, editor ? CompletionIndex::For(editor)->Matches(word) : QStringList());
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

QHash<QString, int> CompletionIndex::Scan(const QString& word) {
    ++m_scans;
    const DocumentBytes doc(m_editor);
    const qsizetype n = doc.Size();
    const qsizetype units = word.size();
    // For each unit of `word`, the ASCII characters equal to it ignoring case.
    std::vector<std::bitset<128>> fits(static_cast<size_t>(units));
    for (qsizetype u = 0; u < units; ++u) {
        if (word[u].isSurrogate()) continue;
        for (char16_t a = 1; a < 128; ++a)
            if (QStringView(&a, 1).compare(QStringView(word).mid(u, 1), Qt::CaseInsensitive) == 0) fits[size_t(u)].set(a);
    }
    // A document word begins with an ASCII letter or "_": only these bytes can begin a match.
    std::string starts;
    for (int c = 0; c < 128; ++c)
        if (IsWordStart(QChar(char16_t(c))) && (units == 0 || fits[0].test(size_t(c)))) starts += char(c);

    std::unordered_map<std::string_view, int> counts;
    std::deque<std::string> spare;
    // Counts the word beginning at `p` when it is one that can match; returns where to look on.
    // Distinct words known to match already: past the most a list shows, the scan stops.
    qsizetype sure = 0;
    const auto take = [&](qsizetype p) -> qsizetype {
        qsizetype i = p;
        qsizetype u = 0;
        bool checked = true;
        while (i < n) {
            const unsigned char c = doc[i];
            int len = 1;
            if (c < 0x80) {
                if (!IsAsciiWordChar(c)) break;
                if (u < units && !fits[size_t(u)].test(c)) return p + 1;
            } else {
                // Compared below, on the decoded word.
                char32_t cp = 0;
                len = DecodeAt(doc, i, cp);
                if (len == 0 || !IsWordCodePoint(cp)) break;
                if (u < units) checked = false;
            }
            i += len;
            ++u;
        }
        if (u >= 3 && u >= units && !WordCharBefore(doc, p)) {
            int& count = counts[ViewOf(doc, p, i, spare)];
            if (count++ == 0 && checked && ++sure > CompletionWords::kMaxDocumentWords) return n;
        }
        // A start byte inside the run begins no word.
        return std::max(i, p + 1);
    };
    Screen screen;
    if (MakeScreen(fits, starts, screen)) {
        // Whole blocks are screened by the first bytes of the word at once; take() decides each hit.
        for (const auto& [from, to] : {std::pair{qsizetype(0), doc.Gap()}, std::pair{doc.Gap(), n}}) {
            qsizetype p = from;
            while (p < to && sure <= CompletionWords::kMaxDocumentWords) {
                p = NextCandidate(doc, p, to, screen);
                if (p < to) p = take(p);
            }
        }
    } else {
        for (const char c : starts) {
            for (const auto& [from, to] : {std::pair{qsizetype(0), doc.Gap()}, std::pair{doc.Gap(), n}}) {
                qsizetype p = from;
                while (p < to && sure <= CompletionWords::kMaxDocumentWords) {
                    const char* base = doc.At(p);
                    const auto* hit = static_cast<const char*>(std::memchr(base, c, size_t(to - p)));
                    if (!hit) break;
                    p = take(p + (hit - base));
                }
            }
        }
    }

    QHash<QString, int> out;
    out.reserve(qsizetype(counts.size()));
    for (const auto& [bytes, count] : counts) {
        QString w = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
        if (Begins(w, word)) out.insert(std::move(w), count);
    }
    return out;
}

QStringList CompletionIndex::Matches(const QString& word) {
    using SB = QsciScintillaBase;
    // Another document, or a change whose notification did not come, leaves the kept lists behind.
    const long document = m_editor->DF(SB::SCI_GETDOCPOINTER);
    const long length = m_editor->DF(SB::SCI_GETLENGTH);
    if (document != m_document || length != m_length) m_kept.clear();
    m_document = document;
    m_length = length;
    // The kept list of the longest kept word that `word` begins with holds every match.
    Kept* from = nullptr;
    for (Kept& k : m_kept)
        if (Begins(word, k.word) && (!from || k.word.size() > from->word.size())) from = &k;
    QHash<QString, int> scanned;
    if (!from) {
        scanned = Scan(word);
        if (scanned.size() <= kKeptWords) {
            if (m_kept.size() >= kKeptLists)
                m_kept.erase(std::min_element(m_kept.begin(), m_kept.end(),
                                              [](const Kept& a, const Kept& b) { return a.used < b.used; }));
            m_kept.push_back(Kept{word, std::move(scanned)});
            from = &m_kept.back();
        }
    }
    if (from) from->used = ++m_clock;
    const QHash<QString, int>& counts = from ? from->counts : scanned;
    QStringList out;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (Begins(it.key(), word)) out.append(it.key());
    return out;
}

void CompletionIndex::OnModified(int position, int type, int length, int linesAdded) {
    if (m_kept.empty()) return;
    using SB = QsciScintillaBase;
    if (type & (SB::SC_MOD_BEFOREINSERT | SB::SC_MOD_BEFOREDELETE)) {
        if (length > kLargeChange) {
            m_kept.clear();
            return;
        }
        const int first = m_editor->LineFromPosition(position);
        const int last = type & SB::SC_MOD_BEFOREDELETE ? m_editor->LineFromPosition(position + length) : first;
        CountLines(first, last, -1);
    } else if (type & SB::SC_MOD_INSERTTEXT) {
        m_length += length;
        const int first = m_editor->LineFromPosition(position);
        CountLines(first, first + linesAdded, +1);
    } else if (type & SB::SC_MOD_DELETETEXT) {
        m_length -= length;
        const int first = m_editor->LineFromPosition(position);
        CountLines(first, first, +1);
    }
}

void CompletionIndex::CountLines(int first, int last, int delta) {
    for (int line = first; line <= last; ++line) {
        const QString text = m_editor->Lines()[line].Text();
        ForEachWord(text, [&](QStringView w) {
            for (Kept& k : m_kept) {
                if (!Begins(w, k.word)) continue;
                if (delta > 0) {
                    ++k.counts[w.toString()];
                    continue;
                }
                const auto it = k.counts.find(w.toString());
                if (it != k.counts.end() && --it.value() <= 0) k.counts.erase(it);
            }
        });
    }
    // A list grown past the bound is read again when next asked for.
    if (delta > 0)
        m_kept.erase(std::remove_if(m_kept.begin(), m_kept.end(), [](const Kept& k) { return k.counts.size() > kKeptWords; }),
                     m_kept.end());
}

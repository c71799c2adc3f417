/*
 * Answers questions about one source text: which parts are comments, strings or not compiled,
 * where a name stands, which instantiation holds a place. A quick survey of marker characters
 * spares texts without them the full scans; the ranges found then feed the cleaned text, cleaned
 * parts of it and the filter on name places. Of keeps one Scans per long text in a store ordered
 * by last use, and tries to derive a new text's ranges from a recent similar one. A Scans fills
 * its members on demand under its own mutex, so its private steps expect the lock held. A StopWhen
 * on the thread ends long searches early, and place lists or statements cut short that way are not
 * kept.
 */
#include "Hierarchy/TextScans.h"

#include "Text/CondCompAnalyzer.h"
#include "Text/HdlReader.h"
#include "Hierarchy/InstanceSyntax.h"
#include "Hierarchy/WholeWords.h"

#include <QMutexLocker>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <list>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

using QRE = QRegularExpression;

// The store's mutex is taken before that of a Scans: Of calls DeriveFrom and Chars while holding
// it. Calling Of with a Scans locked would reverse that order and could deadlock.
struct Store {
    QMutex mutex;
    std::list<std::shared_ptr<TextScans::Scans>> kept;  // most recently asked first
};

Store& TheStore() {
    static Store s;
    return s;
}

std::atomic<long long> g_cleanings{0};

}  // namespace

namespace {

// Separate bits, so one survey value can tell of several marks at once.
enum : unsigned { kSlash = 1, kQuote = 2, kTick = 4, kSurrogate = 8 };

// Which of the comment mark, '"', "`" and UTF-16 surrogates the text holds, in one pass.
unsigned SurveyOf(const QString& text) {
    const auto* t = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype n = text.size();
    unsigned found = 0;
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i slash = _mm_set1_epi16(HdlReader::kCommentMark), quote = _mm_set1_epi16('"'), tick = _mm_set1_epi16('`');
    // The mask keeps the top five bits, which are alike for the whole range D800 to DFFF: DC00 &
    // F800 gives D800, while E000 stays E000 and does not match.
    const __m128i high = _mm_set1_epi16(static_cast<short>(0xF800)), surrogate = _mm_set1_epi16(static_cast<short>(0xD800));
    __m128i s = _mm_setzero_si128(), q = s, k = s, u = s;
    // Eight UTF-16 units a step, and only while all eight lie inside the text. With 19 characters
    // this covers 0 to 15 and the plain loop below reads 16 to 18.
    for (; i + 8 <= n; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i));
        s = _mm_or_si128(s, _mm_cmpeq_epi16(v, slash));
        q = _mm_or_si128(q, _mm_cmpeq_epi16(v, quote));
        k = _mm_or_si128(k, _mm_cmpeq_epi16(v, tick));
        u = _mm_or_si128(u, _mm_cmpeq_epi16(_mm_and_si128(v, high), surrogate));
    }
    found |= (_mm_movemask_epi8(s) ? kSlash : 0u) | (_mm_movemask_epi8(q) ? kQuote : 0u) |
             (_mm_movemask_epi8(k) ? kTick : 0u) | (_mm_movemask_epi8(u) ? kSurrogate : 0u);
#endif
    for (; i < n; ++i) {
        const char16_t c = t[i];
        found |= (c == char16_t(HdlReader::kCommentMark) ? kSlash : 0u) | (c == u'"' ? kQuote : 0u) | (c == u'`' ? kTick : 0u) |
                 ((c & 0xF800u) == 0xD800u ? kSurrogate : 0u);
    }
    return found;
}

}  // namespace

// Reads the text once and keeps the bits. Callers hold m_mutex, as nothing is locked here.
unsigned TextScans::Scans::Survey() {
    if (!m_survey) m_survey = SurveyOf(m_text);
    return *m_survey;
}

// Call with m_mutex held. A filled m_comments marks the whole reading as done, m_blanked and
// m_enveloped included, so whatever sets it must set the blanked ranges as well.
void TextScans::Scans::FindBlanked() {
    if (m_comments) return;
    m_comments.emplace();
    // Only "/" opens a comment, '"' a string and "`" an envelope.
    if (!(Survey() & (kSlash | kQuote | kTick))) return;
    HdlTextCleaner::FindBlankedRanges(m_text, *m_comments, m_blanked, &m_enveloped);
}

namespace {

// The length of the common start of a and b.
qsizetype CommonStart(const QChar* a, const QChar* b, qsizetype n) {
    qsizetype i = 0;
    // Whole blocks first, then single characters from the first unequal block on. For a difference
    // at 700 the first 512 are skipped at once and the rest are compared one by one.
    for (constexpr qsizetype kBlock = 512; i + kBlock <= n && !memcmp(a + i, b + i, kBlock * sizeof(QChar));) i += kBlock;
    while (i < n && a[i] == b[i]) ++i;
    return i;
}

qsizetype CommonEnd(const QChar* a, qsizetype na, const QChar* b, qsizetype nb, qsizetype n) {
    qsizetype i = 0;
    // The limit n keeps the common end from overlapping the common start, so the caller passes
    // what the start has left over.
    for (constexpr qsizetype kBlock = 512;
         i + kBlock <= n && !memcmp(a + na - i - kBlock, b + nb - i - kBlock, kBlock * sizeof(QChar));)
        i += kBlock;
    while (i < n && a[na - i - 1] == b[nb - i - 1]) ++i;
    return i;
}

// The ranges from index `from` on, moved by `delta`.
void AppendMoved(HdlTextCleaner::Ranges& to, const HdlTextCleaner::Ranges& ranges, size_t from, qsizetype delta) {
    to.reserve(to.size() + (ranges.size() - from));
    for (size_t k = from; k < ranges.size(); ++k) to.emplace_back(ranges[k].first + delta, ranges[k].second + delta);
}

// The first range that ends after `p`.
size_t EndingAfter(const HdlTextCleaner::Ranges& ranges, qsizetype p) {
    // Ranges are half-open and must be sorted by their ends. For [2,5) and [8,10), p = 4 gives
    // index 0, but p = 5 gives index 1, since the first range no longer holds 5. Without such a
    // range the result is the number of ranges.
    return size_t(std::upper_bound(ranges.begin(), ranges.end(), p,
                                   [](qsizetype x, const HdlTextCleaner::Range& r) { return x < r.second; }) -
                  ranges.begin());
}

std::atomic<long long> g_derivations{0};

}  // namespace

// Takes over the blanked ranges of a similar text and reads only around the edit. A false leaves
// this object as it was, and FindBlanked later reads the whole text. Only the old one is locked,
// so this object must not be shared yet; Of calls this before storing it.
bool TextScans::Scans::DeriveFrom(Scans& old) {
    QMutexLocker lock(&old.m_mutex);
    // Only a text already read has ranges to offer, and an envelope in either text rules the
    // derivation out.
    if (!old.m_comments || old.m_enveloped || m_comments) return false;
    const QString& o = old.m_text;
    const QString& t = m_text;
    const qsizetype shorter = std::min(o.size(), t.size());
    // The lengths alone can refuse a pair before any character is compared.
    if (std::max(o.size(), t.size()) - shorter > kDerivedFrom) return false;
    const qsizetype start = CommonStart(o.constData(), t.constData(), shorter);
    // Capping the end by what the start left matters for repeated text: from "aa" to "aaa" the
    // start takes 2, so the end may take 0, giving oldTail 2, tail 3 and delta 1.
    const qsizetype end = CommonEnd(o.constData(), o.size(), t.constData(), t.size(), shorter - start);
    const qsizetype oldTail = o.size() - end, tail = t.size() - end, delta = tail - oldTail;
    // Bounds the changed middle too. Three new characters at 4000 in a text of 10000 usually give
    // start 4000, oldTail 4000, tail 4003 and delta 3, a middle of 3.
    if (std::max(oldTail, tail) - start > kDerivedFrom) return false;
    // A range is read from its first character to two past its last; a position read as code
    // decides from it and the next one. Those read before the first difference are kept; the
    // reading starts again at the first range they do not hold, or right before the difference.
    const HdlTextCleaner::Ranges& was = old.m_blanked;
    // Counts the ranges whose end plus two does not pass the difference. With start 100, a range
    // ending at 98 is kept and one ending at 99 is read again.
    const size_t kept = size_t(std::upper_bound(was.begin(), was.end(), start,
                                                [](qsizetype p, const HdlTextCleaner::Range& r) { return p < r.second + 2; }) -
                               was.begin());
    const qsizetype before = std::max<qsizetype>(start - 1, 0);
    // With start 100, an unkept range [40,120) sends the reading back to 40, so that it begins
    // outside the range; one starting at 150 leaves it at 99.
    const qsizetype from = kept < was.size() ? std::min(was[kept].first, before) : before;
    HdlTextCleaner::Ranges comments(old.m_comments->begin(),
                                    old.m_comments->begin() + qsizetype(EndingAfter(*old.m_comments, start)));
    // The comments kept are those of the blanked ranges kept.
    while (!comments.empty() && comments.back().second + 2 > start) comments.pop_back();
    HdlTextCleaner::Ranges blanked(was.begin(), was.begin() + qsizetype(kept));
    // Where both read code at the same place of the common end, the rest reads alike.
    const auto codeInOld = [&](qsizetype p) {
        // Subtracting delta turns a place of the new text into its place in the old one. It is
        // code when no range covers it; a range that starts exactly there still counts as code,
        // because it has not been entered yet.
        const size_t k = EndingAfter(was, p - delta);
        return k == was.size() || was[k].first >= p - delta;
    };
    bool enveloped = false;
    const qsizetype agreed =
        HdlTextCleaner::FindBlankedRangesFrom(t, from, tail, codeInOld, comments, blanked, &enveloped);
    // Nothing has been stored in the members yet, so giving up here needs no undoing.
    if (enveloped) return false;
    if (agreed < t.size()) {
        // From the agreed place on, the old ranges hold again, only shifted: with delta 3,
        // [5000,5040) becomes [5003,5043). If the reading ran to the end of the text, nothing is
        // left to append.
        AppendMoved(blanked, was, EndingAfter(was, agreed - delta), delta);
        AppendMoved(comments, *old.m_comments, EndingAfter(*old.m_comments, agreed - delta), delta);
    }
    m_comments = std::move(comments);
    m_blanked = std::move(blanked);
    ++g_derivations;
    return true;
}

void TextScans::Scans::FindUncompiled() {
    // Call with m_mutex held. Without a "`" there can be no compiler directive, so the answer is
    // an empty list and no scan.
    if (m_uncompiled) return;
    m_uncompiled = (Survey() & kTick) ? HdlTextCleaner::FindUncompiledRanges(m_text) : HdlTextCleaner::Ranges();
}

// The reference outlives the lock. That works because the ranges are filled once and not replaced,
// so it holds as long as this Scans does; callers should keep the shared pointer from Of
// meanwhile.
const HdlTextCleaner::Ranges& TextScans::Scans::Comments() {
    QMutexLocker lock(&m_mutex);
    FindBlanked();
    return *m_comments;
}

const HdlTextCleaner::Ranges& TextScans::Scans::Strings() {
    QMutexLocker lock(&m_mutex);
    if (!m_strings)
        m_strings = (Survey() & (kQuote | kTick)) ? HdlTextCleaner::FindStringRanges(m_text) : HdlTextCleaner::Ranges();
    return *m_strings;
}

const HdlTextCleaner::Ranges& TextScans::Scans::Uncompiled() {
    QMutexLocker lock(&m_mutex);
    FindUncompiled();
    return *m_uncompiled;
}

// The cleaned text has the same length as the original, so a position found in one is valid in the
// other. It is built once and the reference stays good for the life of this Scans.
const QString& TextScans::Scans::Clean() {
    QMutexLocker lock(&m_mutex);
    if (!m_clean) {
        // HdlTextCleaner::CleanCompiled from the ranges, which are kept for other questions.
        FindBlanked();
        FindUncompiled();
        QString clean = m_text;
        // Calling data() gives the copy a buffer of its own, which leaves m_text unchanged. With
        // nothing to erase that is skipped, and both strings share their characters.
        if (!clean.isEmpty() && (!m_blanked.empty() || !m_uncompiled->empty())) {
            QChar* chars = clean.data();
            for (const auto& ranges : {&m_blanked, &*m_uncompiled})
                for (const HdlTextCleaner::Range& r : *ranges) HdlTextCleaner::Erase(chars, r.first, r.second);
        }
        m_clean = std::move(clean);
        ++g_cleanings;
    }
    return *m_clean;
}

namespace {

// Whether [from, to) meets a range of the sorted, disjoint `ranges`.
bool Meets(const HdlTextCleaner::Ranges& ranges, qsizetype from, qsizetype to) {
    // The search skips the ranges that end at or before `from`: [2,5) meets [4,6) but not [5,6).
    const auto it = std::upper_bound(ranges.begin(), ranges.end(), from,
                                     [](qsizetype p, const HdlTextCleaner::Range& r) { return p < r.second; });
    // An empty range covers no character, so it is passed over and the next one is tried.
    for (auto r = it; r != ranges.end() && r->first < to; ++r)
        if (r->first < r->second) return true;
    return false;
}

}  // namespace

// A search that was stopped can also answer false, so a caller that cares must ask Stopped().
bool TextScans::Scans::Shows(const QString& name) { return !Shown(name).empty(); }

namespace {

// The partner of the bracket `open` at `at`, or -1.
qsizetype Partner(const QString& text, qsizetype at, QChar open, QChar close) {
    // Expects `open` at `at`, and counts only this one kind of bracket. In "(a(b)c)" from 0 the
    // depth goes 1, 2, 1, 0 and the result is 6. Callers pass cleaned text, so brackets in
    // comments do not disturb the count.
    int depth = 0;
    for (qsizetype i = at; i < text.size(); ++i) {
        if (text[i] == open) ++depth;
        else if (text[i] == close && --depth == 0) return i;
    }
    return -1;
}

qsizetype SkipBlanks(const QString& text, qsizetype i) {
    while (i < text.size() && text[i].isSpace()) ++i;
    return i;
}

// The end of the name (a word, or an escaped name up to a blank) at `i`; `i` for none.
qsizetype NameEnd(const QString& text, qsizetype i) {
    if (i >= text.size()) return i;
    qsizetype j = i;
    if (text[i] == u'\\') {
        while (j < text.size() && !text[j].isSpace()) ++j;
        // A lone backslash is no name. An escaped name keeps its backslash and runs to the next
        // blank, whatever characters it holds.
        return j > i + 1 ? j : i;
    }
    if (!text[i].isLetter() && text[i] != u'_') return i;
    while (j < text.size() && (text[j].isLetterOrNumber() || text[j].isMark() || text[j] == u'_' || text[j] == u'$')) ++j;
    return j;
}

}  // namespace

namespace {

const QRE& HeadPattern() {
    // Captures the type (1), a parenthesised parameter list (2), the name (3) and the opening
    // bracket (4): "fifo #(.W(8)) u_f (" gives fifo, (.W(8)), u_f and the last bracket. Group 2
    // calls itself for nested brackets, and the possessive quantifiers stop it from retrying long
    // runs. The lookbehind with the sign lets a bare value such as 1e-3 match whole.
    static const QRE head(
        QStringLiteral(R"((?<![\w$\\])([A-Za-z_][\w$]*+|\\\S++))"
                       R"((?:\s*+#\s*+(?:(\((?:[^()]++|(?-1))*+\))|[\w'.]++(?:(?<=[eE])[+-]\d++)?(?:::\w++)*+)\s*+|\s++))"
                       R"(([A-Za-z_][\w$]*+|\\\S++)\s*+(?:\[[^\]]*\]\s*+)*+(\())"),
        QRE::UseUnicodePropertiesOption);
    return head;
}

// The parts of one instantiation («type», «#(…)» or «#value», «name», array ranges, «(») may stand
// on separate lines with comments between them; the cleaned text has blanks there. It begins a
// module item, and neither its type (but a gate's) nor its name is a reserved word: «else if (»,
// «unique case (», «assert property (», «begin : lbl task_call (», «function my_t f (» are none.
// «, name (…)» after its connections is another instance of the same statement.
// One step of the scan of the cleaned `text` from `from`: the instantiations of the next
// candidate go to `out`; returns where the scan goes on, or -1 after the last.
qsizetype NextInstantiations(const QString& text, qsizetype from, std::vector<TextScans::Instantiation>& out) {
    const QRegularExpressionMatch m = HeadPattern().match(text, from);
    if (!m.hasMatch()) return -1;
    const qsizetype typeStart = m.capturedStart(1);
    const QStringView type = m.capturedView(1);
    // Refused, its name may still begin one.
    qsizetype next = m.capturedStart(3);
    // A macro as type starts one character earlier, at its "`", and it is that mark which must
    // open the item.
    const qsizetype itemAt = typeStart > 0 && text[typeStart - 1] == u'`' ? typeStart - 1 : typeStart;
    if ((InstanceSyntax::IsReserved(type) && !InstanceSyntax::IsGate(type)) ||
        InstanceSyntax::IsReserved(m.capturedView(3)) || !InstanceSyntax::OpensItem(text, itemAt))
        return next;
    qsizetype open = m.capturedStart(4);
    qsizetype close = Partner(text, open, u'(', u')');
    // An unclosed list yields no instantiation, and the scan goes on from the name.
    if (close < 0) return next;
    for (;;) {
        // The list is stored without its brackets, the end exclusive. "m a (x), b (y);" gives two
        // entries with type [0,1) and lists [5,6) and [12,13), and the scan goes on at 14. The
        // shared type start is what ties the instances of a statement together.
        out.push_back(TextScans::Instantiation{typeStart, m.capturedEnd(1), open + 1, close});
        next = close + 1;
        qsizetype i = SkipBlanks(text, close + 1);
        if (i >= text.size() || text[i] != u',') break;
        i = SkipBlanks(text, i + 1);
        const qsizetype nameEnd = NameEnd(text, i);
        // What follows the comma is no further instance; those already stored remain.
        if (nameEnd == i || InstanceSyntax::IsReserved(QStringView(text).mid(i, nameEnd - i))) break;
        i = SkipBlanks(text, nameEnd);
        while (i < text.size() && text[i] == u'[') {
            const qsizetype end = Partner(text, i, u'[', u']');
            // Leaves only the inner loop. The place still stands on the "[", so the test for "("
            // below ends the list as well.
            if (end < 0) break;
            i = SkipBlanks(text, end + 1);
        }
        if (i >= text.size() || text[i] != u'(') break;
        const qsizetype after = Partner(text, i, u'(', u')');
        if (after < 0) break;
        open = i;
        close = after;
    }
    return next;
}

// A «;» at `p` stands inside an escaped name: a «\» opens the run of non-blanks that holds it.
bool InEscapedName(const QString& text, qsizetype p) {
    // Verilog ends an escaped name only at white space, so in "\a;b " the ";" belongs to the name
    // and ends no statement.
    for (qsizetype i = p - 1; i >= 0 && !text[i].isSpace(); --i)
        if (text[i] == u'\\') return true;
    return false;
}

// The places of `word` in `text`, compared as spelled, overlapping ones too; nothing when stopped.
std::vector<qsizetype> FindPlaces(const QString& text, const QString& word) {
    // Overlapping hits count: "aa" stands in "aaa" at 0 and 1. Hits are not checked for word
    // boundaries or comments; Shown does that.
    std::vector<qsizetype> out;
    const auto* t = reinterpret_cast<const char16_t*>(text.constData());
    const auto* w = reinterpret_cast<const char16_t*>(word.constData());
    const qsizetype n = text.size(), len = word.size();
    if (len == 0 || n < len) return out;
    const char16_t first = w[0], last = w[len - 1];
    const auto same = [&](qsizetype i) {
        return t[i + len - 1] == last && std::memcmp(t + i, w, size_t(len) * sizeof(char16_t)) == 0;
    };
    constexpr qsizetype kChunk = qsizetype(1) << 20;  // characters between two looks at the stop flag
    // A text of 10 characters and a word of 3 give 8 starts, 0 to 7. The early return above keeps
    // this at 1 or more.
    const qsizetype end = n - len + 1;                 // the places a hit may start
    for (qsizetype chunk = 0; chunk < end; chunk += kChunk) {
        if (TextScans::Stopped()) return {};
        const qsizetype to = std::min(end, chunk + kChunk);
        qsizetype i = chunk;
#if defined(__SSE2__)
        // Eight places at a time, by their first and last characters.
        const __m128i f = _mm_set1_epi16(static_cast<short>(first)), l = _mm_set1_epi16(static_cast<short>(last));
        // The second load reads up to i + len + 6. As i + 8 is at most n - len + 1, that is at
        // most n - 1, inside the text.
        for (; i + 8 <= to; i += 8) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i + len - 1));
            // The byte mask has two bits per character. A hit in the fourth one sets bits 6 and 7:
            // the lowest is 6, half of it is offset 3, and both bits are cleared before the next
            // look.
            unsigned mask = unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi16(a, f), _mm_cmpeq_epi16(b, l))));
            while (mask) {
                const int bit = __builtin_ctz(mask);
                if (same(i + bit / 2)) out.push_back(i + bit / 2);
                mask &= ~(3u << bit);
            }
        }
#endif
        for (; i < to; ++i)
            if (t[i] == first && same(i)) out.push_back(i);
    }
    return out;
}

std::atomic<long long> g_stopChecks{0};
// Each thread has its own innermost StopWhen, so stopping one thread's queries leaves the others
// running.
thread_local TextScans::StopWhen* t_stop = nullptr;

}  // namespace

// Scans only as far as the index asked for and resumes at m_from next time. No value means either
// that the text has no such instantiation or that the scan was stopped.
std::optional<TextScans::Instantiation> TextScans::Scans::InstantiationAt(size_t index) {
    // Clean() takes the mutex itself, so it must come before the lock below.
    const QString& text = Clean();
    QMutexLocker lock(&m_mutex);
    while (index >= m_found.size() && !m_allFound && !Stopped()) {
        const qsizetype next = (m_from == 0 && !text.contains(u'(')) ? -1 : NextInstantiations(text, m_from, m_found);
        if (next < 0) {
            m_allFound = true;
            break;
        }
        m_from = next;
    }
    if (index >= m_found.size()) return std::nullopt;
    return m_found[index];
}

// Gives the raw hits in the text, comments and parts of longer words included. The shared pointer
// keeps a list alive for its reader even after it drops out of the cache.
std::shared_ptr<const std::vector<qsizetype>> TextScans::Scans::Places(const QString& name) {
    {
        QMutexLocker lock(&m_mutex);
        for (auto it = m_places.begin(); it != m_places.end(); ++it)
            if (it->first == name) {
                // Moves the name to the front, so the last entry is the one asked for longest ago
                // and the first to be dropped.
                std::rotate(m_places.begin(), it, it + 1);
                return m_places.front().second;
            }
    }
    // Runs without the lock, so a long search does not hold up other threads asking about this
    // text.
    auto found = std::make_shared<const std::vector<qsizetype>>(FindPlaces(m_text, name));
    // A stopped search may have come back empty; kept, it would later pass for the true answer.
    if (Stopped()) return found;
    QMutexLocker lock(&m_mutex);
    constexpr size_t kNames = 16;
    if (m_places.size() >= kNames) m_places.pop_back();
    m_places.insert(m_places.begin(), {QString(name.constData(), name.size()), found});
    return found;
}

// Call with m_mutex held. The uncompiled ranges are worked out only if comments and strings do not
// settle the question.
bool TextScans::Scans::BlankedLocked(qsizetype from, qsizetype to) {
    FindBlanked();
    if (Meets(m_blanked, from, to)) return true;
    FindUncompiled();
    return Meets(*m_uncompiled, from, to);
}

bool TextScans::Scans::Blanked(qsizetype from, qsizetype to) {
    QMutexLocker lock(&m_mutex);
    return BlankedLocked(from, to);
}

std::vector<qsizetype> TextScans::Scans::Shown(const QString& name) {
    std::vector<qsizetype> out;
    if (name.isEmpty()) return out;
    // Blanking a comment can create the very blanks such a name holds, which the raw text would
    // not show. These names are therefore sought in the cleaned text.
    if (name.contains(u' ') || name.contains(u'\r') || name.contains(u'\n')) {
        WholeWords::ForEachExact(Clean(), name, [&](qsizetype pos) {
            out.push_back(pos);
            return true;
        });
        return out;
    }
    const std::shared_ptr<const std::vector<qsizetype>> places = Places(name);
    QMutexLocker lock(&m_mutex);
    const qsizetype len = name.size();
    // With the cleaned text at hand its characters decide directly; otherwise the ranges are
    // asked, which spares cleaning the whole text for one name.
    if (m_clean) {
        const QString& clean = *m_clean;
        const auto apart = [&](qsizetype i) { return i < 0 || i >= clean.size() || !CondCompAnalyzer::IsIdentChar(clean[i]); };
        for (const qsizetype p : *places)
            if (QStringView(clean).mid(p, len) == name && apart(p - 1) && apart(p + len)) out.push_back(p);
        return out;
    }
    const QStringView text(m_text);
    const auto apart = [&](qsizetype i) {
        // An identifier character that is blanked separates words just as the blank in its place
        // would, so both ways give the same places.
        return i < 0 || i >= text.size() || !CondCompAnalyzer::IsIdentChar(text[i]) || BlankedLocked(i, i + 1);
    };
    for (const qsizetype p : *places) {
        if ((out.size() & 255) == 0 && Stopped()) return {};
        if (!BlankedLocked(p, p + len) && apart(p - 1) && apart(p + len)) out.push_back(p);
    }
    return out;
}

// Equals the same stretch of Clean() without cleaning the rest. Limits outside the text are pulled
// in, and a `to` before `from` gives an empty part.
QString TextScans::Scans::CleanPart(qsizetype from, qsizetype to) {
    QMutexLocker lock(&m_mutex);
    from = std::clamp<qsizetype>(from, 0, m_text.size());
    to = std::clamp<qsizetype>(to, from, m_text.size());
    if (m_clean) return m_clean->mid(from, to - from);
    FindBlanked();
    FindUncompiled();
    QString part = m_text.mid(from, to - from);
    QChar* chars = part.data();
    for (const auto* ranges : {&m_blanked, &*m_uncompiled}) {
        const auto it = std::upper_bound(ranges->begin(), ranges->end(), from,
                                         [](qsizetype p, const HdlTextCleaner::Range& r) { return p < r.second; });
        // Ranges are cut to the part and made relative to it: for the part from 100 to 200, the
        // range [90,110) erases 0 to 10.
        for (auto r = it; r != ranges->end() && r->first < to; ++r)
            HdlTextCleaner::Erase(chars, std::max(r->first, from) - from, std::min(r->second, to) - from);
    }
    return part;
}

// Finds the statement around `at` by its semicolons, then cleans and scans only that stretch
// instead of the whole text. A place counts as held when it lies between the brackets of a
// connection list, not on the type or name.
std::optional<TextScans::Instantiation> TextScans::Scans::InstantiationHolding(qsizetype at) {
    const qsizetype n = m_text.size();
    if (at < 0 || at >= n) return std::nullopt;
    const auto holding = [at](const std::vector<Instantiation>& found) -> std::optional<Instantiation> {
        for (const Instantiation& r : found) {
            if (r.TypeStart > at) break;
            if (r.ListStart <= at && at < r.ListEnd) return r;
        }
        return std::nullopt;
    };
    {
        // The places of a name follow each other: the statement read last often holds the next.
        QMutexLocker lock(&m_mutex);
        // The kept statement answers for each place in it, also when it holds no instantiation.
        if (m_statementFrom <= at && at < m_statementTo) return holding(m_statement);
    }
    // Locks through Blanked, so it must run with the mutex free. A ";" in a comment, a string,
    // uncompiled text or an escaped name does not end a statement.
    const auto bounds = [&](qsizetype p) { return !Blanked(p, p + 1) && !InEscapedName(m_text, p); };
    // To lastIndexOf a start of -1 means the last character, so place 0 has to be handled apart,
    // here and in the loop below.
    qsizetype before = at > 0 ? m_text.lastIndexOf(u';', at - 1) : -1;
    while (before >= 0 && !bounds(before)) {
        if (Stopped()) return std::nullopt;
        before = before > 0 ? m_text.lastIndexOf(u';', before - 1) : -1;
    }
    qsizetype after = m_text.indexOf(u';', at);
    while (after >= 0 && !bounds(after)) {
        if (Stopped()) return std::nullopt;
        after = m_text.indexOf(u';', after + 1);
    }
    // The part begins with the ";" before the statement, so that the check for an item's start can
    // see it, and ends after the closing one.
    const qsizetype from = std::max<qsizetype>(before, 0), to = after < 0 ? n : after + 1;
    const QString part = CleanPart(from, to);
    std::vector<Instantiation> found;
    // Starts behind the leading ";" if there is one, else at the start of the text.
    for (qsizetype next = before < 0 ? 0 : 1; next >= 0;) {
        if (Stopped()) return std::nullopt;
        if (before < 0 && next == 0 && !part.contains(u'(')) break;
        next = NextInstantiations(part, next, found);
    }
    // Back to places in the whole text. For "a; m u (x);" and the x at 8 the part starts at 1:
    // type [2,3) and list [7,8) become [3,4) and [8,9), which holds 8.
    for (Instantiation& r : found) r = Instantiation{r.TypeStart + from, r.TypeEnd + from, r.ListStart + from, r.ListEnd + from};
    const std::optional<Instantiation> held = holding(found);
    QMutexLocker lock(&m_mutex);
    // The preceding ";" belongs to the statement before, so the kept stretch starts one further
    // on.
    m_statementFrom = before + 1;
    m_statementTo = to;
    m_statement = std::move(found);
    return held;
}

// Call with m_mutex held. A text without surrogates is valid at once.
bool TextScans::Scans::ValidUtf16() {
    if (m_valid) return *m_valid;
    const auto* t = reinterpret_cast<const char16_t*>(m_text.constData());
    const qsizetype n = m_text.size();
    bool valid = true;
    if (Survey() & kSurrogate)
        for (qsizetype i = 0; i < n && valid; ++i) {
            if ((t[i] & 0xF800u) != 0xD800u) continue;
            // A high surrogate must be followed by a low one, and the pair is then stepped over:
            // D83D DE00 passes, a DE00 on its own fails.
            valid = (t[i] & 0xFC00u) == 0xD800u && i + 1 < n && (t[i + 1] & 0xFC00u) == 0xDC00u;
            ++i;
        }
    m_valid = valid;
    return valid;
}

// Matches the original text, comments included, and only at `at` itself. The lock covers just the
// validity check, not the match.
QRegularExpressionMatch TextScans::Scans::MatchAt(const QRegularExpression& re, qsizetype at) {
    bool valid;
    {
        QMutexLocker lock(&m_mutex);
        valid = ValidUtf16();
    }
    // A valid text needs no check of the whole text at every match.
    QRegularExpression::MatchOptions options = QRegularExpression::AnchorAtOffsetMatchOption;
    // Skipping the check on an invalid string is undefined in Qt, so the option is set only after
    // the text has proved valid.
    if (valid) options |= QRegularExpression::DontCheckSubjectStringMatchOption;
    return re.match(m_text, at, QRegularExpression::NormalMatch, options);
}

// These nest: the newest on a thread is the only one asked, and its end restores the outer one.
// They must therefore end in reverse order, on the thread that made them.
TextScans::StopWhen::StopWhen(std::function<bool()> stopped) : m_stopped(std::move(stopped)), m_outer(t_stop) {
    t_stop = this;
}

TextScans::StopWhen::~StopWhen() { t_stop = m_outer; }

bool TextScans::Stopped() {
    StopWhen* s = t_stop;
    if (!s) return false;
    // Once the function has said yes, the answer sticks and it is not called again, so all later
    // steps of the query see the same stop.
    if (!s->m_seen && s->m_stopped) {
        ++g_stopChecks;
        s->m_seen = s->m_stopped();
    }
    return s->m_seen;
}

long long TextScans::StopChecks() { return g_stopChecks.load(); }

// No value means that nothing is kept, which differs from a kept answer that is empty.
std::optional<QString> TextScans::Scans::Answer(int query, const QString& name) {
    QMutexLocker lock(&m_mutex);
    const auto it = m_answers.constFind(qMakePair(query, name));
    if (it == m_answers.cend()) return std::nullopt;
    return *it;
}

void TextScans::Scans::Keep(int query, const QString& name, const QString& answer) {
    QMutexLocker lock(&m_mutex);
    // At 1024 answers the whole table is dropped rather than single entries; an answer lost this
    // way has only to be worked out again.
    if (m_answers.size() >= 1024) m_answers.clear();
    // A name of its own: one that only views another text would not outlive it.
    m_answers.insert(qMakePair(query, QString(name.constData(), name.size())), answer);
}

// Counts the text and its cleaned copy for the store's budget; ranges, places and answers are left
// out.
qsizetype TextScans::Scans::Chars() const {
    QMutexLocker lock(&m_mutex);
    return m_text.size() + (m_clean ? m_clean->size() : 0);
}

std::shared_ptr<TextScans::Scans> TextScans::Of(const QString& text) {
    // Short texts bypass the store, so each call makes a new Scans and nothing is shared between
    // calls.
    if (text.size() < kKeptFrom) return std::make_shared<Scans>(text);
    Store& s = TheStore();
    QMutexLocker lock(&s.mutex);
    for (auto it = s.kept.begin(); it != s.kept.end(); ++it) {
        const QString& held = (*it)->Text();
        // Compares the buffer and the length, not the characters, so a lookup costs the same for
        // any size. An equal text in another buffer gets a Scans of its own.
        if (held.constData() == text.constData() && held.size() == text.size()) {
            s.kept.splice(s.kept.begin(), s.kept, it);
            return s.kept.front();
        }
    }
    auto made = std::make_shared<Scans>(text);
    // A text edited from one asked about before reads as that one outside the edit.
    int tried = 0;
    // Tries at most the four most recently asked texts, as each try may compare long stretches.
    for (auto it = s.kept.begin(); it != s.kept.end() && tried < 4; ++it, ++tried)
        if (made->DeriveFrom(**it)) break;
    s.kept.push_front(std::move(made));
    qsizetype chars = 0;
    size_t count = 0;
    for (auto it = s.kept.begin(); it != s.kept.end();) {
        const qsizetype more = (*it)->Chars();
        // The newest text stays even if it alone exceeds the budget. One that does not fit is
        // dropped, while a smaller one after it may still stay. Callers holding a dropped Scans
        // can go on using it.
        if (count > 0 && (chars + more > kBudgetChars || count >= kTexts)) {
            it = s.kept.erase(it);
            continue;
        }
        chars += more;
        ++count;
        ++it;
    }
    return s.kept.front();
}

long long TextScans::Cleanings() { return g_cleanings.load(); }

long long TextScans::Derivations() { return g_derivations.load(); }

void TextScans::Clear() {
    Store& s = TheStore();
    QMutexLocker lock(&s.mutex);
    // Lets go of the store's share only: a Scans still held elsewhere lives on, and the counters
    // keep their values.
    s.kept.clear();
}

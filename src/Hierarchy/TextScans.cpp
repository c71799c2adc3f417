#include "Hierarchy/TextScans.h"

#include "Editor/CondCompAnalyzer.h"
#include "Hierarchy/InstanceSyntax.h"
#include "Hierarchy/WholeWords.h"

#include <QMutexLocker>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <list>

namespace {

using QRE = QRegularExpression;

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

void TextScans::Scans::FindBlanked() {
    if (m_comments) return;
    m_comments.emplace();
    HdlTextCleaner::FindBlankedRanges(m_text, *m_comments, m_blanked, &m_enveloped);
}

namespace {

// The length of the common start of a and b.
qsizetype CommonStart(const QChar* a, const QChar* b, qsizetype n) {
    qsizetype i = 0;
    for (constexpr qsizetype kBlock = 512; i + kBlock <= n && !memcmp(a + i, b + i, kBlock * sizeof(QChar));) i += kBlock;
    while (i < n && a[i] == b[i]) ++i;
    return i;
}

qsizetype CommonEnd(const QChar* a, qsizetype na, const QChar* b, qsizetype nb, qsizetype n) {
    qsizetype i = 0;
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
    return size_t(std::upper_bound(ranges.begin(), ranges.end(), p,
                                   [](qsizetype x, const HdlTextCleaner::Range& r) { return x < r.second; }) -
                  ranges.begin());
}

std::atomic<long long> g_derivations{0};

}  // namespace

bool TextScans::Scans::DeriveFrom(Scans& old) {
    QMutexLocker lock(&old.m_mutex);
    if (!old.m_comments || old.m_enveloped || m_comments) return false;
    const QString& o = old.m_text;
    const QString& t = m_text;
    const qsizetype shorter = std::min(o.size(), t.size());
    if (std::max(o.size(), t.size()) - shorter > kDerivedFrom) return false;
    const qsizetype start = CommonStart(o.constData(), t.constData(), shorter);
    const qsizetype end = CommonEnd(o.constData(), o.size(), t.constData(), t.size(), shorter - start);
    const qsizetype oldTail = o.size() - end, tail = t.size() - end, delta = tail - oldTail;
    if (std::max(oldTail, tail) - start > kDerivedFrom) return false;
    // A range is read from its first character to two past its last; a position read as code
    // decides from it and the next one. Those read before the first difference are kept; the
    // reading starts again at the first range they do not hold, or right before the difference.
    const HdlTextCleaner::Ranges& was = old.m_blanked;
    const size_t kept = size_t(std::upper_bound(was.begin(), was.end(), start,
                                                [](qsizetype p, const HdlTextCleaner::Range& r) { return p < r.second + 2; }) -
                               was.begin());
    const qsizetype before = std::max<qsizetype>(start - 1, 0);
    const qsizetype from = kept < was.size() ? std::min(was[kept].first, before) : before;
    HdlTextCleaner::Ranges comments(old.m_comments->begin(),
                                    old.m_comments->begin() + qsizetype(EndingAfter(*old.m_comments, start)));
    // The comments kept are those of the blanked ranges kept.
    while (!comments.empty() && comments.back().second + 2 > start) comments.pop_back();
    HdlTextCleaner::Ranges blanked(was.begin(), was.begin() + qsizetype(kept));
    // Where both read code at the same place of the common end, the rest reads alike.
    const auto codeInOld = [&](qsizetype p) {
        const size_t k = EndingAfter(was, p - delta);
        return k == was.size() || was[k].first >= p - delta;
    };
    bool enveloped = false;
    const qsizetype agreed =
        HdlTextCleaner::FindBlankedRangesFrom(t, from, tail, codeInOld, comments, blanked, &enveloped);
    if (enveloped) return false;
    if (agreed < t.size()) {
        AppendMoved(blanked, was, EndingAfter(was, agreed - delta), delta);
        AppendMoved(comments, *old.m_comments, EndingAfter(*old.m_comments, agreed - delta), delta);
    }
    m_comments = std::move(comments);
    m_blanked = std::move(blanked);
    ++g_derivations;
    return true;
}

void TextScans::Scans::FindUncompiled() {
    if (!m_uncompiled) m_uncompiled = HdlTextCleaner::FindUncompiledRanges(m_text);
}

const HdlTextCleaner::Ranges& TextScans::Scans::Comments() {
    QMutexLocker lock(&m_mutex);
    FindBlanked();
    return *m_comments;
}

const HdlTextCleaner::Ranges& TextScans::Scans::Strings() {
    QMutexLocker lock(&m_mutex);
    if (!m_strings) m_strings = HdlTextCleaner::FindStringRanges(m_text);
    return *m_strings;
}

const HdlTextCleaner::Ranges& TextScans::Scans::Uncompiled() {
    QMutexLocker lock(&m_mutex);
    FindUncompiled();
    return *m_uncompiled;
}

const QString& TextScans::Scans::Clean() {
    QMutexLocker lock(&m_mutex);
    if (!m_clean) {
        // HdlTextCleaner::CleanCompiled from the ranges, which are kept for other questions.
        FindBlanked();
        FindUncompiled();
        QString clean = m_text;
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
    const auto it = std::upper_bound(ranges.begin(), ranges.end(), from,
                                     [](qsizetype p, const HdlTextCleaner::Range& r) { return p < r.second; });
    for (auto r = it; r != ranges.end() && r->first < to; ++r)
        if (r->first < r->second) return true;
    return false;
}

}  // namespace

bool TextScans::Scans::Shows(const QString& name) {
    const auto inClean = [&](const QString& clean) {
        bool found = false;
        WholeWords::ForEachExact(clean, name, [&](qsizetype) { return !(found = true); });
        return found;
    };
    QMutexLocker lock(&m_mutex);
    if (name.isEmpty()) return false;
    if (m_clean) return inClean(*m_clean);
    // The cleaning writes blanks and keeps line ends: a name holding neither stands in the cleaned
    // text just where it stands in the text with none of its characters blanked, and a character
    // beside it reads as blank there when it is blanked.
    if (name.contains(u' ') || name.contains(u'\r') || name.contains(u'\n')) {
        lock.unlock();
        return inClean(Clean());
    }
    FindBlanked();
    const QStringView text(m_text);
    const auto blanked = [&](qsizetype from, qsizetype to) {
        if (Meets(m_blanked, from, to)) return true;
        FindUncompiled();
        return Meets(*m_uncompiled, from, to);
    };
    const auto apart = [&](qsizetype i) {
        return i < 0 || i >= text.size() || !CondCompAnalyzer::IsIdentChar(text[i]) || blanked(i, i + 1);
    };
    const qsizetype len = name.size();
    for (qsizetype p = text.indexOf(name); p >= 0; p = text.indexOf(name, p + 1))
        if (!blanked(p, p + len) && apart(p - 1) && apart(p + len)) return true;
    return false;
}

namespace {

// The partner of the bracket `open` at `at`, or -1.
qsizetype Partner(const QString& text, qsizetype at, QChar open, QChar close) {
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
        return j > i + 1 ? j : i;
    }
    if (!text[i].isLetter() && text[i] != u'_') return i;
    while (j < text.size() && (text[j].isLetterOrNumber() || text[j].isMark() || text[j] == u'_' || text[j] == u'$')) ++j;
    return j;
}

}  // namespace

// The parts of one instantiation («type», «#(…)» or «#value», «name», array ranges, «(») may stand
// on separate lines with comments between them; the cleaned text has blanks there. It begins a
// module item, and neither its type (but a gate's) nor its name is a reserved word: «else if (»,
// «unique case (», «assert property (», «begin : lbl task_call (», «function my_t f (» are none.
// «, name (…)» after its connections is another instance of the same statement.
std::optional<TextScans::Instantiation> TextScans::Scans::InstantiationAt(size_t index) {
    static const QRE head(
        QStringLiteral(R"((?<![\w$\\])([A-Za-z_][\w$]*+|\\\S++))"
                       R"((?:\s*+#\s*+(?:(\((?:[^()]++|(?-1))*+\))|[\w'.]++(?:(?<=[eE])[+-]\d++)?(?:::\w++)*+)\s*+|\s++))"
                       R"(([A-Za-z_][\w$]*+|\\\S++)\s*+(?:\[[^\]]*\]\s*+)*+(\())"),
        QRE::UseUnicodePropertiesOption);
    const QString& text = Clean();
    QMutexLocker lock(&m_mutex);
    while (index >= m_found.size() && !m_allFound) {
        const QRegularExpressionMatch m =
            (m_from == 0 && !text.contains(u'(')) ? QRegularExpressionMatch() : head.match(text, m_from);
        if (!m.hasMatch()) {
            m_allFound = true;
            break;
        }
        const qsizetype typeStart = m.capturedStart(1);
        const QStringView type = m.capturedView(1);
        // Refused, its name may still begin one.
        m_from = m.capturedStart(3);
        const qsizetype itemAt = typeStart > 0 && text[typeStart - 1] == u'`' ? typeStart - 1 : typeStart;
        if ((InstanceSyntax::IsReserved(type) && !InstanceSyntax::IsGate(type)) ||
            InstanceSyntax::IsReserved(m.capturedView(3)) || !InstanceSyntax::OpensItem(text, itemAt))
            continue;
        qsizetype open = m.capturedStart(4);
        qsizetype close = Partner(text, open, u'(', u')');
        if (close < 0) continue;
        for (;;) {
            m_found.push_back(Instantiation{typeStart, m.capturedEnd(1), open + 1, close});
            m_from = close + 1;
            qsizetype i = SkipBlanks(text, close + 1);
            if (i >= text.size() || text[i] != u',') break;
            i = SkipBlanks(text, i + 1);
            const qsizetype nameEnd = NameEnd(text, i);
            if (nameEnd == i || InstanceSyntax::IsReserved(QStringView(text).mid(i, nameEnd - i))) break;
            i = SkipBlanks(text, nameEnd);
            while (i < text.size() && text[i] == u'[') {
                const qsizetype end = Partner(text, i, u'[', u']');
                if (end < 0) break;
                i = SkipBlanks(text, end + 1);
            }
            if (i >= text.size() || text[i] != u'(') break;
            const qsizetype next = Partner(text, i, u'(', u')');
            if (next < 0) break;
            open = i;
            close = next;
        }
    }
    if (index >= m_found.size()) return std::nullopt;
    return m_found[index];
}

std::optional<QString> TextScans::Scans::Answer(int query, const QString& name) {
    QMutexLocker lock(&m_mutex);
    const auto it = m_answers.constFind(qMakePair(query, name));
    if (it == m_answers.cend()) return std::nullopt;
    return *it;
}

void TextScans::Scans::Keep(int query, const QString& name, const QString& answer) {
    QMutexLocker lock(&m_mutex);
    if (m_answers.size() >= 1024) m_answers.clear();
    // A name of its own: one that only views another text would not outlive it.
    m_answers.insert(qMakePair(query, QString(name.constData(), name.size())), answer);
}

qsizetype TextScans::Scans::Chars() const {
    QMutexLocker lock(&m_mutex);
    return m_text.size() + (m_clean ? m_clean->size() : 0);
}

std::shared_ptr<TextScans::Scans> TextScans::Of(const QString& text) {
    if (text.size() < kKeptFrom) return std::make_shared<Scans>(text);
    Store& s = TheStore();
    QMutexLocker lock(&s.mutex);
    for (auto it = s.kept.begin(); it != s.kept.end(); ++it) {
        const QString& held = (*it)->Text();
        if (held.constData() == text.constData() && held.size() == text.size()) {
            s.kept.splice(s.kept.begin(), s.kept, it);
            return s.kept.front();
        }
    }
    auto made = std::make_shared<Scans>(text);
    // A text edited from one asked about before reads as that one outside the edit.
    int tried = 0;
    for (auto it = s.kept.begin(); it != s.kept.end() && tried < 4; ++it, ++tried)
        if (made->DeriveFrom(**it)) break;
    s.kept.push_front(std::move(made));
    qsizetype chars = 0;
    size_t count = 0;
    for (auto it = s.kept.begin(); it != s.kept.end();) {
        const qsizetype more = (*it)->Chars();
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
    s.kept.clear();
}

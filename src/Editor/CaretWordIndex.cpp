#include "Editor/CaretWordIndex.h"

#include "Editor/Sci.h"

#include <QHash>

#include <algorithm>
#include <cstring>

namespace {

QHash<const Sci*, CaretWordIndex*>& Indexes() {
    static QHash<const Sci*, CaretWordIndex*> all;
    return all;
}

// A change larger than this forgets the part's places; the next search reads the document again.
constexpr int kLargeChange = 1 << 16;
// A part found in more places than this is not kept.
constexpr size_t kKeptPlaces = 1 << 20;
// The text on each side of a word read to tell which side of the caret is the rarer.
constexpr qsizetype kSampleBytes = 1 << 15;

DocBytes BytesOf(Sci* editor) {
    const Sci::BytesInPlace b = editor->TextInPlace();
    return {b.before, b.after, b.gap, b.size};
}

bool BytesAt(const DocBytes& d, qsizetype at, const QByteArray& w) {
    if (at < 0 || at + w.size() > d.size) return false;
    for (qsizetype k = 0; k < w.size(); ++k)
        if (d.At(at + k) != static_cast<unsigned char>(w[k])) return false;
    return true;
}

// Whether the bytes `changed`, put in or taken out at `position` of `d` (the text after the
// change), leave every comment and string behind them as it was: none of them takes part in one's
// start or end, nor does the byte before them pair with what now follows it.
bool KeepsComments(const DocBytes& d, qsizetype position, const char* changed, qsizetype n) {
    if (!changed || n > kLargeChange) return false;
    const auto special = [](unsigned char c, const char* set) { return c && std::strchr(set, c); };
    if (position > 0 && special(d.At(position - 1), "/*\\\r")) return false;
    for (qsizetype i = 0; i < n; ++i)
        if (special(static_cast<unsigned char>(changed[i]), "/*\"\\\r\n")) return false;
    return true;
}

}  // namespace

CaretWordIndex* CaretWordIndex::For(Sci* editor) {
    if (CaretWordIndex* index = Indexes().value(editor)) return index;
    return new CaretWordIndex(editor);
}

CaretWordIndex::CaretWordIndex(Sci* editor) : QObject(editor), m_editor(editor) {
    Indexes().insert(editor, this);
    connect(editor, &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int position, int type, const char* text, int length, int, int, int, int, int, int) {
                OnModified(position, type, text, length);
            });
}

CaretWordIndex::~CaretWordIndex() { Indexes().remove(m_editor); }

void CaretWordIndex::DropPart() {
    m_part.clear();
    for (Positions& places : m_partAt) places.Assign({});
    m_partValid = false;
}

int CaretWordIndex::Beside(const DocBytes& d, qsizetype place) const {
    const qsizetype at = m_besideBefore ? place - 1 : place + m_part.size();
    return at >= 0 && at < d.size ? d.At(at) : kNoByte;
}

void CaretWordIndex::AddPlace(qsizetype place, int beside) {
    Positions& places = m_partAt[size_t(beside)];
    places.Insert(places.LowerBound(place), {place});
}

std::vector<qsizetype> CaretWordIndex::PartPlaces() const {
    std::vector<qsizetype> all;
    for (const Positions& places : m_partAt) {
        const std::vector<qsizetype> v = places.Values();
        all.insert(all.end(), v.begin(), v.end());
    }
    std::sort(all.begin(), all.end());
    return all;
}

void CaretWordIndex::Check(const DocBytes& doc, const QByteArray& w, qsizetype j, const Positions& places,
                           std::vector<std::pair<qsizetype, qsizetype>>& all) const {
    for (size_t i = 0; i < places.Size(); ++i) {
        const qsizetype q = places.At(i) - j;
        if (BytesAt(doc, q, w)) all.emplace_back(q, q + w.size());
    }
}

WordOccurrences::Result CaretWordIndex::Find(const DocBytes& doc, const QString& word, bool caseSensitive, int cap,
                                             qsizetype caret, qsizetype wordAt) {
    const long document = m_editor->DF(QsciScintillaBase::SCI_GETDOCPOINTER);
    // What is kept holds for the text this index saw every change of. A document shown (its
    // address may be a closed one's, its length the same) counts as a change it did not see.
    if (document != m_document || doc.size != m_length || m_editor->ChangeCount() != m_changes) {
        DropPart();
        m_checkpoints.Assign({});
        m_document = document;
        m_length = doc.size;
        m_changes = m_editor->ChangeCount();
    }
    std::vector<std::pair<qsizetype, qsizetype>> all;
    if (!caseSensitive) {
        all = WordOccurrences::FindAll(doc, word, false);
    } else {
        const QByteArray w = word.toUtf8();
        qsizetype j = m_partValid && !m_part.isEmpty() ? w.indexOf(m_part) : -1;
        if (j < 0) {
            // A side of the caret, which typing inside the word keeps: the rarer one in the text
            // around the word, else the longer one.
            caret = std::clamp<qsizetype>(caret, 0, w.size());
            const QByteArray left = w.left(caret), right = w.mid(caret);
            bool takeRight = right.size() >= left.size();
            if (wordAt >= 0 && !left.isEmpty() && !right.isEmpty()) {
                const QByteArray around = doc.Slice(wordAt - kSampleBytes, wordAt + w.size() + kSampleBytes);
                const qsizetype l = around.count(left), r = around.count(right);
                if (l != r) takeRight = r < l;
            }
            const QByteArray part = takeRight ? right : left;
            std::vector<qsizetype> at;
            for (qsizetype p = doc.Find(0, part); p >= 0; p = doc.Find(p + 1, part)) at.push_back(p);
            ++m_fullScans;
            if (at.size() <= kKeptPlaces) {
                DropPart();
                m_part = part;
                m_besideBefore = takeRight;
                std::array<std::vector<qsizetype>, kNoByte + 1> by;
                for (const qsizetype q : at) by[size_t(Beside(doc, q))].push_back(q);
                for (size_t b = 0; b < by.size(); ++b) m_partAt[b].Assign(std::move(by[b]));
                m_partValid = true;
            } else {
                DropPart();
                return WordOccurrences::Find(doc, word, true, cap);
            }
            j = w.indexOf(m_part);
        }
        const qsizetype beside = m_besideBefore ? j - 1 : j + m_part.size();
        if (beside >= 0 && beside < w.size()) {
            Check(doc, w, j, m_partAt[static_cast<unsigned char>(w[beside])], all);
        } else {
            for (const Positions& places : m_partAt) Check(doc, w, j, places, all);
            std::sort(all.begin(), all.end());
        }
    }
    // Comments are looked for from the last position before the first occurrence known to lie
    // outside them.
    qsizetype start = 0;
    if (!all.empty()) {
        const size_t i = m_checkpoints.LowerBound(all.front().first + 1);
        if (i > 0) start = m_checkpoints.At(i - 1);
    }
    CommentCursor comments(doc, start);
    WordOccurrences::Result r = WordOccurrences::FromAll(doc, std::move(all), cap, comments);
    if (!comments.Checkpoints().empty()) {
        const std::vector<qsizetype> kept = m_checkpoints.Values();
        std::vector<qsizetype> merged;
        merged.reserve(kept.size() + comments.Checkpoints().size());
        std::set_union(kept.begin(), kept.end(), comments.Checkpoints().begin(), comments.Checkpoints().end(),
                       std::back_inserter(merged));
        m_checkpoints.Assign(std::move(merged));
    }
    return r;
}

void CaretWordIndex::AddPartStarts(const DocBytes& d, qsizetype from, qsizetype to) {
    for (qsizetype s = std::max<qsizetype>(from, 0); s < to; ++s)
        if (BytesAt(d, s, m_part)) AddPlace(s, Beside(d, s));
}

void CaretWordIndex::OnModified(int position, int type, const char* text, int length) {
    using SB = QsciScintillaBase;
    const bool insert = type & SB::SC_MOD_INSERTTEXT;
    if (!insert && !(type & SB::SC_MOD_DELETETEXT)) return;
    // The editor counted this change before it told the index.
    if (m_changes + 1 == m_editor->ChangeCount()) m_changes = m_editor->ChangeCount();
    if (m_length >= 0) m_length += insert ? length : -length;
    if (m_checkpoints.Size() == 0 && !m_partValid) return;
    const DocBytes d = BytesOf(m_editor);
    const qsizetype p = position;
    const qsizetype shift = insert ? length : -length;
    QByteArray inserted;
    if (insert && length <= kLargeChange) inserted = d.Slice(p, p + length);
    if (KeepsComments(d, p, insert ? inserted.constData() : text, length)) {
        // The positions behind the change read as before, where they now stand.
        const size_t from = m_checkpoints.LowerBound(insert ? p : p + 1);
        if (!insert) m_checkpoints.Erase(from, m_checkpoints.LowerBound(p + length + 1));
        m_checkpoints.Shift(from, shift);
    } else {
        // Only what lies before the change reads as before; a position's state also rests on the
        // byte at it (a "/" before it may open a comment with it).
        m_checkpoints.Truncate(m_checkpoints.LowerBound(p));
    }
    if (!m_partValid) return;
    if (length > kLargeChange || (!insert && !text)) {
        DropPart();
        return;
    }
    const qsizetype k = m_part.size();
    // Places that the change cut through go; those behind it move.
    const qsizetype cutTo = insert ? p : p + length;
    for (Positions& places : m_partAt) {
        if (places.Size() == 0) continue;
        const size_t first = places.LowerBound(p - k + 1);
        places.Erase(first, places.LowerBound(cutTo));
        places.Shift(first, shift);
    }
    // The place right behind the change has a new byte before it, the one ending at it a new
    // byte after it.
    const qsizetype moved = m_besideBefore ? p + (insert ? length : 0) : p - k;
    int was = kNoByte;
    if (m_besideBefore) was = insert ? (p > 0 ? d.At(p - 1) : kNoByte) : static_cast<unsigned char>(text[length - 1]);
    else was = insert ? (p + length < d.size ? d.At(p + length) : kNoByte) : static_cast<unsigned char>(text[0]);
    if (moved >= 0 && length > 0) {
        Positions& from = m_partAt[size_t(was)];
        const size_t i = from.LowerBound(moved);
        if (i < from.Size() && from.At(i) == moved && was != Beside(d, moved)) {
            from.Erase(i, i + 1);
            AddPlace(moved, Beside(d, moved));
        }
    }
    // New places hold inserted bytes or meet across the deleted ones.
    AddPartStarts(d, p - k + 1, insert ? p + length : p);
}

// ---- Positions

size_t CaretWordIndex::Positions::LowerBound(qsizetype p) const {
    size_t lo = 0, hi = m_at.size();
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        if (At(mid) < p) lo = mid + 1;
        else hi = mid;
    }
    return lo;
}

void CaretWordIndex::Positions::Move(size_t from, size_t to, qsizetype d) {
    for (size_t i = from; i < to; ++i) m_at[i] += d;
}

void CaretWordIndex::Positions::Shift(size_t i, qsizetype d) {
    const size_t n = m_at.size();
    if (d == 0 || i >= n) return;
    if (m_delta == 0 || m_from >= n) {
        m_from = i;
        m_delta = d;
    } else if (i >= m_from) {
        // Only the positions between the two changes take the older distance one by one.
        Move(m_from, i, m_delta);
        m_from = i;
        m_delta += d;
    } else if (m_from - i <= n - m_from) {
        Move(i, m_from, d);
        m_delta += d;
    } else {
        Move(m_from, n, m_delta);
        m_from = i;
        m_delta = d;
    }
}

void CaretWordIndex::Positions::Erase(size_t from, size_t to) {
    if (from >= to) return;
    m_at.erase(m_at.begin() + std::ptrdiff_t(from), m_at.begin() + std::ptrdiff_t(to));
    if (m_from >= to) m_from -= to - from;
    else if (m_from > from) m_from = from;
}

void CaretWordIndex::Positions::Insert(size_t i, const std::vector<qsizetype>& positions) {
    if (positions.empty()) return;
    const bool moved = m_delta != 0 && i >= m_from;
    const auto at = m_at.insert(m_at.begin() + std::ptrdiff_t(i), positions.begin(), positions.end());
    if (moved) {
        for (auto it = at; it != at + std::ptrdiff_t(positions.size()); ++it) *it -= m_delta;
    } else if (m_from >= i) {
        m_from += positions.size();
    }
}

void CaretWordIndex::Positions::Truncate(size_t i) {
    if (i < m_at.size()) m_at.resize(i);
}

void CaretWordIndex::Positions::Assign(std::vector<qsizetype> positions) {
    m_at = std::move(positions);
    m_at.shrink_to_fit();
    m_from = 0;
    m_delta = 0;
}

std::vector<qsizetype> CaretWordIndex::Positions::Values() const {
    std::vector<qsizetype> out(m_at.size());
    for (size_t i = 0; i < m_at.size(); ++i) out[i] = At(i);
    return out;
}

#include "Editor/CaretWordIndex.h"

#include "Editor/Sci.h"

#include <QHash>

#include <algorithm>

namespace {

QHash<const Sci*, CaretWordIndex*>& Indexes() {
    static QHash<const Sci*, CaretWordIndex*> all;
    return all;
}

// A change larger than this forgets the part's places; the next search reads the document again.
constexpr int kLargeChange = 1 << 16;
// A part found in more places than this is not kept.
constexpr size_t kKeptPlaces = 1 << 20;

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

}  // namespace

CaretWordIndex* CaretWordIndex::For(Sci* editor) {
    if (CaretWordIndex* index = Indexes().value(editor)) return index;
    return new CaretWordIndex(editor);
}

CaretWordIndex::CaretWordIndex(Sci* editor) : QObject(editor), m_editor(editor) {
    Indexes().insert(editor, this);
    connect(editor, &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int position, int type, const char*, int length, int, int, int, int, int, int) {
                OnModified(position, type, length);
            });
}

CaretWordIndex::~CaretWordIndex() { Indexes().remove(m_editor); }

void CaretWordIndex::DropPart() {
    m_part.clear();
    m_partAt.clear();
    m_partAt.shrink_to_fit();
    m_partValid = false;
}

WordOccurrences::Result CaretWordIndex::Find(const DocBytes& doc, const QString& word, bool caseSensitive, int cap,
                                             qsizetype caret) {
    const long document = m_editor->DF(QsciScintillaBase::SCI_GETDOCPOINTER);
    if (document != m_document || doc.size != m_length) {
        DropPart();
        m_checkpoints.clear();
        m_document = document;
        m_length = doc.size;
    }
    std::vector<std::pair<qsizetype, qsizetype>> all;
    if (!caseSensitive) {
        all = WordOccurrences::FindAll(doc, word, false);
    } else {
        const QByteArray w = word.toUtf8();
        qsizetype j = m_partValid && !m_part.isEmpty() ? w.indexOf(m_part) : -1;
        if (j < 0) {
            // The side of the caret that typing inside the word keeps; the longer one is the rarer.
            caret = std::clamp<qsizetype>(caret, 0, w.size());
            const QByteArray part = w.size() - caret >= caret ? w.mid(caret) : w.left(caret);
            std::vector<qsizetype> at;
            for (qsizetype p = doc.Find(0, part); p >= 0; p = doc.Find(p + 1, part)) at.push_back(p);
            ++m_fullScans;
            if (at.size() <= kKeptPlaces) {
                m_part = part;
                m_partAt = std::move(at);
                m_partValid = true;
            } else {
                DropPart();
                return WordOccurrences::Find(doc, word, true, cap);
            }
            j = w.indexOf(m_part);
        }
        for (qsizetype q : m_partAt)
            if (BytesAt(doc, q - j, w)) all.emplace_back(q - j, q - j + w.size());
    }
    // Comments are looked for from the last position before the first occurrence known to lie
    // outside them.
    qsizetype start = 0;
    if (!all.empty()) {
        const auto it = std::upper_bound(m_checkpoints.begin(), m_checkpoints.end(), all.front().first);
        if (it != m_checkpoints.begin()) start = *std::prev(it);
    }
    CommentCursor comments(doc, start);
    WordOccurrences::Result r = WordOccurrences::FromAll(doc, std::move(all), cap, comments);
    std::vector<qsizetype> merged;
    merged.reserve(m_checkpoints.size() + comments.Checkpoints().size());
    std::set_union(m_checkpoints.begin(), m_checkpoints.end(), comments.Checkpoints().begin(),
                   comments.Checkpoints().end(), std::back_inserter(merged));
    m_checkpoints = std::move(merged);
    return r;
}

void CaretWordIndex::AddPartStarts(qsizetype from, qsizetype to, std::vector<qsizetype>::iterator at) {
    const DocBytes d = BytesOf(m_editor);
    std::vector<qsizetype> found;
    for (qsizetype s = std::max<qsizetype>(from, 0); s < to; ++s)
        if (BytesAt(d, s, m_part)) found.push_back(s);
    m_partAt.insert(at, found.begin(), found.end());
}

void CaretWordIndex::OnModified(int position, int type, int length) {
    using SB = QsciScintillaBase;
    const bool insert = type & SB::SC_MOD_INSERTTEXT;
    if (!insert && !(type & SB::SC_MOD_DELETETEXT)) return;
    if (m_length >= 0) m_length += insert ? length : -length;
    // What lies before the change reads as before; a position's state also rests on the byte at
    // it (a "/" before it may open a comment with it).
    m_checkpoints.erase(std::lower_bound(m_checkpoints.begin(), m_checkpoints.end(), qsizetype(position)),
                        m_checkpoints.end());
    if (!m_partValid) return;
    if (length > kLargeChange) {
        DropPart();
        return;
    }
    const qsizetype k = m_part.size();
    const qsizetype p = position;
    // Places that the change cut through go; those behind it move.
    const qsizetype cutTo = insert ? p : p + length;
    auto first = std::lower_bound(m_partAt.begin(), m_partAt.end(), p - k + 1);
    auto last = std::lower_bound(first, m_partAt.end(), cutTo);
    first = m_partAt.erase(first, last);
    const qsizetype shift = insert ? length : -length;
    for (auto it = first; it != m_partAt.end(); ++it) *it += shift;
    // New places hold inserted bytes or meet across the deleted ones.
    AddPartStarts(p - k + 1, insert ? p + length : p, first);
}

/*
 * Gathers several facts about a text in one pass over its pieces. Add feeds each piece to the
 * form, the digest, the identifiers and the line-break search, and to AddLines until a long line
 * is found. State that a piece leaves open, a CR at its end or an unfinished line, waits in
 * members for the next Add, and Finish settles what is still open.
 */
#include "Text/PieceScan.h"

#include <algorithm>
#include <cstring>

namespace {

bool IsIdentChar(unsigned char c) {
    const unsigned lower = c | 0x20u;
    // Setting bit 0x20 folds A-Z onto a-z, and unsigned subtraction wraps below the range, so one
    // comparison tests both ends: '@' (0x40) becomes 0x60, and 0x60 - 0x61 is huge.
    return (lower - 'a' < 26) || (unsigned(c) - '0' < 10) || c == '_';
}

// Ascii < Exact < Loose < Invalid: the worst piece decides.
FileUtil::Utf8Form Worse(FileUtil::Utf8Form a, FileUtil::Utf8Form b) { return std::max(a, b); }

}  // namespace

PieceScan::PieceScan(qsizetype bytes, int longLineLimit)
    : m_limit(longLineLimit), m_words(std::make_shared<AsciiIdentifiers>(bytes)) {}

qsizetype PieceScan::CutPoint(QByteArrayView bytes) {
    for (qsizetype i = bytes.size(); i > 0; --i) {
        const auto c = static_cast<unsigned char>(bytes[i - 1]);
        // For "ab cd" the scan steps back over d and c and returns 3, just after the space.
        if (c < 0x80 && !IsIdentChar(c)) return i;
    }
    return 0;
}

std::shared_ptr<const AsciiIdentifiers> PieceScan::Identifiers(QByteArrayView before, QByteArrayView after) {
    auto words = std::make_shared<AsciiIdentifiers>(before.size() + after.size());
    // The name that runs across the split is added whole, from a copy of its two parts.
    qsizetype tail = before.size();
    while (tail > 0 && IsIdentChar(static_cast<unsigned char>(before[tail - 1]))) --tail;
    qsizetype head = 0;
    while (head < after.size() && IsIdentChar(static_cast<unsigned char>(after[head]))) ++head;
    // "x fo" and "o y" give tail 2 and head 1, so "x ", "foo" and " y" are added.
    words->Add(before.first(tail));
    words->Add(before.sliced(tail).toByteArray() + after.first(head).toByteArray());
    words->Add(after.sliced(head));
    return words;
}

void PieceScan::Add(QByteArrayView piece) {
    // An empty piece has no piece[0] to settle a waiting CR with.
    if (piece.isEmpty()) return;
    m_form = Worse(m_form, FileUtil::ClassifyUtf8(piece));
    m_digest.Add(piece.data(), piece.size());
    m_words->Add(piece);
    if (m_eol == Eol::Cr) {
        m_lineEnd = piece[0] == '\n' ? QStringLiteral("\r\n") : QStringLiteral("\r");
        m_eol = Eol::Found;
    }
    if (m_eol == Eol::None) {
        const void* lf = std::memchr(piece.data(), '\n', size_t(piece.size()));
        // The CR search stops at the first LF, so the earlier break wins: "a\nb\r" gives LF.
        const qsizetype end = lf ? static_cast<const char*>(lf) - piece.data() : piece.size();
        const void* cr = std::memchr(piece.data(), '\r', size_t(end));
        if (cr) {
            const qsizetype at = static_cast<const char*>(cr) - piece.data();
            if (at + 1 < piece.size()) {
                m_lineEnd = piece[at + 1] == '\n' ? QStringLiteral("\r\n") : QStringLiteral("\r");
                m_eol = Eol::Found;
            } else {
                m_eol = Eol::Cr;
            }
        } else if (lf) {
            m_lineEnd = QStringLiteral("\n");
            m_eol = Eol::Found;
        }
    }
    if (!m_longLine) AddLines(piece);
}

void PieceScan::AddLines(QByteArrayView piece) {
    const char* p = piece.data();
    const qsizetype n = piece.size();
    qsizetype start = 0;
    for (;;) {
        const void* nl = std::memchr(p + start, '\n', size_t(n - start));
        const qsizetype end = nl ? static_cast<const char*>(nl) - p : n;
        const QByteArrayView part(p + start, end - start);
        m_lineBytes += part.size();
        // A line whose bytes fit the limit fits it in units: those of a whole line are counted only beyond it.
        if (!nl) {
            // Counted now because the line may end in a later piece, when these bytes are no
            // longer at hand.
            m_lineUnits += FileUtil::Utf16Length(part);
            return;
        }
        // With a limit of 4, "ééé" has 6 bytes but 3 units and is not long; a line of exactly the
        // limit is not long either.
        if (m_lineBytes > m_limit && m_lineUnits + FileUtil::Utf16Length(part) > m_limit) {
            m_longLine = true;
            return;
        }
        m_lineBytes = 0;
        m_lineUnits = 0;
        start = end + 1;
    }
}

PieceScan::Result PieceScan::Finish() {
    Result r;
    r.Form = m_form;
    r.Digest = m_digest.Finish();
    r.LineEnd = m_eol == Eol::Found ? m_lineEnd : m_eol == Eol::Cr ? QStringLiteral("\r") : QStringLiteral("\n");
    // The last line has no LF to make AddLines test it, so it is tested here.
    r.LongLine = m_longLine || (m_lineBytes > m_limit && m_lineUnits > m_limit);
    r.Words = m_words;
    return r;
}

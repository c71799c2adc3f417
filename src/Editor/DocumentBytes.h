#pragma once

#include "Editor/Sci.h"

#include <QByteArray>
#include <QByteArrayView>

// An editor's bytes where the component keeps them, on both sides of its gap: read this way the
// text is neither copied nor is the gap moved. A side the component gives no pointer for is read
// as a copy.
class DocumentBytes {
public:
    explicit DocumentBytes(Sci* editor) {
        const Sci::BytesInPlace b = editor->TextInPlace();
        m_size = b.size;
        m_gap = b.gap;
        m_before = b.before;
        m_after = b.after;
        if ((m_gap > 0 && !m_before) || (m_gap < m_size && !m_after)) {
            m_copy = editor->TextBytes();
            m_size = m_gap = m_copy.size();
            m_before = m_copy.constData();
        }
    }

    qsizetype Size() const { return m_size; }
    qsizetype Gap() const { return m_gap; }
    unsigned char operator[](qsizetype i) const {
        return static_cast<unsigned char>(i < m_gap ? m_before[i] : m_after[i - m_gap]);
    }
    // The bytes from `from` to the gap or the end, whichever comes first; for from < Size().
    const char* At(qsizetype from) const { return from < m_gap ? m_before + from : m_after + (from - m_gap); }
    // The bytes [from, to); a range across the gap is copied into `spare`.
    QByteArrayView View(qsizetype from, qsizetype to, QByteArray& spare) const {
        if (to <= m_gap || from >= m_gap) return QByteArrayView(At(from), to - from);
        spare = QByteArray(m_before + from, m_gap - from);
        spare.append(m_after, to - m_gap);
        return spare;
    }

private:
    qsizetype m_size = 0;
    qsizetype m_gap = 0;
    const char* m_before = nullptr;
    const char* m_after = nullptr;
    QByteArray m_copy;
};

#pragma once

#include "Editor/WordOccurrences.h"

#include <QByteArray>
#include <QObject>

#include <array>
#include <cstdint>
#include <vector>

class Sci;

// What the caret word's search keeps of one editor's document from one search to the next, kept
// up to date by every change: where a part of the last word stands that typing inside the word
// leaves in place (the longer side of the caret), and positions known to lie outside any comment
// and string. A word holding that part is found by checking those places only, and of them only
// the ones with the word's byte beside them.
class CaretWordIndex : public QObject {
public:
    // The index of an editor, made on first use and destroyed with the editor.
    static CaretWordIndex* For(Sci* editor);
    ~CaretWordIndex() override;

    // WordOccurrences::Find over `doc`, the editor's bytes; `caret` is the caret's byte offset in the
    // word, `wordAt` the word's place in `doc` when known (the text around it tells which side of the
    // caret is the rarer one).
    WordOccurrences::Result Find(const DocBytes& doc, const QString& word, bool caseSensitive, int cap, qsizetype caret,
                                 qsizetype wordAt = -1);
    // How often a search has read the whole document for a word's part.
    int FullScans() const { return m_fullScans; }
    // What is kept: the part (empty when none), where it stands, the positions outside comments.
    const QByteArray& Part() const { return m_part; }
    std::vector<qsizetype> PartPlaces() const;
    std::vector<qsizetype> Checkpoints() const { return m_checkpoints.Values(); }

private:
    // Sorted positions that changes move. Those from one index on stand a common distance from
    // where they are stored, so that changes at one place move none of them one by one.
    class Positions {
    public:
        size_t Size() const { return m_at.size(); }
        qsizetype At(size_t i) const { return m_at[i] + (i >= m_from ? m_delta : 0); }
        // The first index whose position is at or after `p`.
        size_t LowerBound(qsizetype p) const;
        // Moves the positions from index `i` on by `d`.
        void Shift(size_t i, qsizetype d);
        void Erase(size_t from, size_t to);
        // Puts positions, sorted, at index `i`, where they fit in order.
        void Insert(size_t i, const std::vector<qsizetype>& positions);
        void Truncate(size_t i);
        void Assign(std::vector<qsizetype> positions);
        std::vector<qsizetype> Values() const;

    private:
        void Move(size_t from, size_t to, qsizetype d);

        std::vector<qsizetype> m_at;
        size_t m_from = 0;
        qsizetype m_delta = 0;
    };

    // The byte beside a place of the part on the side the caret was on, or kNoByte.
    static constexpr int kNoByte = 256;

    explicit CaretWordIndex(Sci* editor);
    void OnModified(int position, int type, const char* text, int length);
    void DropPart();
    int Beside(const DocBytes& d, qsizetype place) const;
    void AddPlace(qsizetype place, int beside);
    // Adds the places of the part starting in [from, to) of the editor's text.
    void AddPartStarts(const DocBytes& d, qsizetype from, qsizetype to);
    // The occurrences of `w` among the places of the part, which stands in it at `j`.
    void Check(const DocBytes& doc, const QByteArray& w, qsizetype j, const Positions& places,
               std::vector<std::pair<qsizetype, qsizetype>>& all) const;

    Sci* m_editor;
    QByteArray m_part;
    // The places of the part by the byte right before them when the part was the text after the
    // caret, else right after them: typing at the caret puts the new word's byte there, so a word
    // is looked for among the places with its byte beside them.
    std::array<Positions, kNoByte + 1> m_partAt;
    bool m_besideBefore = true;
    bool m_partValid = false;
    Positions m_checkpoints;
    long m_document = 0;
    qsizetype m_length = -1;
    std::uint64_t m_changes = 0;  // the editor's change count as of the last change seen
    int m_fullScans = 0;
};

#pragma once

#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

// The bytes of a document in at most two pieces, as the editing component keeps them on both
// sides of its gap: [0, gap) at `before`, [gap, size) at `after`. Nothing is copied.
struct DocBytes {
    const char* before = nullptr;
    const char* after = nullptr;
    qsizetype gap = 0;
    qsizetype size = 0;

    static DocBytes Of(const QByteArray& bytes) { return {bytes.constData(), nullptr, bytes.size(), bytes.size()}; }
    unsigned char At(qsizetype i) const {
        return static_cast<unsigned char>(i < gap ? before[i] : after[i - gap]);
    }
    // The first position at or after `from` holding `c`; size when there is none.
    qsizetype Find(qsizetype from, char c) const { return Find(from, size, c); }
    // The same before `to`; `to` when there is none.
    qsizetype Find(qsizetype from, qsizetype to, char c) const;
    // The first position in [from, to) holding `a` or `b`; `to` when there is none.
    qsizetype FindEither(qsizetype from, qsizetype to, char a, char b) const;
    // The first position at or after `from` where `needle` starts, bytes compared exactly; -1 when none.
    qsizetype Find(qsizetype from, const QByteArray& needle) const;
    // The bytes [from, to).
    QByteArray Slice(qsizetype from, qsizetype to) const;
};

class CommentCursor;

// The caret word's occurrences in a document's UTF-8 bytes, read in place: the same answers as a
// search in the decoded text, with byte positions.
class WordOccurrences {
public:
    struct Result {
        // Whole-word hits outside comments, (start, end) in bytes, in text order, at most the cap.
        std::vector<std::pair<qsizetype, qsizetype>> Hits;
        // Of those, the ones not right after a ".".
        int NotAfterDot = 0;
        // Every occurrence of the word, whole or not, comments included: (start, end) in bytes.
        std::vector<std::pair<qsizetype, qsizetype>> All;
    };

    // Hits of `word` (word characters only): no letter, digit or "_" right before or after, and
    // not inside a // or /* */ comment (string literals count as text). With `caseSensitive`
    // false, characters compare by their upper case, one by one. Counting stops after `cap` hits;
    // the list of all occurrences is complete.
    static Result Find(const DocBytes& doc, const QString& word, bool caseSensitive, int cap);
    // Every occurrence of `word` (Result::All).
    static std::vector<std::pair<qsizetype, qsizetype>> FindAll(const DocBytes& doc, const QString& word,
                                                                bool caseSensitive);
    // The hits among all occurrences, comments told by `comments`.
    static Result FromAll(const DocBytes& doc, std::vector<std::pair<qsizetype, qsizetype>> all, int cap,
                          CommentCursor& comments);
};

// Comment ranges of a document's bytes, by the lexical rules of the HDL text cleaner, asked for
// at positions that never go back. The bytes are read only as far as the positions asked for.
class CommentCursor {
public:
    // `start` is a position outside any comment and string, as Checkpoints gives them; the
    // positions asked for are at or after it.
    explicit CommentCursor(const DocBytes& doc, qsizetype start = 0) : m_doc(doc), m_pos(start), m_origin(start) {}
    bool InComment(qsizetype position);
    // Positions passed outside any comment and string, one about every kCheckpointBytes, in order.
    const std::vector<qsizetype>& Checkpoints() const { return m_checkpoints; }
    static constexpr qsizetype kCheckpointBytes = 1 << 18;

private:
    // The next comment or string starting at or before `limit`; false when there is none.
    bool NextRange(qsizetype limit);
    // Notes the position reached when it lies far enough past the last one noted.
    void Passed();

    const DocBytes& m_doc;
    qsizetype m_pos = 0;
    qsizetype m_origin = 0;
    qsizetype m_start = -1, m_end = -1;
    bool m_comment = false;
    std::vector<qsizetype> m_checkpoints;
};

// The lines around each occurrence (Result::All) in which a declaration ending in it can stand:
// the occurrence's line and the non-blank lines before it that a declaration of an optional
// sign, net type and range spans, when one of them starts with a declaration keyword (input,
// output, inout, reg, wire, logic, parameter, localparam, case ignored; a port's keyword may
// follow a "," or "("), up to the first non-blank character after the occurrence. Merged where
// they meet, in text order: (start, end) in bytes, each starting at a line start. Every match of
// the summary's patterns lies in one.
std::vector<std::pair<qsizetype, qsizetype>> DeclarationWindows(const DocBytes& doc,
                                                                const std::vector<std::pair<qsizetype, qsizetype>>& all);

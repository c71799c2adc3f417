#pragma once

#include "Editor/WordOccurrences.h"

#include <QByteArray>
#include <QObject>

#include <vector>

class Sci;

// What the caret word's search keeps of one editor's document from one search to the next, kept
// up to date by every change: where a part of the last word stands that typing inside the word
// leaves in place (the longer side of the caret), and positions known to lie outside any comment
// and string. A word holding that part is found by checking those places only.
class CaretWordIndex : public QObject {
public:
    // The index of an editor, made on first use and destroyed with the editor.
    static CaretWordIndex* For(Sci* editor);
    ~CaretWordIndex() override;

    // WordOccurrences::Find over `doc`, the editor's bytes; `caret` is the caret's byte offset in the word.
    WordOccurrences::Result Find(const DocBytes& doc, const QString& word, bool caseSensitive, int cap, qsizetype caret);
    // How often a search has read the whole document for a word's part.
    int FullScans() const { return m_fullScans; }

private:
    explicit CaretWordIndex(Sci* editor);
    void OnModified(int position, int type, int length);
    void DropPart();
    // Adds the places of the part starting in [from, to) of the editor's text, in order, at `at`.
    void AddPartStarts(qsizetype from, qsizetype to, std::vector<qsizetype>::iterator at);

    Sci* m_editor;
    QByteArray m_part;
    std::vector<qsizetype> m_partAt;  // sorted
    bool m_partValid = false;
    std::vector<qsizetype> m_checkpoints;  // sorted
    long m_document = 0;
    qsizetype m_length = -1;
    int m_fullScans = 0;
};

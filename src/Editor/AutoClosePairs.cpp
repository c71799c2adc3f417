/*
 * Keeps the list of bracket pairs made by automatic closing in step with the text, so that a typed
 * closing bracket can pass over the one already there. Add records a pair, the modification signal
 * moves or drops pairs as text comes and goes, and the update signal drops those that no caret
 * stands in. A caller asks CanStepOver first and calls StepOver only on true, since StepOver
 * itself checks nothing.
 */
#include "Editor/AutoClosePairs.h"

#include "Editor/Sci.h"

#include <algorithm>

namespace {

using SB = QsciScintillaBase;

const char* const kName = "tarvikAutoClosePairs";

}  // namespace

AutoClosePairs& AutoClosePairs::Of(Sci* editor) {
    // The class has no Q_OBJECT, so the type alone does not tell it from other QObject children;
    // the name set in the constructor does.
    auto* self = editor->findChild<AutoClosePairs*>(QString::fromLatin1(kName), Qt::FindDirectChildrenOnly);
    if (!self) self = new AutoClosePairs(editor);
    return *self;
}

AutoClosePairs::AutoClosePairs(Sci* editor) : QObject(editor), m_ed(editor) {
    setObjectName(QString::fromLatin1(kName));
    connect(editor, &SB::SCN_MODIFIED, this, [this](int position, int type, const char*, int length, int, int, int, int, int, int) {
        if (m_pairs.empty()) return;
        if (type & SB::SC_MOD_INSERTTEXT) Inserted(position, length);
        if (type & SB::SC_MOD_DELETETEXT) Deleted(position, length);
    });
    // Carets are checked here and not on each modification, as they may not have reached their
    // final place while a change is being reported.
    connect(editor, &SB::SCN_UPDATEUI, this, [this](int) { KeepAroundCarets(); });
}

void AutoClosePairs::Add(int close, char16_t ch) {
    if (close > 0) m_pairs.push_back({close - 1, close, ch});
}

// With brackets at 4 and 5, a letter put in at 5 lands between them and moves Close to 6; text put
// in at 4 moves both.
void AutoClosePairs::Inserted(int position, int length) {
    for (Pair& p : m_pairs) {
        if (position <= p.Open) {
            p.Open += length;
            p.Close += length;
        } else if (position <= p.Close) {
            p.Close += length;
        }
    }
}

void AutoClosePairs::Deleted(int position, int length) {
    const int end = position + length;
    // A pair loses its meaning with either bracket.
    std::erase_if(m_pairs, [&](const Pair& p) {
        return (p.Open >= position && p.Open < end) || (p.Close >= position && p.Close < end);
    });
    // No bracket lies in the deleted range by now, so a range ends before Open, lies between the
    // two or starts behind Close. For a pair at 4 and 9, deleting 5 to 8 leaves Close at 6.
    for (Pair& p : m_pairs) {
        if (end <= p.Open) {
            p.Open -= length;
            p.Close -= length;
        } else if (end <= p.Close && position > p.Open) {
            p.Close -= length;
        }
    }
}

std::vector<int> AutoClosePairs::Carets() const {
    std::vector<int> carets;
    const int n = static_cast<int>(m_ed->DF(SB::SCI_GETSELECTIONS));
    for (int i = 0; i < n; ++i) carets.push_back(static_cast<int>(m_ed->DF(SB::SCI_GETSELECTIONNCARET, i)));
    return carets;
}

void AutoClosePairs::KeepAroundCarets() {
    if (m_pairs.empty()) return;
    const std::vector<int> carets = Carets();
    std::erase_if(m_pairs, [&carets](const Pair& p) {
        // A caret at Close stands just before the closing bracket and still counts as inside; one
        // at Open is outside.
        return std::none_of(carets.begin(), carets.end(), [&p](int c) { return p.Open < c && c <= p.Close; });
    });
}

bool AutoClosePairs::CanStepOver(char16_t ch) const {
    if (m_pairs.empty() || !m_ed->DF(SB::SCI_GETSELECTIONEMPTY)) return false;
    for (int c : Carets()) {
        const bool put = std::any_of(m_pairs.begin(), m_pairs.end(),
                                     [&](const Pair& p) { return p.Close == c && p.Char == ch; });
        // One caret that fails refuses the step for all of them.
        if (!put || m_ed->GetCharAt(c) != ch) return false;
    }
    return true;
}

// Only pairs closing at a caret are dropped; an enclosing pair stays, so its bracket can be
// stepped over next.
void AutoClosePairs::StepOver() {
    const std::vector<int> carets = Carets();
    std::erase_if(m_pairs, [&carets](const Pair& p) {
        return std::find(carets.begin(), carets.end(), p.Close) != carets.end();
    });
    if (m_ed->IsRectSelection()) {
        const int anchor = static_cast<int>(m_ed->DF(SB::SCI_GETRECTANGULARSELECTIONANCHOR));
        const int caret = static_cast<int>(m_ed->DF(SB::SCI_GETRECTANGULARSELECTIONCARET));
        // A rectangular selection is defined by these two corners, so they move instead of its
        // single carets.
        m_ed->DF(SB::SCI_SETRECTANGULARSELECTIONANCHOR, static_cast<uintptr_t>(anchor + 1));
        m_ed->DF(SB::SCI_SETRECTANGULARSELECTIONCARET, static_cast<uintptr_t>(caret + 1));
    } else {
        for (int i = 0; i < static_cast<int>(carets.size()); ++i) {
            const auto pos = static_cast<intptr_t>(carets[static_cast<size_t>(i)] + 1);
            m_ed->DF(SB::SCI_SETSELECTIONNCARET, static_cast<uintptr_t>(i), pos);
            // The anchor follows the caret, or the step would select the bracket.
            m_ed->DF(SB::SCI_SETSELECTIONNANCHOR, static_cast<uintptr_t>(i), pos);
        }
    }
    // Makes the new column the one that later up and down moves aim for.
    m_ed->DF(SB::SCI_CHOOSECARETX);
    m_ed->DF(SB::SCI_SCROLLCARET);
}

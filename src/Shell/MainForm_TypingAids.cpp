// Typing aids of the editors: auto-close, completion, templates on Enter, indent, begin/end matching.
#include "Shell/MainForm.h"

#include "Editor/AutoClosePairs.h"
#include "Editor/BeginEndMatcher.h"
#include "Editor/IndentEngine.h"
#include "Editor/PopupGuard.h"
#include "Editor/SciResources.h"
#include "Editor/TemplateInserter.h"
#include "Editor/TemplateManager.h"
#include "Tools/PythonIndentEngine.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <utility>

using SB = QsciScintillaBase;

// Completes a bracket or quote just typed, at the single caret, at each of several carets or down
// a rectangular selection. It runs after the insertion, so every caret already stands behind ch
// and the character at the caret is what followed it.
void MainForm::AutoCloseBracket(EditorControl* editor, char16_t ch) {
    if (!editor) return;
    char16_t close = 0;
    switch (ch) {
    case u'(': close = u')'; break;
    case u'[': close = u']'; break;
    case u'{': close = u'}'; break;
    case u'"': close = u'"'; break;
    default: return;
    }
    // The component has inserted ch already; a double quote before another one would leave two.
    const bool dropQuote = ch == u'"';
    const QString closing = QString(QChar(close));
    const int count = static_cast<int>(editor->DF(SB::SCI_GETSELECTIONS));
    const bool rect = editor->IsRectSelection();
    // A bracket put in here is remembered, so the same one typed next steps over it.
    const bool track = !dropQuote;
    // A rectangular selection takes the long path even when it covers a single line, since its two
    // corners have to be restored.
    if (!rect && count < 2) {
        const int p = editor->CurrentPosition();
        if (editor->GetCharAt(p) != close) {
            editor->InsertText(p, closing);
            if (track) AutoClosePairs::Of(editor).Add(p, close);
        } else if (dropQuote) {
            // Typing a quote before an existing one steps over it: with the caret between two
            // quotes the typed one makes three, and deleting the next leaves two with the caret
            // behind them.
            editor->DF(SB::SCI_DELETERANGE, p, 1);
        }
        // Before the closing bracket already there nothing is put in, and the caret stays where
        // the typed bracket left it: a nested pair is typed as it reads.
        return;
    }
    std::vector<int> carets;
    int rectAnchor = 0;
    int rectCaret = 0;
    if (rect) {
        rectAnchor = static_cast<int>(editor->DF(SB::SCI_GETRECTANGULARSELECTIONANCHOR));
        rectCaret = static_cast<int>(editor->DF(SB::SCI_GETRECTANGULARSELECTIONCARET));
        // The caret's corner alone gives the column for each row; the anchor may lie above or
        // below it, hence the min and max of the lines.
        const int column = editor->GetColumn(rectCaret);
        const int a = editor->LineFromPosition(rectAnchor);
        const int b = editor->LineFromPosition(rectCaret);
        for (int line = std::min(a, b); line <= std::max(a, b); ++line)
            carets.push_back(editor->PositionFromColumn(line, column));
    } else {
        for (int i = 0; i < count; ++i) carets.push_back(static_cast<int>(editor->DF(SB::SCI_GETSELECTIONNCARET, i)));
    }
    std::vector<int> order = carets;
    // Working from the end of the text keeps the lower positions valid while edits are made, and
    // dropping duplicates keeps carets at one position from getting two closing characters.
    std::sort(order.begin(), order.end(), std::greater<int>());
    order.erase(std::unique(order.begin(), order.end()), order.end());
    // Each edit at a lower position moves a caret by its size; the carets themselves stay put.
    std::vector<std::pair<int, int>> edits;
    // Groups the edits at all carets, so that one undo takes them back together.
    editor->BeginUndoAction();
    const QByteArray closingBytes = closing.toUtf8();
    for (int p : order) {
        if (editor->GetCharAt(p) != close) {
            // Through the target: an insertion at the caret would drop the other selections.
            editor->SetTargetStart(p);
            editor->SetTargetEnd(p);
            editor->DF(SB::SCI_REPLACETARGET, static_cast<uintptr_t>(closingBytes.size()),
                       reinterpret_cast<intptr_t>(closingBytes.constData()));
            if (track) AutoClosePairs::Of(editor).Add(p, close);
            // Positions are recorded as they were before any edit, and the closing characters are
            // all ASCII, so each insertion shifts later text by one byte.
            edits.emplace_back(p, 1);
        } else if (dropQuote) {
            editor->DF(SB::SCI_DELETERANGE, p, 1);
            edits.emplace_back(p, -1);
        }
    }
    // Maps an old position to its place after the edits. With insertions at 5 and 12, position 5
    // stays 5, because the closing character goes behind the caret, and 12 becomes 13; with two
    // deleted quotes 12 becomes 11.
    const auto moved = [&edits](int pos) {
        int shift = 0;
        for (const auto& [at, size] : edits)
            if (at < pos) shift += size;
        return pos + shift;
    };
    // A rectangle is restored by its two corners, not by its separate line selections.
    if (rect) {
        editor->DF(SB::SCI_SETRECTANGULARSELECTIONANCHOR, moved(rectAnchor));
        editor->DF(SB::SCI_SETRECTANGULARSELECTIONCARET, moved(rectCaret));
    } else {
        for (int i = 0; i < count; ++i) {
            // Reads carets, not the sorted order, so that index i still means the component's
            // selection i; equal anchor and caret leave it empty.
            const int pos = moved(carets[i]);
            editor->DF(SB::SCI_SETSELECTIONNANCHOR, i, pos);
            editor->DF(SB::SCI_SETSELECTIONNCARET, i, pos);
        }
    }
    editor->EndUndoAction();
}

// Looks for a template first and falls back to word completion. A prefix that is a whole trigger
// is replaced at once, one that only begins some triggers opens a list of them, and one that
// matches none opens no list at all. Line ends are left to OnLineBreakIndent.
void MainForm::OnCharAdded(EditorControl* editor, const CharAddedEventArgs& e) {
    if (!editor || e.Char == u'\n' || e.Char == u'\r') return;
    const int p = editor->CurrentPosition();
    const int line = editor->LineFromPosition(p);
    std::optional<QString> prefix;
    if (line >= 0 && line < editor->LinesCount()) {
        const int start = editor->PositionFromLine(line);
        const QString before = editor->GetTextRange(start, p - start);
        prefix = Templates::TemplateManager::ExtractPrefix(before, static_cast<int>(before.size()));
    }
    if (prefix) {
        if (const auto t = Templates::TemplateManager::Find(*prefix)) {
            // The list and the remembered prefix belong to the text before this character, so both
            // go before the template is inserted.
            m_pendingTemplatePrefix.clear();
            if (editor->AutoCActive()) editor->AutoCCancel();
            Templates::TemplateInserter::Insert(editor, *t);
            return;
        }
        const QList<Templates::TemplateDefinition> matches = Templates::TemplateManager::Match(*prefix);
        if (matches.isEmpty()) return;
        QStringList triggers;
        for (const auto& t : matches) triggers.append(t.Trigger);
        const int typed = static_cast<int>(prefix->toUtf8().size());
        if (!PopupFitsAtCaret(editor, typed)) return;
        // Kept for TryInsertTemplateOnAutoCEnter, which falls back on it when it is given no
        // entry.
        m_pendingTemplatePrefix = *prefix;
        // Scintilla wants the length already typed in bytes, hence the UTF-8 size, and by default
        // splits the list at spaces.
        editor->DF(SB::SCI_AUTOCSHOW, static_cast<uintptr_t>(prefix->toUtf8().size()), triggers.join(QLatin1Char(' ')));
        return;
    }
    m_pendingTemplatePrefix.clear();
    // Counts the bytes of the word to the left of the caret; completion starts from the second
    // one.
    const int n = p - static_cast<int>(editor->DF(SB::SCI_WORDSTARTPOSITION, static_cast<uintptr_t>(p), 1));
    if (n > 1) TriggerAutoC(editor, n);
}

// The list's current entry wins over the text reported by the event, which serves only when the
// list gives none.
QString MainForm::ResolveAutoCWord(const QString& chosen, const QString& current) {
    if (!current.isEmpty()) return current;
    return chosen;
}

// Accepts a word only if it starts with v# or sv#, in either case, and names a template exactly. t
// is written only when the result is true.
bool MainForm::ShouldHandleAutoCEnter(const QString& word, Templates::TemplateDefinition& t) {
    if (!word.startsWith(QLatin1String("v#"), Qt::CaseInsensitive) &&
        !word.startsWith(QLatin1String("sv#"), Qt::CaseInsensitive))
        return false;
    const auto found = Templates::TemplateManager::Find(word);
    if (!found) return false;
    t = *found;
    return true;
}

// A non-empty word decides alone: if it is no template the answer is none, even with a prefix
// pending. Only an empty word lets the first match of the pending prefix stand in.
std::optional<Templates::TemplateDefinition> MainForm::ResolveTemplateForAutoCEnter(const QString& word,
                                                                                   const QString& pending) {
    if (!word.isEmpty()) {
        Templates::TemplateDefinition t;
        if (ShouldHandleAutoCEnter(word, t)) return t;
        return std::nullopt;
    }
    if (pending.isEmpty()) return std::nullopt;
    const auto matches = Templates::TemplateManager::Match(pending);
    if (matches.isEmpty()) return std::nullopt;
    return matches.first();
}

// Takes over the choice from the list in two cases, a template trigger and several carets;
// otherwise the component inserts the word itself.
void MainForm::OnAutoCSelection(EditorControl* editor, const AutoCSelectionEventArgs& e) {
    if (!editor) return;
    const QString word = ResolveAutoCWord(e.Text, editor->AutoCGetCurrentText());
    if (word.isEmpty()) return;
    Templates::TemplateDefinition t;
    if (ShouldHandleAutoCEnter(word, t)) {
        // Cancelled inside the notification, the component inserts nothing.
        editor->AutoCCancel();
        QPointer<EditorControl> guard(editor);
        // The insertion waits for the event loop, so the text is not changed inside the
        // component's notification. The guard covers an editor destroyed in between, and t is
        // copied because the local one is gone by then.
        QTimer::singleShot(0, this, [guard, t] {
            if (guard) Templates::TemplateInserter::Insert(guard.data(), t);
        });
        return;
    }
    const int count = static_cast<int>(editor->DF(SB::SCI_GETSELECTIONS));
    if (count < 2) return;
    editor->AutoCCancel();
    std::vector<int> carets;
    for (int i = 0; i < count; ++i) carets.push_back(static_cast<int>(editor->DF(SB::SCI_GETSELECTIONNCARET, i)));
    // From the last caret to the first, so a replacement of another length does not move those
    // still to come: a word ending at 10 can grow without touching a caret at 4.
    std::sort(carets.begin(), carets.end(), std::greater<int>());
    carets.erase(std::unique(carets.begin(), carets.end()), carets.end());
    const QByteArray bytes = word.toUtf8();
    editor->BeginUndoAction();
    for (int caret : carets) {
        const int start = static_cast<int>(editor->DF(SB::SCI_WORDSTARTPOSITION, static_cast<uintptr_t>(caret), 1));
        // No word characters stand before this caret, so there is nothing to complete and it is
        // passed over.
        if (start >= caret) continue;
        editor->SetTargetStart(start);
        editor->SetTargetEnd(caret);
        editor->DF(SB::SCI_REPLACETARGET, static_cast<uintptr_t>(bytes.size()), reinterpret_cast<intptr_t>(bytes.constData()));
    }
    editor->EndUndoAction();
}

// Returns true only when a template has been found and its insertion queued; on false the list is
// left open and the text unchanged.
bool MainForm::TryInsertTemplateOnAutoCEnter(EditorControl* editor, const QString& entry) {
    if (!editor) return false;
    const auto t = ResolveTemplateForAutoCEnter(entry, m_pendingTemplatePrefix);
    if (!t) return false;
    editor->AutoCCancel();
    QPointer<EditorControl> guard(editor);
    QTimer::singleShot(0, this, [guard, t = *t] {
        if (guard) Templates::TemplateInserter::Insert(guard.data(), t);
    });
    return true;
}

// Copies or computes the indent for the line just opened, from the line above it.
void MainForm::OnLineBreakIndent(EditorControl* editor, const CharAddedEventArgs& e) {
    // A line end of two characters is reported twice: its last character completes the break.
    if (!editor || m_suppressIndent || (e.Char != u'\n' && e.Char != u'\r')) return;
    if (e.Char != editor->LineEnd().back()) return;
    const int caret = editor->CurrentPosition();
    const int previous = editor->LineFromPosition(caret) - 1;
    if (previous < 0) return;
    const int start = editor->PositionFromLine(previous);
    // After a blank line no indent is added, whatever stands further up.
    if (editor->GetTextRange(start, editor->GetLineEndPosition(previous) - start).trimmed().isEmpty()) return;
    const QString indent = editor->Lexer() == SciRes::LexerPython ? PythonIndentEngine::GetEnterIndent(*editor, previous)
                                                                  : IndentEngine::GetAutoIndent(editor, previous);
    if (indent.isEmpty()) return;
    editor->InsertText(caret, indent);
    // Positions count bytes, so the caret moves by the UTF-8 size: an indent of four spaces at 20
    // puts it at 24.
    editor->DF(SB::SCI_GOTOPOS, static_cast<uintptr_t>(caret + indent.toUtf8().size()));
}

void MainForm::OnBeginEndDoubleClick(EditorControl* editor, const DoubleClickEventArgs&) {
    // HasPartner takes no editor: it answers from the matcher's own state, which
    // InvalidateBeginEndCache resets.
    if (BeginEndMatcher::HasPartner()) BeginEndMatcher::JumpToPair(editor);
}

void MainForm::InvalidateBeginEndCache() { BeginEndMatcher::InvalidateCache(); }

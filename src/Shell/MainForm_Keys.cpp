// Keyboard dispatch: the window sees every key of its controls first.
#include "Shell/MainForm.h"

#include "Editor/AutoClosePairs.h"
#include "Editor/ColumnSequenceApplier.h"
#include "Editor/CompletionWords.h"
#include "Editor/IndentEngine.h"
#include "Editor/LineBlockPlanner.h"
#include "Editor/PopupGuard.h"
#include "Editor/SciResources.h"
#include "Editor/TabManager.h"
#include "Tools/PythonIndentEngine.h"

#include <QHash>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace {

using SB = QsciScintillaBase;

long Send(EditorControl* ed, unsigned int msg, unsigned long w = 0, long l = 0) { return ed->SendScintilla(msg, w, l); }

// The mask keeps the value in 0 to 255 even if the byte arrives sign-extended, which the UTF-8
// test in CharStartBefore relies on.
int ByteAt(EditorControl* ed, int pos) { return static_cast<int>(Send(ed, SB::SCI_GETCHARAT, pos)) & 0xFF; }

// Consecutive spaces (only the space character) directly before pos.
int SpacesBefore(EditorControl* ed, int pos) {
    // The count cannot run into the line above, because a line end is not a space, and it stops at
    // the start of the document.
    int n = 0;
    while (pos - n > 0 && ByteAt(ed, pos - n - 1) == ' ') ++n;
    return n;
}

// Start of the character before pos: UTF-8 continuation bytes are stepped over, and a CR LF line
// end is one character, as the component's own Backspace treats it.
int CharStartBefore(EditorControl* ed, int pos) {
    // Needs pos above 0, which SmartBackspace checks. For a three-byte character that ends at
    // position 10, bytes 9 and 8 are continuation bytes and byte 7 is the lead, so the result is
    // 7.
    int start = pos - 1;
    while (start > 0 && (ByteAt(ed, start) & 0xC0) == 0x80) --start;
    if (start > 0 && ByteAt(ed, start) == '\n' && ByteAt(ed, start - 1) == '\r') --start;
    return start;
}

// Empty text counts as blank. CR and LF are included because SmartBackspace passes the previous
// line together with its line end.
bool IsBlank(const QString& text) {
    for (QChar c : text)
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            return false;
    return true;
}

}  // namespace

// Null when neither editor has the keyboard focus; MatchKey then leaves Backspace, Enter and the
// bracket keys alone.
EditorControl* MainForm::KeyFocusEditor() const {
    if (m_leftEditor && m_leftEditor->hasFocus()) return m_leftEditor;
    if (m_rightEditor && m_rightEditor->hasFocus()) return m_rightEditor;
    return nullptr;
}

// With run false this only answers what the key would do. MatchKey asks that way first and puts
// the call with run true into the step, so every edit must stay behind run and both calls must
// reach the same outcome.
MainForm::KeyOutcome MainForm::SmartBackspace(EditorControl* ed, bool run) {
    const bool writable = !ed->ReadOnly();
    // Tested before the empty-selection check, because a column selection may be zero columns wide
    // and still span several lines.
    if (writable && ed->IsRectSelection()) {
        if (run) ed->RectBackspace();
        return KeyOutcome::Consume;
    }
    // This message reports empty only when all selections are empty, so below this line there are
    // carets and no selected text. A real selection is left to the component's own Backspace.
    if (!Send(ed, SB::SCI_GETSELECTIONEMPTY)) return KeyOutcome::Pass;
    if (!writable) return KeyOutcome::Default;
    const int count = static_cast<int>(Send(ed, SB::SCI_GETSELECTIONS));
    if (count > 1) {
        if (!run) return KeyOutcome::Consume;
        std::vector<int> carets;
        for (int i = 0; i < count; ++i) carets.push_back(static_cast<int>(Send(ed, SB::SCI_GETSELECTIONNCARET, i)));
        std::sort(carets.begin(), carets.end());
        // The smallest run of spaces before any caret decides for all of them, so each caret
        // removes the same number and aligned text stays aligned. Runs of 6 and 8 give m = 6, and
        // both carets delete two spaces.
        int m = -1;
        for (int c : carets) m = m < 0 ? SpacesBefore(ed, c) : std::min(m, SpacesBefore(ed, c));
        ed->BeginUndoAction();
        // From the last caret to the first, so the earlier positions stay valid.
        for (auto it = carets.rbegin(); it != carets.rend(); ++it) {
            const int c = *it;
            // When one caret has no space before it, m is 0 and each caret deletes a single
            // character instead. A caret at the start of the document has nothing to delete and is
            // skipped.
            if (m > 0) {
                // Removes the part of the run beyond a multiple of four, or a full four: 8 spaces
                // lose 4, 7 lose 3 and 3 lose 3. It is the run of spaces that is counted, not the
                // column, and k never exceeds the run.
                const int k = m % 4 == 0 ? 4 : m % 4;
                Send(ed, SB::SCI_DELETERANGE, c - k, k);
            } else if (c > 0) {
                const int start = CharStartBefore(ed, c);
                Send(ed, SB::SCI_DELETERANGE, start, c - start);
            }
        }
        ed->EndUndoAction();
        return KeyOutcome::Consume;
    }
    const int caret = ed->CurrentPosition();
    const int line = ed->LineFromPosition(caret);
    // At the start of a line, a blank line above is removed whole, with its indentation and line
    // end, so the current line moves up unchanged. A line above that holds text is joined by the
    // component's own Backspace.
    if (caret == ed->PositionFromLine(line)) {
        if (line == 0) return KeyOutcome::Pass;
        const int prevStart = ed->PositionFromLine(line - 1);
        if (!IsBlank(ed->GetTextRange(prevStart, caret - prevStart))) return KeyOutcome::Pass;
        if (run) {
            Send(ed, SB::SCI_DELETERANGE, prevStart, caret - prevStart);
            Send(ed, SB::SCI_SETEMPTYSELECTION, prevStart);
        }
        return KeyOutcome::Consume;
    }
    const int n = SpacesBefore(ed, caret);
    if (n == 0) return KeyOutcome::Pass;
    if (run) {
        const int k = n % 4 == 0 ? 4 : n % 4;
        Send(ed, SB::SCI_DELETERANGE, caret - k, k);
    }
    return KeyOutcome::Consume;
}

// Returns whether Enter is handled here. With run false nothing changes, so MatchKey can ask
// before it builds the step; false leaves the key to the component, as it does while the
// suppress-indent flag is set.
bool MainForm::SmartEnter(EditorControl* ed, bool run) {
    if (m_suppressIndent) return false;
    // An open list takes Enter, unless its entry is the word already typed: then there is nothing
    // to complete, and the list goes as if it had not been open.
    if (ed->AutoCActive()) {
        const QString entry = ed->AutoCGetCurrentText();
        if (entry.isEmpty() || entry != AutoCTypedWord(ed)) return false;
        if (!run) return true;
        ed->AutoCCancel();
    }
    if (!run) return true;
    // Every selection is replaced by the break, at every caret, as typing replaces them; the
    // document is walked from the top so each indent is computed on the text above it.
    struct Range {
        // Positions are those of the document before any edit. The index keeps the selection's own
        // number through the sort, so the carets can be put back in the original order.
        int index, start, end;
    };
    const int count = std::max(1, static_cast<int>(Send(ed, SB::SCI_GETSELECTIONS)));
    const int mainIndex = static_cast<int>(Send(ed, SB::SCI_GETMAINSELECTION));
    std::vector<Range> ranges;
    for (int i = 0; i < count; ++i)
        ranges.push_back({i, static_cast<int>(Send(ed, SB::SCI_GETSELECTIONNSTART, i)),
                          static_cast<int>(Send(ed, SB::SCI_GETSELECTIONNEND, i))});
    std::sort(ranges.begin(), ranges.end(), [](const Range& a, const Range& b) { return a.start < b.start; });
    std::vector<int> carets(static_cast<size_t>(count), 0);
    // The net growth of the text so far, which turns an original position into a present one. With
    // carets at 5 and 10 and five bytes inserted at each, the first caret ends at 10, shift
    // becomes 5, and the second break goes in at 15 and leaves its caret at 20.
    int shift = 0;
    int lastEnd = -1;
    const QString eol = ed->LineEnd();
    ed->BeginUndoAction();
    for (const Range& r : ranges) {
        // Overlapping ranges (a rectangle's empty rows) are taken once.
        const int start = std::max(r.start, lastEnd) + shift;
        // lastEnd is an original position too, so it is compared before the shift is added. Ranges
        // 3 to 8 and 5 to 10 become 3 to 8 and 8 to 10, and no text is deleted twice.
        const int end = std::max(r.end, lastEnd) + shift;
        if (end > start) Send(ed, SB::SCI_DELETERANGE, start, end - start);
        const int p = start;
        const int line = ed->LineFromPosition(p);
        QString indent;
        if (line >= 0 && line < ed->LinesCount()) {
            // Python takes its indent from its own engine, and only when the line holds text:
            // Enter on a blank Python line adds no indent. The other languages are asked with the
            // exact break position as well as the line.
            if (ed->Lexer() != SciRes::LexerPython) {
                indent = ComputeEnterIndent(ed, p, line);
            } else {
                const int lineStart = ed->PositionFromLine(line);
                const int lineEnd = ed->GetLineEndPosition(line);
                if (!ed->GetTextRange(lineStart, lineEnd - lineStart).trimmed().isEmpty())
                    indent = PythonIndentEngine::GetEnterIndent(*ed, line);
            }
        }
        const QString insert = eol + indent;
        // Scintilla positions count UTF-8 bytes, not the UTF-16 units of a QString, so the length
        // is taken after conversion.
        const int inserted = static_cast<int>(insert.toUtf8().size());
        ed->InsertText(p, insert);
        carets[static_cast<size_t>(r.index)] = p + inserted;
        shift += inserted - (end - start);
        lastEnd = std::max(lastEnd, r.end);
    }
    if (count == 1) {
        Send(ed, SB::SCI_GOTOPOS, carets[0]);
    } else {
        // SCI_SETSELECTION drops the old selections and creates number 0; the others are added in
        // index order, so each caret regains the number its selection had.
        Send(ed, SB::SCI_SETSELECTION, carets[0], carets[0]);
        for (int i = 1; i < count; ++i) Send(ed, SB::SCI_ADDSELECTION, carets[i], carets[i]);
        // Each added selection becomes the main one, so the earlier main selection has to be named
        // again at the end.
        Send(ed, SB::SCI_SETMAINSELECTION, std::clamp(mainIndex, 0, count - 1));
    }
    ed->EndUndoAction();
    ed->ScrollCaret();
    return true;
}

// Consume means the key is handled by the step. Pass and Default both leave the key press to the
// control, but ProcessShortcutOverride claims a Pass key, so no menu shortcut takes it, while a
// Default key stays open to the menus. Matching itself must change nothing, since it runs for both
// events.
MainForm::KeyOutcome MainForm::MatchKey(const QKeyEvent* event, std::function<void()>* step) {
    const auto setStep = [step](std::function<void()> f) {
        if (step) *step = std::move(f);
    };
    const int key = event->key();
    // Other modifier flags are dropped, above all Qt's keypad flag; otherwise Enter on the number
    // pad would not count as pressed without modifiers.
    const Qt::KeyboardModifiers mods =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    // The command and its argument are captured by value, because the step runs after MatchKey has
    // returned.
    const auto cmd = [this, &setStep](const QString& id, const QVariant& arg = {}) {
        setStep([this, id, arg] { RunCommand(id, arg); });
        return KeyOutcome::Consume;
    };
    const bool none = mods == Qt::NoModifier;
    const bool ctrl = mods == Qt::ControlModifier;
    const bool alt = mods == Qt::AltModifier;
    const bool shift = mods == Qt::ShiftModifier;
    const bool ctrlShift = mods == (Qt::ControlModifier | Qt::ShiftModifier);
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    EditorControl* focused = KeyFocusEditor();

    // The trial call picks the outcome, and only Consume gets a step. Pass and Default go back to
    // the caller unchanged.
    if (key == Qt::Key_Backspace && none && focused) {
        const KeyOutcome outcome = SmartBackspace(focused, false);
        if (outcome == KeyOutcome::Consume) setStep([this, focused] { SmartBackspace(focused, true); });
        return outcome;
    }
    if (enter && none && focused && !focused->ReadOnly()) {
        if (!SmartEnter(focused, false)) return KeyOutcome::Pass;
        setStep([this, focused] { SmartEnter(focused, true); });
        return KeyOutcome::Consume;
    }

    // A closing bracket typed where the automatic closing put the same one steps over it.
    if (focused && !focused->ReadOnly() && event->text().size() == 1) {
        // The typed character is compared rather than the key code and modifiers, since the keys
        // that produce a bracket depend on the keyboard layout.
        const char16_t ch = event->text().at(0).unicode();
        if ((ch == u')' || ch == u']' || ch == u'}') && AutoClosePairs::Of(focused).CanStepOver(ch)) {
            setStep([focused] {
                if (focused->AutoCActive()) focused->AutoCCancel();
                AutoClosePairs::Of(focused).StepOver();
            });
            return KeyOutcome::Consume;
        }
    }

    if (alt) {
        switch (key) {
        case Qt::Key_Up: return cmd("MoveLinesUp");
        case Qt::Key_Down: return cmd("MoveLinesDown");
        case Qt::Key_1:
        case Qt::Key_2:
        case Qt::Key_3:
        case Qt::Key_4:
        case Qt::Key_5: {
            // The digit key codes are consecutive, so Alt+1 to Alt+5 give 1 to 5.
            const int n = key - Qt::Key_0;
            // With fewer templates than the digit asks for, the key is still consumed with an
            // empty step, so it does not go on to the menus or the control.
            if (m_menuTemplateFiles.size() < n) {
                setStep([] {});
                return KeyOutcome::Consume;
            }
            return cmd("InsertTemplate", n);
        }
        case Qt::Key_N: return cmd("NextTrackedSignal");
        default: break;
        }
    }
    if (ctrlShift) {
        switch (key) {
        case Qt::Key_H: return cmd("ToggleDesignSources");
        case Qt::Key_S: return cmd("SaveFileAs");
        // Qt reports Tab with Shift held as Key_Backtab, so both codes are listed here and under
        // Shift alone.
        case Qt::Key_Backtab:
        case Qt::Key_Tab: return cmd("SwitchPrev");
        case Qt::Key_Space:
            setStep([this, focused] {
                // The key is consumed even without a writable editor; the step then does nothing.
                if (!focused || focused->ReadOnly()) return;
                const int caret = focused->CurrentPosition();
                // The last argument restricts the search to word characters. With no word before
                // the caret the start equals the caret, the length is 0 and TriggerAutoC returns
                // at once.
                const int start = static_cast<int>(Send(focused, SB::SCI_WORDSTARTPOSITION, caret, 1));
                TriggerAutoC(focused, caret - start);
            });
            return KeyOutcome::Consume;
        default: break;
        }
    }
    if (ctrl) {
        switch (key) {
        // Clipboard, undo and select-all go to the control that has the focus. Pass instead of
        // Default keeps a menu entry with the same shortcut from taking them first.
        case Qt::Key_A:
        case Qt::Key_C:
        case Qt::Key_V:
        case Qt::Key_X:
        case Qt::Key_Y:
        case Qt::Key_Z: return KeyOutcome::Pass;
        case Qt::Key_D: return cmd("DuplicateBelow");
        case Qt::Key_E: return cmd("DuplicateAbove");
        case Qt::Key_F:
        case Qt::Key_H: return cmd("ShowFind");
        case Qt::Key_G: return cmd("GoToLine");
        case Qt::Key_N: return cmd("NewFile");
        case Qt::Key_O: return cmd("OpenFile");
        case Qt::Key_S: return cmd("SaveFile");
        case Qt::Key_W: return cmd("CloseActiveTab");
        case Qt::Key_Slash: return cmd("ToggleLineComment");
        case Qt::Key_Up:
            // CompareMode may be unset, so it is tested before it is called. Outside a comparison
            // the arrow keeps the control's own behaviour.
            if (CompareMode && CompareMode()) return cmd("GotoPrevDiff");
            return KeyOutcome::Pass;
        case Qt::Key_Down:
            if (CompareMode && CompareMode()) return cmd("GotoNextDiff");
            return KeyOutcome::Pass;
        case Qt::Key_Tab: return cmd("SwitchNext");
        case Qt::Key_Return:
        case Qt::Key_Enter: return cmd("QuickEval");
        default: break;
        }
    }
    if (shift) {
        switch (key) {
        case Qt::Key_Backtab:
        case Qt::Key_Tab:
            setStep([focused] {
                if (focused && !focused->ReadOnly()) Send(focused, SB::SCI_BACKTAB);
            });
            return KeyOutcome::Consume;
        case Qt::Key_F7: return cmd("GenTestbenchPanel");
        default: break;
        }
    }
    if (none) {
        switch (key) {
        case Qt::Key_Home: return cmd("SmartHome");
        case Qt::Key_F3: return cmd("JumpSignalUp");
        case Qt::Key_F4: return cmd("JumpSignalDown");
        case Qt::Key_F5: return cmd("RunLint");
        case Qt::Key_F6: return cmd("GenInst");
        case Qt::Key_F7: return cmd("GenTestbench");
        case Qt::Key_F8: return cmd("FormatCode");
        case Qt::Key_F9: return cmd("GenXdcOrTemplate");
        case Qt::Key_F10: return cmd("DiffCompare");
        case Qt::Key_F12: return cmd("CheckVerilogXdc");
        default: break;
        }
    }
    return KeyOutcome::Default;
}

// True only when the key was consumed, and by then the step has already run.
bool MainForm::ProcessCmdKey(QKeyEvent* event) {
    std::function<void()> step;
    if (MatchKey(event, &step) != KeyOutcome::Consume) return false;
    if (step) step();
    return true;
}

// Passing no step makes this a pure question. The command runs later, when the key press itself
// reaches ProcessCmdKey.
bool MainForm::ProcessShortcutOverride(QKeyEvent* event) {
    if (MatchKey(event, nullptr) == KeyOutcome::Default) return false;
    // Taken here, so no menu shortcut fires; the key press follows.
    event->accept();
    return true;
}

// The event is set to ignored before the signal, so an accepted state afterwards can only come
// from a handler. An acceptance that was there before is then restored, while the return value
// reports the handlers alone.
bool MainForm::RaiseKeyDown(QKeyEvent* event) {
    const bool wasAccepted = event->isAccepted();
    event->ignore();
    Q_EMIT KeyDown(event);
    const bool handled = event->isAccepted();
    event->setAccepted(wasAccepted || handled);
    return handled;
}

// ---------------------------------------------------------------------------------------------
// Operations of later builds that the keys call

namespace {

// The selection's block of lines, with the line starts of the whole document.
struct LineBlock {
    // The index is the line number and the value its byte position. first and last are both part
    // of the block and count from 0.
    std::vector<int> starts;
    int first = 0;
    int last = 0;
    int textLength = 0;
    int selStart = 0;
    int selEnd = 0;
};

LineBlock ReadLineBlock(EditorControl* ed) {
    LineBlock b;
    const int lines = ed->LinesCount();
    b.starts.reserve(static_cast<size_t>(lines));
    for (int i = 0; i < lines; ++i) b.starts.push_back(ed->PositionFromLine(i));
    b.textLength = ed->TextLength();
    b.selStart = ed->SelectionStart();
    b.selEnd = ed->SelectionEnd();
    b.first = ed->LineFromPosition(b.selStart);
    b.last = LineBlockPlanner::NormalizeEndLine(b.first, ed->LineFromPosition(b.selEnd), b.selStart, b.selEnd, b.starts);
    return b;
}

// The new selection keeps the old one's direction.
void SetShiftedSelection(EditorControl* ed, const LineBlockPlan& plan, bool caretFirst) {
    const int start = plan.NewSelectionStart;
    const int end = plan.NewSelectionEnd;
    // SCI_SETSEL takes the anchor first and the caret second, so a selection made backwards passes
    // its end as the anchor.
    Send(ed, SB::SCI_SETSEL, static_cast<unsigned long>(caretFirst ? end : start), caretFirst ? start : end);
}

// True for a selection made backwards. An empty selection, where both are equal, counts as
// forwards.
bool CaretBeforeAnchor(EditorControl* ed) { return Send(ed, SB::SCI_GETCURRENTPOS) < Send(ed, SB::SCI_GETANCHOR); }

// The focused editor when a line command may change it: writable, no column selection.
EditorControl* LineCommandEditor(const MainForm& window) {
    EditorControl* ed = window.GetFocusedEditor();
    if (!ed || ed->ReadOnly()) return nullptr;
    if (ColumnSequenceApplier(ed).IsColumnSelection()) return nullptr;
    return ed;
}

// The component's undo leaves the caret where the undone text was. A line command leaves a marker
// step in its undo group; when that step is undone, the selection the command started from
// comes back once the undo is over.
class UndoSelections : public QObject {
public:
    // The editor is the parent, so this object goes with it, and the object name is how Record
    // finds the one already attached.
    explicit UndoSelections(EditorControl* ed) : QObject(ed), m_ed(ed) {
        setObjectName(QStringLiteral("tarvikUndoSelections"));
        connect(ed, &SB::SCN_MODIFIED, this, [this](int, int type, const char*, int, int, int, int, int, int token, int) {
            // SCN_MODIFIED also reports typing, deletion and redo. Only the undo of a container
            // step is answered, and only for a token stored here.
            if (!(type & SB::SC_MOD_CONTAINER) || !(type & SB::SC_PERFORMED_UNDO)) return;
            const auto it = m_saved.constFind(token);
            if (it == m_saved.constEnd()) return;
            const auto [anchor, caret] = it.value();
            QPointer<EditorControl> ed = m_ed;
            // The modification arrives while the undo is still running, so the selection is set
            // from the event loop afterwards. The QPointer covers an editor destroyed in between.
            QTimer::singleShot(0, this, [ed, anchor, caret] {
                if (ed) Send(ed, SB::SCI_SETSEL, static_cast<unsigned long>(anchor), caret);
            });
        });
    }
    // Call it inside the undo group and before the first edit: it stores the selection as it is at
    // that moment.
    static void Record(EditorControl* ed) {
        auto* self = ed->findChild<UndoSelections*>(QStringLiteral("tarvikUndoSelections"), Qt::FindDirectChildrenOnly);
        if (!self) self = new UndoSelections(ed);
        // Tokens are not reused and entries stay after use, because the same step can be undone
        // again after a redo.
        const int token = ++self->m_next;
        self->m_saved.insert(token, {static_cast<int>(Send(ed, SB::SCI_GETANCHOR)),
                                     static_cast<int>(Send(ed, SB::SCI_GETCURRENTPOS))});
        Send(ed, SB::SCI_ADDUNDOACTION, static_cast<unsigned long>(token), 0);
    }

private:
    EditorControl* m_ed;
    QHash<int, std::pair<int, int>> m_saved;
    int m_next = 0;
};

// Despite the name a lone CR counts too. An empty document gives false.
bool EndsWithLineFeed(EditorControl* ed, int textLength) {
    return textLength > 0 && (ByteAt(ed, textLength - 1) == '\n' || ByteAt(ed, textLength - 1) == '\r');
}

// Carries a plan out in one undo group: the changed range of a move goes, the text goes in with
// the suppress-indent flag on, and the selection follows the block or the copy.
void CarryOut(MainForm& w, EditorControl* ed, int from, int to, const LineBlockPlan& plan, const QString& insert) {
    // Read before the edit, since deleting the lines moves both the caret and the anchor.
    const bool caretFirst = CaretBeforeAnchor(ed);
    ed->BeginUndoAction();
    UndoSelections::Record(ed);
    // A duplicate passes 0 and 0, so nothing is removed and the copy is only inserted.
    if (to > from) Send(ed, SB::SCI_DELETERANGE, static_cast<unsigned long>(from), to - from);
    w.SetSuppressIndent(true);
    ed->InsertText(plan.InsertPosition, insert);
    w.SetSuppressIndent(false);
    SetShiftedSelection(ed, plan, caretFirst);
    ed->EndUndoAction();
    ed->ScrollCaret();
}

}  // namespace

void MainForm::MoveLines(int direction) {
    EditorControl* ed = LineCommandEditor(*this);
    if (!ed) return;
    const LineBlock b = ReadLineBlock(ed);
    const int lineCount = static_cast<int>(b.starts.size());
    if (direction < 0 ? b.first == 0 : b.last >= lineCount - 1) return;
    const LineBlockOp op = direction < 0 ? LineBlockOp::MoveUp : LineBlockOp::MoveDown;
    const QString eol = ed->LineEnd();
    const LineBlockPlan plan = LineBlockPlanner::Plan(b.first, b.last, lineCount, op, b.starts, b.textLength,
                                                      b.selStart, b.selEnd, static_cast<int>(eol.size()));
    const QString block = ed->GetTextRange(plan.BlockStart, plan.BlockLength);
    const QString other = ed->GetTextRange(plan.OtherStart, plan.OtherLength);
    // The range covers the block and the line it trades places with, whichever comes first.
    // CarryOut deletes it in one piece and inserts both texts in their new order.
    const int from = std::min(plan.BlockStart, plan.OtherStart);
    const int to = std::max(plan.BlockStart + plan.BlockLength, plan.OtherStart + plan.OtherLength);
    // The builder is told whether the range reaches the end of the document and whether the
    // document ends in a line break, because the last line may have none while a line moved above
    // another needs one.
    const QString insert = LineBlockPlanner::BuildInsertText(op, block, other, to == b.textLength,
                                                             EndsWithLineFeed(ed, b.textLength), eol);
    CarryOut(*this, ed, from, to, plan, insert);
}

void MainForm::DuplicateLines(bool above) {
    EditorControl* ed = LineCommandEditor(*this);
    if (!ed) return;
    const LineBlock b = ReadLineBlock(ed);
    const LineBlockOp op = above ? LineBlockOp::DuplicateAbove : LineBlockOp::DuplicateBelow;
    const QString eol = ed->LineEnd();
    const LineBlockPlan plan = LineBlockPlanner::Plan(b.first, b.last, static_cast<int>(b.starts.size()), op, b.starts,
                                                      b.textLength, b.selStart, b.selEnd, static_cast<int>(eol.size()));
    const QString block = ed->GetTextRange(plan.BlockStart, plan.BlockLength);
    const QString insert = LineBlockPlanner::BuildInsertText(op, block, QString(), plan.InsertPosition == b.textLength,
                                                             EndsWithLineFeed(ed, b.textLength), eol);
    // The empty range 0 to 0 tells CarryOut to delete nothing.
    CarryOut(*this, ed, 0, 0, plan, insert);
}

// Switches between the first character that is not a space or tab and the start of the line. On a
// line indented by four spaces, a caret at column 12 goes to 4, then to 0, then to 4 again. On a
// line of blanks only, the first stop is the end of the line.
void MainForm::SmartHome() {
    EditorControl* ed = GetFocusedEditor();
    if (!ed) return;
    const int caret = ed->CurrentPosition();
    const int line = ed->LineFromPosition(caret);
    const int start = ed->PositionFromLine(line);
    const int end = ed->GetLineEndPosition(line);
    int p = start;
    while (p < end && (ByteAt(ed, p) == ' ' || ByteAt(ed, p) == '\t')) ++p;
    Send(ed, SB::SCI_GOTOPOS, static_cast<unsigned long>(caret == p && p > start ? start : p));
    // A line up or down goes from here, not from the column an earlier move chose.
    Send(ed, SB::SCI_CHOOSECARETX);
}

QString MainForm::AutoCTypedWord(EditorControl* editor) {
    const auto wordBefore = [editor](int caret) {
        const int start = static_cast<int>(Send(editor, SB::SCI_WORDSTARTPOSITION, static_cast<unsigned long>(caret), 1));
        return start < caret ? editor->GetTextRange(start, caret - start) : QString();
    };
    // With several carets, the typed word is the part their words have in common from the start.
    // Carets without a word before them are left out and do not empty the result.
    const int count = static_cast<int>(Send(editor, SB::SCI_GETSELECTIONS));
    if (count <= 1) return wordBefore(editor->CurrentPosition());
    QStringList words;
    for (int i = 0; i < count; ++i) {
        const QString w = wordBefore(static_cast<int>(Send(editor, SB::SCI_GETSELECTIONNCARET, static_cast<unsigned long>(i))));
        if (!w.isEmpty()) words.append(w);
    }
    return CompletionWords::FindCommonPrefix(words);
}

// typedLength is the number of bytes before the caret that belong to the word. Below 2 no list
// opens, also when it was asked for with Ctrl+Shift+Space.
void MainForm::TriggerAutoC(EditorControl* editor, int typedLength) {
    if (!editor || typedLength < 2) return;
    const QString word = AutoCTypedWord(editor);
    // typedLength describes one caret, so with several of them the common part must be at least
    // two characters long as well.
    if (Send(editor, SB::SCI_GETSELECTIONS) > 1 && word.size() < 2) return;
    const QStringList candidates =
        CompletionWords::Candidates(editor, word, editor->Lexer() == SciRes::LexerPython);
    if (candidates.isEmpty()) return;
    m_pendingTemplatePrefix.clear();
    if (!PopupFitsAtCaret(editor, typedLength)) return;
    // The length tells Scintilla how much of the entry is already in the text, and the entries are
    // joined by a space, its default separator.
    editor->DF(SB::SCI_AUTOCSHOW, static_cast<uintptr_t>(typedLength), candidates.join(QLatin1Char(' ')));
}

QString MainForm::ComputeEnterIndent(EditorControl* editor, int position, int line) {
    return IndentEngine::ComputeEnterIndent(editor, position, line);
}

void MainForm::NextTrackedSignal() {
    FlushTrackSignal();
    if (m_trackedPositions.isEmpty()) return;
    // Wraps round after the last position: with three positions, index 2 goes to (2 + 1) % 3 = 0.
    // The empty list was ruled out above, which also keeps the modulo from dividing by zero.
    m_trackedIndex = (m_trackedIndex + 1) % m_trackedPositions.size();
    // The left editor when it has the focus, otherwise the right one.
    EditorControl* ed = m_leftEditor && m_leftEditor->hasFocus() ? m_leftEditor : m_rightEditor;
    if (!ed) return;
    const int pos = m_trackedPositions[m_trackedIndex];
    Send(ed, SB::SCI_SETEMPTYSELECTION, pos);
    Send(ed, SB::SCI_GOTOPOS, pos);
    ed->setFocus();
}

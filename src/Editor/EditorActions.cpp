/*
 * Edits the focused editor's text for indenting, case changes and commenting. Each command first
 * gets its editor from Writable and does nothing without one. Line commands take their lines from
 * WholeLines, edit them, then call Restore so that a repeat acts on the same lines. Positions are
 * UTF-8 byte offsets while line text is handled as QString, so lengths are converted before they
 * serve as offsets. Case and comment commands put several edits into one undo step through
 * UndoGroup.
 */
#include "Editor/EditorActions.h"

#include "Editor/LineBlockPlanner.h"
#include "Editor/Sci.h"
#include "Editor/SciResources.h"

#include <QLocale>

#include <algorithm>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using SB = QsciScintillaBase;

long Send(Sci* ed, unsigned int msg, unsigned long w = 0, long l = 0) { return ed->SendScintilla(msg, w, l); }

// Ties the undo action to a scope, so an early return still closes it. Copying is barred because a
// second destructor would end the action twice.
class UndoGroup {
public:
    explicit UndoGroup(Sci* ed) : m_ed(ed) { m_ed->BeginUndoAction(); }
    ~UndoGroup() { m_ed->EndUndoAction(); }
    UndoGroup(const UndoGroup&) = delete;
    UndoGroup& operator=(const UndoGroup&) = delete;

private:
    Sci* m_ed;
};

// The lines a line command acts on: those of the selection start and end, less an end line the
// selection only touches at its start, as a line move takes them.
std::pair<int, int> SelectionLines(Sci* ed) {
    const int start = ed->SelectionStart();
    const int end = ed->SelectionEnd();
    const int first = ed->LineFromPosition(start);
    const int last = ed->LineFromPosition(end);
    // The planner gets the start position of each line from 0 to the end line, so the table can be
    // indexed by line number.
    std::vector<int> starts;
    starts.reserve(static_cast<size_t>(last) + 1);
    for (int line = 0; line <= last; ++line) starts.push_back(ed->PositionFromLine(line));
    return {first, LineBlockPlanner::NormalizeEndLine(first, last, start, end, starts)};
}

// A selection over several lines, taken before a line command and put back over the same whole
// lines after it, on the side the caret was, so the next command finds the same lines.
class WholeLines {
public:
    // Everything is read here, before the edits shift positions. Only line numbers are kept for
    // Restore, and they stay valid because the line commands add or remove no line breaks.
    explicit WholeLines(Sci* ed) : m_ed(ed) {
        const int start = ed->SelectionStart();
        const int end = ed->SelectionEnd();
        // With several selections Restore does nothing, as setting one range would drop the
        // others.
        m_multiLine = ed->LineFromPosition(start) != ed->LineFromPosition(end) &&
                      Send(ed, SB::SCI_GETSELECTIONS) == 1;
        m_caretFirst = Send(ed, SB::SCI_GETCURRENTPOS) < Send(ed, SB::SCI_GETANCHOR);
        std::tie(m_first, m_last) = SelectionLines(ed);
    }
    int First() const { return m_first; }
    int Last() const { return m_last; }
    void Restore() const {
        if (!m_multiLine) return;
        const int from = m_ed->PositionFromLine(m_first);
        const int to = m_last + 1 < m_ed->LinesCount() ? m_ed->PositionFromLine(m_last + 1) : m_ed->TextLength();
        Send(m_ed, SB::SCI_SETSEL, static_cast<unsigned long>(m_caretFirst ? to : from), m_caretFirst ? from : to);
    }

private:
    Sci* m_ed;
    bool m_multiLine = false;
    bool m_caretFirst = false;
    int m_first = 0;
    int m_last = 0;
};

// The line without its line-end characters.
QString LineText(Sci* ed, int line) {
    const int start = ed->PositionFromLine(line);
    return ed->GetTextRange(start, ed->GetLineEndPosition(line) - start);
}

int LeadingBlanks(const QString& s) {
    int n = 0;
    while (n < s.size() && (s[n] == QLatin1Char(' ') || s[n] == QLatin1Char('\t'))) ++n;
    return n;
}

// Length in bytes, as the editor counts positions: "é" is one QString unit but two bytes.
int Utf8Len(const QString& s) { return static_cast<int>(s.toUtf8().size()); }

void DeleteRange(Sci* ed, int start, int length) {
    Send(ed, SB::SCI_DELETERANGE, static_cast<unsigned long>(start), length);
}

// Toggles the marker on one line: the first marker (and for "#" a following space) goes, or the
// prefix is put at the line start.
void ToggleLine(Sci* ed, int line, const QString& marker) {
    const QString text = LineText(ed, line);
    const int start = ed->PositionFromLine(line);
    // Blanks before the marker are skipped, so an indented comment is recognised. "    # x" loses
    // the two bytes at offset 4 and keeps its indent.
    if (text.mid(LeadingBlanks(text)).startsWith(marker)) {
        const int at = static_cast<int>(text.indexOf(marker));
        int length = Utf8Len(marker);
        if (marker == QLatin1String("#") && at + 1 < text.size() && text[at + 1] == QLatin1Char(' ')) ++length;
        // The text before the marker is measured in bytes, because the index found in the QString
        // is not an editor offset.
        DeleteRange(ed, start + Utf8Len(text.left(at)), length);
    } else {
        ed->InsertText(start, marker == QLatin1String("#") ? QStringLiteral("# ") : QStringLiteral("//"));
    }
}

bool IsTrimBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Works on raw bytes, so no decoding is needed; input of blanks alone gives an empty array.
QByteArray TrimmedBytes(const QByteArray& b) {
    int from = 0;
    int to = static_cast<int>(b.size());
    while (from < to && IsTrimBlank(b[from])) ++from;
    while (to > from && IsTrimBlank(b[to - 1])) --to;
    return b.mid(from, to - from);
}

// Goes through the target range instead of the selection. The length is passed explicitly, so an
// empty array simply deletes the range.
void ReplaceRange(Sci* ed, int start, int end, const QByteArray& utf8) {
    ed->SetTargetStart(start);
    ed->SetTargetEnd(end);
    Send(ed, SB::SCI_REPLACETARGET, static_cast<unsigned long>(utf8.size()),
         reinterpret_cast<long>(utf8.constData()));
}

}  // namespace

Sci* EditorActions::Writable() const {
    Sci* ed = FocusedEditor ? FocusedEditor() : nullptr;
    return ed && !ed->ReadOnly() ? ed : nullptr;
}

void EditorActions::Indent() {
    Sci* ed = Writable();
    if (!ed) return;
    const WholeLines lines(ed);
    for (int line = lines.First(); line <= lines.Last(); ++line)
        ed->InsertText(ed->PositionFromLine(line), QStringLiteral("    "));
    lines.Restore();
}

void EditorActions::Unindent() {
    Sci* ed = Writable();
    if (!ed) return;
    const WholeLines lines(ed);
    for (int line = lines.First(); line <= lines.Last(); ++line) {
        const QString text = LineText(ed, line);
        const int start = ed->PositionFromLine(line);
        // One level at most goes per line: four spaces or one tab. A line starting with fewer than
        // four spaces is left alone.
        if (text.startsWith(QLatin1String("    ")))
            DeleteRange(ed, start, 4);
        else if (text.startsWith(QLatin1Char('\t')))
            DeleteRange(ed, start, 1);
    }
    lines.Restore();
}

void EditorActions::ChangeCase(bool upper) {
    Sci* ed = Writable();
    if (!ed) return;
    const QLocale locale = QLocale::system();
    const auto convert = [&locale, upper](const QString& s) { return upper ? locale.toUpper(s) : locale.toLower(s); };
    // The converted text stays selected, so the other case command can follow.
    const int count = static_cast<int>(Send(ed, SB::SCI_GETSELECTIONS));
    if (count <= 1) {
        const QString selected = ed->SelectedText();
        if (selected.isEmpty()) return;
        const bool caretFirst = Send(ed, SB::SCI_GETCURRENTPOS) < Send(ed, SB::SCI_GETANCHOR);
        const int start = ed->SelectionStart();
        // The new end comes from the converted bytes, since a case change can alter the length:
        // "ı" takes two bytes, its capital "I" one.
        const QByteArray bytes = convert(selected).toUtf8();
        Send(ed, SB::SCI_REPLACESEL, 0, reinterpret_cast<long>(bytes.constData()));
        const int end = start + static_cast<int>(bytes.size());
        Send(ed, SB::SCI_SETSEL, static_cast<unsigned long>(caretFirst ? end : start), caretFirst ? start : end);
        return;
    }
    struct Range {
        int start, end, newLength;
        bool caretFirst;
    };
    std::vector<Range> ranges;
    for (int i = 0; i < count; ++i) {
        const int s = static_cast<int>(Send(ed, SB::SCI_GETSELECTIONNSTART, i));
        const int e = static_cast<int>(Send(ed, SB::SCI_GETSELECTIONNEND, i));
        const bool caretFirst = Send(ed, SB::SCI_GETSELECTIONNCARET, i) < Send(ed, SB::SCI_GETSELECTIONNANCHOR, i);
        ranges.push_back({s, e, e - s, caretFirst});
    }
    const int main = static_cast<int>(Send(ed, SB::SCI_GETMAINSELECTION));
    std::vector<size_t> order(ranges.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Replacing from the end of the document backwards keeps the recorded offsets of the remaining
    // ranges valid. Indices are sorted instead of the ranges, so ranges[i] still belongs to
    // selection i when the selections are rebuilt.
    std::sort(order.begin(), order.end(), [&ranges](size_t a, size_t b) { return ranges[a].start > ranges[b].start; });
    UndoGroup group(ed);
    for (size_t i : order) {
        Range& r = ranges[i];
        // An empty selection has nothing to convert; its newLength stays 0 and it adds no shift.
        if (r.end <= r.start) continue;
        const QByteArray bytes = convert(ed->GetTextRange(r.start, r.end - r.start)).toUtf8();
        ReplaceRange(ed, r.start, r.end, bytes);
        r.newLength = static_cast<int>(bytes.size());
    }
    // Each selection moves by the growth of the converted ones before it.
    const auto shifted = [&ranges](int pos) {
        int shift = 0;
        // With ranges 0 to 3 and 10 to 12, if the first grows to four bytes the second starts at
        // 11. The test is r.end <= pos, so a range ending exactly where another starts counts as
        // before it, and a range never shifts its own start.
        for (const Range& r : ranges)
            if (r.end <= pos && r.end > r.start) shift += r.newLength - (r.end - r.start);
        return pos + shift;
    };
    for (int i = 0; i < count; ++i) {
        const Range& r = ranges[static_cast<size_t>(i)];
        const int from = shifted(r.start);
        const int to = from + r.newLength;
        Send(ed, SB::SCI_SETSELECTIONNANCHOR, static_cast<unsigned long>(i), r.caretFirst ? to : from);
        Send(ed, SB::SCI_SETSELECTIONNCARET, static_cast<unsigned long>(i), r.caretFirst ? from : to);
    }
    // The main selection's index was read before the edits and is put back last, after all anchors
    // and carets are set.
    Send(ed, SB::SCI_SETMAINSELECTION, static_cast<unsigned long>(main));
}

void EditorActions::ToUpper() { ChangeCase(true); }
void EditorActions::ToLower() { ChangeCase(false); }

void EditorActions::ToggleLineComment() {
    Sci* ed = Writable();
    if (!ed) return;
    const bool hash = ed->Lexer() == SciRes::LexerPython || (HashComments && HashComments());
    const QString marker = hash ? QStringLiteral("#") : QStringLiteral("//");
    const WholeLines lines(ed);
    UndoGroup group(ed);
    // Each line is toggled on its own, so a mixed selection swaps: commented lines lose the marker
    // and the others gain it.
    for (int line = lines.First(); line <= lines.Last(); ++line) ToggleLine(ed, line, marker);
    lines.Restore();
}

void EditorActions::BlockComment() {
    Sci* ed = Writable();
    if (!ed) return;
    const bool hash = HashComments && HashComments();
    const int selStart = ed->SelectionStart();
    const int selEnd = ed->SelectionEnd();
    const QString marker = QStringLiteral("#");
    if (hash) {
        UndoGroup group(ed);
        if (selStart == selEnd) {
            ToggleLine(ed, ed->LineFromPosition(selStart), marker);
            return;
        }
        const WholeLines lines(ed);
        const int first = lines.First();
        const int last = lines.Last();
        // Unlike the line toggle, the block is decided as a whole. One line without a marker, even
        // a blank one, makes every line gain "# ", including those already commented; running it
        // again then removes just that added layer.
        bool allCommented = true;
        for (int line = first; line <= last && allCommented; ++line) {
            const QString text = LineText(ed, line);
            allCommented = text.mid(LeadingBlanks(text)).startsWith(marker);
        }
        for (int line = last; line >= first; --line) {
            if (allCommented)
                ToggleLine(ed, line, marker);
            else
                ed->InsertText(ed->PositionFromLine(line), QStringLiteral("# "));
        }
        lines.Restore();
        return;
    }
    if (selStart != selEnd) {
        const QString selected = ed->SelectedText();
        QString replacement;
        if (selected.size() >= 4 && selected.startsWith(QLatin1String("/*")) && selected.endsWith(QLatin1String("*/")))
            replacement = selected.mid(2, selected.size() - 4).trimmed();
        else
            replacement = QStringLiteral("/* ") + selected + QStringLiteral(" */");
        const QByteArray bytes = replacement.toUtf8();
        Send(ed, SB::SCI_REPLACESEL, 0, reinterpret_cast<long>(bytes.constData()));
        return;
    }
    // Caret alone: unwrap the longest block comment around it, else wrap the word at it.
    const QByteArray text = ed->TextBytes();
    // The caret is a byte position, so the scan runs over the bytes too. UTF-8 never uses '/' or
    // '*' inside a multi-byte character.
    const int caret = ed->CurrentPosition();
    std::vector<int> openers;
    int bestStart = -1;
    int bestEnd = -1;
    for (int i = 0; i + 1 < text.size();) {
        if (text[i] == '/' && text[i + 1] == '*') {
            openers.push_back(i);
            i += 2;
        } else if (text[i] == '*' && text[i + 1] == '/') {
            const int end = i + 2;
            if (!openers.empty()) {
                const int start = openers.back();
                openers.pop_back();
                if (start < caret && caret < end && end - start > bestEnd - bestStart) {
                    bestStart = start;
                    bestEnd = end;
                }
            }
            i = end;
        } else {
            ++i;
        }
    }
    if (bestStart >= 0) {
        const QByteArray inner = bestEnd - bestStart <= 4 ? QByteArray()
                                                           : TrimmedBytes(text.mid(bestStart + 2, bestEnd - bestStart - 4));
        {
            // The inner scope ends the undo action before Status is called.
            UndoGroup group(ed);
            ReplaceRange(ed, bestStart, bestEnd, inner);
        }
        if (Status) Status(QStringLiteral("🔓 已取消块注释"));
        return;
    }
    // The last argument limits the search to word characters, so a caret touching no word gives we
    // == ws and nothing is wrapped.
    const int ws = static_cast<int>(Send(ed, SB::SCI_WORDSTARTPOSITION, static_cast<unsigned long>(caret), 1));
    const int we = static_cast<int>(Send(ed, SB::SCI_WORDENDPOSITION, static_cast<unsigned long>(caret), 1));
    if (we <= ws) return;
    {
        UndoGroup group(ed);
        const QByteArray wrapped = (QStringLiteral("/* ") + ed->GetTextRange(ws, we - ws) + QStringLiteral(" */")).toUtf8();
        ReplaceRange(ed, ws, we, wrapped);
    }
    if (Status) Status(QStringLiteral("📝 已添加块注释"));
}

/*
 * Find and replace dialog that works on an editor's text through Scintilla's search target, a byte
 * range that a successful search narrows to the match. Single finds start from m_anchor, which
 * each hit moves past the match, and wrap round the text once. Replacing one match relies on the
 * selection that DoFind leaves behind. Replacing all first collects every match, by a direct byte
 * scan where that is possible and by the component's search otherwise, and then edits from the end
 * backwards. Each of these commands first calls FollowCaret, so it acts on the editor that
 * m_source names.
 */
#include "Editor/FindReplaceForm.h"

#include "Editor/Sci.h"
#include "Editor/WordOccurrences.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <iterator>
#include <optional>
#include <vector>

using SB = QsciScintillaBase;

namespace {

// Joins all bytes with OR and tests the high bit once at the end; an empty range counts as ASCII.
bool IsAscii(QByteArrayView bytes) {
    unsigned char high = 0;
    for (const char c : bytes) high |= static_cast<unsigned char>(c);
    return high < 0x80;
}

// Setting bit 0x20 maps A-Z onto a-z and turns no other ASCII character into a letter. A search
// such as "123" has none, so PlainMatches can compare it exactly even when case is ignored.
bool HasAsciiLetter(QByteArrayView bytes) {
    return std::any_of(bytes.begin(), bytes.end(), [](char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; });
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; }

// The matches of an ASCII text, each search going on after the last match, found in the editor's
// bytes where they lie: what the component's own search finds, without its compare at every
// position. None where that search is left to the component: whole words, a text beyond ASCII to
// find, or one with letters to find ignoring case in a text beyond ASCII, whose case folding is the
// component's.
std::optional<std::vector<std::pair<int, int>>> PlainMatches(Sci* editor, const QByteArray& search, bool matchCase,
                                                             bool wholeWord) {
    // An empty optional sends ReplaceAll to the component's search, whereas an empty list means
    // the scan ran and found nothing.
    if (wholeWord || search.isEmpty() || !IsAscii(search)) return std::nullopt;
    // The text lies in two pieces, `gap` bytes before the buffer's gap and `size - gap` after it.
    // The pointers lead into the editor's own buffer, so nothing may change the text while they
    // are in use.
    const Sci::BytesInPlace b = editor->TextInPlace();
    const DocBytes doc{b.before, b.after, b.gap, b.size};
    const bool folded = !matchCase && HasAsciiLetter(search);
    if (folded && !(IsAscii(QByteArrayView(b.before, b.gap)) && IsAscii(QByteArrayView(b.after, b.size - b.gap))))
        return std::nullopt;
    std::vector<std::pair<int, int>> matches;
    const qsizetype n = search.size();
    if (!folded) {
        // Going on from p + n keeps matches from overlapping: "aa" in "aaaa" gives 0-2 and 2-4,
        // not 1-3.
        for (qsizetype p = doc.Find(0, search); p >= 0; p = doc.Find(p + n, search)) matches.emplace_back(int(p), int(p + n));
        return matches;
    }
    const QByteArray lower = search.toLower();
    const char first = lower[0];
    // For a first character that is no letter both candidates are the same byte.
    const char upper = first >= 'a' && first <= 'z' ? char(first - 32) : first;
    // Only places where the first character fits are compared further. The bound p + n <= size
    // keeps the inner loop within the text.
    for (qsizetype p = doc.FindEither(0, doc.size, first, upper); p + n <= doc.size;) {
        qsizetype k = 1;
        while (k < n && Lower(char(doc.At(p + k))) == lower[k]) ++k;
        // A full match is skipped whole, a failed one by a single byte, since a match may begin
        // inside it: for "aab" in "aaab" the try at 0 fails and the one at 1 gives 1-4.
        if (k == n) {
            matches.emplace_back(int(p), int(p + n));
            p += n;
        } else {
            ++p;
        }
        p = doc.FindEither(p, doc.size, first, upper);
    }
    return matches;
}

}  // namespace

FindReplaceForm::FindReplaceForm(Sci* editor, std::function<void(const QString&)> status, QWidget* parent)
    : QDialog(parent), m_editor(editor), m_status(std::move(status)) {
    setWindowTitle(QStringLiteral("查找和替换"));
    setWindowFlags(Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(440, 200);
    // The offset is half of the fixed 440 by 200 size, which centres the dialog on the parent's
    // window.
    if (parent) move(parent->window()->geometry().center() - QPoint(220, 100));

    const QFont mono(QStringLiteral("Consolas"), 10);
    const auto label = [this](const QString& text, int x, int y) {
        auto* l = new QLabel(text, this);
        l->adjustSize();
        l->move(x, y);
    };
    const auto button = [this](const QString& text, int x, int y, int width) {
        auto* b = new QPushButton(text, this);
        b->setGeometry(x, y, width, b->sizeHint().height());
        // Enter in a text box already runs DoFind through returnPressed; an auto-default button
        // would be clicked by the same key press as well.
        b->setAutoDefault(false);
        return b;
    };
    label(QStringLiteral("查找:"), 10, 13);
    m_find = new QLineEdit(this);
    m_find->setFont(mono);
    m_find->setGeometry(60, 10, 250, m_find->sizeHint().height());
    m_next = button(QStringLiteral("查找下一个"), 320, 9, 90);
    label(QStringLiteral("替换:"), 10, 43);
    m_replace = new QLineEdit(this);
    m_replace->setFont(mono);
    m_replace->setGeometry(60, 40, 250, m_replace->sizeHint().height());
    m_prev = button(QStringLiteral("查找上一个"), 320, 39, 90);
    m_matchCase = new QCheckBox(QStringLiteral("区分大小写"), this);
    m_matchCase->move(60, 70);
    m_wholeWord = new QCheckBox(QStringLiteral("全词匹配"), this);
    m_wholeWord->move(155, 70);
    m_replaceOne = button(QStringLiteral("替换"), 240, 69, 60);
    m_replaceAll = button(QStringLiteral("全部替换"), 305, 69, 80);
    // The keyboard follows the layout: the two boxes, the check boxes, then the buttons.
    QWidget* const order[] = {m_find, m_replace, m_matchCase, m_wholeWord, m_next, m_prev, m_replaceOne, m_replaceAll};
    for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

    connect(m_find, &QLineEdit::returnPressed, this, [this] { DoFind(false); });
    connect(m_replace, &QLineEdit::returnPressed, this, [this] { DoFind(false); });
    connect(m_next, &QPushButton::clicked, this, [this] { DoFind(false); });
    connect(m_prev, &QPushButton::clicked, this, [this] { DoFind(true); });
    connect(m_replaceOne, &QPushButton::clicked, this, [this] { ReplaceOne(); });
    connect(m_replaceAll, &QPushButton::clicked, this, [this] { ReplaceAll(); });
}

// An empty initial text keeps the previous search text. The anchor restarts at the caret, so the
// next find begins there and not at the last hit.
void FindReplaceForm::Show(const QString& initialText) {
    show();
    raise();
    activateWindow();
    if (!initialText.isEmpty()) m_find->setText(initialText);
    m_find->setFocus();
    m_find->selectAll();
    m_anchor = m_editor->CurrentPosition();
}

// An anchor is a position in one editor's text, so it is taken afresh when the editor changes. For
// the same editor it is kept, which lets repeated finds move on.
void FindReplaceForm::FollowCaret() {
    Sci* now = m_source ? m_source() : nullptr;
    if (!now || now == m_editor) return;
    m_editor = now;
    m_anchor = m_editor->CurrentPosition();
}

int FindReplaceForm::SearchFlags() const {
    return (m_matchCase->isChecked() ? SB::SCFIND_MATCHCASE : 0) | (m_wholeWord->isChecked() ? SB::SCFIND_WHOLEWORD : 0);
}

// Tells ReplaceOne whether the selection is the search text, with case treated as the check box
// says.
bool FindReplaceForm::SameAsSearch(const QString& text) const {
    return text.compare(m_find->text(), m_matchCase->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0;
}

// A start beyond the end makes Scintilla search backwards. A negative result means no match; after
// a hit the target holds the match, which DoFind reads from there. The search flags must be set
// beforehand.
int FindReplaceForm::Search(int start, int end) {
    m_editor->SetTargetStart(start);
    m_editor->SetTargetEnd(end);
    return m_editor->SearchInTarget(m_find->text());
}

void FindReplaceForm::DoFind(bool backward) {
    FollowCaret();
    const QString text = m_find->text();
    if (text.isEmpty()) return;
    // Set before every search, because the check boxes or the editor may have changed since the
    // last one.
    m_editor->DF(SB::SCI_SETSEARCHFLAGS, static_cast<uintptr_t>(SearchFlags()));
    const int length = m_editor->TextLength();
    // The text may have become shorter since the anchor was stored.
    const int anchor = std::clamp(m_anchor, 0, length);
    int found = backward ? Search(anchor, 0) : Search(anchor, length);
    // The second try wraps round. Forward it covers the whole text and not just the part before
    // the anchor, so a match across the anchor is found too: with the anchor at 5, a match at 4-7
    // would be missed by both 5 to the end and 0 to 5.
    if (found < 0) found = backward ? Search(length, anchor) : Search(0, length);
    if (found < 0) {
        if (m_status) m_status(QStringLiteral("未找到: ") + text);
        return;
    }
    const int start = m_editor->TargetStart();
    const int end = m_editor->TargetEnd();
    m_editor->DF(SB::SCI_SETSEL, static_cast<uintptr_t>(start), end);
    const int line = m_editor->LineFromPosition(start);
    const int first = m_editor->FirstVisibleLine();
    if (line < first || line > first + m_editor->LinesOnScreen() - 1) {
        QPointer<Sci> guard(m_editor);
        // Runs once control is back in the event loop. The editor is also the timer's context, so
        // the call is dropped if the editor is destroyed before then.
        QTimer::singleShot(0, m_editor, [guard, line] {
            if (guard) guard->SetFirstVisibleLine(line);
        });
    }
    // After a match at 10-13 a forward find goes on from 13 and a backward one from 10, so neither
    // returns the same match.
    m_anchor = backward ? start : end;
    if (m_status) m_status(QStringLiteral("已找到"));
}

// If the selection is not already a match, the next one is found and replaced in the same click.
// Afterwards the following match is selected, ready for another click.
void FindReplaceForm::ReplaceOne() {
    FollowCaret();
    const QString selected = m_editor->SelectedText();
    if (selected.isEmpty() || !SameAsSearch(selected)) DoFind(false);
    // Read again because DoFind may have moved the selection. If it found nothing, the old
    // selection fails this test and stays untouched.
    const QString now = m_editor->SelectedText();
    if (now.isEmpty() || !SameAsSearch(now)) return;
    const int start = m_editor->SelectionStart();
    const QString replacement = m_replace->text();
    m_editor->DF(SB::SCI_REPLACESEL, 0, replacement);
    // On from the end of the new text, which may hold the search text itself.
    m_anchor = start + static_cast<int>(replacement.toUtf8().size());
    DoFind(false);
}

// Covers the whole text, whatever the anchor or the selection.
void FindReplaceForm::ReplaceAll() {
    FollowCaret();
    const QString text = m_find->text();
    if (text.isEmpty()) return;
    m_editor->DF(SB::SCI_SETSEARCHFLAGS, static_cast<uintptr_t>(SearchFlags()));
    const QByteArray replacement = m_replace->text().toUtf8();
    const QByteArray search = text.toUtf8();
    // The matches of the text as it stands; then each is replaced where it lies, the last first,
    // so the places found stay true and no replacement decides whether a later match is one.
    std::vector<std::pair<int, int>> matches;
    if (auto plain = PlainMatches(m_editor, search, m_matchCase->isChecked(), m_wholeWord->isChecked())) {
        matches = std::move(*plain);
    } else {
        // The length can be read once, as nothing is edited until all matches are collected.
        const int length = m_editor->TextLength();
        m_editor->SetTargetStart(0);
        m_editor->SetTargetEnd(length);
        while (m_editor->DF(SB::SCI_SEARCHINTARGET, static_cast<uintptr_t>(search.size()),
                            reinterpret_cast<intptr_t>(search.constData())) >= 0) {
            const int start = m_editor->TargetStart();
            const int end = m_editor->TargetEnd();
            matches.emplace_back(start, end);
            if (end >= length) break;
            // The hit narrowed the target to itself, so both ends are set again for the rest of
            // the text. Taking at least start + 1 guarantees progress even for a match of no
            // length.
            m_editor->SetTargetStart(std::max(end, start + 1));
            m_editor->SetTargetEnd(length);
        }
    }
    // Without a match no undo step is opened, and the status below reports 0.
    if (!matches.empty()) {
        // One change for the window and one step of the history.
        const Sci::ChangeBatch batch(m_editor);
        m_editor->DF(SB::SCI_BEGINUNDOACTION);
        // Replacing "a" by "xyz" in "a b a" has matches 0-1 and 4-5. Doing 4-5 first leaves 0-1
        // valid, while the other order would shift the second match to 6.
        for (auto m = matches.rbegin(); m != matches.rend(); ++m) {
            m_editor->SetTargetStart(m->first);
            m_editor->SetTargetEnd(m->second);
            // The length is passed explicitly and the text is taken literally; an empty
            // replacement deletes the match.
            m_editor->DF(SB::SCI_REPLACETARGET, static_cast<uintptr_t>(replacement.size()),
                         reinterpret_cast<intptr_t>(replacement.constData()));
        }
        m_editor->DF(SB::SCI_ENDUNDOACTION);
    }
    if (m_status) m_status(QStringLiteral("已替换 ") + QString::number(matches.size()) + QStringLiteral(" 处"));
}

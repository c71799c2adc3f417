#include "Editor/JumpStyling.h"

#include "Editor/Sci.h"
#include "Editor/SciResources.h"

#include <QEvent>
#include <QKeyEvent>
#include <QObject>

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

using SB = QsciScintillaBase;

// Styles of the C-family lexer that a line end leaves nothing open in: default, line comments and
// a string or character cut at the line end.
bool ClosedAtLineEnd(int style) { return style == 0 || style == 2 || style == 12 || style == 15; }
constexpr int kOperatorStyle = 10;

// Whether the lexer, started fresh after the text, styles what follows as it would after lexing
// the text: nothing in it opens what a line end does not close (a block comment, a raw or verbatim
// string, a line continued by a backslash). Line comments, strings and character literals end
// with their line.
bool NothingRunsAcross(const char* p, long n) {
    const std::string_view t(p, size_t(n));
    if (t.find("/*") != t.npos || t.find("R\"") != t.npos || t.find("@\"") != t.npos) return false;
    for (size_t at = t.find('\\'); at != t.npos; at = t.find('\\', at + 1))
        if (at + 1 == t.size() || t[at + 1] == '\n' || t[at + 1] == '\r') return false;
    return true;
}

const char* const kName = "JumpStyling";

class Watcher : public QObject {
public:
    explicit Watcher(Sci* editor) : QObject(editor), m_ed(editor) {
        setObjectName(kName);
        QObject::connect(editor, &SB::SCN_MODIFIED, this,
                         [this](int pos, int type, const char*, int, int, int, int, int, int, int) {
                             if (m_doc && (type & (SB::SC_MOD_INSERTTEXT | SB::SC_MOD_DELETETEXT)) && pos < m_to &&
                                 m_ed->Document() == m_doc) {
                                 // Styled again from before the change, at the next paint.
                                 m_from = std::min<long>(m_from, pos);
                                 m_changed = true;
                             }
                         });
        editor->installEventFilter(this);
        m_view = editor->viewport();
        m_view->installEventFilter(this);
    }

    void BeforeJump(int line) {
        if (m_ed->Lexer() != SciRes::LexerCFamily) return;
        Settle();
        const long endStyled = m_ed->DF(SB::SCI_GETENDSTYLED);
        const int fromLine = int(m_ed->DF(SB::SCI_LINEFROMPOSITION, uintptr_t(endStyled)));
        const long from = m_ed->DF(SB::SCI_POSITIONFROMLINE, uintptr_t(fromLine));
        // The view may land a screen or so above the line.
        const int screen = int(m_ed->DF(SB::SCI_LINESONSCREEN));
        const int toLine = line - 2 * screen - 10;
        if (toLine <= fromLine) return;
        const long to = m_ed->DF(SB::SCI_POSITIONFROMLINE, uintptr_t(toLine));
        if (to - from < JumpStyling::kMinSkipBytes) return;
        if (from > 0) {
            if (!ClosedAtLineEnd(int(m_ed->DF(SB::SCI_GETSTYLEAT, uintptr_t(from - 1))))) return;
            const long end = m_ed->DF(SB::SCI_GETLINEENDPOSITION, uintptr_t(fromLine - 1));
            if (end > 0 && m_ed->DF(SB::SCI_GETCHARAT, uintptr_t(end - 1)) == '\\') return;
        }
        const auto* text = reinterpret_cast<const char*>(m_ed->DF(SB::SCI_GETRANGEPOINTER, uintptr_t(from), to - from));
        if (!text || !NothingRunsAcross(text, to - from)) return;
        // What follows must not open with a slash: after the text jumped over it could start a
        // pattern, which a fresh start cannot tell; from any other mark on, the two agree.
        for (long p = to;; ++p) {
            const long c = m_ed->DF(SB::SCI_GETCHARAT, uintptr_t(p));
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
            if (c == '/') return;
            break;
        }
        // The lexer goes on at `to`; the operator style before it stops its look back for what
        // came before.
        m_ed->DF(SB::SCI_STARTSTYLING, uintptr_t(to - 1), 0xff);
        m_ed->DF(SB::SCI_SETSTYLING, 1, kOperatorStyle);
        if (!m_doc || m_doc != m_ed->Document()) m_from = from;
        m_doc = m_ed->Document();
        m_to = to;
        m_changed = false;
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o == m_ed && e->type() == QEvent::KeyPress) {
            const auto* k = static_cast<QKeyEvent*>(e);
            if (k->key() == Qt::Key_End && (k->modifiers() & Qt::ControlModifier))
                BeforeJump(int(m_ed->DF(SB::SCI_GETLINECOUNT)) - 1);
        } else if (o == m_view && e->type() == QEvent::Paint) {
            Settle();
        }
        return false;
    }

private:
    // The text left unstyled is styled from where the lexer had stopped once it is shown or
    // changed; another document shown keeps its own until it comes back.
    void Settle() {
        if (!m_doc || m_ed->Document() != m_doc) return;
        bool shown = m_changed;
        if (!shown) {
            const int first = int(m_ed->DF(SB::SCI_DOCLINEFROMVISIBLE, uintptr_t(m_ed->DF(SB::SCI_GETFIRSTVISIBLELINE))));
            const int last = first + int(m_ed->DF(SB::SCI_LINESONSCREEN)) + 1;
            const long top = m_ed->DF(SB::SCI_POSITIONFROMLINE, uintptr_t(first));
            const long bottom = m_ed->DF(SB::SCI_GETLINEENDPOSITION, uintptr_t(last));
            shown = top < m_to && bottom >= m_from;
        }
        if (!shown) return;
        if (m_ed->DF(SB::SCI_GETENDSTYLED) > m_from) m_ed->DF(SB::SCI_STARTSTYLING, uintptr_t(m_from), 0xff);
        m_doc = nullptr;
    }

    Sci* m_ed;
    QObject* m_view = nullptr;  // compared only: the editor may be half destroyed when events come
    void* m_doc = nullptr;  // the document with text left unstyled, [m_from, m_to)
    long m_from = 0;
    long m_to = 0;
    bool m_changed = false;
};

}  // namespace

namespace {
Watcher* WatcherOf(Sci* editor) {
    QObject* o = editor ? editor->findChild<QObject*>(QLatin1String(kName), Qt::FindDirectChildrenOnly) : nullptr;
    return static_cast<Watcher*>(o);
}
}  // namespace

void JumpStyling::Install(Sci* editor) {
    if (editor && !WatcherOf(editor)) new Watcher(editor);
}

void JumpStyling::BeforeJump(Sci* editor, int line) {
    if (Watcher* w = WatcherOf(editor)) w->BeforeJump(line);
}

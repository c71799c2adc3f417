/*
 * Writes style bytes into a Scintilla editor and keeps the work after an edit small. A Tracker per
 * editor listens to modification notices and holds one byte span covering the edits since the last
 * restyle, together with the styler and base whose whole-text result the other styles are.
 * RestyleChange reads that state to choose between a partial restyle, a window followed by a
 * delayed whole pass, and a whole restyle. ApplyAt does the writing, and Styled or WindowStyled
 * resets the span, so positions must be taken from it before either is called.
 */
#include "Editor/StyleRuns.h"

#include "Text/FileUtil.h"
#include "Editor/Sci.h"

#include <QHash>
#include <QTimer>

#include <algorithm>

namespace {

using SB = QsciScintillaBase;

long Length(SB* editor) { return editor->SendScintilla(SB::SCI_GETLENGTH); }
long LineCount(SB* editor) { return editor->SendScintilla(SB::SCI_GETLINECOUNT); }
long LineOf(SB* editor, long position) {
    return editor->SendScintilla(SB::SCI_LINEFROMPOSITION, static_cast<unsigned long>(position));
}
// The start of a line; the text's end for a line past the last.
long LineStart(SB* editor, long line, long lines, long length) {
    if (line <= 0) return 0;
    if (line >= lines) return length;
    return editor->SendScintilla(SB::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
}

// A copy of the bytes [from, to), read where they lie: the component's gap does not move.
QByteArray ReadRange(SB* editor, long from, long to) {
    if (to <= from) return {};
    // One byte more than the range, because SCI_GETTEXTRANGE ends its copy with a NUL; the chop
    // below drops it.
    QByteArray buf(int(to - from) + 1, '\0');
    editor->SendScintilla(SB::SCI_GETTEXTRANGE, from, to, buf.data());
    buf.chop(1);
    return buf;
}

// Positions are byte offsets, and base plus a style must fit in one byte, the range of the
// component's style numbers.
void ApplyAt(SB* editor, long from, const QByteArray& styles, int base) {
    if (styles.isEmpty()) return;
    const int n = static_cast<int>(styles.size());
    const auto* s = reinterpret_cast<const unsigned char*>(styles.constData());
    // No change notification per run: the component still redraws what changed.
    const long events = editor->SendScintilla(SB::SCI_GETMODEVENTMASK);
    // Without this the Tracker would also take these writes for someone else's and drop its
    // styler.
    editor->SendScintilla(SB::SCI_SETMODEVENTMASK, static_cast<unsigned long>(events & ~long(SB::SC_MOD_CHANGESTYLE)));
    // Mask 0xFF: a narrower mask would cut the styles above 63.
    editor->SendScintilla(SB::SCI_STARTSTYLING, static_cast<unsigned long>(from), static_cast<long>(0xFF));
    int runStart = 0;
    for (int i = 1; i <= n; ++i) {
        // The loop runs to i == n to close the last run, and that test comes first so that s[n] is
        // not read. Styles 1 1 2 give a run of two and a run of one.
        if (i == n || s[i] != s[runStart]) {
            editor->SendScintilla(SB::SCI_SETSTYLING, static_cast<unsigned long>(i - runStart),
                                  static_cast<long>(base + s[runStart]));
            runStart = i;
        }
    }
    // Styled to the end as far as the component is concerned: the styles after the window stand.
    const long length = Length(editor);
    if (from + n < length) editor->SendScintilla(SB::SCI_STARTSTYLING, static_cast<unsigned long>(length), 0L);
    editor->SendScintilla(SB::SCI_SETMODEVENTMASK, static_cast<unsigned long>(events));
}

// What is known of one editor's styles: the span the edits since the last restyle touched, and
// the styler whose whole-text result the styles outside it are.
class Tracker : public QObject {
public:
    // As a child of the editor the tracker dies with it. It starts with no styler known, so the
    // first RestyleChange with a safe-start rule restyles the whole text.
    explicit Tracker(SB* editor) : QObject(editor), m_editor(editor), m_length(Length(editor)) {
        connect(editor, &SB::SCN_MODIFIED, this,
                [this](int position, int type, const char*, int length, int, int, int, int, int, int) {
                    Modified(position, type, length);
                });
        m_pass.setSingleShot(true);
        m_pass.setInterval(StyleRuns::kPauseMs);
        connect(&m_pass, &QTimer::timeout, this, [this] { RunPass(); });
    }
    // The pointer serves only as a key here. An entry left behind would hand a dead tracker to a
    // later editor at the same address.
    ~Tracker() override { All().remove(m_editor); }

    static QHash<SB*, Tracker*>& All() {
        static QHash<SB*, Tracker*> all;
        return all;
    }
    static Tracker* Of(SB* editor, bool create = true) {
        Tracker* t = All().value(editor);
        if (!t && create) {
            t = new Tracker(editor);
            All().insert(editor, t);
        }
        return t;
    }

    bool Dirty() const { return m_lo >= 0; }
    long Lo() const { return m_lo; }
    long Hi() const { return m_hi; }
    // m_length is kept up from the notices alone, so a difference from the editor's real length
    // means the text changed without them.
    bool Knows(StyleRuns::Styler styler, int base, long length) const {
        return m_exact == styler && m_base == base && m_length == length;
    }
    // The styles are the styler's whole-text result (null: unknown), with no edit since.
    void Styled(StyleRuns::Styler exact, int base) {
        m_exact = exact;
        m_base = base;
        m_lo = m_hi = -1;
        m_length = Length(m_editor);
    }
    // With no styler known, Knows fails and the next RestyleChange with a safe-start rule falls
    // back to the whole text.
    void WindowStyled() {
        m_exact = nullptr;
        m_lo = m_hi = -1;
    }
    void Schedule(StyleRuns::Styler styler, int base) {
        m_passStyler = styler;
        m_passBase = base;
        // Starting a running timer restarts it, so each further edit that schedules a pass puts it
        // off again.
        m_pass.start();
    }
    void Cancel() { m_pass.stop(); }
    bool Pending() const { return m_pass.isActive(); }

private:
    // Keeps the span in positions of the current text by moving its ends along with each insertion
    // or deletion.
    void Modified(long position, int type, long n) {
        if (type & SB::SC_MOD_INSERTTEXT) {
            m_length += n;
            if (m_lo < 0) {
                m_lo = position;
                m_hi = position + n;
            } else {
                // Span 10 to 14 with 3 bytes inserted at 5: the end moves to 17 and the start
                // drops to 5.
                if (m_hi >= position) m_hi += n;
                m_lo = std::min(m_lo, position);
                m_hi = std::max(m_hi, position + n);
            }
        } else if (type & SB::SC_MOD_DELETETEXT) {
            m_length -= n;
            if (m_lo < 0) {
                m_lo = m_hi = position;
            } else {
                // Span 10 to 20 with 6 bytes deleted at 8: the end moves to 14 and the start,
                // which lay in the deleted part, falls to 8.
                if (m_hi >= position + n) m_hi -= n;
                else if (m_hi > position) m_hi = position;
                if (m_lo > position + n) m_lo -= n;
                else if (m_lo > position) m_lo = position;
                m_lo = std::min(m_lo, position);
                m_hi = std::max(m_hi, position);
            }
        }
        // Styles written by anyone else: what they are is no longer known here.
        if (type & SB::SC_MOD_CHANGESTYLE) m_exact = nullptr;
    }
    void RunPass() {
        // A document that is no longer styled by the program keeps what its lexer gives.
        if (m_editor->SendScintilla(SB::SCI_GETLEXER) != 0 || !m_passStyler) return;
        StyleRuns::Restyle(m_editor, m_passStyler, m_passBase);
    }

    SB* m_editor;
    // Both are -1 when there are no edits. Equal ends of 0 or more still count as an edit, as
    // after a plain deletion.
    long m_lo = -1, m_hi = -1;
    long m_length = 0;
    StyleRuns::Styler m_exact = nullptr;
    int m_base = 0;
    QTimer m_pass;
    StyleRuns::Styler m_passStyler = nullptr;
    int m_passBase = 0;
};

}  // namespace

void StyleRuns::Apply(QsciScintillaBase* editor, const QByteArray& styles, int base) {
    if (!editor || styles.isEmpty()) return;
    ApplyAt(editor, 0, styles, base);
    Tracker* t = Tracker::Of(editor);
    // A pass still waiting would overwrite the styles just given.
    t->Cancel();
    if (styles.size() == Length(editor)) t->Styled(nullptr, base);
    else t->WindowStyled();
}

void StyleRuns::Restyle(QsciScintillaBase* editor, Styler styler, int base) {
    if (!editor) return;
    Tracker* t = Tracker::Of(editor);
    t->Cancel();
    const long length = Length(editor);
    if (length <= 0) {
        // Recording the empty text as exactly styled lets text typed into it later take the
        // partial path.
        t->Styled(styler, base);
        return;
    }
    const QByteArray styles = styler(QString::fromUtf8(ReadRange(editor, 0, length)));
    // The counts can differ when the bytes are not valid UTF-8: a lone 0xFF decodes to U+FFFD,
    // which takes three bytes when encoded again.
    if (styles.size() != length) {
        t->WindowStyled();
        return;
    }
    ApplyAt(editor, 0, styles, base);
    t->Styled(styler, base);
}

void StyleRuns::RestyleChange(QsciScintillaBase* editor, Styler styler, int base, SafeStart safe) {
    if (!editor) return;
    Tracker* t = Tracker::Of(editor);
    const long length = Length(editor);
    if (!safe) {
        if (LineCount(editor) <= kLargeLines) {
            Restyle(editor, styler, base);
        } else {
            RestyleWindow(editor, styler, base);
            // Scheduled even when the window styled nothing, since the whole pass is what makes
            // the styles exact.
            t->Schedule(styler, base);
        }
        return;
    }
    if (length <= 0 || !t->Knows(styler, base, length)) {
        Restyle(editor, styler, base);
        return;
    }
    if (!t->Dirty()) return;
    const long lines = LineCount(editor);
    const long lo = std::clamp(t->Lo(), 0L, length);
    const long hi = std::clamp(t->Hi(), lo, length);
    long first = LineOf(editor, lo);
    // Steps back line by line until the rule accepts a start; position 0 is taken without asking.
    long from = LineStart(editor, first, lines, length);
    while (from > 0 && !safe(editor, from)) from = LineStart(editor, --first, lines, length);
    // The end: a safe line start whose two characters before lie after the edits, so the text
    // from it on is the old text from its old place on, and so are its styles.
    long last = LineOf(editor, hi) + 1;
    // With edits ending at 100, a line start at 101 is passed over and 102 is the first that can
    // do. Past the last line LineStart gives the text's length, which ends the search.
    long to = LineStart(editor, last, lines, length);
    while (to < length && (to < hi + 2 || !safe(editor, to))) to = LineStart(editor, ++last, lines, length);
    const QByteArray styles = styler(QString::fromUtf8(ReadRange(editor, from, to)));
    if (styles.size() != to - from) {
        Restyle(editor, styler, base);
        return;
    }
    ApplyAt(editor, from, styles, base);
    // The styles outside the range were exact before and the rule keeps them so, hence the whole
    // text counts as exact again.
    t->Styled(styler, base);
}

bool StyleRuns::RestyleWindow(QsciScintillaBase* editor, Styler styler, int base) {
    if (!editor) return false;
    Tracker* t = Tracker::Of(editor);
    if (!t->Dirty()) return false;
    const long length = Length(editor);
    const long lines = LineCount(editor);
    const long lo = std::clamp(t->Lo(), 0L, length);
    const long hi = std::clamp(t->Hi(), lo, length);
    const long first = std::max(0L, LineOf(editor, lo) - kContextLines);
    const long last = LineOf(editor, hi) + 1 + kContextLines;
    // The span is used up here, even if a check below then returns false; lo and hi were read
    // before for that reason.
    t->WindowStyled();
    if (last - first > kMaxWindowLines + 2 * kContextLines) return false;
    const long from = LineStart(editor, first, lines, length);
    const long to = LineStart(editor, last, lines, length);
    if (to <= from) return false;
    const QByteArray styles = styler(QString::fromUtf8(ReadRange(editor, from, to)));
    if (styles.size() != to - from) return false;
    ApplyAt(editor, from, styles, base);
    return true;
}

void StyleRuns::Forget(QsciScintillaBase* editor) {
    // Looks the tracker up without creating one: an editor never tracked has nothing to forget.
    if (Tracker* t = editor ? Tracker::Of(editor, false) : nullptr) {
        t->Cancel();
        t->WindowStyled();
    }
}

bool StyleRuns::PassPending(QsciScintillaBase* editor) {
    const Tracker* t = editor ? Tracker::Of(editor, false) : nullptr;
    return t && t->Pending();
}

QByteArray StyleRuns::CharsToBytes(const std::vector<unsigned char>& charStyles, const QString& text) {
    // Characters beyond the shorter input get no bytes, so too few styles give a short array,
    // which Restyle refuses by its length.
    const qsizetype n = std::min<qsizetype>(text.size(), qsizetype(charStyles.size()));
    const auto* u = reinterpret_cast<const char16_t*>(text.utf16());
    qsizetype length = 0;
    for (qsizetype i = 0; i < n; ++i) {
        bool pair = false;
        length += FileUtil::Utf8Width(u, n, i, &pair);
        if (pair) ++i;
    }
    // The buffer starts unfilled, so the second loop must walk the same widths as the first to
    // write each byte once. Widths 1, 2 and 4 for a letter, an accented letter and a surrogate
    // pair make 7 bytes.
    QByteArray bytes(length, Qt::Uninitialized);
    char* out = bytes.data();
    for (qsizetype i = 0; i < n; ++i) {
        bool pair = false;
        const char style = static_cast<char>(charStyles[size_t(i)]);
        for (int w = FileUtil::Utf8Width(u, n, i, &pair); w > 0; --w) *out++ = style;
        if (pair) ++i;
    }
    return bytes;
}

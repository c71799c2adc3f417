/*
 * Wraps the Scintilla widget in a Qt class whose messages go through DF and its siblings, which
 * set the component up on first use from settings held in members. Changes come back through
 * SCN_MODIFIED, where the cached text is dropped, a change counter rises and TextChanged is
 * raised, held back while a ChangeBatch is open or an undo has steps left. Text is read from both
 * sides of the component's gap, and reference-counted documents can be swapped into the view or
 * into a hidden second editor. Key, wheel, drag and paint events are caught first, and restyling
 * of Verilog literals runs just before painting.
 */
#include "Editor/Sci.h"

#include "Editor/CompletionListWindow.h"
#include "Text/FileUtil.h"
#include "Editor/FontResolver.h"
#include "Editor/JumpStyling.h"
#include "Editor/SciResources.h"
#include "Editor/VerilogLiterals.h"
#include "Base/ColorTheme.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QScrollBar>
#include <QShowEvent>
#include <QStringDecoder>
#include <QStyledItemDelegate>
#include <QUrl>
#include <QWheelEvent>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// One wheel notch in the units of QWheelEvent::angleDelta, eighths of a degree: 15 degrees times
// 8.
constexpr int kNotch = 120;

// The editor's bytes as text; a U+FEFF at their start is a character of the text, kept.
QString Utf8Text(QByteArrayView bytes) {
    // Stateless: a character cut at the end is a replacement character, as elsewhere.
    QStringDecoder decode(QStringDecoder::Utf8,
                          QStringConverter::Flag::ConvertInitialBom | QStringConverter::Flag::Stateless);
    return decode(bytes);
}

// One local file among the URLs is enough. A dragged web link gives false and so stays with the
// component's own drop handling, as does null data.
bool CarriesFiles(const QMimeData* data) {
    if (!data || !data->hasUrls()) return false;
    const auto urls = data->urls();
    return std::any_of(urls.begin(), urls.end(), [](const QUrl& u) { return u.isLocalFile(); });
}

// The editors alive; any of them can give back a reference to any document.
std::vector<Sci*>& LiveEditors() {
    // Built at the first call, so it exists before any editor adds itself, whatever the order of
    // static initialisation. The hidden reader that ReadDocument makes is an editor too and is
    // listed here as well.
    static std::vector<Sci*> live;
    return live;
}

}  // namespace

// The connections are made here rather than in Create, so notices raised by the very first
// messages already reach the handlers.
Sci::Sci(QWidget* parent) : QsciScintillaBase(parent) {
    LiveEditors().push_back(this);
    JumpStyling::Install(this);
    connect(this, &QsciScintillaBase::SCN_CHARADDED, this, [this](int ch) {
        Q_EMIT CharAdded(CharAddedEventArgs{char16_t(ch & 0xFFFF)});
    });
    connect(this, &QsciScintillaBase::SCN_DOUBLECLICK, this, [this](int position, int line, int) {
        Q_EMIT DoubleClick(DoubleClickEventArgs{position, line});
    });
    // Scrolled follows UpdateUI and comes only when the view moved; a change of selection or
    // content raises UpdateUI alone.
    connect(this, &QsciScintillaBase::SCN_UPDATEUI, this, [this](int updated) {
        Q_EMIT UpdateUI(UpdateUIEventArgs{});
        if (updated & (SC_UPDATE_V_SCROLL | SC_UPDATE_H_SCROLL)) Q_EMIT Scrolled();
    });
    connect(this, &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int position, int type, const char* inserted, int length, int, int, int, int, int, int) {
                // The last argument tells the two calls apart: before an insertion it is the
                // document's length without the new text, afterwards it is -1.
                if (type & SC_MOD_BEFOREINSERT) NoteInsertion(Document(), position, length, inserted, long(DF(SCI_GETLENGTH)));
                else if (type & SC_MOD_INSERTTEXT) NoteInsertion(Document(), position, length, inserted, -1);
                const bool text = type & (SC_MOD_INSERTTEXT | SC_MOD_DELETETEXT);
                if (text) {
                    // The string is released along with the flag, so a large text is not held in
                    // memory until the next CachedText call.
                    m_cachedTextValid = false;
                    m_cachedText = QString();
                    // Counts each insertion and deletion at once, even while TextChanged is held
                    // back, so comparing counts shows a change inside a batch or in the middle of
                    // an undo.
                    ++m_changeCount;
                    m_batchChanged = true;
                }
                // The steps of one undo or redo are one change, raised with the last.
                if (!text && !(type & SC_LASTSTEPINUNDOREDO)) return;
                // An undo of three steps sends two notices marked as multi-step without the
                // last-step flag: they set m_batchChanged and return below. The third carries the
                // last-step flag and raises the one signal. That last notice is let through above
                // even when it brings no text change itself.
                const bool midStep = (type & SC_MULTISTEPUNDOREDO) && !(type & SC_LASTSTEPINUNDOREDO);
                if (m_batchDepth > 0 || midStep || !m_batchChanged) return;
                // Cleared before the signal: a handler that edits the text sets it again and gets
                // a signal for its own change.
                m_batchChanged = false;
                Q_EMIT TextChanged();
            });
    connect(this, &QsciScintillaBase::SCN_HOTSPOTCLICK, this, [this](int position, int modifiers) {
        Q_EMIT HotspotClick(HotspotClickEventArgs{position, modifiers});
    });
    connect(this, qOverload<const char*, int>(&QsciScintillaBase::SCN_AUTOCSELECTION), this,
            [this](const char* text, int position) {
                Q_EMIT AutoCSelection(AutoCSelectionEventArgs{text ? QString::fromUtf8(text) : QString(), position});
            });
}

Sci::~Sci() {
    // Raised first, while the editor is still whole and listed among the live ones, so a listener
    // can still send it messages or release documents through it.
    Q_EMIT Destroying();
    std::erase(LiveEditors(), this);
}

// Batches nest by counting. With two open and an edit made, the inner one's end brings the depth
// from 2 to 1 and stays silent, the outer one's brings it to 0 and raises TextChanged once. The
// pointer is not guarded, so the editor must outlive the batch.
Sci::ChangeBatch::ChangeBatch(Sci* editor) : m_editor(editor) { ++m_editor->m_batchDepth; }

Sci::ChangeBatch::~ChangeBatch() {
    // A batch in which no text changed ends without a signal.
    if (--m_editor->m_batchDepth > 0 || !m_editor->m_batchChanged) return;
    m_editor->m_batchChanged = false;
    Q_EMIT m_editor->TextChanged();
}

namespace {

// Rows of the completion list measured by the width of their text alone: the list measures every
// row before it opens, and a full layout of each of many thousand words costs a visible pause.
// The first row is measured in full, for the margins and the height all rows share.
class CompletionRows : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // A row with an icon takes the full layout, as the margin worked out below knows nothing
        // of an icon's width.
        if (!index.data(Qt::DecorationRole).isNull()) return QStyledItemDelegate::sizeHint(option, index);
        const QString text = index.data(Qt::DisplayRole).toString();
        // If the first row's full width is 100 and its text takes 80, the margin is 20; a later
        // text of 130 then gets 150 at the same height. The metrics must be set before Advance is
        // called, which reads them.
        if (!m_row.isValid()) {
            m_metrics.emplace(option.font);
            m_row = QStyledItemDelegate::sizeHint(option, index);
            m_margin = m_row.width() - Advance(text);
        }
        return QSize(m_margin + Advance(text), m_row.height());
    }

private:
    // ASCII words are summed from each letter's advance, kept per letter, without shaping.
    int Advance(const QString& text) const {
        qreal width = 0;
        for (QChar c : text) {
            const char16_t u = c.unicode();
            // One character outside ASCII discards the sum so far and has the whole word measured,
            // since such text may need shaping.
            if (u >= 128) return int(std::ceil(m_metrics->horizontalAdvance(text)));
            if (m_ascii[u] < 0) m_ascii[u] = m_metrics->horizontalAdvance(c);
            width += m_ascii[u];
        }
        return int(std::ceil(width));
    }

    // Mutable because sizeHint is const. The values are taken from the first row without an icon
    // and kept for the delegate's life, so they fit one font; each new list gets a delegate of its
    // own.
    mutable std::optional<QFontMetricsF> m_metrics;
    mutable QSize m_row;
    mutable int m_margin = 0;
    // -1 marks a letter not yet measured; 0 could not, being a possible width.
    mutable std::array<qreal, 128> m_ascii = [] {
        std::array<qreal, 128> a{};
        a.fill(-1);
        return a;
    }();
};

}  // namespace

void Sci::childEvent(QChildEvent* e) {
    QsciScintillaBase::childEvent(e);
    // The component makes a new list for each completion and measures it while polishing it,
    // before it shows it.
    if (e->type() == QEvent::ChildPolished)
        if (auto* list = qobject_cast<QListWidget*>(e->child())) {
            // A list polished a second time keeps its delegate and the widths gathered in it. The
            // cast is dynamic_cast because the delegate declares no Q_OBJECT.
            if (!dynamic_cast<CompletionRows*>(list->itemDelegate())) {
                list->setUniformItemSizes(true);
                // The list is passed as parent because setItemDelegate does not take ownership;
                // the delegate thus goes with its list.
                list->setItemDelegate(new CompletionRows(list));
            }
            // Made at the first completion and used again for each list that follows.
            if (!m_listWindow) m_listWindow = new CompletionListWindow(this);
            m_listWindow->Adopt(list);
        }
}

// ---- creation

void Sci::EnsureHandle() {
    // Create sends its messages through DF, which comes back here: m_creating stops it from
    // starting over before m_created is set.
    if (!m_created && !m_creating) Create();
}

// Passes the settings gathered in the members to the component and then applies the theme. It runs
// once, at the first message or when the widget is shown, whichever comes first.
void Sci::Create() {
    m_creating = true;
    using Theme::ColorTheme;
    const ColorTheme& t = ColorTheme::Current();

    DF(SCI_SETCODEPAGE, SC_CP_UTF8);
    DF(SCI_SETTABWIDTH, m_tabWidth);
    DF(SCI_SETUSETABS, m_useTabs);
    DF(SCI_SETINDENT, m_indentWidth);
    DF(SCI_SETWRAPMODE, m_wrapMode);
    DF(SCI_SETINDENTATIONGUIDES, m_indentationGuides);
    DF(SCI_SETREADONLY, m_readOnly);
    // Goes through the setter so that the lexer's property is sent along with its number.
    SetLexer(m_lexer);
    DF(SCI_SETVIEWWS, m_viewWhitespace);
    DF(SCI_SETVIRTUALSPACEOPTIONS, m_virtualSpaceOptions);
    DF(SCI_SETMULTIPLESELECTION, m_multipleSelection);
    DF(SCI_SETADDITIONALSELECTIONTYPING, m_additionalSelectionTyping);
    DF(SCI_SETMULTIPASTE, m_multiPaste);

    // The default style gets its colours before SCI_STYLECLEARALL, which copies that style to the
    // others. Colours of single styles have to follow it: the line-number background set further
    // down would be overwritten if it came earlier.
    DF(SCI_STYLESETBACK, STYLE_DEFAULT, ToColorref(t.EditorBg));
    DF(SCI_STYLESETFORE, STYLE_DEFAULT, ToColorref(t.EditorFg));
    DF(SCI_STYLECLEARALL);
    DF(SCI_COLOURISE, 0, -1);

    m_caretLineVisible = true;
    DF(SCI_SETCARETLINEVISIBLE, 1);
    DF(SCI_SETCARETLINEBACK, ToColorref(t.CaretLineBg));
    DF(SCI_SETCARETFORE, ToColorref(t.CaretColor));
    DF(SCI_SETCARETWIDTH, m_caretWidth);
    DF(SCI_SETSELBACK, 1, ToColorref(t.SelectionBg));
    DF(SCI_SETSELFORE, 1, ToColorref(t.SelectionFg));

    // Margin 0 is painted with the line-number style's background.
    DF(SCI_STYLESETBACK, STYLE_LINENUMBER, ToColorref(t.EffectiveLineNumBg()));

    // An alpha of 140 out of 255 fills the box a little over half opaque, so the text under it
    // stays readable.
    DF(SCI_INDICSETSTYLE, SciRes::IndicJumpTarget, INDIC_STRAIGHTBOX);
    DF(SCI_INDICSETFORE, SciRes::IndicJumpTarget, ToColorref(t.JumpHighlight));
    DF(SCI_INDICSETALPHA, SciRes::IndicJumpTarget, 140);

    // Both flags are settled before the signal. A handler of HandleReady can then use the calls
    // that do nothing until m_created is set, such as SetCaretLineBackColor and
    // ApplyScrollBarTheme.
    m_created = true;
    m_creating = false;
    Q_EMIT HandleReady();
}

void Sci::showEvent(QShowEvent* e) {
    // Before the base class shows the widget, so the first paint already has the styles and
    // colours.
    EnsureHandle();
    QsciScintillaBase::showEvent(e);
}

// ---- messages

long Sci::DF(unsigned int msg, uintptr_t wParam, intptr_t lParam) {
    EnsureHandle();
    return SendScintilla(msg, static_cast<unsigned long>(wParam), static_cast<long>(lParam));
}

// For messages that take a NUL-ended string and leave wParam free, for instance for a position.
// The UTF-8 bytes live only until the call returns, so it does not suit a message whose string the
// component would go on reading later.
long Sci::DF(unsigned int msg, uintptr_t wParam, const QString& text) {
    EnsureHandle();
    const QByteArray bytes = text.toUtf8();
    return SendScintilla(msg, wParam, bytes.constData());
}

long Sci::SendMessage(unsigned int msg, uintptr_t wParam, const char* text) {
    EnsureHandle();
    // A null pointer is sent as an empty string, so the component gets a readable address here.
    // SendUTF8 differs: there null goes through as a zero lParam.
    return SendScintilla(msg, wParam, text ? text : "");
}

long Sci::SendUTF8(unsigned int msg, uintptr_t wParam, const QString* text) {
    if (!text) return DF(msg, wParam, intptr_t(0));
    return DF(msg, wParam, *text);
}

// For messages that expect the length in wParam. It is counted in UTF-8 bytes, not in QString
// units: a single "é" has a length of 2.
long Sci::SendUTF8WithLen(unsigned int msg, const QString& text) {
    EnsureHandle();
    const QByteArray bytes = text.toUtf8();
    return SendScintilla(msg, uintptr_t(bytes.size()), bytes.constData());
}

// ---- settings

void Sci::SetTabWidth(int v) { m_tabWidth = v; DF(SCI_SETTABWIDTH, v); }
// These setters store the value before sending it. The message may be the first one and run
// Create, which reads the member, and ShowDocument later compares a document's own settings with
// the members.
void Sci::SetUseTabs(bool v) { m_useTabs = v; DF(SCI_SETUSETABS, v); }
void Sci::SetIndentWidth(int v) { m_indentWidth = v; DF(SCI_SETINDENT, v); }
void Sci::SetWrapMode(int v) { m_wrapMode = v; DF(SCI_SETWRAPMODE, v); }
void Sci::SetIndentationGuides(int v) { m_indentationGuides = v; DF(SCI_SETINDENTATIONGUIDES, v); }
void Sci::SetReadOnly(bool v) { m_readOnly = v; DF(SCI_SETREADONLY, v); }

// Being const, it cannot create the component; until that has happened it answers with the stored
// value.
int Sci::Lexer() const { return m_created ? int(SendScintilla(SCI_GETLEXER)) : m_lexer; }

void Sci::SetLexer(int v) {
    m_lexer = v;
    // The word function goes with the lexer, so it has to be set again after each call. As Create
    // calls this too, a function given before the component was set up is lost: SetVerilogLiterals
    // comes after both.
    m_verilogWords = nullptr;
    DF(SCI_SETLEXER, v);
    if (v == SciRes::LexerCFamily) {
        // Inactive #if branches would take the lexer's styles 64 and up, which belong to the
        // program's own style ranges; the shading of inactive code is drawn separately.
        SendMessage(SCI_SETPROPERTY, reinterpret_cast<uintptr_t>("lexer.cpp.track.preprocessor"), "0");
    }
}

void Sci::SetViewWhitespace(int v) { m_viewWhitespace = v; DF(SCI_SETVIEWWS, v); }
void Sci::SetVirtualSpaceOptions(int v) { m_virtualSpaceOptions = v; DF(SCI_SETVIRTUALSPACEOPTIONS, v); }
void Sci::SetMultipleSelection(bool v) { m_multipleSelection = v; DF(SCI_SETMULTIPLESELECTION, v); }
void Sci::SetAdditionalSelectionTyping(bool v) { m_additionalSelectionTyping = v; DF(SCI_SETADDITIONALSELECTIONTYPING, v); }
void Sci::SetMultiPaste(int v) { m_multiPaste = v; DF(SCI_SETMULTIPASTE, v); }
void Sci::SetCaretWidth(int v) { m_caretWidth = v; DF(SCI_SETCARETWIDTH, v); }
void Sci::SetCaretLineVisible(bool v) { m_caretLineVisible = v; DF(SCI_SETCARETLINEVISIBLE, v); }
void Sci::SetScrollWidth(int pixels) { m_scrollWidth = pixels; DF(SCI_SETSCROLLWIDTH, pixels); }
void Sci::SetScrollWidthTracking(bool v) { m_scrollWidthTracking = v; DF(SCI_SETSCROLLWIDTHTRACKING, v); }

// ---- text and positions

QByteArray Sci::TextBytes() {
    const int len = int(DF(SCI_GETTEXTLENGTH));
    if (len <= 0) return {};
    ++m_wholeTextCopies;
    // One byte more than the text, for the NUL the component writes at its end; the resize below
    // takes it off again.
    QByteArray buf(len + 1, '\0');
    DF(SCI_GETTEXT, uintptr_t(len + 1), reinterpret_cast<intptr_t>(buf.data()));
    buf.resize(len);
    return buf;
}

QString Sci::Text() {
    const BytesInPlace b = TextInPlace();
    if (b.size == 0) return QString();
    ++m_wholeTextCopies;
    // A side that should hold bytes but came without a pointer makes this false, and the text is
    // then copied out by TextBytes.
    const bool whole = (b.gap == 0 || b.before) && (b.gap == b.size || b.after);
    const auto ascii = [](const char* c) { return !c || static_cast<unsigned char>(*c) < 0x80; };
    // With 10 bytes and the gap at 4, bytes 0 to 3 lie before it and 4 to 9 after it: the last
    // byte is after[5] and the one next to the gap is before[3]. With the gap at the end, the last
    // byte lies in the first part.
    const char* last = b.size == 0 ? nullptr : b.gap == b.size ? b.before + b.size - 1 : b.after + (b.size - b.gap - 1);
    const char* beforeGap = b.gap > 0 && b.before ? b.before + b.gap - 1 : nullptr;
    // Decoded where the bytes lie, without copying them first. After an ASCII byte no character is
    // open, so the two sides decode as the whole does; other splits and ends take the plain way.
    if (!whole || !ascii(last) || !ascii(beforeGap)) return Utf8Text(TextBytes());
    // As many units as bytes are enough, since UTF-8 gives at most one UTF-16 unit per byte: three
    // bytes make one unit, four make a pair. What is left over is cut off below.
    QString out(b.size, Qt::Uninitialized);
    // A mark at the start is text.
    QStringDecoder decode(QStringDecoder::Utf8, QStringConverter::Flag::ConvertInitialBom);
    QChar* end = out.data();
    if (b.gap > 0) end = decode.appendToBuffer(end, QByteArrayView(b.before, b.gap));
    if (b.gap < b.size) end = decode.appendToBuffer(end, QByteArrayView(b.after, b.size - b.gap));
    out.truncate(end - out.constData());
    return out;
}

QString Sci::CachedText() {
    const long doc = DF(SCI_GETDOCPOINTER);
    const long bytes = DF(SCI_GETLENGTH);
    // An edit clears the flag through SCN_MODIFIED. The document pointer and the byte length are
    // compared as well, so a swapped document or a text of another length is read again even when
    // no notice arrived.
    if (!m_cachedTextValid || doc != m_cachedTextDoc || bytes != m_cachedTextBytes) {
        m_cachedText = Text();
        m_cachedTextValid = true;
        m_cachedTextDoc = doc;
        m_cachedTextBytes = bytes;
    }
    return m_cachedText;
}

// The component keeps its text in one buffer with a gap in it. For 10 bytes with the gap at 4 this
// gives 4 bytes in `before` and 6 in `after`; a side without bytes stays null. The pointers hold
// only until the text changes or the gap moves, so use them at once.
Sci::BytesInPlace Sci::TextInPlace() {
    BytesInPlace b;
    b.size = std::max(0L, DF(SCI_GETLENGTH));
    b.gap = std::clamp(DF(SCI_GETGAPPOSITION), 0L, long(b.size));
    // A range on one side of the gap; asking for one that spans it would move the gap.
    if (b.gap > 0) b.before = reinterpret_cast<const char*>(DF(SCI_GETRANGEPOINTER, 0, b.gap));
    if (b.gap < b.size) b.after = reinterpret_cast<const char*>(DF(SCI_GETRANGEPOINTER, uintptr_t(b.gap), b.size - b.gap));
    return b;
}

// Calls `piece` up to twice, in text order, and not at all for an empty text. Both pointers are
// taken beforehand, so `piece` must not change the text. A character of several bytes may be split
// between the two calls.
void Sci::ReadBytesInPlace(const std::function<void(const char* data, qsizetype size)>& piece) {
    const BytesInPlace b = TextInPlace();
    if (b.before) piece(b.before, b.gap);
    if (b.after) piece(b.after, b.size - b.gap);
}

namespace {
constexpr qsizetype kTypingRoom = 1 << 20;
}  // namespace

// 600 bytes get 600 + 100 + 64 = 764. From 6 MiB on, the sixth reaches kTypingRoom, so a text of
// 60 MiB gets 1 MiB and 64 bytes more instead of 10 MiB. The 64 gives even an empty text some
// room.
qsizetype Sci::RoomFor(qsizetype bytes) {
    // Room to type into from the start: the component would otherwise fill its buffer exactly and
    // copy all of it, text and styles, a few keys later. A sixth is what it grows by itself; a
    // very large text gets no more than a person types, as the room is memory held.
    return bytes + std::min<qsizetype>(bytes / 6, kTypingRoom) + 64;
}

// Clearing sends the component's own notice, and the insertion is announced by hand, so filling a
// document that had text can raise TextChanged twice. A caller who wants one signal holds a
// ChangeBatch around the call.
void Sci::ReplaceAllBytes(const QByteArray& bytes) {
    DF(SCI_CLEARALL);
    DF(SCI_ALLOCATE, uintptr_t(RoomFor(bytes.size())));
    // An emptied document counts as ASCII. The mark is set again at the end from the bytes
    // themselves, as the notices sent in between carry a null pointer instead of the text.
    NoteAsciiDocument(Document(), true);
    if (bytes.isEmpty()) return;
    // The component's own notice would have its accessibility support decode the whole text into
    // a string; the listeners here get the same notice without that.
    const long mask = DF(SCI_GETMODEVENTMASK);
    // Position, line and line count are taken before the text goes in, for both notices. The count
    // is compared afterwards: an empty document has one line, so a text with two line ends gives 3
    // - 1 = 2 added lines.
    const int at = int(DF(SCI_GETLENGTH));
    const int line = int(DF(SCI_LINEFROMPOSITION, uintptr_t(at)));
    const long lines = DF(SCI_GETLINECOUNT);
    const int size = int(bytes.size());
    if (mask & (SC_MOD_BEFOREINSERT | SC_PERFORMED_USER))
        Q_EMIT SCN_MODIFIED(at, SC_MOD_BEFOREINSERT | SC_PERFORMED_USER, nullptr, size, 0, line, 0, 0, 0, 0);
    // With the mask at 0 the component itself reports nothing about the insertion, so listeners do
    // not hear of it twice.
    DF(SCI_SETMODEVENTMASK, 0);
    // SCI_SETTEXT stops at the first NUL byte; appending with the length keeps every byte.
    DF(SCI_APPENDTEXT, uintptr_t(bytes.size()), reinterpret_cast<intptr_t>(bytes.constData()));
    // Restored before the second notice goes out, so an edit made by one of its listeners is
    // reported in the usual way.
    DF(SCI_SETMODEVENTMASK, uintptr_t(mask));
    if (mask & (SC_MOD_INSERTTEXT | SC_PERFORMED_USER))
        Q_EMIT SCN_MODIFIED(at, SC_MOD_INSERTTEXT | SC_PERFORMED_USER, nullptr, size, int(DF(SCI_GETLINECOUNT) - lines),
                            line, 0, 0, 0, 0);
    NoteAsciiDocument(Document(), FileUtil::IsAscii(bytes));
}

// Clearing and filling form one undo step; without the group, the first undo would leave an empty
// text.
void Sci::SetTextBytes(const QByteArray& bytes) {
    DF(SCI_BEGINUNDOACTION);
    ReplaceAllBytes(bytes);
    DF(SCI_ENDUNDOACTION);
}

void Sci::LoadTextBytes(const QByteArray& bytes) {
    // The history is emptied afterwards: recording the insertion would only copy the text.
    const bool collect = DF(SCI_GETUNDOCOLLECTION) != 0;
    // The earlier state is read first and put back afterwards, so a document that was collecting
    // no history still collects none.
    DF(SCI_SETUNDOCOLLECTION, 0);
    ReplaceAllBytes(bytes);
    DF(SCI_SETUNDOCOLLECTION, collect);
    // The steps recorded before belong to the old text; left in place, an undo would apply their
    // positions to the new one.
    DF(SCI_EMPTYUNDOBUFFER);
}

void Sci::SetText(const QString& text) { SetTextBytes(text.toUtf8()); }

// ---- documents

void* Sci::CreateDocument() {
    // The new document comes with one reference, which belongs to the caller and is given back
    // with ReleaseDocument.
    EnsureHandle();
    return SendScintillaPtrResult(SCI_CREATEDOCUMENT);
}

void* Sci::Document() const { return SendScintillaPtrResult(SCI_GETDOCPOINTER); }

void Sci::ShowDocument(void* doc) {
    EnsureHandle();
    if (!doc || doc == Document()) return;
    // The view takes a reference to the new document and gives up its own to the old one, which is
    // destroyed if that was the last. Whoever wants to show the old one again must hold a
    // reference, as from AddRefDocument.
    SendScintilla(SCI_SETDOCPOINTER, 0UL, doc);
    // What the component keeps in the document rather than in the view.
    if (SendScintilla(SCI_GETCODEPAGE) != SC_CP_UTF8) DF(SCI_SETCODEPAGE, SC_CP_UTF8);
    if (SendScintilla(SCI_GETTABWIDTH) != m_tabWidth) DF(SCI_SETTABWIDTH, m_tabWidth);
    if (bool(SendScintilla(SCI_GETUSETABS)) != m_useTabs) DF(SCI_SETUSETABS, m_useTabs);
    if (SendScintilla(SCI_GETINDENT) != m_indentWidth) DF(SCI_SETINDENT, m_indentWidth);
    if (bool(SendScintilla(SCI_GETREADONLY)) != m_readOnly) DF(SCI_SETREADONLY, m_readOnly);
    // A document the loader filled keeps no history until it is shown.
    if (!SendScintilla(SCI_GETUNDOCOLLECTION)) DF(SCI_SETUNDOCOLLECTION, 1);
    // For everything that follows the text, another document is another text.
    m_cachedTextValid = false;
    m_cachedText = QString();
    // Counted and raised here directly, not through m_batchChanged, so an open ChangeBatch does
    // not hold this signal back.
    ++m_changeCount;
    Q_EMIT TextChanged();
}

void Sci::ReleaseDocument(void* doc) {
    if (doc) SendScintilla(SCI_RELEASEDOCUMENT, 0UL, doc);
}

// The returned function may outlive this editor. It releases through this editor while that
// exists, otherwise through the first live one; with none left it does nothing. As it works on
// widgets, it belongs on the user-interface thread.
std::function<void(void*)> Sci::DocumentReleaser() {
    QPointer<Sci> owner(this);
    return [owner](void* doc) {
        Sci* by = owner ? owner.data() : nullptr;
        if (!by && !LiveEditors().empty()) by = LiveEditors().front();
        if (by) by->ReleaseDocument(doc);
    };
}

void Sci::AddRefDocument(void* doc) {
    if (doc) SendScintilla(SCI_ADDREFDOCUMENT, 0UL, doc);
}

// Lets `read` look at a document without showing it. The viewer passed in is this editor when the
// document is on view, otherwise the hidden reader. It is meant for the length of the call:
// afterwards the reader holds its own document again.
void Sci::ReadDocument(void* doc, const std::function<void(Sci& viewer)>& read) {
    if (!doc) return;
    if (doc == Document()) {
        read(*this);
        return;
    }
    // Made at the first need and then kept.
    if (!m_reader) {
        m_reader = std::make_unique<Sci>();
        m_reader->setAttribute(Qt::WA_DontShowOnScreen);
        m_reader->setFocusPolicy(Qt::NoFocus);
        // Its settings go to its own document now, never to one it reads.
        m_reader->EnsureHandle();
    }
    ++m_documentsRead;
    Sci& reader = *m_reader;
    void* own = reader.Document();
    // Showing another document gives up a reference to the own one: one more keeps it.
    reader.AddRefDocument(own);
    // Sent directly rather than through ShowDocument, which would write the reader's own settings
    // into the document and raise TextChanged.
    reader.SendScintilla(SCI_SETDOCPOINTER, 0UL, doc);
    const std::uint64_t copies = reader.m_wholeTextCopies;
    // The destructor also runs when `read` throws. The reader's own document goes from 1 reference
    // to 2 with the extra one, to 1 when the other document is shown, to 2 when it is shown again,
    // and to 1 with the release.
    struct Back {
        Sci& reader;
        void* own;
        ~Back() {
            reader.SendScintilla(SCI_SETDOCPOINTER, 0UL, own);
            reader.ReleaseDocument(own);
        }
    } back{reader, own};
    read(reader);
    // Whole-text copies made through the reader count as this editor's; the difference is taken
    // because the reader keeps counting from one call to the next.
    m_wholeTextCopies += reader.m_wholeTextCopies - copies;
}

int Sci::TextLength() { return int(DF(SCI_GETTEXTLENGTH)); }

QString Sci::SelectedText() {
    if (DF(SCI_GETSELECTIONEMPTY)) return {};
    // This component counts the terminating NUL in the length.
    const int len = int(DF(SCI_GETSELTEXT, 0, 0));
    // A length of 1 is the NUL alone. For "abc" the component answers 4, and 3 bytes are decoded
    // below.
    if (len <= 1) return {};
    QByteArray buf(len + 1, '\0');
    DF(SCI_GETSELTEXT, 0, reinterpret_cast<intptr_t>(buf.data()));
    return Utf8Text(QByteArrayView(buf.constData(), len - 1));
}

void Sci::InsertText(int position, const QString& text) { DF(SCI_INSERTTEXT, uintptr_t(position), text); }

// The line end the document is set to use for new lines, not one looked up in its text.
QString Sci::LineEnd() {
    switch (DF(SCI_GETEOLMODE)) {
    case SC_EOL_CRLF: return QStringLiteral("\r\n");
    case SC_EOL_CR: return QStringLiteral("\r");
    default: return QStringLiteral("\n");
    }
}

void Sci::SetLineEnd(const QString& eol) {
    // Whatever is neither CRLF nor CR, an empty string included, sets LF.
    DF(SCI_SETEOLMODE, eol == QLatin1String("\r\n") ? SC_EOL_CRLF : eol == QLatin1String("\r") ? SC_EOL_CR : SC_EOL_LF);
}

QString Sci::WithLineEnd(const QString& text) { return FileUtil::WithLineEnds(text, LineEnd()); }

// Three UTF-8 bytes at most make one UTF-16 unit.
QString Sci::TextHead(int units) { return GetTextRange(0, 3 * units); }

QString Sci::GetTextRange(int start, int length) {
    if (length <= 0) return {};
    // The component leaves the buffer unfilled for a range past the end: clip first.
    const qint64 total = TextLength();
    // In a text of 10 bytes, start 8 with length 5 gives 8 to 10, and start -2 with length 5 gives
    // 0 to 3. The sum is made in 64 bits, so a very large length cannot wrap around. Start and
    // length are bytes: a range that cuts a character yields replacement characters there.
    const qint64 from = std::clamp<qint64>(start, 0, total);
    const qint64 to = std::clamp<qint64>(qint64(start) + length, from, total);
    if (to <= from) return {};
    QByteArray buf(int(to - from) + 1, '\0');
    EnsureHandle();
    SendScintilla(SCI_GETTEXTRANGE, long(from), long(to), buf.data());
    return Utf8Text(QByteArrayView(buf.constData(), to - from));
}

// One byte of the text, not a character: at the start of "é" this is 0xC3. The cast through
// unsigned char keeps a high byte from being extended with its sign.
char16_t Sci::GetCharAt(int position) { return char16_t(static_cast<unsigned char>(DF(SCI_GETCHARAT, uintptr_t(position)))); }

int Sci::CurrentPosition() { return int(DF(SCI_GETCURRENTPOS)); }
void Sci::SetCurrentPosition(int position) { DF(SCI_SETCURRENTPOS, uintptr_t(position)); }
int Sci::SelectionStart() { return int(DF(SCI_GETSELECTIONSTART)); }
int Sci::SelectionEnd() { return int(DF(SCI_GETSELECTIONEND)); }
int Sci::LineFromPosition(int position) { return int(DF(SCI_LINEFROMPOSITION, uintptr_t(position))); }
int Sci::PositionFromLine(int line) { return int(DF(SCI_POSITIONFROMLINE, uintptr_t(line))); }
int Sci::GetLineEndPosition(int line) { return int(DF(SCI_GETLINEENDPOSITION, uintptr_t(line))); }
int Sci::GetColumn(int position) { return int(DF(SCI_GETCOLUMN, uintptr_t(position))); }

// Turns a visual column into a position, opening tabs to the next stop. With a width of 4, in "a"
// + tab + "b" the tab leads from column 1 to 4, so asking for 2 gives the position of "b". A line
// too short for the column gives its end, before the line-end characters.
int Sci::PositionFromColumn(int line, int column) {
    const int tab = std::max(1, m_tabWidth);
    int pos = PositionFromLine(line);
    const int end = GetLineEndPosition(line);
    int col = 0;
    while (pos < end) {
        if (col >= column) return pos;
        if (GetCharAt(pos) == u'\t')
            col = (col / tab + 1) * tab;
        else
            ++col;  // one column per character, whatever its byte count
        pos = int(DF(SCI_POSITIONAFTER, uintptr_t(pos)));
    }
    return end;
}

int Sci::PositionFromPoint(int x, int y) { return int(DF(SCI_POSITIONFROMPOINT, uintptr_t(x), y)); }
int Sci::FirstVisibleLine() { return int(DF(SCI_GETFIRSTVISIBLELINE)); }
// A negative line is raised to 0 first, as the unsigned cast would make a huge number of it. Lines
// here are rows on view, so wrapped and folded lines make them differ from document lines.
void Sci::SetFirstVisibleLine(int line) { DF(SCI_SETFIRSTVISIBLELINE, uintptr_t(std::max(0, line))); }
int Sci::LinesOnScreen() { return int(DF(SCI_LINESONSCREEN)); }
int Sci::LinesCount() { return int(DF(SCI_GETLINECOUNT)); }
void Sci::ScrollCaret() { DF(SCI_SCROLLCARET); }
int Sci::TargetStart() { return int(DF(SCI_GETTARGETSTART)); }
void Sci::SetTargetStart(int position) { DF(SCI_SETTARGETSTART, uintptr_t(position)); }
int Sci::TargetEnd() { return int(DF(SCI_GETTARGETEND)); }
void Sci::SetTargetEnd(int position) { DF(SCI_SETTARGETEND, uintptr_t(position)); }
// Searches between TargetStart and TargetEnd and returns -1 when nothing is found. A match moves
// the target onto itself, so both ends must be set again before the next search.
int Sci::SearchInTarget(const QString& text) { return int(SendUTF8WithLen(SCI_SEARCHINTARGET, text)); }

// ---- selections

void Sci::RestoreSelectionMode(long mode, bool moveExtends) {
    // Setting the mode also turns on the component's extend-on-move state (every caret move
    // would stretch the selection); setting it again while it stands toggles that state back.
    DF(SCI_SETSELECTIONMODE, uintptr_t(mode));
    if ((DF(SCI_GETMOVEEXTENDSSELECTION) != 0) != moveExtends) DF(SCI_SETSELECTIONMODE, uintptr_t(mode));
}

void Sci::SetSelection(int start, int end) {
    // Mode and extend state are read before the rectangle is set up, because that changes both.
    const long mode = DF(SCI_GETSELECTIONMODE);
    const bool extends = DF(SCI_GETMOVEEXTENDSSELECTION) != 0;
    // The rectangle starts where the caret goes: set from a stream selection it would start at 0,
    // and its range is laid out line by line from there to the caret.
    DF(SCI_SETEMPTYSELECTION, uintptr_t(end));
    DF(SCI_SETSELECTIONMODE, SC_SEL_RECTANGLE);
    DF(SCI_SETRECTANGULARSELECTIONCARET, uintptr_t(end));
    DF(SCI_SETRECTANGULARSELECTIONANCHOR, uintptr_t(end));
    RestoreSelectionMode(mode, extends);
    // The anchor ends up at start and the caret at end. Start must not lie after end: the second
    // message would pull the anchor down to end and leave nothing selected.
    DF(SCI_SETSELECTIONSTART, uintptr_t(start));
    DF(SCI_SETSELECTIONEND, uintptr_t(end));
}

void Sci::ClearSelections() { DF(SCI_CLEARSELECTIONS); }
void Sci::AddSelection(int caret, int anchor) { DF(SCI_ADDSELECTION, uintptr_t(caret), anchor); }

bool Sci::IsRectSelection() {
    if (DF(SCI_GETSELECTIONMODE) == SC_SEL_RECTANGLE) return true;
    const int anchor = int(DF(SCI_GETRECTANGULARSELECTIONANCHOR));
    const int caret = int(DF(SCI_GETRECTANGULARSELECTIONCARET));
    // A rectangle can outlive its mode: RestoreSelectionMode may have put the stream mode back
    // while the corners still lie on different lines and there is a selection on each.
    return anchor != caret && LineFromPosition(anchor) != LineFromPosition(caret) && DF(SCI_GETSELECTIONS) > 1;
}

void Sci::SetRectCorners(int anchor, int caret) {
    DF(SCI_SETRECTANGULARSELECTIONANCHOR, uintptr_t(anchor));
    DF(SCI_SETRECTANGULARSELECTIONCARET, uintptr_t(caret));
}

void Sci::InsertRectTab(int anchor, int caret) {
    const int w = std::max(1, m_tabWidth);
    const int anchorLine = LineFromPosition(anchor), caretLine = LineFromPosition(caret);
    const int anchorCol = GetColumn(anchor), caretCol = GetColumn(caret);
    const long mode = DF(SCI_GETSELECTIONMODE);
    const bool extends = DF(SCI_GETMOVEEXTENDSSELECTION) != 0;
    const int left = std::min(anchorCol, caretCol);
    // Spaces up to the next tab stop: with a width of 4, left column 6 gives 4 - 2 = 2 and column
    // 8 gives a full 4. Each line gets the same number, so the block keeps its shape.
    const int n = w - left % w;

    const QString spaces(n, QLatin1Char(' '));
    DF(SCI_BEGINUNDOACTION);
    // From the bottom up, so an insertion does not shift the lines still to be done. A line too
    // short for the column gets the spaces at its end.
    for (int line = std::max(anchorLine, caretLine); line >= std::min(anchorLine, caretLine); --line)
        InsertText(PositionFromColumn(line, left), spaces);
    DF(SCI_ENDUNDOACTION);

    // The corners are found again from line and column, since the insertions moved the byte
    // positions while the line numbers stayed.
    const int newAnchor = PositionFromColumn(anchorLine, anchorCol + n);
    const int newCaret = PositionFromColumn(caretLine, caretCol + n);
    if (mode == SC_SEL_STREAM) SetSelection(newCaret, newCaret);
    SetRectCorners(newAnchor, newCaret);
    RestoreSelectionMode(mode, extends);
    ScrollCaret();
}

void Sci::RectBackspace() {
    const long mode = DF(SCI_GETSELECTIONMODE);
    const bool extends = DF(SCI_GETMOVEEXTENDSSELECTION) != 0;
    const int anchor = int(DF(SCI_GETRECTANGULARSELECTIONANCHOR));
    const int caret = int(DF(SCI_GETRECTANGULARSELECTIONCARET));
    const int anchorLine = LineFromPosition(anchor), caretLine = LineFromPosition(caret);
    const int anchorCol = GetColumn(anchor), caretCol = GetColumn(caret);
    const int left = std::min(anchorCol, caretCol), right = std::max(anchorCol, caretCol);
    const int first = std::min(anchorLine, caretLine), last = std::max(anchorLine, caretLine);

    // One column per line, as the narrow case below may remove a different number of spaces from
    // each.
    std::vector<int> newCol(size_t(last - first + 1), left);
    DF(SCI_BEGINUNDOACTION);
    for (int line = last; line >= first; --line) {
        // A block two or more columns wide is deleted as it stands. A narrower one acts as a
        // column of carets, each taking spaces to its left.
        if (right - left >= 2) {
            const int from = PositionFromColumn(line, left), to = PositionFromColumn(line, right);
            if (to > from) DF(SCI_DELETERANGE, uintptr_t(from), to - from);
            newCol[size_t(line - first)] = left;
        } else {
            // A fixed stop of 4 columns, whatever the tab width.
            const int k = left % 4 ? left % 4 : 4;
            const int at = PositionFromColumn(line, left);
            const int lineStart = PositionFromLine(line);
            // From column 6 up to 2 spaces go, from column 8 up to 4. The count ends at the first
            // other character or at the line's start, so text is never removed here.
            int count = 0;
            while (count < k && at - count - 1 >= lineStart && GetCharAt(at - count - 1) == u' ') ++count;
            if (count > 0) DF(SCI_DELETERANGE, uintptr_t(at - count), count);
            newCol[size_t(line - first)] = left - count;
        }
    }
    DF(SCI_ENDUNDOACTION);

    // Looked up after all deletions, so the positions fit the finished text.
    const auto posOf = [&](int line) { return PositionFromColumn(line, newCol[size_t(line - first)]); };
    // The selections are rebuilt from nothing: the caret's line first as the main one, then an
    // empty one on each other line, and the rectangle's corners last.
    ClearSelections();
    const int mainPos = posOf(caretLine);
    SetSelection(mainPos, mainPos);
    for (int line = first; line <= last; ++line) {
        if (line == caretLine) continue;
        const int p = posOf(line);
        AddSelection(p, p);
    }
    SetRectCorners(posOf(anchorLine), mainPos);
    DF(SCI_SETCURRENTPOS, uintptr_t(mainPos));
    RestoreSelectionMode(mode, extends);
    ScrollCaret();
}

// ---- undo, clipboard, auto-completion

void Sci::Undo() { DF(SCI_UNDO); }
void Sci::Redo() { DF(SCI_REDO); }
void Sci::EmptyUndoBuffer() { DF(SCI_EMPTYUNDOBUFFER); }
void Sci::SetSavePoint() { DF(SCI_SETSAVEPOINT); }
void Sci::BeginUndoAction() { DF(SCI_BEGINUNDOACTION); }
void Sci::EndUndoAction() { DF(SCI_ENDUNDOACTION); }
void Sci::Copy() { DF(SCI_COPY); }
void Sci::Cut() { DF(SCI_CUT); }
void Sci::Paste() { DF(SCI_PASTE); }
void Sci::AutoCCancel() { DF(SCI_AUTOCCANCEL); }
bool Sci::AutoCActive() { return DF(SCI_AUTOCACTIVE) != 0; }

QString Sci::AutoCGetCurrentText() {
    const int len = int(DF(SCI_AUTOCGETCURRENTTEXT, 0, 0));
    if (len <= 0) return {};
    QByteArray buf(len + 1, '\0');
    DF(SCI_AUTOCGETCURRENTTEXT, 0, reinterpret_cast<intptr_t>(buf.data()));
    // Cut at the first NUL, so the result is the same whether the reported length counts the
    // terminator or not.
    return QString::fromUtf8(buf.constData(), int(qstrnlen(buf.constData(), size_t(len))));
}

// ---- colours and styles

long Sci::ToColorref(const QColor& c) { return long(c.red()) | (long(c.green()) << 8) | (long(c.blue()) << 16); }
// Red sits in the lowest byte, the reverse of the usual RRGGBB: 0x0000FF is red and 0xFF0000 is
// blue. Alpha has no place in the number.
QColor Sci::FromColorref(long v) { return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF)); }

void Sci::SetWhitespaceForeColor(const QColor& c) { DF(SCI_SETWHITESPACEFORE, 1, ToColorref(c)); }
void Sci::SetSelectionBackColor(const QColor& c) { DF(SCI_SETSELBACK, 1, ToColorref(c)); }
void Sci::SetSelectionForeColor(const QColor& c) { DF(SCI_SETSELFORE, 1, ToColorref(c)); }

void Sci::SetCaretLineBackColor(const QColor& c) {
    // Nothing is sent or stored before creation; Create takes this colour from the theme.
    if (!m_created) return;
    DF(SCI_SETCARETLINEBACK, ToColorref(c));
}

void Sci::SetStyleBack(int style, const QColor& c) { DF(SCI_STYLESETBACK, uintptr_t(style), ToColorref(c)); }
void Sci::SetStyleFore(int style, const QColor& c) { DF(SCI_STYLESETFORE, uintptr_t(style), ToColorref(c)); }
void Sci::StyleClearAll() { DF(SCI_STYLECLEARALL); }

void Sci::SetStyleFont(int style, const QString& name) {
    // Keeps the name as it was asked for, not the family it resolves to, so BroadcastDefaultStyle
    // can resolve it again for each style.
    if (style == STYLE_DEFAULT) m_defaultFontName = name;
    const QByteArray family = FontResolver::EditorFamily(name).toUtf8();
    EnsureHandle();
    SendScintilla(SCI_STYLESETFONT, uintptr_t(style), family.constData());
}

// Gives the default style's font and size to the other styles but leaves their colours alone,
// which StyleClearAll would not. When no default font was ever named, only the sizes are set.
void Sci::BroadcastDefaultStyle() {
    const long size = DF(SCI_STYLEGETSIZE, STYLE_DEFAULT);
    // A copy, because SetStyleFont assigns m_defaultFontName when it is called for the default
    // style.
    const QString name = m_defaultFontName;
    for (int style = 0; style <= SciRes::StyleLast; ++style) {
        if (!name.isEmpty()) SetStyleFont(style, name);
        DF(SCI_STYLESETSIZE, uintptr_t(style), size);
    }
}

void Sci::ApplyScrollBarTheme(bool dark) {
    if (!m_created) return;
    // The window manager draws no dark scroll bars for us: a style sheet stands in.
    static const QString darkSheet = QStringLiteral(
        "QScrollBar { background: #2B2B2B; border: none; }"
        "QScrollBar::handle { background: #5A5A5A; min-height: 20px; min-width: 20px; border-radius: 3px; }"
        "QScrollBar::handle:hover { background: #7A7A7A; }"
        "QScrollBar::add-line, QScrollBar::sub-line { width: 0px; height: 0px; border: none; }"
        "QScrollBar::add-page, QScrollBar::sub-page { background: none; }");
    // An empty sheet takes the dark one off and gives the scroll bars back to the platform's
    // style.
    const QString sheet = dark ? darkSheet : QString();
    verticalScrollBar()->setStyleSheet(sheet);
    horizontalScrollBar()->setStyleSheet(sheet);
}

// ---- accessors

QString Sci::LineInfo::Text() const {
    // The length includes the line-end characters, and so does the returned text. SCI_GETLINE
    // writes no terminator of its own.
    const int len = int(m_sci->DF(SCI_LINELENGTH, uintptr_t(m_line)));
    if (len <= 0) return {};
    QByteArray buf(len + 1, '\0');
    m_sci->DF(SCI_GETLINE, uintptr_t(m_line), reinterpret_cast<intptr_t>(buf.data()));
    return Utf8Text(QByteArrayView(buf.constData(), len));
}

int Sci::LinesCollection::Count() const { return int(m_sci->DF(SCI_GETLINECOUNT)); }

// The accessors hold just the editor and a number and ask the component each time, so they never
// show an outdated value but must not outlive the editor.
QColor Sci::StyleAccessor::ForeColor() const { return FromColorref(m_sci->DF(SCI_STYLEGETFORE, uintptr_t(m_n))); }
void Sci::StyleAccessor::SetForeColor(const QColor& c) const { m_sci->SetStyleFore(m_n, c); }
QColor Sci::StyleAccessor::BackColor() const { return FromColorref(m_sci->DF(SCI_STYLEGETBACK, uintptr_t(m_n))); }
void Sci::StyleAccessor::SetBackColor(const QColor& c) const { m_sci->SetStyleBack(m_n, c); }
int Sci::StyleAccessor::Size() const { return int(m_sci->DF(SCI_STYLEGETSIZE, uintptr_t(m_n))); }
void Sci::StyleAccessor::SetSize(int points) const { m_sci->DF(SCI_STYLESETSIZE, uintptr_t(m_n), points); }
void Sci::StyleAccessor::SetFont(const QString& name) const { m_sci->SetStyleFont(m_n, name); }

void Sci::IndicatorAccessor::SetStyle(int style) const { m_sci->DF(SCI_INDICSETSTYLE, uintptr_t(m_n), style); }
void Sci::IndicatorAccessor::SetForeColor(const QColor& c) const { m_sci->DF(SCI_INDICSETFORE, uintptr_t(m_n), ToColorref(c)); }
void Sci::IndicatorAccessor::SetAlpha(int alpha) const { m_sci->DF(SCI_INDICSETALPHA, uintptr_t(m_n), alpha); }

void Sci::MarginAccessor::SetType(int type) const { m_sci->DF(SCI_SETMARGINTYPEN, uintptr_t(m_n), type); }
void Sci::MarginAccessor::SetWidth(int pixels) const { m_sci->DF(SCI_SETMARGINWIDTHN, uintptr_t(m_n), pixels); }
// Bit n of the mask lets marker n show in this margin.
void Sci::MarginAccessor::SetMask(unsigned mask) const { m_sci->DF(SCI_SETMARGINMASKN, uintptr_t(m_n), intptr_t(mask)); }

void Sci::MarkerAccessor::SetSymbol(int symbol) const { m_sci->DF(SCI_MARKERDEFINE, uintptr_t(m_n), symbol); }
void Sci::MarkerAccessor::SetBackColor(const QColor& c) const { m_sci->DF(SCI_MARKERSETBACK, uintptr_t(m_n), ToColorref(c)); }
void Sci::MarkerAccessor::SetForeColor(const QColor& c) const { m_sci->DF(SCI_MARKERSETFORE, uintptr_t(m_n), ToColorref(c)); }

int Sci::SelectionsCollection::Count() const { return int(m_sci->DF(SCI_GETSELECTIONS)); }

// ---- input

void Sci::keyPressEvent(QKeyEvent* e) {
    // Reduced to these three modifiers, as the Enter key of the keypad also carries KeypadModifier
    // and would otherwise never compare equal to no modifier.
    const auto mods = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const int key = e->key();
    if (key == Qt::Key_Tab && mods == Qt::NoModifier && !m_readOnly && IsRectSelection()) {
        InsertRectTab(int(DF(SCI_GETRECTANGULARSELECTIONANCHOR)), int(DF(SCI_GETRECTANGULARSELECTIONCARET)));
        e->accept();
        return;
    }
    // The callback decides: true uses up the key, false passes it on to the component, which then
    // completes in its own way.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && mods == Qt::NoModifier && !m_readOnly && AutoCActive() &&
        AutoCEntrySelected) {
        // Qt sends no separate character message: consuming the key is all it takes.
        if (AutoCEntrySelected(AutoCGetCurrentText())) {
            e->accept();
            return;
        }
    }
    QsciScintillaBase::keyPressEvent(e);
}

void Sci::contextMenuEvent(QContextMenuEvent* e) {
    if (!m_contextMenu) {
        QsciScintillaBase::contextMenuEvent(e);
        return;
    }
    // popup returns at once and the menu runs from the event loop, so the menu must live on after
    // this handler.
    m_contextMenu->popup(e->globalPos());
    e->accept();
}

void Sci::wheelEvent(QWheelEvent* e) {
    const Qt::KeyboardModifiers mods = e->modifiers();
    int delta = e->angleDelta().y();
    // X11 delivers Alt+wheel (and some Shift+wheel) with the movement in x.
    if (delta == 0 && (mods & (Qt::AltModifier | Qt::ShiftModifier))) delta = e->angleDelta().x();
    if (delta == 0) {
        // With Shift the sideways movement was tried above, so here both directions are 0 and
        // there is nothing to scroll.
        if (mods & Qt::ShiftModifier) {
            e->accept();
            return;
        }
        // Sideways movement without a vertical part: the component scrolls horizontally.
        QsciScintillaBase::wheelEvent(e);
        return;
    }

    // Touchpads send fractions of a notch: add them up until a whole notch is reached.
    if (m_wheelRest != 0 && (m_wheelRest > 0) != (delta > 0)) m_wheelRest = 0;
    // Three movements of 50 add up to 50, 100 and 150: the third gives one notch and leaves 30 for
    // the next. A change of direction drops the remainder first, so the new direction starts from
    // 0.
    m_wheelRest += delta;
    const int notches = m_wheelRest / kNotch;
    m_wheelRest -= notches * kNotch;
    // Accepted even when no whole notch is reached yet, so that a parent widget does not scroll on
    // the fractions.
    e->accept();
    if (notches == 0) return;

    // Shift wins over Ctrl and Ctrl over Alt when several are held. Shift scrolls 3 columns a
    // notch, to the right for a positive one.
    if (mods & Qt::ShiftModifier) {
        const int columns = std::max(1, 3 * std::abs(notches));
        DF(SCI_LINESCROLL, uintptr_t(notches > 0 ? columns : -columns), 0);
        return;
    }
    if (mods & Qt::ControlModifier) {
        for (int i = 0; i < std::abs(notches); ++i) DF(notches > 0 ? SCI_ZOOMIN : SCI_ZOOMOUT);
        return;
    }
    // Alt moves by a page less two lines, so some of the old view stays visible: 38 lines on a
    // screen of 40. A positive notch goes towards the top, hence the subtraction.
    const int lines = (mods & Qt::AltModifier) ? std::max(1, LinesOnScreen() - 2) : m_wheelLines;
    SetFirstVisibleLine(FirstVisibleLine() - lines * notches);
}

void Sci::dragEnterEvent(QDragEnterEvent* e) {
    // Files dropped on the editor belong to the main window's drop handling.
    if (CarriesFiles(e->mimeData())) {
        e->ignore();
        return;
    }
    QsciScintillaBase::dragEnterEvent(e);
}

// Ignored here as well as on entering: each move event is offered anew, and the base class could
// accept it.
void Sci::dragMoveEvent(QDragMoveEvent* e) {
    if (CarriesFiles(e->mimeData())) {
        e->ignore();
        return;
    }
    QsciScintillaBase::dragMoveEvent(e);
}

void Sci::dropEvent(QDropEvent* e) {
    if (CarriesFiles(e->mimeData())) {
        e->ignore();
        return;
    }
    QsciScintillaBase::dropEvent(e);
}

// ---- Verilog literals under the C-family lexer

void Sci::SetVerilogLiterals(int (*wordStyle)(QByteArrayView word)) { m_verilogWords = wordStyle; }

// Lets the lexer style the lines, then corrects each line's styles through
// VerilogLiterals::RestyleLine and writes back those that differ. Returns true when the correction
// changed what is open at the end of the last line, so the lines below need drawing again. Without
// a word function or under another lexer it does nothing. Line numbers outside the document are
// clipped.
bool Sci::StyleVerilogLines(int firstLine, int lastLine) {
    if (!m_verilogWords || DF(SCI_GETLEXER) != SciRes::LexerCFamily) return false;
    const long length = DF(SCI_GETLENGTH);
    const int lines = int(DF(SCI_GETLINECOUNT));
    if (length == 0 || firstLine >= lines || lastLine < firstLine) return false;
    bool reachedOn = false;
    firstLine = std::max(firstLine, 0);
    lastLine = std::min(lastLine, lines - 1);
    const auto lineStart = [this](int line) { return long(DF(SCI_POSITIONFROMLINE, uintptr_t(line))); };
    const long end = lastLine + 1 < lines ? lineStart(lastLine + 1) : length;
    // Styles up to `to` only what is not styled yet. It starts at the beginning of the line where
    // styling stopped, as the lexer takes up its state at line starts.
    const auto lex = [this, lineStart](long to) {
        const long styled = DF(SCI_GETENDSTYLED);
        if (styled >= to) return;
        DF(SCI_COLOURISE, uintptr_t(lineStart(int(DF(SCI_LINEFROMPOSITION, uintptr_t(styled))))), to);
    };
    // A line the lexer carried a misread literal into began on a line continued before it.
    const int back = std::max(0, firstLine - 100);
    // Steps back while a line's first byte has one of the two literal styles and the line before
    // ends in a newline, for at most 100 lines. The line must be lexed before its style is read,
    // hence the call for one byte past its start.
    while (firstLine > back) {
        const long at = lineStart(firstLine);
        lex(std::min(at + 1, length));  // the last line may be empty
        const int st = int(DF(SCI_GETSTYLEAT, uintptr_t(at)));
        if ((st != VerilogLiterals::kCharacter && st != VerilogLiterals::kStringEol) ||
            DF(SCI_GETCHARAT, uintptr_t(std::max(0L, at - 1))) != '\n')
            break;
        --firstLine;
    }
    lex(end);
    const long first = lineStart(firstLine);
    // Each character comes as a pair of text byte and style byte, with two NULs at the end: the
    // pair for position k starts at 2 * (k - first).
    QByteArray styled(int(2 * (end - first) + 2), '\0');
    SendScintilla(SCI_GETSTYLEDTEXT, first, end, styled.data());
    for (int line = firstLine; line <= lastLine; ++line) {
        const long a = lineStart(line);
        const long b = line + 1 < lines ? lineStart(line + 1) : length;
        QByteArray text(int(b - a), '\0'), styles(int(b - a), '\0');
        for (long k = a; k < b; ++k) {
            text[int(k - a)] = styled[int(2 * (k - first))];
            styles[int(k - a)] = styled[int(2 * (k - first) + 1)];
        }
        const QByteArray before = styles;
        if (!VerilogLiterals::RestyleLine(text, styles, m_verilogWords) || styles == before) continue;
        // Read before writing, because SCI_STARTSTYLING moves this mark to the line.
        const long styledTo = DF(SCI_GETENDSTYLED);
        const long events = DF(SCI_GETMODEVENTMASK);
        // Style-change notices are muted while the line is written, and the old mask is put back
        // afterwards.
        DF(SCI_SETMODEVENTMASK, uintptr_t(events & ~long(SC_MOD_CHANGESTYLE)));
        DF(SCI_STARTSTYLING, uintptr_t(a), 0xFF);
        // Writes runs of equal styles. For 5 5 7 it sends two of 5 when i reaches 2 and one of 7
        // when i reaches the end, which is why i goes one past the last index. An empty line never
        // gets here, as its styles equal the earlier ones.
        for (int i = 0, run = 0; i <= styles.size(); ++i) {
            if (i < styles.size() && styles[i] == styles[run]) continue;
            DF(SCI_SETSTYLING, uintptr_t(i - run), static_cast<unsigned char>(styles[run]));
            run = i;
        }
        DF(SCI_SETMODEVENTMASK, uintptr_t(events));
        if (b < length && styles.back() != before.back()) {
            // What is open at the line's end changed: the lexer styles the lines after it anew.
            DF(SCI_COLOURISE, uintptr_t(b), std::max(styledTo, end));
            reachedOn = reachedOn || line == lastLine;
            // The lexer has just styled the following lines anew, so the copy taken earlier is
            // outdated and is read again before the next line uses it.
            if (line < lastLine) SendScintilla(SCI_GETSTYLEDTEXT, first, end, styled.data());
        } else {
            // Puts the end-of-styling mark back where it was; left at this line's end, it would
            // have the lexer go over the lines below again and undo their corrections.
            DF(SCI_STARTSTYLING, uintptr_t(std::max(styledTo, b)), 0);
        }
    }
    return reachedOn;
}

void Sci::paintEvent(QPaintEvent* e) {
    if (m_verilogWords) {
        // Only the lines this paint draws: what restyling them invalidates is drawn now, so it must
        // not ask for a second paint of the view.
        const QRect r = e->rect();
        const long top = DF(SCI_GETFIRSTVISIBLELINE);
        const int height = std::max(1, int(DF(SCI_TEXTHEIGHT, 0)));
        // Goes from pixel to row on view to document line: with top 100, a height of 20 and y 45
        // this is row 102, which folding or wrapping may map to another document line.
        const auto lineAt = [this, top, height](int y) {
            return int(DF(SCI_DOCLINEFROMVISIBLE, uintptr_t(top + std::max(0, y) / height)));
        };
        QWidget* view = viewport();
        const bool held = view->testAttribute(Qt::WA_UpdatesDisabled);
        // Set as a bare attribute because setUpdatesEnabled(true) would itself ask for a repaint.
        // The earlier state is kept and put back, so a view whose updates were already off stays
        // so.
        view->setAttribute(Qt::WA_UpdatesDisabled, true);
        const bool reachedOn = StyleVerilogLines(lineAt(r.top()), lineAt(r.bottom()));
        view->setAttribute(Qt::WA_UpdatesDisabled, held);
        // What is open at the last line's end changed: the lines below it are drawn again.
        if (reachedOn) view->update(QRect(0, r.bottom() + 1, view->width(), view->height()));
    }
    // Comes last, so the component paints with the corrected styles.
    QsciScintillaBase::paintEvent(e);
}

#pragma once

// The QScintilla header uses the bare signals/slots keywords, which the build switches off.
#ifndef signals
#define TARVIK_SCI_SIGNALS_DEFINED
#define signals Q_SIGNALS
#define slots Q_SLOTS
#endif
#include <Qsci/qsciscintillabase.h>
#ifdef TARVIK_SCI_SIGNALS_DEFINED
#undef signals
#undef slots
#undef TARVIK_SCI_SIGNALS_DEFINED
#endif

#include <QColor>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class QMenu;
class CompletionListWindow;

struct CharAddedEventArgs {
    char16_t Char = 0;
};
struct DoubleClickEventArgs {
    int Position = 0;
    int Line = 0;
};
struct HotspotClickEventArgs {
    int Position = 0;
    int Modifiers = 0;
};
struct AutoCSelectionEventArgs {
    QString Text;
    int Position = 0;
};
struct UpdateUIEventArgs {};

// The editor control: every read or change of editor text, positions, selections, styles,
// markers, indicators and margins goes through it. Positions and lengths are UTF-8 byte offsets.
class Sci : public QsciScintillaBase {
    Q_OBJECT
public:
    explicit Sci(QWidget* parent = nullptr);
    ~Sci() override;

    // ---- settings: each setter stores the value and sends it at once
    int TabWidth() const { return m_tabWidth; }
    void SetTabWidth(int v);
    bool UseTabs() const { return m_useTabs; }
    void SetUseTabs(bool v);
    int IndentWidth() const { return m_indentWidth; }
    void SetIndentWidth(int v);
    int WrapMode() const { return m_wrapMode; }
    void SetWrapMode(int v);
    int IndentationGuides() const { return m_indentationGuides; }
    void SetIndentationGuides(int v);
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool v);
    // The component's own answer once it exists, so a lexer set by a bare message still reads back.
    int Lexer() const;
    // Sets the lexer; the C-family lexer also gets the properties the program relies on. Any
    // lexer set ends the Verilog literal styling below.
    void SetLexer(int v);
    // Verilog text under the C-family lexer: lines the lexer misreads at an apostrophe or a
    // number's underscore are restyled before they are drawn (VerilogLiterals), with the keyword
    // styles of `wordStyle`. Null turns it off.
    void SetVerilogLiterals(int (*wordStyle)(QByteArrayView word));
    // Lexes the lines and restyles those it misread, as drawing them does; true when what is open
    // at the last line's end changed, so that the lines after it were lexed anew.
    bool StyleVerilogLines(int firstLine, int lastLine);
    int ViewWhitespace() const { return m_viewWhitespace; }
    void SetViewWhitespace(int v);
    int VirtualSpaceOptions() const { return m_virtualSpaceOptions; }
    void SetVirtualSpaceOptions(int v);
    bool MultipleSelection() const { return m_multipleSelection; }
    void SetMultipleSelection(bool v);
    bool AdditionalSelectionTyping() const { return m_additionalSelectionTyping; }
    void SetAdditionalSelectionTyping(bool v);
    int MultiPaste() const { return m_multiPaste; }
    void SetMultiPaste(int v);
    int CaretWidth() const { return m_caretWidth; }
    void SetCaretWidth(int v);
    bool CaretLineVisible() const { return m_caretLineVisible; }
    void SetCaretLineVisible(bool v);
    int ScrollWidth() const { return m_scrollWidth; }
    void SetScrollWidth(int pixels);
    bool ScrollWidthTracking() const { return m_scrollWidthTracking; }
    void SetScrollWidthTracking(bool v);
    int WheelLines() const { return m_wheelLines; }
    void SetWheelLines(int v) { m_wheelLines = v; }
    const QString& DefaultFontName() const { return m_defaultFontName; }
    void SetDefaultFontName(const QString& name) { m_defaultFontName = name; }

    // ---- messages. DF and SendMessage are the same call here: both go through SendScintilla.
    long DF(unsigned int msg, uintptr_t wParam = 0, intptr_t lParam = 0);
    // The text passes as a NUL-terminated UTF-8 buffer.
    long DF(unsigned int msg, uintptr_t wParam, const QString& text);
    long SendMessage(unsigned int msg, uintptr_t wParam = 0, intptr_t lParam = 0) { return DF(msg, wParam, lParam); }
    // The text passes as single-byte (Latin-1) text, as the keyword lists need.
    long SendMessage(unsigned int msg, uintptr_t wParam, const char* text);
    long SendUTF8(unsigned int msg, uintptr_t wParam, const QString* text);
    // The UTF-8 byte length goes as wParam.
    long SendUTF8WithLen(unsigned int msg, const QString& text);

    // ---- text and positions
    QString Text();
    // The same text, kept from one change of the document to the next: for the many reads of
    // caret tracking between two edits. Writers read Text().
    QString CachedText();
    // Raised by every insertion or deletion of text: equal counts mean the same text.
    std::uint64_t ChangeCount() const { return m_changeCount; }
    // How often the whole text has been copied out of the component (Text, TextBytes).
    std::uint64_t WholeTextCopies() const { return m_wholeTextCopies; }
    // The document's bytes where they lie, on both sides of the component's gap: [0, gap) at
    // `before`, [gap, size) at `after`. Reading them moves nothing; they stay valid until a change.
    struct BytesInPlace {
        const char* before = nullptr;
        const char* after = nullptr;
        qsizetype gap = 0;
        qsizetype size = 0;
    };
    BytesInPlace TextInPlace();
    // The same bytes in order, in at most two pieces, without a copy.
    void ReadBytesInPlace(const std::function<void(const char* data, qsizetype size)>& piece);
    void SetText(const QString& text);
    // The raw bytes, for callers that must not lose anything to decoding.
    QByteArray TextBytes();
    void SetTextBytes(const QByteArray& bytes);
    // A text loaded anew: no undo step is recorded and the history is emptied.
    void LoadTextBytes(const QByteArray& bytes);
    int TextLength();
    QString SelectedText();
    void InsertText(int position, const QString& text);
    // The document's line end: what the component's own new lines and pastes write.
    QString LineEnd();
    void SetLineEnd(const QString& eol);
    // Text about to go into the document, its line breaks written as the document's line end.
    QString WithLineEnd(const QString& text);
    QString GetTextRange(int start, int length);
    // At least the first `units` UTF-16 units of the text (all of a shorter text), without copying the rest.
    QString TextHead(int units);
    char16_t GetCharAt(int position);
    int CurrentPosition();
    void SetCurrentPosition(int position);
    int SelectionStart();
    int SelectionEnd();
    int LineFromPosition(int position);
    int PositionFromLine(int line);
    int GetLineEndPosition(int line);
    int GetColumn(int position);
    int PositionFromColumn(int line, int column);
    int PositionFromPoint(int x, int y);
    int FirstVisibleLine();
    void SetFirstVisibleLine(int line);
    int LinesOnScreen();
    int LinesCount();
    void ScrollCaret();
    int TargetStart();
    void SetTargetStart(int position);
    int TargetEnd();
    void SetTargetEnd(int position);
    int SearchInTarget(const QString& text);

    // ---- selections
    void SetSelection(int start, int end);
    void ClearSelections();
    void AddSelection(int caret, int anchor);
    bool IsRectSelection();
    void InsertRectTab(int anchor, int caret);
    void RectBackspace();

    // ---- documents. One editor shows one document at a time; each document keeps its own text,
    // undo history, styles, markers and indicators while it is not shown. Documents are counted
    // references: CreateDocument hands one to the caller, and showing a document takes another.
    void* CreateDocument();
    void* Document() const;
    // Shows `doc` from now on; the settings the editor keeps per document follow it, and the
    // change is raised as a change of the text.
    void ShowDocument(void* doc);
    void ReleaseDocument(void* doc);
    void AddRefDocument(void* doc);
    // Gives back a reference to a document this editor holds: through this editor, or once it is
    // gone through any other, so that a document outliving its editor is still freed.
    std::function<void(void*)> DocumentReleaser();
    // Documents known to hold ASCII only: their character offsets are their byte positions, so the
    // component's counts from the start need no line index. A document leaves the set at any
    // insertion that is not known to be ASCII.
    static void NoteAsciiDocument(const void* doc, bool ascii);
    // The room a document is made with for a text of `bytes` bytes, some to type into.
    static qsizetype RoomFor(qsizetype bytes);
    // An insertion of `length` bytes at `at` into `doc`: announced, its text not given yet, while
    // the document is `documentLength` long (-1 when that is not known); or made with `text`.
    static void NoteInsertion(const void* doc, long at, long length, const char* text, long documentLength);
    static bool IsAsciiDocument(const void* doc);
    // Runs `read` with an editor that shows `doc` meanwhile: this one when it does, else a hidden
    // reader of its own. Neither view nor the document changes; what the reader copies out whole
    // counts among this editor's whole-text copies.
    void ReadDocument(void* doc, const std::function<void(Sci& viewer)>& read);
    // How often ReadDocument has read a document this editor does not show.
    std::uint64_t DocumentsRead() const { return m_documentsRead; }

    // ---- undo, clipboard, auto-completion
    void Undo();
    void Redo();
    void EmptyUndoBuffer();
    void SetSavePoint();
    void BeginUndoAction();
    void EndUndoAction();
    void Copy();
    void Cut();
    void Paste();
    void AutoCCancel();
    bool AutoCActive();
    QString AutoCGetCurrentText();

    // ---- colours and styles
    void SetWhitespaceForeColor(const QColor& c);
    void SetSelectionBackColor(const QColor& c);
    void SetSelectionForeColor(const QColor& c);
    void SetCaretLineBackColor(const QColor& c);
    void SetStyleBack(int style, const QColor& c);
    void SetStyleFore(int style, const QColor& c);
    void StyleClearAll();
    // Sets a style's font through the one font resolver; style 32 also records DefaultFontName.
    void SetStyleFont(int style, const QString& name);
    void BroadcastDefaultStyle();
    void ApplyScrollBarTheme(bool dark);

    // Colours cross the component as 0x00BBGGRR.
    static long ToColorref(const QColor& c);
    static QColor FromColorref(long v);

    // ---- accessors (no state of their own)
    class LineInfo {
    public:
        LineInfo(Sci* s, int line) : m_sci(s), m_line(line) {}
        QString Text() const;
    private:
        Sci* m_sci;
        int m_line;
    };
    class LinesCollection {
    public:
        explicit LinesCollection(Sci* s) : m_sci(s) {}
        int Count() const;
        LineInfo operator[](int line) const { return LineInfo(m_sci, line); }
    private:
        Sci* m_sci;
    };
    class StyleAccessor {
    public:
        StyleAccessor(Sci* s, int n) : m_sci(s), m_n(n) {}
        QColor ForeColor() const;
        void SetForeColor(const QColor& c) const;
        QColor BackColor() const;
        void SetBackColor(const QColor& c) const;
        int Size() const;
        void SetSize(int points) const;
        void SetFont(const QString& name) const;
    private:
        Sci* m_sci;
        int m_n;
    };
    class IndicatorAccessor {
    public:
        IndicatorAccessor(Sci* s, int n) : m_sci(s), m_n(n) {}
        void SetStyle(int style) const;
        void SetForeColor(const QColor& c) const;
        void SetAlpha(int alpha) const;
    private:
        Sci* m_sci;
        int m_n;
    };
    class MarginAccessor {
    public:
        MarginAccessor(Sci* s, int n) : m_sci(s), m_n(n) {}
        void SetType(int type) const;
        void SetWidth(int pixels) const;
        void SetMask(unsigned mask) const;
    private:
        Sci* m_sci;
        int m_n;
    };
    class MarkerAccessor {
    public:
        MarkerAccessor(Sci* s, int n) : m_sci(s), m_n(n) {}
        void SetSymbol(int symbol) const;
        void SetBackColor(const QColor& c) const;
        void SetForeColor(const QColor& c) const;
    private:
        Sci* m_sci;
        int m_n;
    };
    class SelectionsCollection {
    public:
        explicit SelectionsCollection(Sci* s) : m_sci(s) {}
        int Count() const;
    private:
        Sci* m_sci;
    };
    LinesCollection Lines() { return LinesCollection(this); }
    StyleAccessor Styles(int n) { return StyleAccessor(this, n); }
    IndicatorAccessor Indicators(int n) { return IndicatorAccessor(this, n); }
    MarginAccessor Margins(int n) { return MarginAccessor(this, n); }
    MarkerAccessor Markers(int n) { return MarkerAccessor(this, n); }
    SelectionsCollection Selections() { return SelectionsCollection(this); }

    // Handler for Enter while the auto-completion list is open; true consumes the Enter.
    std::function<bool(const QString& entry)> AutoCEntrySelected;

    // The menu a right click opens (null: none); the component's own popup is off then.
    void SetContextMenu(QMenu* menu) { m_contextMenu = menu; }

    // Text changes made while a batch is open raise TextChanged once, when the last batch closes:
    // many edits that make one change (a replace-all) are handled as one.
    class ChangeBatch {
    public:
        explicit ChangeBatch(Sci* editor);
        ~ChangeBatch();
        ChangeBatch(const ChangeBatch&) = delete;
        ChangeBatch& operator=(const ChangeBatch&) = delete;

    private:
        Sci* m_editor;
    };

    // True once the creation sequence has run.
    bool IsHandleCreated() const { return m_created; }
    // Runs the creation sequence now when it has not run yet.
    void EnsureHandle();

Q_SIGNALS:
    void HandleReady();
    // Raised first thing in the destructor, while documents can still be given back.
    void Destroying();
    void AutoCSelection(const AutoCSelectionEventArgs& e);
    void CharAdded(const CharAddedEventArgs& e);
    void UpdateUI(const UpdateUIEventArgs& e);
    void Scrolled();
    void DoubleClick(const DoubleClickEventArgs& e);
    void HotspotClick(const HotspotClickEventArgs& e);
    void TextChanged();

protected:
    void paintEvent(QPaintEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void childEvent(QChildEvent* e) override;

private:
    // Clears the document and takes the bytes in one insertion.
    void ReplaceAllBytes(const QByteArray& bytes);
    void Create();
    QString ReadText(unsigned int lengthMsg, unsigned int textMsg);
    void SetRectCorners(int anchor, int caret);
    // The selection mode as it was, with the extend-on-move state as it was.
    void RestoreSelectionMode(long mode, bool moveExtends);

    bool m_created = false;
    bool m_creating = false;
    CompletionListWindow* m_listWindow = nullptr;  // made with the first completion list

    int m_tabWidth = 4;
    bool m_useTabs = false;
    int m_indentWidth = 4;
    int m_wrapMode = 0;
    int m_indentationGuides = 0;
    bool m_readOnly = false;
    int m_lexer = 0;
    int (*m_verilogWords)(QByteArrayView word) = nullptr;
    int m_viewWhitespace = 0;
    int m_virtualSpaceOptions = 0;
    bool m_multipleSelection = false;
    bool m_additionalSelectionTyping = false;
    int m_multiPaste = 0;
    int m_caretWidth = 1;
    bool m_caretLineVisible = false;
    int m_scrollWidth = 1;
    bool m_scrollWidthTracking = true;
    int m_wheelLines = 3;
    QString m_defaultFontName = QStringLiteral("Consolas");

    QMenu* m_contextMenu = nullptr;
    // Wheel deltas smaller than a notch (touchpads) add up here.
    int m_wheelRest = 0;
    QString m_cachedText;
    bool m_cachedTextValid = false;
    long m_cachedTextDoc = 0;
    long m_cachedTextBytes = 0;
    std::uint64_t m_changeCount = 0;
    std::uint64_t m_wholeTextCopies = 0;
    int m_batchDepth = 0;
    bool m_batchChanged = false;
    // Never shown nor a child, so that it can be made while the window goes.
    std::unique_ptr<Sci> m_reader;
    std::uint64_t m_documentsRead = 0;
};

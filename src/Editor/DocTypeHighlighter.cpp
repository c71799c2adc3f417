#include "Editor/DocTypeHighlighter.h"

#include "Text/DocType.h"
#include "Editor/HighlightConfig.h"
#include "Editor/PreprocShading.h"
#include "Editor/Sci.h"
#include "Editor/SciResources.h"
#include "Editor/StyleRuns.h"
#include "Editor/TabManager.h"
#include "Editor/VhdlHighlighter.h"
#include "Editor/XdcHighlighter.h"
#include "Editor/XdcHighlighterQueue.h"

#include <QLabel>

#include <algorithm>

namespace {

// What content detection reads of an editor: its head, not a copy of the whole text on every change.
QString ContentHead(Sci* editor) { return editor ? editor->TextHead(DocType::kContentHeadChars) : QString(); }

QColor StyleBackground(Sci* editor, int style) {
    return Sci::FromColorref(editor->DF(Sci::SCI_STYLEGETBACK, uintptr_t(style)));
}

// Styles the text up to the end of the view; the component styles the rest as it is drawn, so a
// switch to a large document does not lex all of it at once. Only what is not styled yet is lexed:
// a document shown again with the lexer and words it had keeps its styles, and a change of either
// makes the component forget them from where it applies.
void Restyle(Sci* editor) {
    const int last = editor->FirstVisibleLine() + std::max(editor->LinesOnScreen(), 200) + 1;
    const int length = int(editor->DF(Sci::SCI_GETLENGTH));
    const int end = last >= editor->LinesCount() ? length : editor->PositionFromLine(last);
    const int styled = int(editor->DF(Sci::SCI_GETENDSTYLED));
    if (styled >= end) return;
    // Lexing resumes at a line start, where the lexer's state is known.
    const int from = editor->PositionFromLine(editor->LineFromPosition(styled));
    editor->DF(Sci::SCI_COLOURISE, uintptr_t(from), end);
}

}  // namespace

DocTypeHighlighter::DocTypeHighlighter(Host host, QObject* parent) : QObject(parent), m_host(std::move(host)) {
    XdcHighlightQueue::Hooks hooks;
    QPointer<Sci> left(m_host.Left);
    hooks.IsConstraintMode = [this] { return Flag(m_host.Constraint); };
    hooks.HasText = [left] { return left && left->TextLength() > 0; };
    hooks.Text = [left] { return left ? left->Text() : QString(); };
    hooks.ActiveFile = [this] { return m_host.LeftTabs ? m_host.LeftTabs->ActiveFile() : QString(); };
    hooks.Apply = [left](const QByteArray& styles) {
        // An array for other text than the document's is never written.
        if (left && styles.size() == left->TextLength()) XdcHighlighter::ApplyStyles(left, styles);
    };
    hooks.IsLarge = [left] { return left && left->LinesCount() > StyleRuns::kLargeLines; };
    hooks.StyleNearChange = [left] {
        if (left) XdcHighlighter::HighlightNearChange(left);
    };
    m_queue = std::make_unique<XdcHighlightQueue>(hooks, this);
}

DocTypeHighlighter::~DocTypeHighlighter() = default;

bool DocTypeHighlighter::RightFocused() const { return m_host.Right && m_host.Right->hasFocus(); }

TabInfo* DocTypeHighlighter::ActiveRecord(TabManager* mgr) const {
    if (!mgr || mgr->ActiveIndex() < 0 || mgr->ActiveIndex() >= mgr->Count()) return nullptr;
    return mgr->GetTabDataNoSave(mgr->ActiveIndex());
}

// ---- status bar

QString DocTypeHighlighter::GetFileTypeLabel() const {
    const bool right = RightFocused();
    TabManager* mgr = right ? m_host.RightTabs : m_host.LeftTabs;
    Sci* editor = right ? m_host.Right : m_host.Left;
    const TabInfo* r = ActiveRecord(mgr);
    if (!r) return {};
    const QString byExt = DocType::DetectByExtension(r->FilePath);
    if (!byExt.isEmpty()) return QString::fromUtf8("📄 ") + byExt;
    if (!r->Text.isEmpty()) return DocType::DetectByContent(r->Text.Head(DocType::kContentHeadChars));
    return DocType::DetectByContent(ContentHead(editor));
}

void DocTypeHighlighter::UpdateFileTypeHint(bool force) {
    QLabel* label = Label(m_host.LanguageLabel);
    if (!label) return;
    const QString text = GetFileTypeLabel();
    if (force || text != m_lastLanguage) {
        m_lastLanguage = text;
        label->setText(text);
    }
}

void DocTypeHighlighter::UpdateStatusFileName() {
    QLabel* label = Label(m_host.FileNameLabel);
    if (!label) return;
    const TabInfo* r = ActiveRecord(RightFocused() ? m_host.RightTabs : m_host.LeftTabs);
    if (!r) {
        label->clear();
        return;
    }
    // A name needs the path; only an untitled tab's head is read for its content.
    const QString head = r->FilePath.isEmpty() ? r->Text.Head(DocType::kContentHeadChars) : QString();
    label->setText(DocType::StatusFileName(r->FilePath, r->Title, head));
}

void DocTypeHighlighter::UpdateCursorStatus() {
    QLabel* label = Label(m_host.CursorLabel);
    if (!label) return;
    Sci* editor = m_host.FocusedEditor ? m_host.FocusedEditor() : nullptr;
    if (!editor) editor = m_host.Left;
    if (!editor) return;
    const int p = editor->CurrentPosition();
    const int line = editor->LineFromPosition(p);
    label->setText(DocType::CursorLabel(line, p - editor->PositionFromLine(line)));
}

void DocTypeHighlighter::ClearMultiClickLineSelection(Sci* editor) {
    if (!editor || editor->IsRectSelection()) return;
    const int start = editor->SelectionStart();
    const int end = editor->SelectionEnd();
    if (start >= end) return;
    if (start == 0 && end >= editor->TextLength() - 1) return;
    if (editor->LineFromPosition(start) == editor->LineFromPosition(end - 1)) return;
    editor->DF(Sci::SCI_SETEMPTYSELECTION, uintptr_t(editor->CurrentPosition()));
}

// ---- highlighting choice

void DocTypeHighlighter::SetVerilogLexer(Sci* editor) {
    editor->SetLexer(SciRes::LexerCFamily);
    HighlightConfig::SetupVerilogKeywords(editor);
}

void DocTypeHighlighter::HighlightLeftActivation() { ApplyActivation(Pane::Left); }

void DocTypeHighlighter::HighlightRightActivation() { ApplyActivation(Pane::Right); }

void DocTypeHighlighter::ApplyActivation(Pane pane) {
    const bool left = pane == Pane::Left;
    Sci* editor = left ? m_host.Left : m_host.Right;
    TabManager* mgr = left ? m_host.LeftTabs : m_host.RightTabs;
    if (!editor) return;
    // Every activation forgets the editor's cached shading, output tabs included: otherwise a
    // scroll would draw the previous document's shading over the output text.
    HighlightConfig::Invalidate(editor);
    // The shading put aside for documents of closed tabs goes with them.
    if (mgr) {
        QSet<void*> documents;
        for (int i = 0; i < mgr->Count(); ++i)
            if (const TabInfo* t = mgr->GetTabDataNoSave(i); t && t->Document) documents.insert(t->Document.get());
        PreprocShading::KeepDocuments(editor, documents);
    }
    // Likewise what is known of its styles, with a restyle waiting for a pause.
    StyleRuns::Forget(editor);
    const TabInfo* r = ActiveRecord(mgr);
    if (!left && (!mgr || mgr->ActiveIndex() == 0)) return;
    if (r && r->IsOutput) return;
    const QString path = r ? r->FilePath : QString();

    using H = DocType::Highlight;
    const H choice = DocType::ChooseOnActivation(path, false, ContentHead(editor));
    auto flags = [&](bool constraint, bool json, bool vhdl) {
        if (!left) return;  // the flags describe the left document only
        SetFlag(m_host.Constraint, constraint);
        SetFlag(m_host.Json, json);
        SetFlag(m_host.Vhdl, vhdl);
    };
    switch (choice) {
    case H::Keep:
        return;
    case H::Python:
        editor->SetLexer(SciRes::LexerPython);
        if (m_host.Highlight) m_host.Highlight->SetupPythonKeywords(editor);
        else HighlightConfig::SetupPythonKeywords(editor, true, false);
        Restyle(editor);
        flags(false, false, false);
        break;
    case H::Constraint:
        editor->SetLexer(SciRes::LexerContainer);
        if (left) {
            XdcHighlighter::InitStyles(editor, StyleBackground(editor, SciRes::StyleDefault));
            SetFlag(m_host.Vhdl, false);
            SetFlag(m_host.Json, false);
            SetFlag(m_host.Constraint, true);
            QueueXdcHighlight(editor);
        } else {
            XdcHighlighter::InitStyles(editor, StyleBackground(editor, 0));
            XdcHighlighter::Highlight(editor);
        }
        break;
    case H::C:
    case H::Cpp:
        HighlightConfig::SetupCKeywords(editor, choice == H::Cpp);
        Restyle(editor);
        flags(false, false, false);
        break;
    case H::Json: {
        const bool jsonBefore = Flag(m_host.Json);
        if (m_host.Highlight) m_host.Highlight->SetupJsonStyling(editor);
        if (left) {
            SetFlag(m_host.Vhdl, false);
            SetFlag(m_host.Constraint, false);
            if (!m_host.Highlight) SetFlag(m_host.Json, true);
        } else {
            SetFlag(m_host.Json, jsonBefore);  // the JSON styling marks the mode; the right pane must not
        }
        break;
    }
    case H::Vhdl:
        editor->SetLexer(SciRes::LexerContainer);
        VhdlHighlighter::InitStyles(editor, StyleBackground(editor, SciRes::StyleDefault));
        VhdlHighlighter::Highlight(editor);
        flags(false, false, true);
        break;
    case H::PlainC:
        editor->SetLexer(SciRes::LexerCFamily);
        editor->SendMessage(Sci::SCI_SETKEYWORDS, SciRes::KeywordsPrimary, "");
        editor->SendMessage(Sci::SCI_SETKEYWORDS, SciRes::KeywordsSecondary, "");
        Restyle(editor);
        flags(false, false, false);
        break;
    case H::Verilog:
        SetVerilogLexer(editor);
        Restyle(editor);
        flags(false, false, false);
        SchedulePreprocRefresh(editor);
        break;
    }
}

void DocTypeHighlighter::RedetectLeftContent() {
    Sci* editor = m_host.Left;
    TabManager* mgr = m_host.LeftTabs;
    // While a tab is being loaded its stored caret is still to be restored: saving the editor's
    // state into the record now would overwrite it.
    if (!editor || !mgr || mgr->Loading() || mgr->ActiveIndex() < 0) return;
    const TabInfo* stored = mgr->GetTabDataNoSave(mgr->ActiveIndex());
    if (!stored || !stored->FilePath.isEmpty()) return;
    mgr->GetTabData(mgr->ActiveIndex());  // stored state refreshed from the editor
    const QString lang = DocType::DetectByContent(ContentHead(editor));
    if (lang == m_lastLanguage) return;
    m_lastLanguage = lang;
    if (QLabel* label = Label(m_host.LanguageLabel)) label->setText(lang);
    if (lang == u"XDC" || lang == u"Tcl") {
        editor->SetLexer(SciRes::LexerContainer);
        XdcHighlighter::InitStyles(editor, StyleBackground(editor, 0));
        XdcHighlighter::Highlight(editor);
        SetFlag(m_host.Vhdl, false);
        SetFlag(m_host.Constraint, true);
    } else if (lang == u"Python") {
        editor->SetLexer(SciRes::LexerPython);
        if (m_host.Highlight) m_host.Highlight->SetupPythonKeywords(editor);
        else HighlightConfig::SetupPythonKeywords(editor, true, false);
        Restyle(editor);
        SetFlag(m_host.Vhdl, false);
        SetFlag(m_host.Constraint, false);
    } else if (lang == u"VHDL") {
        editor->SetLexer(SciRes::LexerContainer);
        VhdlHighlighter::InitStyles(editor, StyleBackground(editor, SciRes::StyleDefault));
        VhdlHighlighter::Highlight(editor);
        SetFlag(m_host.Vhdl, true);
        SetFlag(m_host.Constraint, false);
        SetFlag(m_host.Json, false);
    } else if (Flag(m_host.Vhdl)) {
        SetVerilogLexer(editor);
        Restyle(editor);
        SetFlag(m_host.Vhdl, false);
        SetFlag(m_host.Constraint, false);
        SetFlag(m_host.Json, false);
    } else if (Flag(m_host.Constraint)) {
        SetVerilogLexer(editor);
        SetFlag(m_host.Constraint, false);
    }
    // Otherwise nothing changes: a document once taken for Python keeps the Python lexer.
}

// ---- background work

void DocTypeHighlighter::QueueXdcHighlight(Sci* editor) {
    if (!editor || editor != m_host.Left) return;
    m_queue->Request();
}

void DocTypeHighlighter::QueueXdcHighlightAfterChange(Sci* editor) {
    if (!editor || editor != m_host.Left) return;
    m_queue->RequestAfterChange();
}

void DocTypeHighlighter::SchedulePreprocRefresh(Sci* editor) {
    if (!editor || m_preprocPending.contains(editor)) return;
    m_preprocPending.insert(editor);
    QPointer<Sci> guard(editor);
    QPointer<DocTypeHighlighter> self(this);
    QMetaObject::invokeMethod(
        editor,
        [self, guard, editor] {
            if (!self) return;
            self->m_preprocPending.remove(editor);
            if (guard) self->DoPreprocRefresh(guard);
        },
        Qt::QueuedConnection);
    // A destroyed editor takes its pending request with it.
    if (!m_watched.contains(editor)) {
        m_watched.insert(editor);
        connect(editor, &QObject::destroyed, this, [this, editor] {
            m_preprocPending.remove(editor);
            m_watched.remove(editor);
        });
    }
}

void DocTypeHighlighter::DoPreprocRefresh(Sci* editor) {
    if (!editor || editor->TextLength() == 0) return;
    // The text is read only when the shading needs a new analysis.
    if (m_host.Highlight)
        m_host.Highlight->RefreshPreproc(editor);
    else
        PreprocShading::RefreshPreproc(editor);
}

void DocTypeHighlighter::RefreshPreprocForMgr(TabManager* mgr) {
    Sci* editor = mgr == m_host.LeftTabs ? m_host.Left : m_host.Right;
    if (!editor || editor->Lexer() != SciRes::LexerCFamily) return;
    if (Flag(m_host.Constraint) || Flag(m_host.Json) || Flag(m_host.Vhdl)) return;
    if (editor->TextLength() == 0) return;
    SchedulePreprocRefresh(editor);
}

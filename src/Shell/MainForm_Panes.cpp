// Editor panes: both editors with their tab strips and tab managers, the split containers, and
// every handler installed on the editors and the tab managers.
#include "Shell/MainForm.h"

#include "Editor/AutoClosePairs.h"
#include "Editor/BeginEndMatcher.h"
#include "Editor/JumpStyling.h"
#include "Editor/ColumnEditor.h"
#include "Editor/ColumnSequenceApplier.h"
#include "Editor/EditorActionMap.h"
#include "Editor/EditorActions.h"
#include "Editor/DocType.h"
#include "Editor/DocTypeHighlighter.h"
#include "Editor/EditorContextMenu.h"
#include "Editor/FileUtil.h"
#include "Editor/FindReplaceForm.h"
#include "Editor/HighlightConfig.h"
#include "Editor/IndentEngine.h"
#include "Editor/JsonHighlighter.h"
#include "Editor/MiniMap.h"
#include "Editor/PopupGuard.h"
#include "Editor/SciResources.h"
#include "Editor/TabManager.h"
#include "Editor/TemplateInserter.h"
#include "Editor/TemplateLibrary.h"
#include "Editor/TemplateManager.h"
#include "Editor/VhdlHighlighter.h"
#include "Editor/XdcHighlighter.h"
#include "Hierarchy/DesignSourcesPanel.h"
#include "Platform/Prompt.h"
#include "Base/ColorTheme.h"
#include "Shell/FileService.h"
#include "Base/UIHelpers.h"
#include "Base/UiPrefs.h"
#include "Tools/DiffService.h"
#include "Tools/PythonIndentEngine.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <tuple>
#include <utility>

using SB = QsciScintillaBase;

// Focus and mouse events of one editor, handed to the window. The events go on to the editor.
class EditorPaneFilter : public QObject {
public:
    EditorPaneFilter(MainForm* window, EditorControl* editor) : QObject(editor), m_window(window), m_editor(editor) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::FocusIn: m_window->OnEditorFocusIn(m_editor); break;
        case QEvent::MouseButtonPress:
            if (watched == m_editor->viewport() && m_window->OnEditorMousePress(m_editor, static_cast<QMouseEvent*>(event)))
                return true;
            break;
        case QEvent::MouseButtonDblClick:
            if (watched == m_editor->viewport())
                m_window->OnEditorMouseDoubleClick(m_editor, static_cast<QMouseEvent*>(event));
            break;
        case QEvent::MouseMove:
            if (watched == m_editor->viewport()) m_window->OnEditorMouseMove(m_editor, static_cast<QMouseEvent*>(event));
            break;
        case QEvent::MouseButtonRelease:
            if (watched == m_editor->viewport())
                m_window->OnEditorMouseRelease(m_editor, static_cast<QMouseEvent*>(event));
            break;
        default: break;
        }
        return false;
    }

private:
    MainForm* m_window;
    EditorControl* m_editor;
};

namespace {

// A pane: a header row (optional toggle, title, tab strip) over a body holding the editor.
struct Pane {
    QWidget* Root = nullptr;
    QWidget* Body = nullptr;
    QLabel* Title = nullptr;
    QScrollArea* Strip = nullptr;
    QHBoxLayout* Header = nullptr;
};

Pane MakePane(const QString& title, const QMargins& bodyPadding) {
    Pane p;
    p.Root = new QWidget;
    auto* outer = new QVBoxLayout(p.Root);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* header = new QWidget(p.Root);
    header->setFixedHeight(25);
    p.Header = new QHBoxLayout(header);
    p.Header->setContentsMargins(2, 2, 2, 2);
    p.Header->setSpacing(4);
    p.Title = new QLabel(title, header);
    p.Strip = new QScrollArea(header);
    p.Strip->setFixedHeight(21);
    p.Header->addWidget(p.Title);
    p.Header->addWidget(p.Strip, 1);
    outer->addWidget(header);
    p.Body = new QWidget(p.Root);
    auto* body = new QVBoxLayout(p.Body);
    body->setContentsMargins(bodyPadding);
    body->setSpacing(0);
    outer->addWidget(p.Body, 1);
    return p;
}

// Runs an action when the watched widget is clicked with the left button.
class ClickFilter : public QObject {
public:
    ClickFilter(QWidget* target, std::function<void()> action) : QObject(target), m_action(std::move(action)) {
        target->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            m_action();
            return true;
        }
        return false;
    }

private:
    std::function<void()> m_action;
};

int DecimalDigits(int n) {
    int d = 1;
    for (n = std::abs(n); n >= 10; n /= 10) ++d;
    return d;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction

void MainForm::BuildEditors() {
    m_navigation.JumpClick = [this](EditorControl* e, bool forward, int x, int y) { OnJumpClick(e, forward, x, y); };
    m_navigation.WordAt = [this](EditorControl* e, int pos, QString& word, int& start) {
        return ExtractWordAt(e, pos, word, start);
    };
    m_navigation.JumpHorizontalAt = [this](EditorControl* e, const QString& word, int pos, bool upward) {
        JumpHorizontalAt(e, word, pos, upward);
    };
    m_navigation.ParseReportLine = [this](const QString& text, QString& file, int& line) {
        return TryParseLintNav(text, file, line);
    };

    // Main split: tree split | right pane.
    m_mainSplit = new QSplitter(Qt::Horizontal, centralWidget());
    m_mainSplit->setHandleWidth(kSplitterWidth);
    m_mainSplit->setChildrenCollapsible(false);

    BuildLeftPane();

    m_designSources = new DesignSourcesPanel;
    BindDesignSourcesPanel();

    m_treeSplit = new QSplitter(Qt::Horizontal);
    m_treeSplit->setHandleWidth(kSplitterWidth);
    m_treeSplit->setChildrenCollapsible(false);
    m_treeSplit->addWidget(m_designSources);
    m_treeSplit->addWidget(m_leftPane);
    m_treeSplit->setStretchFactor(0, 0);
    m_treeSplit->setStretchFactor(1, 1);
    m_designSources->hide();
    connect(m_treeSplit, &QSplitter::splitterMoved, this, [this] { OnLeftOuterSplitterMoved(); });
    // A QSplitter reports moves while the handle is dragged.
    connect(m_mainSplit, &QSplitter::splitterMoved, this, [this] {
        OnMainSplitterMoving();
        OnMainSplitterMoved();
    });
    m_mainSplit->addWidget(m_treeSplit);

    m_leftTabs->AddTab(QStringLiteral("📥 输入"), QString(), QString(), false);

    BuildRightPane();
    m_mainSplit->addWidget(m_rightPane);
    m_mainSplit->setStretchFactor(0, 1);
    m_mainSplit->setStretchFactor(1, 1);
    m_rightPane->hide();
    m_rightPaneOpen = false;

    const QColor panel = Theme::ColorTheme::Current().PanelBg;
    for (QWidget* w : {static_cast<QWidget*>(m_treeSplit), m_rightPane}) {
        QPalette pal = w->palette();
        pal.setColor(QPalette::Window, panel);
        w->setPalette(pal);
        w->setAutoFillBackground(true);
    }
    centralWidget()->layout()->addWidget(m_mainSplit);

    for (EditorControl* ed : {m_leftEditor, m_rightEditor}) {
        auto* filter = new EditorPaneFilter(this, ed);
        ed->installEventFilter(filter);
        ed->viewport()->installEventFilter(filter);
    }

    // The go-to mark: a grey line background.
    m_leftEditor->Markers(kGoToMarker).SetSymbol(SB::SC_MARK_BACKGROUND);
    m_leftEditor->Markers(kGoToMarker).SetBackColor(QColor(90, 90, 90));

    connect(m_rightEditor, &Sci::HotspotClick, this, [this](const HotspotClickEventArgs& e) { OnOutputHotspotClick(e); });
    connect(m_rightEditor, &Sci::DoubleClick, this, [this] { OnOutputDoubleClick(); });
    HighlightConfig::DefineDiffMarkers(m_leftEditor);
    HighlightConfig::DefineDiffMarkers(m_rightEditor);
    for (TabManager* t : {m_leftTabs, m_rightTabs}) t->TabChanging = [this] { EndComparison(); };
    connect(m_leftEditor, &SB::SCN_UPDATEUI, this, [this](int updated) {
        if (m_diff) m_diff->SyncScroll(m_leftEditor, m_rightEditor, updated);
    });
    connect(m_rightEditor, &SB::SCN_UPDATEUI, this, [this](int updated) {
        if (m_diff) m_diff->SyncScroll(m_rightEditor, m_leftEditor, updated);
    });
}

void MainForm::BuildLeftPane() {
    Pane p = MakePane(QStringLiteral("📝  源文件  Source (.v / .sv)"), QMargins(0, 0, 0, 0));
    m_leftPane = p.Root;
    m_leftEditor = CreateEditor(false, true);
    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    body->addWidget(m_leftEditor, 1);
    static_cast<QVBoxLayout*>(p.Body->layout())->addLayout(body);
    BuildMinimap(m_leftEditor);

    m_leftTabs = new TabManager(m_leftEditor, p.Strip, p.Title, this);
    m_leftTabs->DisableTabReuse = true;
    TabManager::SetLastActive(m_leftTabs);
    TabManager* t = m_leftTabs;
    t->TabChanged = [this] { UpdateTitle(); };
    t->ActiveTabChanged = [this] { OnLeftActiveTabChanged(); };
    t->DirtyChanged = [this] { UpdateSaveButtonColors(); };
    t->FixedTabTest = [](int) { return false; };
    t->FreezeRequested = [this](bool freeze) { FreezeEditor(m_leftEditor, freeze); };
    t->TabDraggedOut = [this](const TabInfo& tab) { return EnterSplitMode(tab); };
    t->NewWindowRequested = [this](auto& tab) { return OpenInNewWindowFrom(tab); };
    t->SaveAsTemplateRequested = [this](const TabInfo& tab) { SaveAsTemplate(tab); };
    t->SaveAsComponentRequested = [this](const TabInfo& tab) { SaveUserComponentCore(tab.Text, tab.Title); };
    t->DragStarted = [this] {
        if (!m_rightPaneOpen) ToggleRightPanel();
    };
    t->ModuleNameOf = [](const QString& text) { return FileService::GetModuleName(text); };

    // The tree toggle at the left of the header.
    m_treeToggle = new QLabel(QStringLiteral("▶"));
    m_treeToggle->setFont(QFont(QStringLiteral("Microsoft YaHei"), 9));
    m_treeToggle->setFixedSize(14, 20);
    m_treeToggle->setAlignment(Qt::AlignCenter);
    m_treeToggle->setCursor(Qt::PointingHandCursor);
    m_treeToggle->setStyleSheet(QStringLiteral("QLabel { color: rgb(80,80,80); background: rgb(160,160,160); }"));
    new ClickFilter(m_treeToggle, [this] {
        ToggleDesignSources();
        m_treeToggle->setText(m_treeVisible ? QStringLiteral("◀") : QStringLiteral("▶"));
    });
    p.Header->insertWidget(0, m_treeToggle);

    connect(m_leftEditor, &Sci::TextChanged, this, [this] { OnLeftTextChanged(); });
}

void MainForm::BuildRightPane() {
    Pane p = MakePane(QStringLiteral("📋  输出"), QMargins(0, 0, 1, 1));
    m_rightPane = p.Root;
    m_rightEditor = CreateEditor(false, true);
    p.Body->layout()->addWidget(m_rightEditor);
    ApplyRightLineNumbers();

    AttachRightColumnEditor();
    m_leftActions = BuildActionMap(m_leftEditor);
    m_rightActions = BuildActionMap(m_rightEditor);
    BuildRightEditorMenu();

    m_rightTabs = new TabManager(m_rightEditor, p.Strip, p.Title, this);
    m_rightTabs->AllowMoveToOtherPane = false;
    m_rightTabs->DisableTabReuse = true;
    m_rightTabs->FixedTabSkipsLastActive = true;
    TabManager* t = m_rightTabs;
    t->ActiveTabChanged = [this] { OnRightActiveTabChanged(); };
    t->DirtyChanged = [this] { UpdateSaveButtonColors(); };
    t->FixedTabTest = [](int index) { return index == 0; };
    t->FreezeRequested = [this](bool freeze) { FreezeEditor(m_rightEditor, freeze); };
    t->CloseHook = [this](int index, const TabInfo& tab) { return HandleRightTabClose(index, tab); };
    t->NewWindowRequested = [this](auto& tab) { return OpenInNewWindowFrom(tab); };
    t->SaveAsTemplateRequested = [this](const TabInfo& tab) { SaveAsTemplate(tab); };
    t->SaveAsComponentRequested = [this](const TabInfo& tab) { SaveUserComponentCore(tab.Text, tab.Title); };
    t->MoveBackRequested = [this](const TabInfo& tab) { MoveTabToLeft(tab); };
    t->ReplaceSourceRequested = [this] { ReplaceSourceFromRight(); };
    t->CloseOutputRequested = [this] { CollapseRightPanel(); };
    t->DragEntered = [this] {
        if (!m_rightPaneOpen) ToggleRightPanel();
    };
    t->ModuleNameOf = [](const QString& text) { return FileService::GetModuleName(text); };
    m_rightTabs->AddTab(kOutputTitle, QString(), QString(), false);

    connect(m_rightEditor, &Sci::TextChanged, this, [this] { OnRightTextChanged(); });
}

bool MainForm::OpenInNewWindowFrom(TabInfo& tab) { return OpenInNewWindow(tab); }

bool MainForm::OpenInNewWindowFrom(const TabInfo& tab) {
    TabInfo copy = tab;
    return OpenInNewWindow(copy);
}

EditorControl* MainForm::CreateEditor(bool readOnly, bool lineNumbers) {
    auto* ed = new Sci;
    connect(ed, &Sci::HandleReady, this, [this, ed] {
        if (m_highlight) m_highlight->ApplyEditorTheme(ed);
    });
    ed->SetReadOnly(readOnly);
    const Theme::ColorTheme& theme = Theme::ColorTheme::Current();
    ed->SetTabWidth(4);
    ed->SetUseTabs(false);
    ed->SetWrapMode(0);
    ed->SetIndentationGuides(0);
    ed->SetCaretLineVisible(true);
    ed->SetCaretLineBackColor(theme.CaretLineBg);
    ed->SetScrollWidth(800);
    ed->SetScrollWidthTracking(true);
    ed->SetMultipleSelection(true);
    ed->SetAdditionalSelectionTyping(true);
    ed->SetMultiPaste(SB::SC_MULTIPASTE_EACH);
    QPalette pal = ed->palette();
    pal.setColor(QPalette::Base, theme.EditorBg);
    pal.setColor(QPalette::Window, theme.EditorBg);
    ed->setPalette(pal);

    connect(ed, &Sci::Scrolled, this, [ed] { HighlightConfig::OnScrolled(ed); });

    ed->DF(SB::SCI_SETFONTQUALITY, SB::SC_EFF_QUALITY_LCD_OPTIMIZED);
    ed->SetStyleFont(SB::STYLE_DEFAULT, QStringLiteral("Courier New"));
    ed->Styles(SB::STYLE_DEFAULT).SetSize(14);

    if (lineNumbers) {
        ed->Margins(0).SetType(SB::SC_MARGIN_NUMBER);
        ed->Margins(0).SetWidth(0);
        ed->Styles(SB::STYLE_LINENUMBER).SetBackColor(theme.LineNumBg);
        ed->Margins(1).SetWidth(0);
        ed->Margins(2).SetWidth(0);
    } else {
        for (int m = 0; m <= 4; ++m) ed->Margins(m).SetWidth(0);
    }

    ed->SetLexer(SciRes::LexerCFamily);
    HighlightConfig::SetupVerilogKeywords(ed);

    ed->DF(SB::SCI_AUTOCSTOPS, 0, QStringLiteral(" \t\n\r.,;:()[]{}<>+-*/%&|^~!=?"));
    ed->DF(SB::SCI_AUTOCSETSEPARATOR, ' ');
    // The list keeps the order it is given and filters ignoring case.
    ed->DF(SB::SCI_AUTOCSETORDER, SB::SC_ORDER_CUSTOM);
    ed->DF(SB::SCI_AUTOCSETIGNORECASE, 1);

    connect(ed, &Sci::CharAdded, this, [this, ed](const CharAddedEventArgs& e) { OnCharAdded(ed, e); });
    connect(ed, &Sci::CharAdded, this, [this, ed](const CharAddedEventArgs& e) { AutoCloseBracket(ed, e.Char); });
    connect(ed, &Sci::AutoCSelection, this, [this, ed](const AutoCSelectionEventArgs& e) { OnAutoCSelection(ed, e); });
    ed->AutoCEntrySelected = [this, ed](const QString& entry) { return TryInsertTemplateOnAutoCEnter(ed, entry); };
    connect(ed, &Sci::CharAdded, this, [this, ed](const CharAddedEventArgs& e) { OnLineBreakIndent(ed, e); });
    connect(ed, &Sci::UpdateUI, this, [this, ed](const UpdateUIEventArgs&) { OnEditorUpdateUI(ed); });
    connect(ed, &Sci::DoubleClick, this, [this, ed](const DoubleClickEventArgs& e) { OnBeginEndDoubleClick(ed, e); });
    return ed;
}

std::shared_ptr<EditorActionMap> MainForm::BuildActionMap(EditorControl* e) {
    auto map = std::make_shared<EditorActionMap>();
    map->Set("undo", [e] { e->Undo(); });
    map->Set("redo", [e] { e->Redo(); });
    map->Set("cut", [e] { e->Cut(); });
    map->Set("copy", [e] { e->Copy(); });
    map->Set("paste", [e] { e->Paste(); });
    map->Set("select_all", [e] { e->DF(SB::SCI_SELECTALL); });
    map->Set("toggle_line_comment", [this] { ToggleLineComment(); });
    map->Set("block_comment", [this] { BlockComment(); });
    map->Set("to_upper", [this] { ToUpper(); });
    map->Set("to_lower", [this] { ToLower(); });
    map->Set("indent", [this] { Indent(); });
    map->Set("unindent", [this] { Unindent(); });
    map->Set("find", [this] { ShowFind(); });
    map->Set("go_to_line", [this] { GoToLine(); });
    map->Set("go_to_definition", [this, e] { JumpToDefinitionMenu(e); });
    map->Set("nav_forward", [this, e] { JumpForwardMenu(e); });
    map->Set("nav_back", [this, e] { JumpBackwardMenu(e); });
    map->Set("nav_horizontal", [this, e] { JumpHorizontal(e); });
    for (int n = 1; n <= 5; ++n) {
        map->Set(QStringLiteral("insert_template_%1").arg(n), [this, e, n] {
            const QStringList files = RightClickTemplateFiles();
            if (files.size() >= n) InsertTemplate(files[n - 1]);
        });
    }
    map->Set("export_design_doc", [this] { ExportDesignDoc(); });
    map->Set("export_port_list", [this] { ExportPortList(GetActiveFilePath()); });
    map->Set("save_user_component", [this, e] { SaveSelectionAsUserComponent(e); });
    map->Set("column_seq_inc", [this, e] { ApplyColumnSequence(e, 0); });
    map->Set("column_seq_dec", [this, e] { ApplyColumnSequence(e, 1); });
    map->Set("column_seq_flip", [this, e] { ApplyColumnSequence(e, 2); });

    map->TemplateFiles = [this] { return RightClickTemplateFiles(); };
    map->UnboundAction = [this, e](const QString& id) { InsertDivider(e, id); };
    map->HasParentForCurrent = [this, e] { return HasParentForCurrent(e); };
    map->HasChildForCurrent = [this, e] { return HasChildForCurrent(e); };
    map->HorizontalAvailable = [this, e] { return HorizontalAvailable(e); };
    map->DefinitionAvailable = [this, e] { return DefinitionAvailable(e); };
    map->IsColumnSelection = [this, e] {
        const ColumnSequenceApplier* a = ColumnApplier(e);
        return a && a->IsColumnSelection();
    };
    map->IsAllDigits = [this, e] {
        const ColumnSequenceApplier* a = ColumnApplier(e);
        return a && a->IsAllDigits();
    };
    return map;
}

EditorActionMap* MainForm::ActionMap(const EditorControl* editor) const {
    if (editor && editor == m_leftEditor) return m_leftActions.get();
    if (editor && editor == m_rightEditor) return m_rightActions.get();
    return nullptr;
}

EditorControl* MainForm::EditorShowingPath(const QString& path) const {
    if (m_rightTabs && !path.isEmpty() && m_rightTabs->FindTabByPath(path) > 0) return m_rightEditor;
    return m_leftEditor;
}

// ---------------------------------------------------------------------------------------------
// Line numbers

int MainForm::CalcLineNumberMarginWidth(EditorControl* editor, int lineCount) {
    const int digits = DecimalDigits(lineCount);
    if (!editor) return digits * 9 + 13;
    // The widest digit in the margin's own font, the number measured whole.
    QChar widest = QLatin1Char('0');
    long best = -1;
    for (char d = '0'; d <= '9'; ++d) {
        const long width = editor->DF(SB::SCI_TEXTWIDTH, SB::STYLE_LINENUMBER, QString(QLatin1Char(d)));
        if (width > best) {
            best = width;
            widest = QLatin1Char(d);
        }
    }
    return static_cast<int>(editor->DF(SB::SCI_TEXTWIDTH, SB::STYLE_LINENUMBER, QString(digits, widest))) + 13;
}

void MainForm::SizeLineNumberMargin(EditorControl* editor) {
    if (!editor) return;
    // The right pane shows numbers only when the preference says so; an empty text has none.
    const bool on = editor != m_rightEditor || Theme::UiPrefs::ShowRightLineNumbers;
    const bool empty = editor->TextLength() == 0;
    editor->Margins(0).SetWidth(on && !empty ? CalcLineNumberMarginWidth(editor, editor->LinesCount()) : 0);
}

void MainForm::UpdateLineNumberMargins() {
    SizeLineNumberMargin(m_leftEditor);
    SizeLineNumberMargin(m_rightEditor);
}

void MainForm::ApplyRightLineNumbers() {
    if (!m_rightEditor) return;
    const bool on = Theme::UiPrefs::ShowRightLineNumbers;
    m_rightEditor->Margins(0).SetType(on ? SB::SC_MARGIN_NUMBER : SB::SC_MARGIN_SYMBOL);
    SizeLineNumberMargin(m_rightEditor);
}

// ---------------------------------------------------------------------------------------------
// Text and caret handlers

void MainForm::OnLeftTextChanged() {
    InvalidateBeginEndCache();
    m_leftTabs->SetActiveDirty(true);
    UpdateTitle();
    SizeLineNumberMargin(m_leftEditor);
    if (m_docIsConstraint) {
        if (DocTypeHighlighter* d = DocHighlighter()) d->QueueXdcHighlightAfterChange(m_leftEditor);
    } else {
        // After the component's change notification has returned.
        QTimer::singleShot(0, this, [this] {
            if (!m_leftEditor || m_leftEditor->TextLength() == 0) return;
            if (m_docIsJson) {
                HighlightJson(m_leftEditor);
            } else if (m_docIsVhdl) {
                HighlightVhdl(m_leftEditor);
            } else if (!m_docIsConstraint && m_leftEditor->Lexer() == SciRes::LexerCFamily) {
                SchedulePreprocRefresh(m_leftEditor);
            }
        });
    }
    RedetectLeftContent();
}

void MainForm::OnRightTextChanged() {
    InvalidateBeginEndCache();
    if (m_rightTabs->ActiveIndex() != 0) m_rightTabs->SetActiveDirty(true);
    // The caption follows the right pane's document as it does the left one's.
    UpdateTitle();
    SizeLineNumberMargin(m_rightEditor);
    if (m_rightEditor->Lexer() == SciRes::LexerCFamily) {
        QTimer::singleShot(0, this, [this] {
            if (m_rightEditor && m_rightEditor->Lexer() == SciRes::LexerCFamily && m_rightEditor->TextLength() > 0)
                SchedulePreprocRefresh(m_rightEditor);
        });
    } else if (m_rightEditor->Lexer() == SciRes::LexerContainer && m_rightTabs->ActiveIndex() > 0 &&
               !m_rightTabs->Loading()) {
        // A document the program styles itself is restyled after an edit, as in the left pane.
        QTimer::singleShot(0, this, [this] { RestyleRightDocument(); });
    }
}

void MainForm::RestyleRightDocument() {
    if (!m_rightEditor || !m_rightTabs || m_rightTabs->ActiveIndex() <= 0) return;
    if (m_rightEditor->Lexer() != SciRes::LexerContainer || m_rightEditor->TextLength() == 0) return;
    const TabInfo* r = m_rightTabs->GetTabDataNoSave(m_rightTabs->ActiveIndex());
    if (!r || r->IsOutput) return;
    using H = DocType::Highlight;
    switch (DocType::ChooseOnActivation(r->FilePath, false, m_rightEditor->TextHead(DocType::kContentHeadChars))) {
    case H::Json: JsonHighlighter::HighlightChange(m_rightEditor); break;
    case H::Vhdl: VhdlHighlighter::HighlightChange(m_rightEditor); break;
    case H::Constraint: XdcHighlighter::HighlightChange(m_rightEditor); break;
    default: break;
    }
}

void MainForm::OnEditorUpdateUI(EditorControl* editor) {
    UpdateCursorStatus();
    ScheduleTrackSignal(editor);
    if (editor == m_leftEditor && m_goToMarkLine >= 0) {
        const int caretLine = editor->LineFromPosition(editor->CurrentPosition());
        if (caretLine != m_goToMarkLine) {
            editor->DF(SB::SCI_MARKERDELETE, m_goToMarkLine, kGoToMarker);
            m_goToMarkLine = -1;
        }
    }
}

void MainForm::ScheduleTrackSignal(EditorControl* editor) {
    if (!editor) return;
    bool& pending = editor == m_rightEditor ? m_trackRightPending : m_trackLeftPending;
    // What tracking skips (a held Alt, a drag, a jump) is judged when the caret moves.
    if (m_jumpInProgress || m_mouse.Dragged || (QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier)) {
        pending = false;
        TrackSignal(editor);
        return;
    }
    if (m_mouse.MultiClick == editor) ClearMultiClickLineSelection(editor);
    pending = true;
    if (!m_trackTimer) {
        m_trackTimer = new QTimer(this);
        m_trackTimer->setSingleShot(true);
        m_trackTimer->setInterval(kTrackDelayMs);
        connect(m_trackTimer, &QTimer::timeout, this, &MainForm::FlushTrackSignal);
    }
    m_trackTimer->start();
}

void MainForm::FlushTrackSignal() {
    if (m_trackTimer) m_trackTimer->stop();
    if (std::exchange(m_trackLeftPending, false) && m_leftEditor) TrackSignal(m_leftEditor);
    if (std::exchange(m_trackRightPending, false) && m_rightEditor) TrackSignal(m_rightEditor);
}

// ---------------------------------------------------------------------------------------------
// Tab manager handlers

void MainForm::ResetTrackedSignalState() {
    m_trackedIndex = -1;
    m_trackedPositions.clear();
    m_trackedSignal.clear();
    m_rightTrackedSignal.clear();
    m_lastCaretPos = -1;
    ClearStatusLabel(StatusSlot::Signal);
    ClearStatusLabel(StatusSlot::CrossFile);
}

void MainForm::OnLeftActiveTabChanged() {
    ResetTrackedSignalState();
    ClearStatusLabel(StatusSlot::Main);
    ClearStatusLabel(StatusSlot::Format);
    UpdateSaveButtonColors();
    QueueExternalCheck(m_leftTabs);
    const TabInfo* r = m_leftTabs->GetTabDataNoSave(m_leftTabs->ActiveIndex());
    if (r && r->IsOutput) {
        FreezeEditor(m_leftEditor, false);
        m_leftEditor->viewport()->update();
    }
    HighlightLeftActivation();
    UpdateFileTypeHint(true);
    UpdateTitle();
    UpdateStatusFileName();
    if (m_designSources) {
        const QString file = m_leftTabs->ActiveFile();
        m_designSources->HighlightNodeByFile(file.isEmpty() ? std::nullopt : std::optional<QString>(file));
    }
    PostFirstVisibleLineRestore(m_leftTabs);
}

void MainForm::OnRightActiveTabChanged() {
    ResetTrackedSignalState();
    ClearStatusLabel(StatusSlot::Main);
    ClearStatusLabel(StatusSlot::Format);
    const int index = m_rightTabs->ActiveIndex();
    const TabInfo* r = m_rightTabs->GetTabDataNoSave(index);
    // Also for the output tab: its activation forgets the shading analysis of the document before.
    HighlightRightActivation();
    QueueExternalCheck(m_rightTabs);
    if (m_designSources) {
        const QString file = m_rightTabs->ActiveFile();
        m_designSources->HighlightNodeByFile(file.isEmpty() ? std::nullopt : std::optional<QString>(file));
    }
    if (r && r->IsOutput) {
        FreezeEditor(m_rightEditor, false);
        m_rightEditor->viewport()->update();
    }
    PostFirstVisibleLineRestore(m_rightTabs);
}

void MainForm::PostFirstVisibleLineRestore(TabManager* mgr) {
    // The component lays the new text out after this message, which can move the view.
    QPointer<TabManager> guard(mgr);
    QTimer::singleShot(0, this, [this, guard] {
        if (!guard || guard->ActiveIndex() < 0) return;
        guard->ApplyDeferredFirstVisibleLine(!m_jumpInProgress);
    });
}

void MainForm::ReplaceSourceFromRight() {
    const QString file = m_leftTabs->ActiveFile();
    if (file.isEmpty()) {
        SetMainLabel(QStringLiteral("⚠️ 左侧无源文件可替换"));
        return;
    }
    // The source keeps its line ends; Ctrl+Z in the source brings back the text before.
    m_leftTabs->SwitchAndSetText(m_leftTabs->ActiveIndex(), m_leftEditor->WithLineEnd(m_rightTabs->ActiveText()),
                                 true);
    m_leftTabs->SetActiveDirty(true);
    SetMainLabel(QStringLiteral("🔄 已替换源文件: ") + QFileInfo(file).fileName());
}

void MainForm::CollapseRightPanel() {
    if (m_rightPane) m_rightPane->hide();
    m_rightPaneOpen = false;
    UpdateRightToggleButton();
}

// ---------------------------------------------------------------------------------------------
// Focus and mouse

void MainForm::OnEditorFocusIn(EditorControl* editor) {
    m_caretEditor = editor;
    m_trackedIndex = -1;
    m_trackedPositions.clear();
    if (editor == m_leftEditor) {
        TabManager::SetLastActive(m_leftTabs);
    } else if (editor == m_rightEditor && m_rightTabs->ActiveIndex() > 0) {
        TabManager::SetLastActive(m_rightTabs);
    }
    InvalidateBeginEndCache();
    UpdateFileTypeHint(true);
    UpdateStatusFileName();
    UpdateTitle();
}

bool MainForm::OnEditorMousePress(EditorControl* editor, QMouseEvent* e) {
    ClearJumpHighlight(editor);
    // The left button selects while it is held.
    if (e->button() == Qt::LeftButton) m_mouse.Held = true;
    if (editor == m_leftEditor) {
        TabManager::SetLastActive(m_leftTabs);
        QueueExternalCheck(m_leftTabs);
    } else {
        if (m_rightTabs->ActiveIndex() > 0) TabManager::SetLastActive(m_rightTabs);
        if (m_rightTabs->ActiveIndex() != 0) QueueExternalCheck(m_rightTabs);
    }
    const QPoint pt = e->position().toPoint();
    const bool left = e->button() == Qt::LeftButton;
    const Qt::KeyboardModifiers mods = e->modifiers();
    if (left) {
        m_mouse.Dragged = false;
        m_mouse.Down = pt;
        // The third press of a triple click keeps the multi-click; any other press ends it.
        const bool third = m_mouse.MultiClick == editor && m_mouse.DoubleClickAt &&
                           QDateTime::currentMSecsSinceEpoch() - m_mouse.DoubleClickMs <=
                               QApplication::doubleClickInterval() &&
                           (pt - *m_mouse.DoubleClickAt).manhattanLength() <= QApplication::startDragDistance();
        if (!third) m_mouse.MultiClick = nullptr;
        m_mouse.DoubleClickAt.reset();
    } else {
        m_mouse.MultiClick = nullptr;
    }
    if (e->button() == Qt::RightButton) m_mouse.LastRightClick = pt;
    if (left && (mods & Qt::ShiftModifier)) m_mouse.ShiftClick = pt;
    if (left && (mods & Qt::ControlModifier)) {
        // The jump may show another document: the press must not put a caret into it.
        if (m_navigation.JumpClick) m_navigation.JumpClick(editor, true, pt.x(), pt.y());
        return true;
    }
    if (left && (mods & Qt::AltModifier)) m_mouse.AltClick = pt;
    return false;
}

void MainForm::QueueExternalCheck(TabManager* mgr) {
    if (mgr && mgr == m_leftTabs) m_externalCheckLeft = true;
    if (mgr && mgr == m_rightTabs) m_externalCheckRight = true;
    if (m_externalCheckPosted) return;
    m_externalCheckPosted = true;
    QTimer::singleShot(0, this, &MainForm::RunExternalChecks);
}

void MainForm::RunExternalChecks() {
    m_externalCheckPosted = false;
    if (!m_externalCheckLeft && !m_externalCheckRight) {
        m_externalCheckWaits = 0;
        return;
    }
    if (m_mouse.Held) return;  // the editor's release queues the check again
    // Never inside the loop of an open question: a check queued before it runs once it has been
    // answered, and reads what the answer left.
    if (QApplication::activeModalWidget()) {
        m_externalCheckPosted = true;
        QTimer::singleShot(kExternalCheckRetryMs, this, &MainForm::RunExternalChecks);
        return;
    }
    // Held on another control (the design tree): asked after its release. A button state that a
    // lost release left behind holds the question up for a while only.
    if (QGuiApplication::mouseButtons() != Qt::NoButton && m_externalCheckWaits < kExternalCheckMaxWaits) {
        ++m_externalCheckWaits;
        m_externalCheckPosted = true;
        QTimer::singleShot(kExternalCheckRetryMs, this, &MainForm::RunExternalChecks);
        return;
    }
    m_externalCheckWaits = 0;
    if (std::exchange(m_externalCheckLeft, false) && m_leftTabs) Files().CheckExternalChange(m_leftTabs);
    if (std::exchange(m_externalCheckRight, false) && m_rightTabs) Files().CheckExternalChange(m_rightTabs);
    // A check may have marked the tab unsaved (its file is gone).
    UpdateTitle();
}

void MainForm::OnEditorMouseDoubleClick(EditorControl* editor, QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    m_mouse.MultiClick = editor;
    m_mouse.DoubleClickAt = e->position().toPoint();
    m_mouse.DoubleClickMs = QDateTime::currentMSecsSinceEpoch();
}

void MainForm::OnEditorMouseMove(EditorControl*, QMouseEvent* e) {
    if (!(e->buttons() & Qt::LeftButton) || !m_mouse.Down || m_mouse.Dragged) return;
    const QPoint pt = e->position().toPoint();
    if (std::abs(pt.x() - m_mouse.Down->x()) > 4 || std::abs(pt.y() - m_mouse.Down->y()) > 4) m_mouse.Dragged = true;
}

void MainForm::OnEditorMouseRelease(EditorControl* editor, QMouseEvent* e) {
    m_mouse.Dragged = false;
    m_mouse.Down.reset();
    if (e->button() != Qt::LeftButton) return;
    m_mouse.Held = false;
    // A check waiting for the click runs once the editor has taken the release.
    if (m_externalCheckLeft || m_externalCheckRight) QueueExternalCheck(nullptr);
    const QPoint pt = e->position().toPoint();
    const auto near = [&pt](const QPoint& p) { return std::abs(pt.x() - p.x()) < 8 && std::abs(pt.y() - p.y()) < 8; };
    const Qt::KeyboardModifiers mods = e->modifiers();
    // The jumps run after the editor has taken the release, so its own caret and selection
    // handling does not undo them.
    const QPointer<EditorControl> ed(editor);
    if ((mods & Qt::AltModifier) && m_mouse.AltClick) {
        const QPoint p = *m_mouse.AltClick;
        m_mouse.AltClick.reset();
        if (near(p))
            QTimer::singleShot(0, this, [this, ed, pt] {
                if (ed && m_navigation.JumpClick) m_navigation.JumpClick(ed, false, pt.x(), pt.y());
            });
    }
    if ((mods & Qt::ShiftModifier) && m_mouse.ShiftClick) {
        const QPoint p = *m_mouse.ShiftClick;
        m_mouse.ShiftClick.reset();
        if (near(p))
            QTimer::singleShot(0, this, [this, ed, pt] {
                if (!ed || !m_navigation.WordAt) return;
                QString word;
                int start = 0;
                if (m_navigation.WordAt(ed, ed->PositionFromPoint(pt.x(), pt.y()), word, start) &&
                    m_navigation.JumpHorizontalAt)
                    m_navigation.JumpHorizontalAt(ed, word, start, false);
            });
    }
}

// ---------------------------------------------------------------------------------------------
// Output-line navigation

void MainForm::OnOutputHotspotClick(const HotspotClickEventArgs& e) {
    const int line = m_rightEditor->LineFromPosition(e.Position);
    QString text = m_rightEditor->Lines()[line].Text();
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r'))) text.chop(1);
    QString file;
    int number = 0;
    if (!m_navigation.ParseReportLine || !m_navigation.ParseReportLine(text, file, number)) return;
    NavigateToReportLine(file, number);
}

void MainForm::OnOutputDoubleClick() {
    if (!m_rightTabs || m_rightTabs->ActiveIndex() != 0) return;
    OnOutputHotspotClick(HotspotClickEventArgs{m_rightEditor->CurrentPosition(), 0});
}

MainForm::ReportDocument MainForm::ActiveReportDocument() const {
    TabManager* pane = ActiveTabMgr();
    return {GetActiveFilePath().value_or(QString()), pane, pane ? pane->GetTabDataNoSave(pane->ActiveIndex()) : nullptr};
}

void MainForm::NavigateToReportLine(QString file, int line) {
    // A line without a file name belongs to the report's document: its tab while open, else its file.
    const auto reportDocument = [this]() -> std::pair<TabManager*, Sci*> {
        if (!m_reportDocument) return {m_leftTabs, m_leftEditor};
        const ReportDocument d = *m_reportDocument;
        if (d.Pane && d.Tab)
            for (int i = 0; i < d.Pane->Count(); ++i)
                if (d.Pane->GetTabDataNoSave(i) == d.Tab) {
                    if (i != d.Pane->ActiveIndex()) d.Pane->SwitchTo(i, true, false);
                    return {d.Pane, d.Pane->Editor()};
                }
        if (!d.Path.isEmpty() && QFileInfo::exists(d.Path)) {
            OpenOrSwitchFile(d.Path);
            return {m_leftTabs, m_leftEditor};
        }
        return {nullptr, nullptr};  // the document is gone
    };
    TabManager* pane = m_leftTabs;
    Sci* ed = m_leftEditor;
    const auto collapse = [&ed] {
        const int caret = ed->CurrentPosition();
        ed->SetSelection(caret, caret);
    };
    int target = 0;
    if (file == QLatin1String("XDC")) {
        target = line - 1;
        if (target < 0) return;
        std::tie(pane, ed) = reportDocument();
        if (!ed) return;
        collapse();
    } else {
        if (!file.isEmpty()) {
            const auto it = m_lintReportFiles.constFind(file);
            if (it != m_lintReportFiles.constEnd()) file = it.value();
        }
        if (line <= 0) return;
        target = line - 1;
        if (file.isEmpty()) {
            std::tie(pane, ed) = reportDocument();
            if (!ed) return;
        } else if (QFileInfo::exists(file)) {
            OpenOrSwitchFile(file);
        }
        collapse();
    }
    const int count = ed->LinesCount();
    if (target >= count) return;
    const bool left = ed == m_leftEditor;
    if (left && m_goToMarkLine >= 0 && m_goToMarkLine < count)
        ed->DF(SB::SCI_MARKERDELETE, m_goToMarkLine, kGoToMarker);
    ed->DF(SB::SCI_GOTOPOS, ed->PositionFromLine(target));
    const int first = std::max(target - 5, 0);
    ed->SetFirstVisibleLine(first);
    // A switch to an open tab has posted the restore of its old view: let it keep this one.
    pane->PendingFirstVisibleLine = first;
    if (left) {
        ed->DF(SB::SCI_MARKERADD, target, kGoToMarker);
        m_goToMarkLine = target;
    }
    ed->setFocus();
}

void MainForm::BuildMinimap(EditorControl* editor) {
    if (!editor || !editor->parentWidget()) return;
    m_minimap = new MiniMap(editor, this);
    // Beside the editor, in the row that holds it.
    for (auto* row : editor->parentWidget()->findChildren<QHBoxLayout*>()) {
        if (row->indexOf(editor) >= 0) {
            row->addWidget(m_minimap->Panel());
            break;
        }
    }
}

void MainForm::AttachRightColumnEditor() {
    m_rightColumnEditor = new ColumnEditor(m_rightEditor, ColumnEditorHost());
    m_rightColumnApplier = std::make_shared<ColumnSequenceApplier>(m_rightEditor);
}

void MainForm::ApplyColumnSequence(EditorControl* editor, int mode) {
    ColumnSequenceApplier* applier = editor ? ColumnApplier(editor) : nullptr;
    if (!applier) return;
    QString message;
    if (applier->TryApplySequence(mode, message)) {
        const QString kind = mode == 0 ? QStringLiteral("递增") : mode == 1 ? QStringLiteral("递减") : QStringLiteral("翻转");
        SetTimedStatus(QStringLiteral("🔢 列数字序列已生成：") + kind);
    } else {
        SetTimedStatus(QStringLiteral("⚠️ ") + message);
    }
}

void MainForm::HighlightJson(EditorControl* editor) { JsonHighlighter::HighlightChange(editor); }
void MainForm::HighlightVhdl(EditorControl* editor) { VhdlHighlighter::HighlightChange(editor); }


// ---------------------------------------------------------------------------------------------
// Templates, right-click menus, find and go to line

void MainForm::InsertBuiltinTemplate(const Templates::TemplateDefinition& t) {
    EditorControl* ed = ActiveTabMgr() == m_rightTabs && m_rightTabs ? m_rightEditor : m_leftEditor;
    if (!ed || ed->ReadOnly()) {
        SetMainLabel(QStringLiteral("模板插入失败：编辑器只读或无文件"));
        return;
    }
    Templates::TemplateInserter::Insert(ed, t);
    SetMainLabel(QStringLiteral("📝 已插入模板: ") + t.Trigger + QStringLiteral(" — ") + t.Name);
}

void MainForm::InsertTemplate(const QString& path) {
    // A read-only editor refuses the text: no insertion, and no report of one.
    if (!m_leftEditor || m_leftEditor->ReadOnly()) {
        SetMainLabel(QStringLiteral("模板插入失败：编辑器只读或无文件"));
        return;
    }
    try {
        const QString text = m_leftEditor->WithLineEnd(FileUtil::DecodeText(FileUtil::ReadAllBytes(path)));
        m_leftEditor->InsertText(m_leftEditor->CurrentPosition(), text);
        SetMainLabel(QStringLiteral("📄 已插入: ") + QFileInfo(path).fileName());
    } catch (const FileError& e) {
        SetErrorStatus(e.Message());
    }
}

void MainForm::InsertDivider(EditorControl* editor, const QString& id) {
    if (!editor || editor->ReadOnly()) return;
    const QChar c = id == QLatin1String("insert_divider_double") ? QLatin1Char('=') : QLatin1Char('-');
    const QString eol = editor->LineEnd();
    const QString text = eol + QStringLiteral("//") + QString(60, c) + eol;
    const int p = editor->CurrentPosition();
    editor->InsertText(p, text);
    editor->DF(SB::SCI_GOTOPOS, static_cast<uintptr_t>(p + text.toUtf8().size()));
}

void MainForm::SaveSelectionAsUserComponent(EditorControl* editor) {
    if (!editor) return;
    const QString selected = editor->SelectedText();
    if (selected.isEmpty()) {
        SetMainLabel(QStringLiteral("⚠️ 请先选中代码块再保存为用户组件"));
        return;
    }
    SaveUserComponentCore(selected, QString());
}

void MainForm::SaveUserComponentCore(const QString& text, const QString& title) {
    using Templates::TemplateLibrary;
    if (text.trimmed().isEmpty()) {
        SetMainLabel(QStringLiteral("⚠️ 内容为空，无法保存为用户组件"));
        return;
    }
    QString trigger, name;
    if (!TemplateLibrary::TryParseTriggerComment(text, trigger, name)) {
        SetMainLabel(QStringLiteral(
            "⚠️ 格式不符合：请在代码首部注释写 // v#xxx - 名称（v#/sv# 开头），注释缺失或格式不对不保存"));
        return;
    }
    const QString body = TemplateLibrary::StripTriggerCommentLine(text);
    if (body.trimmed().isEmpty()) {
        SetMainLabel(QStringLiteral("⚠️ 触发词注释外没有代码内容，无法保存为用户组件"));
        return;
    }
    Templates::TemplateDefinition t;
    t.Trigger = trigger;
    t.Name = name;
    t.Category = QStringLiteral("用户");
    t.Body = body;
    t.IsUser = true;
    try {
        TemplateLibrary::SaveUserTemplate(t);
    } catch (const Templates::TemplateError& e) {
        SetMainLabel(QStringLiteral("⚠️ 保存失败: ") + e.Message());
        return;
    } catch (const FileError& e) {
        SetMainLabel(QStringLiteral("⚠️ 保存失败: ") + e.Message());
        return;
    }
    TemplateLibrary::Unload();
    TemplateLibrary::Load();
    QString status = QStringLiteral("📦 已保存为用户组件: ") + trigger + QStringLiteral(" — ") + name;
    if (!title.isEmpty()) status += QStringLiteral("（来自标签 ") + title + QStringLiteral("）");
    SetMainLabel(status);
}

void MainForm::SaveAsTemplate(const TabInfo& tab) {
    if (m_templatePath.isEmpty()) {
        SetMainLabel(QStringLiteral("⚠️ 请先设置模板路径（设置 → 模板路径设置）"));
        return;
    }
    QString path = QDir(m_templatePath).filePath(tab.Title);
    if (!path.endsWith(QLatin1String(".v"), Qt::CaseInsensitive) && !path.endsWith(QLatin1String(".sv"), Qt::CaseInsensitive))
        path += QStringLiteral(".v");
    try {
        FileUtil::WriteText(path, tab.Text);
        SetMainLabel(QStringLiteral("💾 已保存为模板: ") + QFileInfo(path).fileName());
    } catch (const FileError& e) {
        SetErrorStatus(e.Message());
    }
}

EditorContextMenu* MainForm::ContextMenu(const EditorControl* editor) const {
    if (editor && editor == m_leftEditor) return m_leftMenu;
    if (editor && editor == m_rightEditor) return m_rightMenu;
    return nullptr;
}

void MainForm::BuildRightEditorMenu() {
    if (m_rightEditor && m_rightActions && !m_rightMenu)
        m_rightMenu = new EditorContextMenu(m_rightEditor, m_rightActions.get(), this);
}

void MainForm::ShowFind() {
    EditorControl* ed = GetFocusedEditor();
    if (!ed) return;
    if (!m_findForm || !m_findForm->isVisible() || m_findForm->Editor() != ed) {
        // A closed window gives way; one still open for the other editor stays.
        if (m_findForm && !m_findForm->isVisible()) m_findForm->deleteLater();
        m_findForm = new FindReplaceForm(ed, [this](const QString& text) { SetMainLabel(text); }, this);
        // Each find and replace acts where the caret is when it runs, whichever pane that is.
        m_findForm->SetEditorSource([this] { return CaretEditor(); });
    }
    QString initial = ed->SelectedText();
    if (initial.isEmpty() && ed == m_leftEditor) initial = m_trackedSignal;
    if (initial.isEmpty()) {
        const int caret = ed->CurrentPosition();
        const int start = static_cast<int>(ed->DF(SB::SCI_WORDSTARTPOSITION, static_cast<uintptr_t>(caret), 1));
        const int end = static_cast<int>(ed->DF(SB::SCI_WORDENDPOSITION, static_cast<uintptr_t>(caret), 1));
        if (start < end) initial = ed->GetTextRange(start, end - start);
    }
    m_findForm->Show(initial);
}

void MainForm::GoToLine() {
    EditorControl* ed = GetFocusedEditor();
    if (!ed) return;
    GoToLineDialog dialog(ed->LinesCount(), m_dark, this);
    if (dialog.exec() != QDialog::Accepted) return;
    ApplyGoToLineText(ed, dialog.Edit()->text());
}

void MainForm::ApplyGoToLineText(EditorControl* editor, const QString& text) {
    if (!editor) return;
    const std::optional<int> line = GoToLineDialog::ParseLine(text, editor->LinesCount());
    if (!line) return;
    JumpStyling::BeforeJump(editor, *line - 1);
    editor->DF(SB::SCI_GOTOPOS, static_cast<uintptr_t>(editor->PositionFromLine(*line - 1)));
}

// ---------------------------------------------------------------------------------------------
// Editing commands of the focused editor

void MainForm::ToggleLineComment() {
    if (m_editorActions) m_editorActions->ToggleLineComment();
}
void MainForm::BlockComment() {
    if (m_editorActions) m_editorActions->BlockComment();
}
void MainForm::ToUpper() { ApplyEditorCase(true); }
void MainForm::ToLower() { ApplyEditorCase(false); }

void MainForm::ApplyEditorCase(bool upper) {
    EditorControl* ed = GetFocusedEditor();
    if (!ed || ed->ReadOnly() || !m_editorActions) return;
    // A column selection changes case column by column; its message is not shown.
    if (TryColumnCase(ed, upper)) return;
    if (upper)
        m_editorActions->ToUpper();
    else
        m_editorActions->ToLower();
}

void MainForm::Indent() {
    if (m_editorActions) m_editorActions->Indent();
}
void MainForm::Unindent() {
    if (m_editorActions) m_editorActions->Unindent();
}

// ---------------------------------------------------------------------------------------------
// Typing aids and begin/end matching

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
    if (!rect && count < 2) {
        const int p = editor->CurrentPosition();
        if (editor->GetCharAt(p) != close) {
            editor->InsertText(p, closing);
            if (track) AutoClosePairs::Of(editor).Add(p, close);
        } else if (dropQuote) {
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
        const int column = editor->GetColumn(rectCaret);
        const int a = editor->LineFromPosition(rectAnchor);
        const int b = editor->LineFromPosition(rectCaret);
        for (int line = std::min(a, b); line <= std::max(a, b); ++line)
            carets.push_back(editor->PositionFromColumn(line, column));
    } else {
        for (int i = 0; i < count; ++i) carets.push_back(static_cast<int>(editor->DF(SB::SCI_GETSELECTIONNCARET, i)));
    }
    std::vector<int> order = carets;
    std::sort(order.begin(), order.end(), std::greater<int>());
    order.erase(std::unique(order.begin(), order.end()), order.end());
    // Each edit at a lower position moves a caret by its size; the carets themselves stay put.
    std::vector<std::pair<int, int>> edits;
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
            edits.emplace_back(p, 1);
        } else if (dropQuote) {
            editor->DF(SB::SCI_DELETERANGE, p, 1);
            edits.emplace_back(p, -1);
        }
    }
    const auto moved = [&edits](int pos) {
        int shift = 0;
        for (const auto& [at, size] : edits)
            if (at < pos) shift += size;
        return pos + shift;
    };
    if (rect) {
        editor->DF(SB::SCI_SETRECTANGULARSELECTIONANCHOR, moved(rectAnchor));
        editor->DF(SB::SCI_SETRECTANGULARSELECTIONCARET, moved(rectCaret));
    } else {
        for (int i = 0; i < count; ++i) {
            const int pos = moved(carets[i]);
            editor->DF(SB::SCI_SETSELECTIONNANCHOR, i, pos);
            editor->DF(SB::SCI_SETSELECTIONNCARET, i, pos);
        }
    }
    editor->EndUndoAction();
}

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
        m_pendingTemplatePrefix = *prefix;
        editor->DF(SB::SCI_AUTOCSHOW, static_cast<uintptr_t>(prefix->toUtf8().size()), triggers.join(QLatin1Char(' ')));
        return;
    }
    m_pendingTemplatePrefix.clear();
    const int n = p - static_cast<int>(editor->DF(SB::SCI_WORDSTARTPOSITION, static_cast<uintptr_t>(p), 1));
    if (n > 1) TriggerAutoC(editor, n);
}

QString MainForm::ResolveAutoCWord(const QString& chosen, const QString& current) {
    if (!current.isEmpty()) return current;
    return chosen;
}

bool MainForm::ShouldHandleAutoCEnter(const QString& word, Templates::TemplateDefinition& t) {
    if (!word.startsWith(QLatin1String("v#"), Qt::CaseInsensitive) &&
        !word.startsWith(QLatin1String("sv#"), Qt::CaseInsensitive))
        return false;
    const auto found = Templates::TemplateManager::Find(word);
    if (!found) return false;
    t = *found;
    return true;
}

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

void MainForm::OnAutoCSelection(EditorControl* editor, const AutoCSelectionEventArgs& e) {
    if (!editor) return;
    const QString word = ResolveAutoCWord(e.Text, editor->AutoCGetCurrentText());
    if (word.isEmpty()) return;
    Templates::TemplateDefinition t;
    if (ShouldHandleAutoCEnter(word, t)) {
        // Cancelled inside the notification, the component inserts nothing.
        editor->AutoCCancel();
        QPointer<EditorControl> guard(editor);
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
    std::sort(carets.begin(), carets.end(), std::greater<int>());
    carets.erase(std::unique(carets.begin(), carets.end()), carets.end());
    const QByteArray bytes = word.toUtf8();
    editor->BeginUndoAction();
    for (int caret : carets) {
        const int start = static_cast<int>(editor->DF(SB::SCI_WORDSTARTPOSITION, static_cast<uintptr_t>(caret), 1));
        if (start >= caret) continue;
        editor->SetTargetStart(start);
        editor->SetTargetEnd(caret);
        editor->DF(SB::SCI_REPLACETARGET, static_cast<uintptr_t>(bytes.size()), reinterpret_cast<intptr_t>(bytes.constData()));
    }
    editor->EndUndoAction();
}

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

void MainForm::OnLineBreakIndent(EditorControl* editor, const CharAddedEventArgs& e) {
    // A line end of two characters is reported twice: its last character completes the break.
    if (!editor || m_suppressIndent || (e.Char != u'\n' && e.Char != u'\r')) return;
    if (e.Char != editor->LineEnd().back()) return;
    const int caret = editor->CurrentPosition();
    const int previous = editor->LineFromPosition(caret) - 1;
    if (previous < 0) return;
    const int start = editor->PositionFromLine(previous);
    if (editor->GetTextRange(start, editor->GetLineEndPosition(previous) - start).trimmed().isEmpty()) return;
    const QString indent = editor->Lexer() == SciRes::LexerPython ? PythonIndentEngine::GetEnterIndent(*editor, previous)
                                                                  : IndentEngine::GetAutoIndent(editor, previous);
    if (indent.isEmpty()) return;
    editor->InsertText(caret, indent);
    editor->DF(SB::SCI_GOTOPOS, static_cast<uintptr_t>(caret + indent.toUtf8().size()));
}

void MainForm::OnBeginEndDoubleClick(EditorControl* editor, const DoubleClickEventArgs&) {
    if (BeginEndMatcher::HasPartner()) BeginEndMatcher::JumpToPair(editor);
}

void MainForm::InvalidateBeginEndCache() { BeginEndMatcher::InvalidateCache(); }

// ---------------------------------------------------------------------------------------------
// Moving documents between the panes

bool MainForm::EnterSplitMode(const TabInfo& tab) {
    if (!m_rightTabs) return false;
    EnsureRightPanelOpen();
    AddMovedTab(m_rightTabs, tab, tab.IsOutput);
    return true;
}

bool MainForm::SettleBeforeMove(TabInfo& tab) {
    if (!tab.IsModified()) return true;
    const QString question = QStringLiteral("保存对 \"") + tab.Title + QStringLiteral("\" 的更改？");
    switch (Prompt::Current().Ask(this, QStringLiteral("MyTarvik"), question, Prompt::Buttons::YesNoCancel,
                                  Prompt::Icon::Question)) {
    case Prompt::Answer::No: return true;
    case Prompt::Answer::Yes:
        try {
            // False: the save dialog was cancelled.
            return SaveTabData(&tab, nullptr, -1);
        } catch (const FileError& e) {
            ShowSaveFailure(e.Message());
            return false;
        }
    default: return false;
    }
}

int MainForm::FindRightRecord(const TabInfo& tab) const {
    if (!m_rightTabs) return -1;
    for (int i = 1; i < m_rightTabs->Count(); ++i)
        if (m_rightTabs->GetTabDataNoSave(i) == &tab) return i;
    for (int i = 1; i < m_rightTabs->Count(); ++i) {
        const TabInfo* r = m_rightTabs->GetTabDataNoSave(i);
        if (r->Title == tab.Title && r->FilePath == tab.FilePath && r->Text == tab.Text &&
            r->SavedText == tab.SavedText && r->Dirty == tab.Dirty && r->IsOutput == tab.IsOutput)
            return i;
    }
    return -1;
}

void MainForm::MoveTabToLeft(const TabInfo& tab) {
    if (!m_leftTabs) return;
    TabInfo copy = tab;
    if (!SettleBeforeMove(copy)) return;
    // The record may be the right pane's own: found before it goes.
    const int index = FindRightRecord(tab);
    if (index > 0) m_rightTabs->RemoveTabSilent(index);
    AddMovedTab(m_leftTabs, copy, copy.IsOutput);
    SetMainLabel(QStringLiteral("⬅ 已退回左侧: ") + copy.Title);
}

bool MainForm::HandleRightTabClose(int index, const TabInfo& tab) {
    if (index == 0) {
        if (m_rightTabs && m_rightTabs->CloseOutputRequested) m_rightTabs->CloseOutputRequested();
        return true;
    }
    if (!m_rightTabs || !m_leftTabs) return false;
    m_rightTabs->SaveCurrent();
    const TabInfo* live = m_rightTabs->GetTabDataNoSave(index);
    TabInfo copy = live ? *live : tab;
    if (!SettleBeforeMove(copy)) return true;
    AddMovedTab(m_leftTabs, copy, false);
    m_rightTabs->RemoveTabSilent(index);
    SetMainLabel(QStringLiteral("↩ 已退回左侧: ") + copy.Title);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Design-sources panel

bool MainForm::IsFileOpenInTabs(const QString& path) const {
    return (m_leftTabs && m_leftTabs->FindTabByPath(path) >= 0) || (m_rightTabs && m_rightTabs->FindTabByPath(path) >= 0);
}

bool MainForm::IsVerilogPath(const QString& path) {
    for (const char* ext : {".v", ".sv", ".svh"})
        if (path.endsWith(QLatin1String(ext), Qt::CaseInsensitive)) return true;
    return false;
}

bool MainForm::IsPythonPath(const QString& path) {
    return path.size() >= 3 && path.endsWith(QLatin1String(".py"), Qt::CaseInsensitive);
}

void MainForm::BindDesignSourcesPanel() {
    DesignSourcesOperations& o = m_designSourcesOps;
    o.AddFilesToHierarchy = [this](const QStringList& p) { AddFilesToHierarchy(p); };
    o.OnFilelistDropped = [this](const QStringList& p) { OnFilelistDropped(p); };
    o.OnXdcDropped = [this](const QStringList& p) { OnXdcDropped(p); };
    o.OnAddFilelistClick = [this] { OnAddFilelistClick(); };
    o.OnDesignSourcesAddFiles = [this] { OnDesignSourcesAddFiles(); };
    o.OnDesignSourcesAddFolder = [this] { OnDesignSourcesAddFolder(); };
    o.RefreshHierarchy = [this] { RefreshHierarchy(); };
    o.OnClearHierarchyPanel = [this] { OnClearHierarchyPanel(); };
    o.ToggleDesignSources = [this] { ToggleDesignSources(); };
    o.OnReloadFileSet = [this](const FileSet* f) { OnReloadFileSet(f); };
    o.OnRemoveFileSet = [this](const FileSet* f) { OnRemoveFileSet(f); };
    o.OpenFileKeepPosition = [this](const QString& f) { OpenFileKeepPosition(f); };
    o.OpenFileAndJump = [this](const QString& f, int line) { OpenFileAndJump(f, line); };
    o.OnSetHierarchyTop = [this](const FileSet* f, const QString& m) { OnSetHierarchyTop(f, m); };
    o.OnRemoveHierarchyFile = [this](const QString& p) { OnRemoveHierarchyFile(p); };
    o.OnCloseFileFromTree = [this](const QString& p) { OnCloseFileFromTree(p); };
    o.RunLintFile = [this](const QString& p) { RunLintFile(p); };
    o.GenInst = [this](const QString& p) { GenInst(p); };
    o.GenTestbench = [this](const QString& p) { GenTestbench(p, false); };
    o.FormatCode = [this](const QString& p) { FormatCode(p); };
    o.GenXdcOrTemplate = [this](const QString& p) { GenXdcOrTemplate(p); };
    o.ExportPortList = [this](const QString& p) { ExportPortList(p); };
    o.OnRemoveHierarchyTree = [this](HierarchyNode* n) { OnRemoveHierarchyTree(n); };
    o.OnCloseAllChildrenFromTree = [this](HierarchyNode* n) { OnCloseAllChildrenFromTree(n); };
    o.RunLintAll = [this](HierarchyNode* n) { RunLintAll(n); };
    o.BatchConvertToUtf8 = [this](HierarchyNode* n) { BatchConvertToUtf8(n); };
    o.ExportDesignDoc = [this](HierarchyNode* n) { ExportDesignDoc(n); };
    o.OnExportFilelist = [this](HierarchyNode* n) { OnExportFilelist(n); };
    o.OnRemoveHierarchyMulti = [this](const QList<HierarchyNode*>& n) { OnRemoveHierarchyMulti(n); };

    DesignSourcesPanel* p = m_designSources;
    if (!p) return;
    // Each event runs the table's entry as it stands when the event comes.
    using D = DesignSourcesPanel;
    using O = DesignSourcesOperations;
    const auto run = [this](auto member) {
        return [this, member](const auto&... args) {
            if (m_designSourcesOps.*member) (m_designSourcesOps.*member)(args...);
        };
    };
    connect(p, &D::FilesDropped, this, run(&O::AddFilesToHierarchy));
    connect(p, &D::FilelistDropped, this, run(&O::OnFilelistDropped));
    connect(p, &D::AddFilelistClicked, this, run(&O::OnAddFilelistClick));
    connect(p, &D::XdcDropped, this, run(&O::OnXdcDropped));
    connect(p, &D::ReloadFileSetRequested, this, run(&O::OnReloadFileSet));
    connect(p, &D::RemoveFileSetRequested, this, run(&O::OnRemoveFileSet));
    connect(p, &D::NodeActivated, this, [this](const QString& file, int line, bool keepPosition) {
        if (keepPosition) {
            if (m_designSourcesOps.OpenFileKeepPosition) m_designSourcesOps.OpenFileKeepPosition(file);
        } else if (m_designSourcesOps.OpenFileAndJump) {
            m_designSourcesOps.OpenFileAndJump(file, line);
        }
    });
    connect(p, &D::AddFilesClicked, this, run(&O::OnDesignSourcesAddFiles));
    connect(p, &D::AddFolderClicked, this, run(&O::OnDesignSourcesAddFolder));
    connect(p, &D::RefreshClicked, this, run(&O::RefreshHierarchy));
    connect(p, &D::SetTopRequested, this, run(&O::OnSetHierarchyTop));
    connect(p, &D::RemoveFileRequested, this, run(&O::OnRemoveHierarchyFile));
    connect(p, &D::RemoveTreeRequested, this, run(&O::OnRemoveHierarchyTree));
    connect(p, &D::RemoveFilesRequested, this, run(&O::OnRemoveHierarchyMulti));
    connect(p, &D::ClearPanelRequested, this, run(&O::OnClearHierarchyPanel));
    connect(p, &D::CloseFileRequested, this, run(&O::OnCloseFileFromTree));
    connect(p, &D::CloseAllChildrenRequested, this, run(&O::OnCloseAllChildrenFromTree));
    connect(p, &D::ClosePanelRequested, this, run(&O::ToggleDesignSources));
    connect(p, &D::LintFileRequested, this, run(&O::RunLintFile));
    connect(p, &D::LintAllRequested, this, run(&O::RunLintAll));
    connect(p, &D::BatchConvertRequested, this, run(&O::BatchConvertToUtf8));
    connect(p, &D::GenInstRequested, this, run(&O::GenInst));
    connect(p, &D::GenTestbenchRequested, this, run(&O::GenTestbench));
    connect(p, &D::FormatCodeRequested, this, run(&O::FormatCode));
    connect(p, &D::GenXdcRequested, this, run(&O::GenXdcOrTemplate));
    connect(p, &D::ExportDocRequested, this, run(&O::ExportDesignDoc));
    connect(p, &D::ExportPortListRequested, this, run(&O::ExportPortList));
    connect(p, &D::ExportFilelistRequested, this, run(&O::OnExportFilelist));

    p->OpenFileTest = [this](const QString& path) { return IsFileOpenInTabs(path); };
    p->VerilogFileTest = [](const QString& path) { return IsVerilogPath(path); };
    p->PythonFileTest = [](const QString& path) { return IsPythonPath(path); };
    p->StatusSink = [this](const QString& t) { SetMainLabel(t); };
}

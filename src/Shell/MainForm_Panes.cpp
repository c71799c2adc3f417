// Editor panes: both editors with their tab strips and tab managers, the split containers, line numbers.
#include "Shell/MainForm.h"

#include "Base/ColorTheme.h"
#include "Base/UiPrefs.h"
#include "Editor/ColumnEditor.h"
#include "Editor/ColumnSequenceApplier.h"
#include "Editor/EditorActionMap.h"
#include "Editor/HighlightConfig.h"
#include "Editor/SciResources.h"
#include "Editor/TabManager.h"
#include "Hierarchy/DesignSourcesPanel.h"
#include "Shell/FileService.h"
#include "Tools/DiffService.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QSplitter>
#include <QVBoxLayout>

#include <cstdlib>
#include <functional>
#include <utility>

using SB = QsciScintillaBase;

// Focus and mouse events of one editor, handed to the window. The events go on to the editor.
class EditorPaneFilter : public QObject {
public:
    // The editor is the parent, so the filter is deleted together with it. One filter serves the
    // editor and its viewport.
    EditorPaneFilter(MainForm* window, EditorControl* editor) : QObject(editor), m_window(window), m_editor(editor) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        // Focus is reported from either watched widget. The mouse cases below test for the
        // viewport, because the filter sits on both and the event positions are to be read in
        // viewport coordinates.
        case QEvent::FocusIn: m_window->OnEditorFocusIn(m_editor); break;
        case QEvent::MouseButtonPress:
            // The one event that can be held back: when the window reports the press as handled,
            // the editor never sees it and neither moves the caret nor starts a selection.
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
    // Both pointers are borrowed; the window must outlive the editor that owns this filter.
    MainForm* m_window;
    EditorControl* m_editor;
};

namespace {

// A pane: a header row (optional toggle, title, tab strip) over a body holding the editor.
struct Pane {
    // Plain pointers into one widget tree. Root has no parent at first and is owned by the
    // splitter it is later added to; the others are owned through Root.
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
    // The height fits the strip exactly: 25 less the margins of 2 above and 2 below leaves the 21
    // set for the strip. Change the three together.
    header->setFixedHeight(25);
    p.Header = new QHBoxLayout(header);
    p.Header->setContentsMargins(2, 2, 2, 2);
    p.Header->setSpacing(4);
    p.Title = new QLabel(title, header);
    p.Strip = new QScrollArea(header);
    p.Strip->setFixedHeight(21);
    p.Header->addWidget(p.Title);
    // The stretch of 1 gives the tab strip the width left over, while the title keeps its natural
    // size.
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
    // Installs itself and is owned by the target, so a caller can create one and drop the pointer.
    ClickFilter(QWidget* target, std::function<void()> action) : QObject(target), m_action(std::move(action)) {
        target->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        // Acts on release and keeps that event from the widget. Other buttons and other events
        // pass through.
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            m_action();
            return true;
        }
        return false;
    }

private:
    // Whatever the action captures must live as long as the target widget.
    std::function<void()> m_action;
};

// Counts the digits of the absolute value: 1234 goes to 123, 12 and 1, three steps on top of the
// first digit, so 4. Zero has one digit.
int DecimalDigits(int n) {
    int d = 1;
    for (n = std::abs(n); n >= 10; n /= 10) ++d;
    return d;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction

void MainForm::BuildEditors() {
    // These callbacks get the editor as an argument and capture just the window, so they can be
    // set before either editor exists.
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
    // A drag cannot squeeze a pane to nothing; panes disappear through hide() instead, which keeps
    // the visibility flags true to what is shown.
    m_mainSplit->setChildrenCollapsible(false);

    // Has to come before the tree split is filled and before the input tab is added, since both
    // use the pane and the tab manager made here.
    BuildLeftPane();

    m_designSources = new DesignSourcesPanel;
    BindDesignSourcesPanel();

    m_treeSplit = new QSplitter(Qt::Horizontal);
    m_treeSplit->setHandleWidth(kSplitterWidth);
    m_treeSplit->setChildrenCollapsible(false);
    m_treeSplit->addWidget(m_designSources);
    m_treeSplit->addWidget(m_leftPane);
    // With a stretch of 0 the tree keeps its width when the window grows, and the source pane
    // takes the difference.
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

    // The callbacks from BuildLeftPane are already in place here, so a handler set off by this tab
    // runs before the right pane has been built.
    m_leftTabs->AddTab(QStringLiteral("📥 输入"), QString(), QString(), false);

    // Runs after the left pane because it builds the action maps of both editors.
    BuildRightPane();
    m_mainSplit->addWidget(m_rightPane);
    m_mainSplit->setStretchFactor(0, 1);
    m_mainSplit->setStretchFactor(1, 1);
    m_rightPane->hide();
    m_rightPaneOpen = false;

    const QColor panel = Theme::ColorTheme::Current().PanelBg;
    // A child widget does not paint its window colour unless automatic filling is on, so the
    // palette alone would change nothing.
    for (QWidget* w : {static_cast<QWidget*>(m_treeSplit), m_rightPane}) {
        QPalette pal = w->palette();
        pal.setColor(QPalette::Window, panel);
        w->setPalette(pal);
        w->setAutoFillBackground(true);
    }
    centralWidget()->layout()->addWidget(m_mainSplit);

    for (EditorControl* ed : {m_leftEditor, m_rightEditor}) {
        auto* filter = new EditorPaneFilter(this, ed);
        // The focus events arrive at the editor and the mouse events at its viewport, so the
        // filter is needed on both.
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
    // A comparison ties together the two texts now shown, so a tab change in either pane ends it.
    for (TabManager* t : {m_leftTabs, m_rightTabs}) t->TabChanging = [this] { EndComparison(); };
    // Each editor drives the other: the one that reported the update goes first, the one to follow
    // second. The comparison service is tested on each signal, since there may be none at that
    // time.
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
    // Editable, with a line number margin. The right editor is made with the same arguments and
    // adjusts its margin afterwards.
    m_leftEditor = CreateEditor(false, true);
    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    body->addWidget(m_leftEditor, 1);
    static_cast<QVBoxLayout*>(p.Body->layout())->addLayout(body);
    BuildMinimap(m_leftEditor);

    m_leftTabs = new TabManager(m_leftEditor, p.Strip, p.Title, this);
    m_leftTabs->DisableTabReuse = true;
    // The source pane counts as last active from the start, so commands have a target before the
    // user has clicked anywhere.
    TabManager::SetLastActive(m_leftTabs);
    TabManager* t = m_leftTabs;
    t->TabChanged = [this] { UpdateTitle(); };
    t->ActiveTabChanged = [this] { OnLeftActiveTabChanged(); };
    t->DirtyChanged = [this] { UpdateSaveButtonColors(); };
    // No tab is fixed on this side, not even the input tab. The right pane fixes index 0.
    t->FixedTabTest = [](int) { return false; };
    t->FreezeRequested = [this](bool freeze) { FreezeEditor(m_leftEditor, freeze); };
    t->TabDraggedOut = [this](const TabInfo& tab) { return EnterSplitMode(tab); };
    // The parameter is auto&, so the callback's own signature chooses between the const and the
    // non-const overload of OpenInNewWindowFrom.
    t->NewWindowRequested = [this](auto& tab) { return OpenInNewWindowFrom(tab); };
    t->SaveAsTemplateRequested = [this](const TabInfo& tab) { SaveAsTemplate(tab); };
    t->SaveAsComponentRequested = [this](const TabInfo& tab) { SaveUserComponentCore(tab.Text, tab.Title); };
    // The right pane is opened as soon as a drag starts, so that there is a place to drop the tab.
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
    // The arrow is chosen after the toggle, because it shows the new value of m_treeVisible.
    new ClickFilter(m_treeToggle, [this] {
        ToggleDesignSources();
        m_treeToggle->setText(m_treeVisible ? QStringLiteral("◀") : QStringLiteral("▶"));
    });
    // Index 0 puts the toggle in front of the title that MakePane has already added.
    p.Header->insertWidget(0, m_treeToggle);

    connect(m_leftEditor, &Sci::TextChanged, this, [this] { OnLeftTextChanged(); });
}

void MainForm::BuildRightPane() {
    Pane p = MakePane(QStringLiteral("📋  输出"), QMargins(0, 0, 1, 1));
    m_rightPane = p.Root;
    m_rightEditor = CreateEditor(false, true);
    p.Body->layout()->addWidget(m_rightEditor);
    // CreateEditor has set up a number margin; this call brings it in line with the preference for
    // the right pane.
    ApplyRightLineNumbers();

    AttachRightColumnEditor();
    // One map for each editor, because many actions and availability tests are bound to a given
    // editor. ActionMap picks the right one.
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
    // Index 0 is the output tab for good. HandleRightTabClose, FindRightRecord,
    // ReplaceSourceFromRight and EditorShowingPath count on this, so nothing may be inserted
    // before it.
    t->FixedTabTest = [](int index) { return index == 0; };
    t->FreezeRequested = [this](bool freeze) { FreezeEditor(m_rightEditor, freeze); };
    // Closing a document here sends it back to the left pane instead of dropping it; see
    // HandleRightTabClose.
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
    // Must be the first tab added, so that it gets the fixed index 0.
    m_rightTabs->AddTab(kOutputTitle, QString(), QString(), false);

    // Connected after the output tab has been added, so filling in that first empty text does not
    // reach OnRightTextChanged.
    connect(m_rightEditor, &Sci::TextChanged, this, [this] { OnRightTextChanged(); });
}

// Passes the caller's own record on, so changes made while opening the window reach the caller.
// The const overload below works on a copy and its changes are lost.
bool MainForm::OpenInNewWindowFrom(TabInfo& tab) { return OpenInNewWindow(tab); }

bool MainForm::OpenInNewWindowFrom(const TabInfo& tab) {
    TabInfo copy = tab;
    return OpenInNewWindow(copy);
}

// The editor is returned without a parent; the layout it is added to gives it one. All signals are
// connected with the window as context and capture the editor.
EditorControl* MainForm::CreateEditor(bool readOnly, bool lineNumbers) {
    auto* ed = new Sci;
    // The theme waits for the editor's own signal, and the highlighter is looked up then because
    // it may not exist yet.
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
    // The horizontal range starts at 800 pixels and widens as longer lines come into view, so the
    // whole text need not be measured.
    ed->SetScrollWidth(800);
    ed->SetScrollWidthTracking(true);
    // Several selections are allowed, typing goes into all of them, and a paste is inserted at
    // each one instead of only at the main one.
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
        // The margin starts closed. SizeLineNumberMargin gives it a width once there is text.
        ed->Margins(0).SetWidth(0);
        ed->Styles(SB::STYLE_LINENUMBER).SetBackColor(theme.LineNumBg);
        ed->Margins(1).SetWidth(0);
        ed->Margins(2).SetWidth(0);
    } else {
        // Without line numbers all five margins, 0 to 4, are closed, so the text begins at the
        // left edge.
        for (int m = 0; m <= 4; ++m) ed->Margins(m).SetWidth(0);
    }

    // The lexer comes before the keywords, since Scintilla hands keyword lists to the lexer in
    // force at that moment.
    ed->SetLexer(SciRes::LexerCFamily);
    HighlightConfig::SetupVerilogKeywords(ed);

    // Typing one of these characters closes the completion list, as none of them belongs in the
    // word being completed.
    ed->DF(SB::SCI_AUTOCSTOPS, 0, QStringLiteral(" \t\n\r.,;:()[]{}<>+-*/%&|^~!=?"));
    // Entries are split at spaces, so an entry of the list cannot itself contain one.
    ed->DF(SB::SCI_AUTOCSETSEPARATOR, ' ');
    // The list keeps the order it is given and filters ignoring case.
    ed->DF(SB::SCI_AUTOCSETORDER, SB::SC_ORDER_CUSTOM);
    ed->DF(SB::SCI_AUTOCSETIGNORECASE, 1);

    // Three slots listen to CharAdded, and Qt calls them in the order of connection: completion,
    // then bracket closing, then indentation after a line break. Moving these lines changes what
    // the later slots find in the text.
    connect(ed, &Sci::CharAdded, this, [this, ed](const CharAddedEventArgs& e) { OnCharAdded(ed, e); });
    connect(ed, &Sci::CharAdded, this, [this, ed](const CharAddedEventArgs& e) { AutoCloseBracket(ed, e.Char); });
    connect(ed, &Sci::AutoCSelection, this, [this, ed](const AutoCSelectionEventArgs& e) { OnAutoCSelection(ed, e); });
    // Assigned as a function and not connected as a signal, because the caller needs the returned
    // bool.
    ed->AutoCEntrySelected = [this, ed](const QString& entry) { return TryInsertTemplateOnAutoCEnter(ed, entry); };
    connect(ed, &Sci::CharAdded, this, [this, ed](const CharAddedEventArgs& e) { OnLineBreakIndent(ed, e); });
    connect(ed, &Sci::UpdateUI, this, [this, ed](const UpdateUIEventArgs&) { OnEditorUpdateUI(ed); });
    connect(ed, &Sci::DoubleClick, this, [this, ed](const DoubleClickEventArgs& e) { OnBeginEndDoubleClick(ed, e); });
    return ed;
}

// The actions hold the editor as a plain pointer, so the map must not be used after the editor is
// gone. Commands without an editor argument, such as the comment and case commands, leave the
// choice of editor to the window.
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
            // The list is read when the command runs, so a changed set of templates takes effect
            // without a new map. With n = 3 at least three files are needed and files[2] is
            // inserted; with fewer nothing happens.
            const QStringList files = RightClickTemplateFiles();
            if (files.size() >= n) InsertTemplate(files[n - 1]);
        });
    }
    map->Set("export_design_doc", [this] { ExportDesignDoc(); });
    map->Set("export_port_list", [this] { ExportPortList(GetActiveFilePath()); });
    map->Set("save_user_component", [this, e] { SaveSelectionAsUserComponent(e); });
    // The last argument selects the kind of sequence: 0 for column_seq_inc, 1 for column_seq_dec,
    // 2 for column_seq_flip.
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
        // An editor without a column applier simply answers no.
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
    // The null test matters while the window is being built: a null argument would otherwise equal
    // an editor pointer that is still null.
    if (editor && editor == m_leftEditor) return m_leftActions.get();
    if (editor && editor == m_rightEditor) return m_rightActions.get();
    return nullptr;
}

EditorControl* MainForm::EditorShowingPath(const QString& path) const {
    // Greater than 0, not 0 or more: index 0 is the output tab and does not count as showing a
    // file. A path open nowhere falls back to the left editor.
    if (m_rightTabs && !path.isEmpty() && m_rightTabs->FindTabByPath(path) > 0) return m_rightEditor;
    return m_leftEditor;
}

// ---------------------------------------------------------------------------------------------
// Line numbers

int MainForm::CalcLineNumberMarginWidth(EditorControl* editor, int lineCount) {
    const int digits = DecimalDigits(lineCount);
    // Without an editor nothing can be measured, so 9 pixels a digit are assumed: 3 digits give 3
    // * 9 + 13 = 40.
    if (!editor) return digits * 9 + 13;
    // The widest digit in the margin's own font, the number measured whole.
    QChar widest = QLatin1Char('0');
    long best = -1;
    for (char d = '0'; d <= '9'; ++d) {
        const long width = editor->DF(SB::SCI_TEXTWIDTH, SB::STYLE_LINENUMBER, QString(QLatin1Char(d)));
        // On a tie the earlier digit stays. Starting from -1 makes sure that "0" is accepted even
        // at width 0.
        if (width > best) {
            best = width;
            widest = QLatin1Char(d);
        }
    }
    // For 1200 lines and a widest digit of 8 the text measured is "8888", plus 13 pixels of room.
    // The width therefore changes with the number of digits and not with each new line.
    return static_cast<int>(editor->DF(SB::SCI_TEXTWIDTH, SB::STYLE_LINENUMBER, QString(digits, widest))) + 13;
}

void MainForm::SizeLineNumberMargin(EditorControl* editor) {
    if (!editor) return;
    // The right pane shows numbers only when the preference says so; an empty text has none.
    const bool on = editor != m_rightEditor || Theme::UiPrefs::ShowRightLineNumbers;
    const bool empty = editor->TextLength() == 0;
    // A width of 0 hides the margin, which covers both an empty text and numbers switched off.
    editor->Margins(0).SetWidth(on && !empty ? CalcLineNumberMarginWidth(editor, editor->LinesCount()) : 0);
}

void MainForm::UpdateLineNumberMargins() {
    SizeLineNumberMargin(m_leftEditor);
    SizeLineNumberMargin(m_rightEditor);
}

void MainForm::ApplyRightLineNumbers() {
    if (!m_rightEditor) return;
    const bool on = Theme::UiPrefs::ShowRightLineNumbers;
    // With numbers off the margin also changes its type, so it holds no numbers whatever width it
    // is given later.
    m_rightEditor->Margins(0).SetType(on ? SB::SC_MARGIN_NUMBER : SB::SC_MARGIN_SYMBOL);
    SizeLineNumberMargin(m_rightEditor);
}

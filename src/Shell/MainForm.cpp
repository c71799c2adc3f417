// Construction, first show, caption and the layout rules of the main window.
#include "Shell/MainForm.h"

#include "Tools/Korrins.h"
#include "Editor/HighlightConfig.h"
#include "Editor/SciResources.h"
#include "Editor/TabManager.h"
#include "Platform/AppPaths.h"
#include "Platform/WindowChrome.h"
#include "Hierarchy/HierarchyRefresh.h"
#include "Shell/MainLayout.h"
#include "Tools/DiffService.h"
#include "Tools/LintService.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <exception>

namespace {

// Clears a flag on every way out of a scope.
class FlagGuard {
public:
    // The destructor sets false rather than the earlier value, so two guards on the same flag must
    // not nest: the inner one would clear it while the outer scope still runs.
    explicit FlagGuard(bool& flag) : m_flag(flag) { m_flag = true; }
    ~FlagGuard() { m_flag = false; }
    FlagGuard(const FlagGuard&) = delete;
    FlagGuard& operator=(const FlagGuard&) = delete;

private:
    // Held by reference, so the flag must outlive the guard; here the flags are members of the
    // window.
    bool& m_flag;
};

}  // namespace

// The order of the steps matters: the editors exist before HighlightConfig takes their pointers,
// and the settings are loaded before they are applied or handed to the lint service. The path and
// line are only stored here; RunFirstShowSteps opens the file once the window is up.
MainForm::MainForm(const QString& path, int line, QWidget* parent)
    : QMainWindow(parent), m_startPath(path), m_startLine(line) {
    // 1. Fields.
    m_settingsPath = AppPaths::KorrinDir() + "/config.json";
    SetProcessStarter({});
    // 2-3. The window itself and its window-level events.
    SetUpWindow();
    // 4. Bars and panes.
    BuildMenuBar();
    ApplyMenuFont();
    BuildToolBar();
    BuildStatusBar();
    BuildEditors();
    // 5.
    ApplyToolBarRenderer();
    // 6-7.
    BuildTopBar();
    ApplyPanelBackground();
    BuildCollapseLabel();
    // 8.
    {
        // The callbacks read and write the window's members at the time of each call, so a later
        // change of theme or comment font needs no new host. They capture `this`, which is sound
        // because the window owns m_highlight.
        HighlightConfig::Host host;
        host.IsDark = [this] { return m_dark; };
        host.CommentItalic = [this] { return m_commentItalic; };
        host.CommentFont = [this] { return m_commentFont; };
        host.SetDark = [this](bool dark) { m_dark = dark; };
        host.MarkJsonMode = [this] { m_docIsJson = true; };
        m_highlight = std::make_unique<HighlightConfig>(std::vector<Sci*>{m_leftEditor, m_rightEditor}, host);
    }
    // The highlighting choice needs both panes and the set-up above.
    DocHighlighter();
    // 9.
    LoadConfig();
    ApplySettingsToEditors();
    // 10.
    CreateLintService();
    // 11.
    BuildEditorActions();
    // 12.
    CreateKorrins();
    // 13.
    ApplyCommentItalic();
    RebuildRecentFilesMenu();
    UpdateFontChecks();
    UpdateCommentItalicCheck();
    // 14. The menu bar already sits in the top bar; the column editor of the left editor.
    AttachColumnEditor();
    // 15.
    BuildLeftEditorMenu();
    // 16.
    SubscribeThemeChanged();
    m_highlight->ApplyDarkTheme();
    if (m_leftEditor) m_leftEditor->setFocus();
    // 17. Shown, close and the key preview are event overrides; the wheel goes through a filter.
    InstallWheelFilter(m_leftEditor);
    InstallWheelFilter(m_rightEditor);
}

MainForm::~MainForm() = default;

void MainForm::SetUpWindow() {
    // The window may have no screen yet; the primary one stands in, and with none at all a fixed
    // rectangle is used below.
    QScreen* scr = screen() ? screen() : QGuiApplication::primaryScreen();
    const int frame = style()->pixelMetric(QStyle::PM_TitleBarHeight) +
                      2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 2;
    // The restored size, frame included, never exceeds the working area of the window's screen.
    // The window manager's borders are known only once the window is shown: allow for a few pixels.
    const int sides = 2 * (style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 3);
    // Without a screen the fallback adds the borders back in, so the sums below come out at
    // exactly 1910 by 800.
    const QRect avail = scr ? scr->availableGeometry() : QRect(0, 0, 1910 + sides, 800 + frame);
    // At least 200 pixels, but never more than the screen offers. With a frame of 30, an available
    // height of 1040 gives 1010, 210 gives 200 (180 raised to the minimum), and 150 gives 150.
    const int height = std::min(std::max(avail.height() - frame, 200), avail.height());
    resize(std::min(1910, avail.width() - sides), height);
    move(avail.topLeft());
    setWindowTitle(QStringLiteral("MyTarvik"));
    // Only the state is set here. The size and position above remain the normal geometry, which
    // the window takes when it leaves the maximised state.
    setWindowState(windowState() | Qt::WindowMaximized);

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(6, 0, 6, 6);
    layout->setSpacing(0);
    setCentralWidget(central);

    // The window sees keys before its controls.
    qApp->installEventFilter(this);
    setAcceptDrops(true);
}

// Needs the central widget from SetUpWindow. Bars that BuildMenuBar and BuildToolBar have already
// made are moved in here; an empty one is created only where a pointer is still null.
void MainForm::BuildTopBar() {
    m_topBar = new QWidget(centralWidget());
    auto* layout = new QVBoxLayout(m_topBar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Ties the widget's size limits to its contents: when ToggleTopBar hides both bars, the top
    // bar shrinks to its three one-pixel dividers and the panes below gain the space.
    layout->setSizeConstraint(QLayout::SetMinAndMaxSize);
    const auto divider = [this, layout] {
        auto* d = new QWidget(m_topBar);
        d->setFixedHeight(1);
        d->setAutoFillBackground(true);
        layout->addWidget(d);
        m_dividers.append(d);
    };
    divider();
    if (!m_menuBar) m_menuBar = new QMenuBar(m_topBar);
    m_menuBar->setParent(m_topBar);
    m_menuBar->setFixedHeight(24);
    layout->addWidget(m_menuBar);
    divider();
    if (!m_toolBar) m_toolBar = new QToolBar(m_topBar);
    m_toolBar->setParent(m_topBar);
    layout->addWidget(m_toolBar);
    divider();
    // Index 0 puts the bar above whatever the layout already holds. The cast relies on SetUpWindow
    // having given the central widget a QVBoxLayout.
    static_cast<QVBoxLayout*>(centralWidget()->layout())->insertWidget(0, m_topBar);
}

// The label is a child of the window and in no layout, so it floats over the top bar and stays
// reachable when that is collapsed. It has to be placed by hand, here and after each resize. Its
// click is handled in eventFilter, because a QLabel has no click signal.
void MainForm::BuildCollapseLabel() {
    m_collapseLabel = new QLabel(QStringLiteral("△"), this);
    QPalette pal = m_collapseLabel->palette();
    pal.setColor(QPalette::WindowText, QColor(100, 100, 100));
    m_collapseLabel->setPalette(pal);
    m_collapseLabel->setFont(QFont(QStringLiteral("Microsoft YaHei"), 8));
    m_collapseLabel->setFixedSize(16, 16);
    m_collapseLabel->setAlignment(Qt::AlignCenter);
    m_collapseLabel->setCursor(Qt::PointingHandCursor);
    m_collapseLabel->installEventFilter(this);
    PositionCollapseLabel();
    m_collapseLabel->raise();
}

void MainForm::ToggleTopBar() {
    m_topBarCollapsed = !m_topBarCollapsed;
    if (m_menuBar) m_menuBar->setVisible(!m_topBarCollapsed);
    if (m_toolBar) m_toolBar->setVisible(!m_topBarCollapsed);
    if (m_collapseLabel) m_collapseLabel->setText(m_topBarCollapsed ? QStringLiteral("▽") : QStringLiteral("△"));
}

void MainForm::PositionCollapseLabel() {
    if (!m_collapseLabel) return;
    // The label is 16 pixels wide, so an offset of 20 leaves 4 free at the right edge: in a window
    // 1000 wide it covers 980 to 995.
    m_collapseLabel->move(width() - 20, 2);
    m_collapseLabel->raise();
}

void MainForm::CreateLintService() {
    // The runner receives the tool path and the net check as they stand now, which is why the
    // constructor calls this after LoadConfig.
    m_lint = std::make_unique<LintService>(
        std::make_unique<IverilogRunner>(ConfigIverilogPath(), 15000, ConfigImplicitNetCheck()));
}

void MainForm::CreateKorrins() {
    // The editors are passed as functions, so they are looked up at each call instead of being
    // fixed at construction.
    m_korrins = std::make_unique<Korrins>(
        [this] { return GetActiveSource(); }, [this] { EnsureRightPanelOpen(); },
        [this](const QString& text) { SetOutput(text, 0); },
        [this](const QString& text) { SetMainLabel(text); }, [this] { return m_rightEditor; },
        [this] { return m_leftEditor; });
}

void MainForm::InstallWheelFilter(EditorControl* editor) {
    // Wheel events of a scroll area are delivered to its viewport, so a filter on the editor
    // itself would miss them. eventFilter compares against the same viewport.
    if (editor) editor->viewport()->installEventFilter(this);
}

// ----------------------------------------------------------------------------------------------
// Events

void MainForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // A window gets a show event each time it is shown again. The flag is set before the steps are
    // queued, so a second show cannot queue them twice.
    if (m_shownOnce) return;
    m_shownOnce = true;
    // After the first show has been processed, so the maximised geometry is in place.
    QTimer::singleShot(0, this, [this] {
        // Base styles go first, since RunFirstShowSteps applies theme and comment font over them.
        // m_firstShowDone turns true only after both have returned.
        StyleEditorsOnFirstShow();
        RunFirstShowSteps();
        m_firstShowDone = true;
    });
}

void MainForm::StyleEditorsOnFirstShow() {
    ApplyTitleBarColors();
    for (EditorControl* ed : {m_leftEditor, m_rightEditor}) {
        if (!ed) continue;
        ed->SendScintilla(QsciScintillaBase::SCI_SETFONTQUALITY,
                          static_cast<unsigned long>(QsciScintillaBase::SC_EFF_QUALITY_LCD_OPTIMIZED));
        ed->SendScintilla(QsciScintillaBase::SCI_STYLESETFORE, QsciScintillaBase::STYLE_DEFAULT,
                          static_cast<long>(0xE6E6E6));
        ed->SendScintilla(QsciScintillaBase::SCI_STYLESETBACK, QsciScintillaBase::STYLE_DEFAULT, 0L);
        // Copies the default style onto all the others. The default colours must therefore be set
        // before it, and lexer or theme colours after it, or they would be wiped.
        ed->SendScintilla(QsciScintillaBase::SCI_STYLECLEARALL);
        ed->SetLexer(SciRes::LexerCFamily);
        ed->SendScintilla(QsciScintillaBase::SCI_SETMARGINTYPEN, 0UL,
                          static_cast<long>(QsciScintillaBase::SC_MARGIN_NUMBER));
        // Margins 0 to 2 start at zero width, so the line-number margin declared above stays out
        // of sight until something gives it a width.
        for (unsigned long m = 0; m < 3; ++m) ed->SendScintilla(QsciScintillaBase::SCI_SETMARGINWIDTHN, m, 0L);
        HighlightConfig::SetupVerilogKeywords(ed);
        m_highlight->ApplyEditorTheme(ed);
    }
}

void MainForm::RunFirstShowSteps() {
    // 1. A failure here leaves the built-in look; the other steps still run.
    try {
        ApplyFirstRunTheme();
    } catch (...) {
    }
    // 2-4.
    ApplyCommentFont();
    LoadDesignSourcesConfig();
    // Must follow the load above, which is what can fill the project; an empty project has nothing
    // to build.
    if (!m_project.Empty()) RefreshHierarchy();
    // 5. The project wants the tree panel shown.
    if (m_treeVisible && m_treeSplit) {
        // Shown before the handle is moved, because a hidden panel gets no space from the
        // splitter.
        if (QWidget* tree = m_treeSplit->widget(0)) tree->show();
        SetSplitterPosition(m_treeSplit, m_treeWidthToRestore);
        UpdateDesignSourcesToggle(true);
    }
    // 6.
    AdjustSplitterForEqualEditors();
    // 7. The file named on the command line.
    if (!m_startPath.isEmpty() && QFileInfo(m_startPath).isFile()) {
        ClearJumpSourceSelection();
        OpenOrSwitchFile(m_startPath);
        if (m_leftEditor) {
            // Opening a file may leave a selection. It is collapsed to the caret before the jump,
            // so the view starts with no text selected.
            const long caret = m_leftEditor->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
            m_leftEditor->SendScintilla(QsciScintillaBase::SCI_SETEMPTYSELECTION, caret);
            GoToLine(m_leftEditor, m_startLine, false);
        }
    }
}

void MainForm::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    OnResizeLayout();
}

// A QSplitter shares a size change between its panels, so the kept positions are put back after
// each resize. m_keptMainPos is 0 until AdjustSplitterForEqualEditors or a splitter move sets it,
// so resizes before that leave the main split alone.
void MainForm::OnResizeLayout() {
    PositionCollapseLabel();
    if (isMinimized()) return;
    try {
        if (m_mainSplit && !SecondPanelCollapsed(m_mainSplit) && m_keptMainPos > 0) {
            // The clamped value is not stored. After a shrink that forced the handle left,
            // enlarging the window brings it back to the kept position.
            SetSplitterPosition(m_mainSplit, MainLayout::ClampMainPosition(m_keptMainPos, width(),
                                                                           kMainSecondPanelMin, kSplitterWidth));
        }
        if (m_treeSplit && m_treeVisible && m_keptTreeWidth > 0) SetSplitterPosition(m_treeSplit, m_keptTreeWidth);
        RefreshEditorScrollBars(m_leftEditor);
        RefreshEditorScrollBars(m_rightEditor);
    } catch (const std::exception& e) {
        // Caught here so that a failed layout ends as a status message and no exception travels
        // through Qt's event delivery.
        SetTimedStatus(QStringLiteral("布局保持失败: ") + QString::fromUtf8(e.what()));
    }
}

void MainForm::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) {
        // Maximise and restore re-balance once the new state has been laid out.
        if (!(windowState() & Qt::WindowMinimized))
            QTimer::singleShot(0, this, [this] { RestoreDefaultLayoutOnStateChange(); });
    } else if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        // Coming back to the window is the moment when files may have been changed by another
        // program, so the project files are checked as well as the open tabs.
        CheckHierarchyFileChanges();
        // Back from another program: its change of an open file is asked about as on a click.
        QueueExternalCheck(m_leftTabs);
        // The right pane is asked about only while it is open and a tab past the first is active;
        // index 0 and "no tab" are left out.
        if (m_rightPaneOpen && m_rightTabs && m_rightTabs->ActiveIndex() > 0) QueueExternalCheck(m_rightTabs);
    }
}

void MainForm::closeEvent(QCloseEvent* event) {
    if (!ConfirmExit()) {
        event->ignore();
        return;
    }
    // Reached only once the exit is confirmed, so a cancelled close saves nothing. The hierarchy
    // refresher is made on first use and may still be null.
    SaveConfig();
    if (m_hierarchyRefresh) m_hierarchyRefresh->SetClosing();
    event->accept();
}

// Installed on the application as well as on the label and the viewports, so it sees events of
// other windows too, hence the window() tests. The application's filter runs first, and returning
// true ends delivery there; otherwise a handled event would reach this method a second time. It is
// active before the editors exist, so their pointers are tested.
bool MainForm::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Wheel: {
        const bool onEditor = (m_leftEditor && watched == m_leftEditor->viewport()) ||
                              (m_rightEditor && watched == m_rightEditor->viewport());
        if (!onEditor) break;
        auto* wheel = static_cast<QWheelEvent*>(event);
        if (!(wheel->modifiers() & Qt::ControlModifier)) break;
        // Swallowed either way, or the component zooms as well. High-resolution wheels send
        // fractions of a notch; one notch is one size step.
        m_wheelRemainder += wheel->angleDelta().y();
        // Three events of 40 add up to one step with nothing left; a single 250 gives two steps
        // and leaves 10.
        while (m_wheelRemainder >= 120) {
            m_wheelRemainder -= 120;
            OnFontWheel(1);
        }
        // The remainder keeps its sign, so turning back first uses up what was left: 80 followed
        // by -120 leaves -40 and no step.
        while (m_wheelRemainder <= -120) {
            m_wheelRemainder += 120;
            OnFontWheel(-1);
        }
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (watched == m_collapseLabel && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            ToggleTopBar();
            return true;
        }
        break;
    case QEvent::KeyPress: {
        auto* w = qobject_cast<QWidget*>(watched);
        // A key changes the selection in its own way: it is no longer the multi-click's.
        if (w && w->window() == this) m_mouse.MultiClick = nullptr;
        // ProcessCmdKey has the first say; KeyDown is raised only for a key it declined. Keys
        // going to a dialog or another window are not touched.
        if (w && w->window() == this &&
            (ProcessCmdKey(static_cast<QKeyEvent*>(event)) || RaiseKeyDown(static_cast<QKeyEvent*>(event))))
            return true;
        break;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        if (FileDragFromChild(watched, event)) return true;
        break;
    case QEvent::ShortcutOverride: {
        auto* w = qobject_cast<QWidget*>(watched);
        // Qt sends this event before it matches shortcuts. Accepting it makes the key arrive as an
        // ordinary key press instead of triggering a menu item.
        if (w && w->window() == this && ProcessShortcutOverride(static_cast<QKeyEvent*>(event))) return true;
        break;
    }
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainForm::dragEnterEvent(QDragEnterEvent* event) { OnDragEnter(event); }
void MainForm::dragMoveEvent(QDragMoveEvent* event) { OnDragOver(event); }
void MainForm::dropEvent(QDropEvent* event) { OnDragDrop(event); }

// Only the sign of `direction` counts, so each call moves by one size. The left editor's default
// style is the reference, and both editors are set to the result, which evens them out if they
// differed.
void MainForm::OnFontWheel(int direction) {
    if (!m_leftEditor) return;
    const int size = static_cast<int>(
        m_leftEditor->SendScintilla(QsciScintillaBase::SCI_STYLEGETSIZE, QsciScintillaBase::STYLE_DEFAULT));
    // At the limits the size stays put: 48 and up gives 48, 6 and down gives 6. The steps below
    // run even then.
    const int next = direction > 0 ? std::min(size + 1, kMaxFontSize) : std::max(size - 1, kMinFontSize);
    for (EditorControl* ed : {m_leftEditor, m_rightEditor}) {
        if (!ed) continue;
        // Only the size goes to every style: the colours of the lexer styles stay.
        for (unsigned long s = 0; s <= QsciScintillaBase::STYLE_MAX; ++s)
            ed->SendScintilla(QsciScintillaBase::SCI_STYLESETSIZE, s, static_cast<long>(next));
    }
    ApplyCommentFont();
    UpdateFontChecks();
    SaveConfig();
}

// ----------------------------------------------------------------------------------------------
// Caption

QString MainForm::Caption(const QString& pathOrTitle, bool dirty) {
    // A changed "top.v" becomes "top.v ● — tarvik V1.42"; an unchanged one has no dot.
    return pathOrTitle + (dirty ? QStringLiteral(" ●") : QString()) + QStringLiteral(" — tarvik V1.42");
}

void MainForm::UpdateTitle() {
    TabManager* mgr = ActiveTabMgr();
    const TabInfo* tab = ActiveTabInfo();
    // With no active tab the caption is left as it was.
    if (!tab || !mgr) return;
    // The rule of the tab's own mark, in either pane.
    setWindowTitle(Caption(tab->FilePath.isEmpty() ? tab->Title : tab->FilePath, mgr->IsModified(mgr->ActiveIndex())));
}

// The last parameter, the size, is ignored; the value is always passed on as 32 bits.
void MainForm::DwmSetWindowAttribute(QWidget* window, int attribute, std::uint32_t value, int) {
    WindowChrome::SetAttribute(window, attribute, value);
}

// ----------------------------------------------------------------------------------------------
// Layout

int MainForm::SplitterPosition(const QSplitter* split) {
    // Zero stands for a missing, incomplete or collapsed split alike, so callers treat only a
    // value above 0 as a real position.
    if (!split || split->count() < 2 || FirstPanelCollapsed(split)) return 0;
    return split->sizes().value(0);
}

void MainForm::SetSplitterPosition(QSplitter* split, int position) {
    if (!split || split->count() < 2) return;
    // A panel just shown or hidden reaches the splitter as a posted layout request: take it now,
    // or the sizes below are rescaled against the old handle state.
    QCoreApplication::sendPostedEvents(split, QEvent::LayoutRequest);
    // The handle takes part of the length. At a width of 1004 with a handle of 4, 1000 is left:
    // position 320 gives 320 and 680, position 1200 gives 1000 and 0.
    const int total = (split->orientation() == Qt::Horizontal ? split->width() : split->height()) -
                      split->handleWidth();
    // The inner max keeps the upper bound from going below 0 when the splitter is narrower than
    // its handle; std::clamp requires its bounds in order.
    position = std::clamp(position, 0, std::max(total, 0));
    split->setSizes({position, std::max(total - position, 0)});
}

bool MainForm::FirstPanelCollapsed(const QSplitter* split) {
    // isHidden is true only for a panel that was itself hidden, not for one whose window is not
    // shown yet, so the answer also holds before the first show. A missing splitter counts as
    // collapsed.
    return !split || split->count() < 1 || split->widget(0)->isHidden();
}

bool MainForm::SecondPanelCollapsed(const QSplitter* split) {
    return !split || split->count() < 2 || split->widget(1)->isHidden();
}

void MainForm::AdjustSplitterForEqualEditors() {
    if (!m_mainSplit || !m_treeSplit) return;
    const auto pos = MainLayout::EqualEditorsPosition(width(), SecondPanelCollapsed(m_mainSplit), m_treeVisible,
                                                      m_keptTreeWidth, kMainFirstPanelMin, kMainSecondPanelMin,
                                                      kSplitterWidth);
    // No value means there is no position to apply, and the splitters and kept values stay as they
    // are.
    if (!pos) return;
    // While this is set, the splitter handlers return at once, so the moves made here are not
    // recorded as the user's.
    FlagGuard adjusting(m_adjustingLayout);
    SetSplitterPosition(m_mainSplit, *pos);
    // Moving the main handle changes the room the tree splitter has, so the tree gets its kept
    // width back afterwards.
    if (m_treeVisible && m_keptTreeWidth > 0) SetSplitterPosition(m_treeSplit, m_keptTreeWidth);
    RefreshEditorScrollBars(m_leftEditor);
    RefreshEditorScrollBars(m_rightEditor);
    // Read back rather than copied from `pos`, because clamping and the panels' minimum sizes can
    // make the real position differ.
    m_keptMainPos = SplitterPosition(m_mainSplit);
}

void MainForm::RefreshEditorScrollBars(EditorControl* editor) {
    if (editor) editor->SendScintilla(QsciScintillaBase::SCI_SETVSCROLLBAR, 1UL);
}

void MainForm::ToggleDesignSources() {
    if (!m_treeSplit || !m_mainSplit) return;
    QWidget* tree = m_treeSplit->widget(0);
    if (m_treeVisible) {
        // Must be read before hiding: once the tree is hidden, SplitterPosition returns 0.
        m_keptTreeWidth = SplitterPosition(m_treeSplit);
        tree->hide();
        m_treeVisible = false;
        if (!SecondPanelCollapsed(m_mainSplit)) {
            // The guard ends with this block, so the handlers respond again before
            // AdjustSplitterForEqualEditors sets its own flag.
            FlagGuard suppress(m_suppressLayout);
            SetSplitterPosition(m_mainSplit, width() / 2);
            m_keptMainPos = SplitterPosition(m_mainSplit);
        }
    } else {
        tree->show();
        // The tree reopens at the configured width, not the one it was last dragged to; the kept
        // width is then read back from the result.
        SetSplitterPosition(m_treeSplit, m_treeWidthToRestore);
        m_treeVisible = true;
        m_keptTreeWidth = SplitterPosition(m_treeSplit);
    }
    UpdateDesignSourcesToggle(m_treeVisible);
    // The tree's width enters the calculation, so this runs only after m_treeVisible and
    // m_keptTreeWidth hold their new values.
    if (!SecondPanelCollapsed(m_mainSplit)) AdjustSplitterForEqualEditors();
    SaveDesignSourcesConfig();
}

void MainForm::OnRestoreWindow() {
    if (!isMaximized()) showMaximized();
    // An already maximised window has no state change to trigger the layout, so it is queued here.
    // When the state does change, changeEvent queues the same call and the layout is simply
    // applied twice.
    QTimer::singleShot(0, this, [this] { RestoreDefaultLayoutOnStateChange(); });
}

void MainForm::RestoreDefaultLayoutOnStateChange() {
    try {
        if (m_treeVisible && m_treeSplit) {
            SetSplitterPosition(m_treeSplit, m_treeWidthToRestore);
            // A dragged width is dropped in favour of the configured one. This must come before
            // the next call, which computes the editors' position from the kept width.
            m_keptTreeWidth = m_treeWidthToRestore;
        }
        AdjustSplitterForEqualEditors();
        RefreshEditorScrollBars(m_leftEditor);
        RefreshEditorScrollBars(m_rightEditor);
    } catch (const std::exception& e) {
        SetTimedStatus(QStringLiteral("恢复默认布局失败: ") + QString::fromUtf8(e.what()));
    }
}

void MainForm::OnLeftOuterSplitterMoved() {
    // Moves made by the program itself are skipped; only the user's drags may change the kept
    // width.
    if (m_suppressLayout || m_adjustingLayout || !m_treeSplit) return;
    if (!FirstPanelCollapsed(m_treeSplit) && m_treeVisible) m_keptTreeWidth = SplitterPosition(m_treeSplit);
}

void MainForm::OnMainSplitterMoving() {
    if (m_suppressLayout || m_adjustingLayout || !m_treeSplit) return;
    // Dragging the main splitter must not resize the tree.
    if (!FirstPanelCollapsed(m_treeSplit) && m_treeVisible && m_keptTreeWidth > 0 &&
        SplitterPosition(m_treeSplit) != m_keptTreeWidth) {
        // Without the flag, restoring the tree could re-enter these handlers and be taken for
        // another drag.
        FlagGuard suppress(m_suppressLayout);
        SetSplitterPosition(m_treeSplit, m_keptTreeWidth);
    }
}

void MainForm::OnMainSplitterMoved() {
    if (m_suppressLayout || m_adjustingLayout || !m_mainSplit) return;
    // The main position is recorded first, and then the tree is put back to its kept width, which
    // may have shifted with the drag.
    m_keptMainPos = SplitterPosition(m_mainSplit);
    OnMainSplitterMoving();
    RefreshEditorScrollBars(m_leftEditor);
    RefreshEditorScrollBars(m_rightEditor);
}

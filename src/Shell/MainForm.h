#pragma once

#include "Editor/ColumnEditor.h"
#include "Editor/DocumentWriter.h"
#include "Editor/TabInfo.h"
#include "Editor/TemplateDefinition.h"
#include "Hierarchy/DesignProject.h"
#include "Hierarchy/DesignSourcesConfig.h"
#include "Hierarchy/FileSet.h"
#include "Hierarchy/HierarchyNode.h"
#include "Hierarchy/SignalTracker.h"
#include "Shell/DropRouter.h"
#include "Editor/EditorControl.h"

#include <QColor>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QPoint>
#include <QPointer>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <utility>
#include <vector>

class QKeyEvent;
class QLabel;
class QMenu;
class QMenuBar;
class QSplitter;
class QToolBar;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;

class ColumnSequenceApplier;
class DesignSourcesPanel;
struct SignalChainResult;
struct DocBytes;
class EditorContextMenu;
class FindReplaceForm;
class MiniMap;
class EditorActionMap;
class HierarchyRefresh;
struct HierarchyResult;
class QMouseEvent;
class DiffService;
class FileService;
class Korrins;
class CalcForm;
class LintService;
struct LintResult;
class DocTypeHighlighter;
class TabManager;
class ToolButton;

// The main window and the hub of the program: owns both editor panes, the design-sources panel,
// the bars, the live settings and the service objects. Split over MainForm_*.cpp by concern.
class MainForm : public QMainWindow {
    Q_OBJECT
public:
    // --- construction and layout
    // The path (empty when none) and line are opened when the window is first shown.
    explicit MainForm(const QString& path = {}, int line = 0, QWidget* parent = nullptr);
    ~MainForm() override;

    void UpdateTitle();
    // Caption for the active document: its path, or its title when it has none.
    static QString Caption(const QString& pathOrTitle, bool dirty);
    static void DwmSetWindowAttribute(QWidget* window, int attribute, std::uint32_t value, int size);

    void ToggleDesignSources();
    void OnRestoreWindow();
    void RestoreDefaultLayoutOnStateChange();
    void AdjustSplitterForEqualEditors();
    void RefreshEditorScrollBars(EditorControl* editor);
    void OnLeftOuterSplitterMoved();
    void OnMainSplitterMoving();
    void OnMainSplitterMoved();
    void PositionCollapseLabel();
    void ToggleTopBar();

    QSplitter* MainSplit() const { return m_mainSplit; }
    QSplitter* TreeSplit() const { return m_treeSplit; }
    bool TreeVisible() const { return m_treeVisible; }
    int KeptTreeWidth() const { return m_keptTreeWidth; }
    int TreeWidthToRestore() const { return m_treeWidthToRestore; }
    int KeptMainPosition() const { return m_keptMainPos; }
    bool TopBarCollapsed() const { return m_topBarCollapsed; }
    QLabel* CollapseLabel() const { return m_collapseLabel; }
    bool FirstShowDone() const { return m_firstShowDone; }

    // Splitter helpers: the first panel's width, and moving the one handle of a two-panel split.
    static int SplitterPosition(const QSplitter* split);
    static void SetSplitterPosition(QSplitter* split, int position);
    static bool SecondPanelCollapsed(const QSplitter* split);
    static bool FirstPanelCollapsed(const QSplitter* split);

    static constexpr int kMainFirstPanelMin = 25;
    static constexpr int kMainSecondPanelMin = 25;
    static constexpr int kSplitterWidth = 4;
    static constexpr int kMinFontSize = 6;
    static constexpr int kMaxFontSize = 48;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void SetUpWindow();
    void BuildTopBar();
    void BuildCollapseLabel();
    void CreateLintService();
    // The loaded settings and view states on the editors they govern.
    void ApplySettingsToEditors();
    void CreateKorrins();
    void StyleEditorsOnFirstShow();
    void RunFirstShowSteps();
    void OnResizeLayout();
    void OnFontWheel(int steps);
    void InstallWheelFilter(EditorControl* editor);

    QString m_startPath;
    int m_startLine = 0;
    QString m_settingsPath;

    QWidget* m_topBar = nullptr;
    QList<QWidget*> m_dividers;
    QMenuBar* m_menuBar = nullptr;
    QToolBar* m_toolBar = nullptr;
    QLabel* m_collapseLabel = nullptr;
    bool m_topBarCollapsed = false;

    QSplitter* m_mainSplit = nullptr;
    QSplitter* m_treeSplit = nullptr;
    bool m_treeVisible = false;
    int m_treeWidthToRestore = 320;
    int m_keptTreeWidth = 320;
    int m_keptMainPos = 0;
    bool m_suppressLayout = false;
    bool m_adjustingLayout = false;
    bool m_shownOnce = false;
    bool m_firstShowDone = false;
    int m_wheelRemainder = 0;

    bool m_dark = true;
    bool m_commentItalic = false;
    QString m_commentFont = QStringLiteral("Courier New");
    bool m_docIsConstraint = false;
    bool m_docIsJson = false;
    bool m_docIsVhdl = false;

public:
    // --- single instance and second window
    // The hand-over message: code 0xA001 and "path" or "path|line". True when it was handled.
    bool ReceiveHandOver(std::uint32_t code, const QString& text);
    // Starts a second window showing the tab; false (status "❌ ...") when that failed.
    bool OpenInNewWindow(TabInfo& tab);
    // Starts a program detached; false with the reason on failure. Tests replace it.
    using ProcessStarter = std::function<bool(const QString& program, const QStringList& args, QString* error)>;
    void SetProcessStarter(ProcessStarter starter);
    // Caret to the start of 1-based line, five lines of context above; moves the go-to mark when
    // the editor is the left one. Nothing when the line is out of range.
    void GoToLine(EditorControl* editor, int line, bool removePreviousMark);
    int GoToMarkLine() const { return m_goToMarkLine; }
    void BringForward();

    static constexpr std::uint32_t kHandOverCode = 0xA001;
    static constexpr int kGoToMarker = 14;

private:
    int m_goToMarkLine = -1;
    ProcessStarter m_startProcess;

public:
    // --- output pane and host operations
    void BuildStatusBar();
    void SetMainLabel(const QString& text);
    QString MainLabelText() const;
    void SetErrorStatus(const QString& message);
    void SetTimedStatus(const QString& text, std::optional<QColor> colour = std::nullopt);
    void RestoreFormatStatus();
    // Takes `text` off the status bar when it is the status shown or the one standing; any other
    // status stays.
    void ClearStatusIf(const QString& text);
    void SetOutput(const QString& text, int style);
    // A report's text into the output tab (renamed, or added to an empty pane), the status bar
    // untouched: what the user typed there since the last report stays in its undo history, the
    // last kOutputUndoDepth of those texts, oldest first.
    void ShowInOutputTab(const QString& text);
    void SetErrorOutput(const QString& message, const QString& prefix);
    EditorControl* GetFocusedEditor() const;
    TabManager* ActiveTabMgr() const;
    QString GetActiveSource();
    std::optional<QString> GetActiveFilePath() const;
    // The active document's record for the caption.
    const TabInfo* ActiveTabInfo() const;
    std::vector<EditorControl*> get_Editors() const;
    void FreezeEditor(EditorControl* editor, bool freeze);
    void EnsureRightPanelOpen();
    void ToggleRightPanel();
    bool IsActivePython();
    void SaveOutput();
    void CopyOutput();
    // The status bar's labels, left to right; each has one writer.
    enum class StatusSlot { Language, FileName, Main, Signal, CrossFile, Format, Cursor };
    QLabel* StatusLabel(StatusSlot slot) const;
    // Status bar colours from the current theme (also after a theme change).
    void ApplyStatusBarColors();
    bool RightPanelOpen() const { return m_rightPaneOpen; }
    QString StandingStatusText() const { return m_standingText; }

    static inline const QString kOutputTitle = QStringLiteral("📋 输出");
    // How many texts typed into the output tab its undo history keeps across the reports.
    static constexpr int kOutputUndoDepth = 3;

private:
    QLabel* m_mainLabel = nullptr;
    QString m_standingText;
    QColor m_standingColour = QColor(150, 150, 150);
    QLabel* m_statusLabels[7] = {};
    bool m_rightPaneOpen = false;
    std::deque<QString> m_outputTyped;  // the texts typed into the output tab, oldest first
    TextDigest m_outputWritten = TextDigest(QString());  // what the last report wrote
    const void* m_outputDocument = nullptr;              // the document those belong to
    // The document the output tab's formatted text was made from (its editor document; none for
    // a tab never shown or a file no tab held) and its file. Not set for any other output.
    struct FormatSource {
        bool Set = false;
        bool HadDocument = false;
        std::weak_ptr<void> Document;
        QString Path;
        QString Name;
    } m_formatSource;
    // The tool bar's right-pane button follows the open flag.
    void UpdateRightToggleButton();
    void ClearStatusLabel(StatusSlot slot);

public:
    // --- editor panes
    void BuildEditors();
    EditorControl* CreateEditor(bool readOnly, bool lineNumbers);
    // The editor of the pane that shows the file: the right one when its tabs hold the path.
    EditorControl* EditorShowingPath(const QString& path) const;
    EditorControl* LeftEditor() const { return m_leftEditor; }
    EditorControl* RightEditor() const { return m_rightEditor; }
    DesignSourcesPanel* DesignSources() const { return m_designSources; }
    TabManager* LeftTabs() const { return m_leftTabs; }
    TabManager* RightTabs() const { return m_rightTabs; }
    // The action map behind an editor's right-click menu; null for other editors.
    EditorActionMap* ActionMap(const EditorControl* editor) const;
    void ApplyRightLineNumbers();
    // The advance of the widest number of max(1, digits of lineCount) digits in the editor's
    // line-number style, plus 13 pixels.
    static int CalcLineNumberMarginWidth(EditorControl* editor, int lineCount);
    // An editor's number margin, or both, sized anew, as after a change of their text or font.
    void SizeLineNumberMargin(EditorControl* editor);
    void UpdateLineNumberMargins();
    // Output-line navigation: the right editor's hotspot click, and the jump it ends in
    // (1-based line; no file or "XDC": the report's document, else the left document).
    void OnOutputHotspotClick(const HotspotClickEventArgs& e);
    void NavigateToReportLine(QString file, int line);
    // The first five files of the right-click template folder.
    QStringList RightClickTemplateFiles() const { return m_rightClickTemplateFiles; }
    void SetRightClickTemplateFiles(const QStringList& files) { m_rightClickTemplateFiles = files; }

    // Mouse state of the editors, read by signal tracking.
    struct EditorMouseState {
        std::optional<QPoint> Down;        // left button pressed here
        bool Dragged = false;
        QPoint LastRightClick;
        std::optional<QPoint> ShiftClick;  // pending Shift+click
        std::optional<QPoint> AltClick;    // pending Alt+click
        // The editor whose selection a double or triple click made, until the next other press
        // or key; only that selection is collapsed by the tracking.
        const EditorControl* MultiClick = nullptr;
        std::optional<QPoint> DoubleClickAt;
        qint64 DoubleClickMs = 0;
        bool Held = false;                 // the left button went down in an editor, not released yet
    };
    const EditorMouseState& MouseState() const { return m_mouse; }
    // The navigation calls of the mouse handlers, bound to the window's operations at
    // construction; tests may put recording fakes in their place.
    struct PaneNavigation {
        std::function<void(EditorControl*, bool forward, int x, int y)> JumpClick;
        std::function<bool(EditorControl*, int position, QString& word, int& start)> WordAt;
        std::function<void(EditorControl*, const QString& word, int position, bool upward)> JumpHorizontalAt;
        std::function<bool(const QString& lineText, QString& file, int& line)> ParseReportLine;
    };
    PaneNavigation& Navigation() { return m_navigation; }
    // The operations the design-sources panel's events run, bound to the window's own at
    // construction; tests may put recording fakes in their place.
    struct DesignSourcesOperations {
        std::function<void(const QStringList&)> AddFilesToHierarchy, OnFilelistDropped, OnXdcDropped;
        std::function<void()> OnAddFilelistClick, OnDesignSourcesAddFiles, OnDesignSourcesAddFolder, RefreshHierarchy,
            OnClearHierarchyPanel, ToggleDesignSources;
        std::function<void(const FileSet*)> OnReloadFileSet, OnRemoveFileSet;
        std::function<void(const QString&)> OpenFileKeepPosition;
        std::function<void(const QString&, int)> OpenFileAndJump;
        std::function<void(const FileSet*, const QString&)> OnSetHierarchyTop;
        std::function<void(const QString&)> OnRemoveHierarchyFile, OnCloseFileFromTree, RunLintFile, GenInst,
            GenTestbench, FormatCode, GenXdcOrTemplate, ExportPortList;
        std::function<void(HierarchyNode*)> OnRemoveHierarchyTree, OnCloseAllChildrenFromTree, RunLintAll,
            BatchConvertToUtf8, ExportDesignDoc, OnExportFilelist;
        std::function<void(const QList<HierarchyNode*>&)> OnRemoveHierarchyMulti;
    };
    DesignSourcesOperations& DesignSourcesOps() { return m_designSourcesOps; }
    // The panel's callbacks.
    bool IsFileOpenInTabs(const QString& path) const;
    static bool IsVerilogPath(const QString& path);
    static bool IsPythonPath(const QString& path);

    // Handlers of later Parts, subscribed here and empty until those Parts land.
    void OnCharAdded(EditorControl* editor, const CharAddedEventArgs& e);
    void AutoCloseBracket(EditorControl* editor, char16_t ch);
    void OnAutoCSelection(EditorControl* editor, const AutoCSelectionEventArgs& e);
    bool TryInsertTemplateOnAutoCEnter(EditorControl* editor, const QString& entry);
    void OnLineBreakIndent(EditorControl* editor, const CharAddedEventArgs& e);
    void OnBeginEndDoubleClick(EditorControl* editor, const DoubleClickEventArgs& e);
    void InvalidateBeginEndCache();
    void UpdateCursorStatus();
    void UpdateFileTypeHint(bool force);
    void UpdateStatusFileName();
    void HighlightLeftActivation();
    void HighlightRightActivation();
    void RedetectLeftContent();
    void SchedulePreprocRefresh(EditorControl* editor);
    void QueueXdcHighlight(EditorControl* editor);
    // Document types and the highlighting choice of both panes (MainForm_DocType.cpp).
    DocTypeHighlighter* DocHighlighter();
    static QString DetectByExtension(const QString& path);
    static QString DetectByContent(const QString& text);
    // A null text means the tab's stored text.
    static bool IsVhdlTab(const TabInfo* tab, const QString& text = QString());
    QString GetFileTypeLabel();
    static void ClearMultiClickLineSelection(EditorControl* editor);
    void DoPreprocRefresh(EditorControl* editor);
    void RefreshPreprocForMgr(TabManager* mgr);
    void HighlightJson(EditorControl* editor);
    // The right pane's active document restyled by its type after an edit (JSON, VHDL, constraints).
    void RestyleRightDocument();
    void HighlightVhdl(EditorControl* editor);
    void BuildMinimap(EditorControl* editor);
    void BuildRightEditorMenu();
    void AttachRightColumnEditor();
    void BindDesignSourcesPanel();
    bool HandleRightTabClose(int index, const TabInfo& tab);
    // True when the right pane took the tab.
    bool EnterSplitMode(const TabInfo& tab);
    void MoveTabToLeft(const TabInfo& tab);
    void SaveAsTemplate(const TabInfo& tab);
    void SaveUserComponentCore(const QString& text, const QString& title);
    void ToggleLineComment();
    void BlockComment();
    void ToUpper();
    void ToLower();
    void Indent();
    void Unindent();
    void ShowFind();
    void GoToLine();
    // A template file's text at the left editor's caret.
    void InsertTemplate(const QString& path);
    void InsertDivider(EditorControl* editor, const QString& id);
    void SaveSelectionAsUserComponent(EditorControl* editor);
    void ApplyColumnSequence(EditorControl* editor, int mode);

    // Typing aids, template menus, right-click menus, find and go to line.
    void ApplyEditorCase(bool upper);
    void InsertBuiltinTemplate(const Templates::TemplateDefinition& t);
    void SetTemplatePath();
    void SetRightTemplatePath();
    // The folder's own "*.v" then "*.sv" files (ignoring case), sorted, at most max.
    static QStringList LoadTemplateFilesFromPath(const QString& folder, int max);
    void BuildTemplateSubMenu(QMenu* item, const QString& folder, const QString& caption,
                              const std::function<void()>& chooser);
    static QString ResolveAutoCWord(const QString& chosen, const QString& current);
    static bool ShouldHandleAutoCEnter(const QString& word, Templates::TemplateDefinition& t);
    static std::optional<Templates::TemplateDefinition> ResolveTemplateForAutoCEnter(const QString& word,
                                                                                    const QString& pending);
    const QString& PendingTemplatePrefix() const { return m_pendingTemplatePrefix; }
    // Applies the find window's search; the go-to-line dialog's OK (1-based line text).
    FindReplaceForm* FindForm() const { return m_findForm; }
    void ApplyGoToLineText(EditorControl* editor, const QString& text);
    EditorContextMenu* ContextMenu(const EditorControl* editor) const;

private:
    void BuildLeftPane();
    void BuildRightPane();
    void WireEditorEvents(EditorControl* editor);
    void WireTabManagers();
    std::shared_ptr<EditorActionMap> BuildActionMap(EditorControl* editor);
    void OnEditorUpdateUI(EditorControl* editor);
    void OnLeftTextChanged();
    void OnRightTextChanged();
    void OnLeftActiveTabChanged();
    void OnRightActiveTabChanged();
    void PostFirstVisibleLineRestore(TabManager* mgr);
    void ReplaceSourceFromRight();
    // Where the output's formatted text came from: a tab of either pane, or none.
    void NoteFormatSource(const std::shared_ptr<void>& document, const QString& path, const QString& name);
    std::pair<TabManager*, int> FindFormatSource() const;
    void CollapseRightPanel();
    void ResetTrackedSignalState();
    // The second window may record in the tab what it did; a const record goes as a copy.
    bool OpenInNewWindowFrom(TabInfo& tab);
    bool OpenInNewWindowFrom(const TabInfo& tab);
    friend class EditorPaneFilter;
    void OnEditorFocusIn(EditorControl* editor);
    // True when the press is taken and the editor must not see it.
    bool OnEditorMousePress(EditorControl* editor, QMouseEvent* e);
    void OnEditorMouseDoubleClick(EditorControl* editor, QMouseEvent* e);
    void OnEditorMouseMove(EditorControl* editor, QMouseEvent* e);
    void OnEditorMouseRelease(EditorControl* editor, QMouseEvent* e);
    // The external-change check of a pane, asked once the click or key that led to it is
    // complete: a box opened while a button is held takes its release, and the editor would go on
    // selecting.
    void QueueExternalCheck(TabManager* mgr);
    void RunExternalChecks();
    bool m_externalCheckLeft = false;
    bool m_externalCheckRight = false;
    bool m_externalCheckPosted = false;
    int m_externalCheckWaits = 0;

    EditorControl* m_leftEditor = nullptr;
    EditorControl* m_rightEditor = nullptr;
    QWidget* m_leftPane = nullptr;
    QWidget* m_rightPane = nullptr;
    DesignSourcesPanel* m_designSources = nullptr;
    TabInfo m_standInTab;  // the left document until the tab managers hold the documents
    TabManager* m_leftTabs = nullptr;   // owned by the window
    TabManager* m_rightTabs = nullptr;
    QLabel* m_treeToggle = nullptr;
    std::shared_ptr<EditorActionMap> m_leftActions;
    std::shared_ptr<EditorActionMap> m_rightActions;
    QStringList m_rightClickTemplateFiles;
    QString m_pendingTemplatePrefix;
    FindReplaceForm* m_findForm = nullptr;  // a child of the window, kept after closing
    // The editor that last had the keyboard: the one with the caret while a dialog has it.
    EditorControl* m_caretEditor = nullptr;
    EditorControl* CaretEditor() const;
    EditorContextMenu* m_leftMenu = nullptr;
    EditorContextMenu* m_rightMenu = nullptr;
    EditorMouseState m_mouse;
    PaneNavigation m_navigation;
    DocTypeHighlighter* m_docHighlighter = nullptr;  // a child of the window, made on first use
    DesignSourcesOperations m_designSourcesOps;
    // Moving documents between panes: the question about unsaved changes and its save (false:
    // the move is abandoned), and the tab that takes the record over in the other pane.
    bool SettleBeforeMove(TabInfo& tab);
    void AddMovedTab(TabManager* mgr, const TabInfo& from, bool isOutput);
    // Index of the record in the right pane: the record itself, else an equal one; -1 when gone.
    int FindRightRecord(const TabInfo& tab) const;

public:
    // --- files
    void NewFile();
    void OpenFile();
    void OpenOrSwitchFile(const QString& path);
    void OpenFileKeepPosition(const QString& path);
    void OpenFileAndJump(const QString& path, int line);
    // OpenFileAndJump to the name of the module whose head opens the line.
    void OpenFileAtModule(const QString& path, int line);
    void UpdateSaveButtonColors();
    void SaveFile();
    void SaveFileAs();
    void SaveAll();
    // Steps of SaveAll. SaveTabData throws FileError when the write fails.
    bool SaveTabData(TabInfo* tab, TabManager* mgr, int index);
    bool TrySave(TabInfo* tab, TabManager* mgr, int index, int& saved, int& failed, QStringList& failedNames);
    // Virtual so tests can count the calls.
    virtual bool ConfirmExit();
    bool SaveSingleTab(TabInfo* tab);
    void ConvertCurrentFileToUtf8();
    void BatchConvertToUtf8(HierarchyNode* node);
    bool IsInConvertSet(const QString& path) const;
    void ReloadActiveTabOf(const QStringList& paths, TabManager* mgr, EditorControl* editor);

    void LoadConfig();
    virtual void SaveConfig();
    void SetFont(const QString& name);
    void SetFontSize(int size);
    void UpdateFontChecks();
    void UpdateVendorChecks();
    void RefreshIverilogPathMenu();
    void RefreshPythonPathMenu();
    void RefreshFlake8PathMenu();
    void SetIverilogPath();
    void SetPythonPath();
    void SetFlake8Path();
    void ResetPythonPath();
    void ResetFlake8Path();
    // Stores a tool path (empty: the default command), hands it to its runner, reports, refreshes
    // the tool's menu and saves the settings.
    void StoreToolPath(QString& stored, const QString& path, const std::function<void()>& apply,
                       const QString& status, void (MainForm::*refreshMenu)());
    void RebuildRecentFilesMenu();
    FileService& Files();
    QString ConfigIverilogPath() const;
    bool ConfigImplicitNetCheck() const;
    const QStringList& RecentFiles() const { return m_recentFiles; }
    int ScrollLines() const { return m_scrollLines; }
    const QString& TemplatePath() const { return m_templatePath; }
    const std::optional<QString>& TemplatePathRight() const { return m_templatePathRight; }
    const QString& CommentFontName() const { return m_commentFont; }
    bool CommentItalic() const { return m_commentItalic; }
    const QString& PythonPathSetting() const { return m_pythonPath; }
    const QString& Flake8PathSetting() const { return m_flake8Path; }
    void InvalidateEncodingCache(const QString& path);

    // Menu items and buttons the file commands refresh; the menu and tool-bar builders set them.
    // Each refresh does nothing while its item is missing.
    struct FilesUi {
        QMenu* recent = nullptr;       // "最近打开的文件"
        QMenu* vendor = nullptr;       // constraint vendors; each action's data() is its XdcVendor value
        QMenu* device = nullptr;       // "FPGA器件"
        QMenu* editorFont = nullptr;
        QMenu* commentFont = nullptr;
        QMenu* fontSize = nullptr;
        QMenu* iverilogPath = nullptr;
        QMenu* pythonPath = nullptr;
        QMenu* flake8Path = nullptr;
        QMenu* menuTemplatePath = nullptr;   // "菜单模板路径"
        QMenu* rightTemplatePath = nullptr;  // "右键模板路径"
        QWidget* saveButton = nullptr;
        QWidget* saveAllButton = nullptr;
    } m_filesUi;

private:
    TabManager* FilesLeftTabs() const;
    TabManager* FilesRightTabs() const;
    bool SaveActiveOf(TabManager* mgr);
    // Save As onto a file another tab holds: asks whether that tab's text is replaced; the tab,
    // or null when the file is open nowhere else. False when the answer keeps both.
    bool ConfirmReplaceHolder(const TabInfo* source, const QString& target, TabManager*& holderMgr, int& holder);
    // A tab showing a file a conversion rewrites, with the file's stamp before it.
    struct ConvertedTab {
        TabManager* mgr = nullptr;
        TabInfo* tab = nullptr;
        DocumentStamp before;
    };
    std::vector<ConvertedTab> TabsReading(const QStringList& paths);
    void RecordConvertedStamps(const std::vector<ConvertedTab>& tabs);
    void ReloadActiveFromDisk(TabManager* mgr, EditorControl* editor);
    void ShowSaveFailure(const QString& message);

    // Live settings held by this window (the others live in the services that use them).
    QString m_templatePath = QStringLiteral("");
    std::optional<QString> m_templatePathRight;
    QString m_editorFontName = QStringLiteral("Courier New");  // as given, never the resolved fallback
    QString m_iverilogPath = QStringLiteral("");
    QString m_pythonPath = QStringLiteral("");
    QString m_flake8Path = QStringLiteral("");
    bool m_implicitNetCheck = true;
    int m_scrollLines = 3;
    QStringList m_recentFiles;
    std::shared_ptr<FileService> m_files;  // shared_ptr: the window's other files need not see the type

public:
    // --- keys
    // True when the window consumed the key.
    bool ProcessCmdKey(QKeyEvent* event);
    // Consume: the window runs the key's step; Pass: the focused control gets the key with no
    // menu shortcut; Default: menu shortcuts, then the control.
    enum class KeyOutcome { Default, Consume, Pass };
    // The outcome of a key in the present state, and (for Consume) the step to run. No effect.
    KeyOutcome MatchKey(const QKeyEvent* event, std::function<void()>* step);
    // On ShortcutOverride: true (accepted) when no shortcut may take the key.
    bool ProcessShortcutOverride(QKeyEvent* event);
    // The left editor when it has the focus, else the right one when it has it, else null.
    EditorControl* KeyFocusEditor() const;
    // Backspace and Enter of the dispatch on one editor, run only when asked.
    KeyOutcome SmartBackspace(EditorControl* editor, bool run);
    // False when the key goes on to the control.
    bool SmartEnter(EditorControl* editor, bool run);
    // Operations of later builds that keys call; until then they report or fall back.
    void MoveLines(int direction);
    void DuplicateLines(bool above);
    void SmartHome();
    void TriggerAutoC(EditorControl* editor, int wordLength);
    // The word the completion list completes: the one before the caret, or with several carets
    // the common beginning of theirs.
    static QString AutoCTypedWord(EditorControl* editor);
    QString ComputeEnterIndent(EditorControl* editor, int position, int line);
    void NextTrackedSignal();
    // The menu template folder's files (Insert menu, Alt+1 to Alt+5).
    const QStringList& MenuTemplateFiles() const { return m_menuTemplateFiles; }
    void SetMenuTemplateFiles(const QStringList& files) { m_menuTemplateFiles = files; }
    // Suppress-indent: set while a line move or duplicate inserts text.
    bool SuppressIndent() const { return m_suppressIndent; }
    void SetSuppressIndent(bool on) { m_suppressIndent = on; }
    // Whether the comparison is on; bound to the comparison service, replaceable by tests.
    std::function<bool()> CompareMode;

private:
    QStringList m_menuTemplateFiles;
    bool m_suppressIndent = false;

public:
    // --- menus and tool bar
    void BuildMenuBar();
    void ApplyMenuFont();
    void BuildToolBar();
    void ApplyToolBarRenderer();
    void UpdateCommentItalicCheck();
    // The View menu's design-sources check and the tree toggle label ("◀" shown, "▶" hidden).
    void UpdateDesignSourcesToggle(bool visible);
    void ShowAbout();
    void ShowTreeWidthDialog();
    // The width dialog's OK: a width of 100..800 is taken, anything else warns.
    void ApplyTreeWidthText(const QString& text);
    // Every menu item, tool-bar button and command key runs a command by id; tests may replace
    // one to count its calls. The argument is the item's value (font, size, vendor, lines).
    using Command = std::function<void(const QVariant& arg)>;
    void SetCommand(const QString& id, Command command);
    void RunCommand(const QString& id, const QVariant& arg = {});
    QMenuBar* MenuBar() const { return m_menuBar; }
    QToolBar* ToolBar() const { return m_toolBar; }
    bool WordWrapOn() const { return m_wordWrap; }
    bool IndentGuidesOn() const { return m_indentGuides; }
    bool WhitespaceShown() const { return m_whitespaceShown; }
    bool MinimapShown() const { return m_minimapShown; }
    MiniMap* Minimap() const { return m_minimap; }
    bool DarkFlag() const { return m_dark; }
    // Stand-ins of commands built later; each reports that it is not built yet.
    void FindNext();
    void FindPrev();
    void ShowColorConfig();
    void ShowThemeConfig();
    void RegisterRightClick();
    void OpenManual();
    void SetMinimapVisible(bool visible);
    void RefreshInsertMenu(QMenu* menu);
    void RefreshTemplatePathMenu(QMenu* menu);
    void RefreshRightTemplatePathMenu(QMenu* menu);

private:
    void BindCommands();
    QMenu* AddTopMenu(const QString& caption);
    QAction* AddCommandItem(QMenu* menu, const QString& caption, const QString& keyText, const QString& id,
                            const QVariant& arg = {}, bool realShortcut = false);
    void BuildFileMenu();
    void BuildEditMenu();
    void BuildInsertMenu();
    void BuildToolsMenu();
    void BuildViewMenu();
    void BuildSettingsMenu();
    void BuildHelpMenu();
    ToolButton* AddToolButton(const QString& text, const QString& hover, const QString& id,
                                    const QColor& colour = {}, const QString& tag = {});
    QHash<QString, Command> m_commands;
    bool m_wordWrap = false;
    bool m_indentGuides = true;
    bool m_whitespaceShown = false;
    bool m_minimapShown = false;
    MiniMap* m_minimap = nullptr;  // the left editor's, a child of the window
    QAction* m_designSourcesItem = nullptr;
    QAction* m_commentItalicItem = nullptr;
    QAction* m_implicitNetItem = nullptr;
    QMenu* m_wheelMenu = nullptr;
    ToolButton* m_diffButton = nullptr;
    ToolButton* m_prevDiffButton = nullptr;
    ToolButton* m_nextDiffButton = nullptr;
    ToolButton* m_rightToggleButton = nullptr;
    int m_themeToken = 0;

public:
    // --- drag and drop
    void OnDragEnter(QDragEnterEvent* event);
    void OnDragOver(QDragMoveEvent* event);
    void OnDragDrop(QDropEvent* event);
    // Carries out a classified file drop: project files, file sets, tabs.
    void HandleDropPaths(const DropRouter::DropResult& result);
    // Appends "[HH:mm:ss.zzz] message" to the drop log; failures are ignored.
    void DropDebug(const QString& message);
    static QString JoinPaths(const std::optional<QStringList>& paths);
    static QString DropLogPath();
    // What a file drop reaches: the design-sources panel and the project. Bound to the panel and
    // the window's handlers; tests may replace them.
    struct DropTargets {
        std::function<bool(const QStringList& paths, const QPoint& panelPoint)> AcceptsDrop;
        std::function<bool(const QStringList& paths, const QPoint& panelPoint)> HandleDrop;
        std::function<void(const QStringList& paths)> AddFilesToHierarchy;
        std::function<void(const QStringList& paths)> OnFilelistDropped;
    };
    DropTargets& Drops();

private:
    // The file branches of the drag handlers: true when the drag carries local files.
    bool FileDragEnter(QDragEnterEvent* event);
    bool FileDragOver(QDragMoveEvent* event);
    bool FileDrop(QDropEvent* event);
    bool AcceptFileDrag(QDragMoveEvent* event);
    // A file drag over a child widget of the window goes to the window's handlers.
    bool FileDragFromChild(QObject* watched, QEvent* event);
    // True, with the point in panel coordinates, over the shown design-sources panel.
    bool OverDesignSources(const QPoint& windowPoint, QPoint* panelPoint) const;
    DropTargets m_drops;

private:
    // Tab drags over the window; true when the event carried one.
    bool TabDragEnter(QDragEnterEvent* event);
    bool TabDragOver(QDragMoveEvent* event);
    bool TabDrop(QDropEvent* event);

public:
    // --- theme and highlighting
    void ApplyCommentItalic();
    void ApplyCommentFont();
    void SubscribeThemeChanged();
    void ApplyTitleBarColors();
    void ApplyFirstRunTheme();
    void ApplyPanelBackground();
    // Re-applies the live theme colours to every themed element of the window.
    void OnThemeChanged();
    void RefreshPaneBg(QWidget* pane);
    // The highlighting set-up of both editors, built in construction step 8.
    std::unique_ptr<class HighlightConfig> m_highlight;

private:
    int m_themeChangedToken = 0;
    // Re-applies the report colouring of the output tab's current text; empty for plain output.
    std::function<void()> m_outputColouring;

public:
    // --- editing aids
    void BuildEditorActions();
    void AttachColumnEditor();
    // The window's side of a pane's column editor.
    ColumnEditor::Host ColumnEditorHost();
    void BuildLeftEditorMenu();
    class EditorActions* Editing() const { return m_editorActions.get(); }

    // The column-sequence applier of the editor's pane; null for other editors.
    ColumnSequenceApplier* ColumnApplier(const EditorControl* editor) const;
    // The case change of a column selection: false (nothing done) when the editor holds none.
    bool TryColumnCase(EditorControl* editor, bool upper);

Q_SIGNALS:
    // A key the command-key dispatch declined; a handler accepts the event to consume it.
    void KeyDown(QKeyEvent* event);

private:
    std::shared_ptr<class EditorActions> m_editorActions;
    // Raises KeyDown; true when a handler consumed the key.
    bool RaiseKeyDown(QKeyEvent* event);
    ColumnEditor* m_leftColumnEditor = nullptr;   // children of their editors
    ColumnEditor* m_rightColumnEditor = nullptr;
    std::shared_ptr<ColumnSequenceApplier> m_leftColumnApplier;
    std::shared_ptr<ColumnSequenceApplier> m_rightColumnApplier;

public:
    // --- tools
    void RunLint();
    // The quick lint of a saved file's text, given as UTF-8 and decoded on the worker.
    void RunAsyncLint(const QString& path, const QByteArray& utf8);
    // After a save: the quick lint of the editor's text, or, for a text above kQuickLintMaxBytes,
    // a note in the status that it was left to F5.
    void LintAfterSave(const QString& path, Sci* editor);
    static constexpr qsizetype kQuickLintMaxBytes = qsizetype(4) << 20;
    void RunLintFile(const QString& path);
    void RunLintAll(HierarchyNode* node);
    // F5 on a Python document: the Python linter's report.
    void RunPythonLint();
    // (parsed, file, 1-based line) of a lint report line.
    bool TryParseLintNav(const QString& lineText, QString& file, int& line) const;
    // Colours the output pane as a lint report; the flags choose the header title's colour.
    void ApplyLintHighlighting(bool hasErrors, bool hasWarnings);
    void ApplyDeviceCheckHighlighting();
    void GenInst(const std::optional<QString>& path);
    void GenTestbench(const std::optional<QString>& path, bool toOutputPane);
    void FormatCode(const std::optional<QString>& path);
    void GenXdcOrTemplate(const std::optional<QString>& path);
    void CheckVerilogXdc();
    void DiffCompare();
    // Ends a running comparison before a document is saved, switched, closed or moved.
    void EndComparison();
    void RefreshDeviceMenu(QMenu* deviceMenu);
    // The device pin check of the pane's active constraint tab, reported in the output pane.
    void CheckFpgaDevice(TabManager* tabs);
    // A path the editor styles as constraint text (DocType's constraint extensions).
    static bool IsConstraintFile(const QString& path);
    // Non-blank text with constraint commands or properties and no module header.
    static bool LooksLikeConstraint(const QString& text);
    void RadixConvert();
    void MathCalcExpr();
    void ShowCalcForm();

    LintService* Lint() const { return m_lint.get(); }
    Korrins* QuickCommands() const { return m_korrins.get(); }
    DiffService* Diff() const { return m_diff.get(); }
    // Makes the calculator window; tests replace it. An empty factory restores the real window.
    using CalcFormFactory = std::function<CalcForm*(QWidget* owner)>;
    void SetCalcFormFactory(CalcFormFactory factory);
    CalcForm* CalcWindow() const;

    // Whether an F8 is formatting on its worker; a second one meanwhile is refused.
    bool FormatBusy() const { return m_formatBusy; }

    // Full lints: each takes the next number on this thread; only the latest one's result is shown.
    int NextFullLintTicket() { return ++m_fullLintTicket; }
    bool IsLatestFullLint(int ticket) const { return ticket == m_fullLintTicket; }
    // The names of the last project report and their full paths, for the report's navigation.
    QHash<QString, QString>* LintFileMap() { return &m_lintReportFiles; }
    // The document a report in the output tab was made for: its lines without a file name lead
    // there. A saved document by its path; any document by its tab while that is open.
    struct ReportDocument {
        QString Path;
        TabManager* Pane = nullptr;
        const TabInfo* Tab = nullptr;
    };
    // Putting text into the output tab forgets the document; a report sets it after its text.
    void SetReportDocument(std::optional<ReportDocument> document) { m_reportDocument = std::move(document); }
    // The active document as a report's document.
    ReportDocument ActiveReportDocument() const;
    // The output tab's double-click: navigates from the caret line.
    void OnOutputDoubleClick();
    // The status of a quick lint's counts; empty when the status stays as it is.
    static QString QuickLintStatusText(int errors, int warnings);
    // The status text and colour of a full lint's result.
    static std::pair<QString, QColor> FullLintStatus(const LintResult& result);

private:
    CalcFormFactory m_makeCalcForm;
    QPointer<CalcForm> m_calcForm;
    int m_fullLintTicket = 0;
    bool m_formatBusy = false;
    std::optional<std::stop_source> m_quickLintCancel;  // of the most recent quick lint
    QString m_quickLintStatus;  // the counts a quick lint last put up
    std::shared_ptr<LintService> m_lint;  // shared with the lint workers still running
    std::unique_ptr<Korrins> m_korrins;
    std::unique_ptr<DiffService> m_diff;
    QHash<QString, QString> m_lintReportFiles;  // name as printed in a project report -> full path
    std::optional<ReportDocument> m_reportDocument;

public:
    // --- project
    void LoadDesignSourcesConfig();
    void SaveDesignSourcesConfig();
    void RefreshHierarchy();
    void CheckHierarchyFileChanges();
    void AddFilesToHierarchy(const QStringList& paths);
    void OnFilelistDropped(const QStringList& paths);
    void OnAddFilelistClick();
    void OnXdcDropped(const QStringList& paths);
    void OnReloadFileSet(const FileSet* fileSet);
    void OnRemoveFileSet(const FileSet* fileSet);
    void OnDesignSourcesAddFiles();
    void OnDesignSourcesAddFolder();
    void OnSetHierarchyTop(const FileSet* fileSet, const QString& moduleName);
    void OnRemoveHierarchyFile(const QString& path);
    void OnRemoveHierarchyTree(HierarchyNode* node);
    void OnRemoveHierarchyMulti(const QList<HierarchyNode*>& nodes);
    void OnClearHierarchyPanel();
    void OnCloseFileFromTree(const QString& path);
    void OnCloseAllChildrenFromTree(HierarchyNode* node);
    void OnExportFilelist(HierarchyNode* node);
    void ClearJumpSourceSelection();
    void TrackSignal(EditorControl* editor);
    // Caret updates track the word once the caret has rested for kTrackDelayMs.
    void ScheduleTrackSignal(EditorControl* editor);
    // Runs the tracking a caret move left pending, before a command that needs its result.
    void FlushTrackSignal();
    static constexpr int kTrackDelayMs = 80;
    static constexpr int kExternalCheckRetryMs = 50;
    static constexpr int kExternalCheckMaxWaits = 40;
    void JumpSignalFind(bool upward);
    void OnJumpClick(EditorControl* editor, bool forward, int x, int y);
    // (word, start position, found) of the identifier at a byte position.
    bool ExtractWordAt(EditorControl* editor, int position, QString& word, int& start) const;
    // The word at the last right-click point, if any.
    bool GetWordAtClick(EditorControl* editor, QString& word, int& start) const;
    void JumpToDefinition(const QString& word, const QString& path, const QString& text, EditorControl* editor,
                          bool forward);
    // Shows the file at a 1-based line with the word boxed; false when the file could not be shown.
    bool JumpToFile(const QString& path, int line, const QString& word);
    void HighlightWordInLine(EditorControl* editor, int line, const QString& word);
    void JumpHorizontalAt(EditorControl* editor, const QString& word, int position, bool upward);
    void ClearJumpHighlight(EditorControl* editor);
    void JumpToDefinitionMenu(EditorControl* editor);
    void JumpForwardMenu(EditorControl* editor);
    void JumpBackwardMenu(EditorControl* editor);
    void JumpHorizontal(EditorControl* editor);
    // An enabler of the right-click jumps up (forward) or down.
    bool HasHierarchyJump(EditorControl* editor, bool forward) const;
    bool HasParentForCurrent(EditorControl* editor) const;
    bool HasChildForCurrent(EditorControl* editor) const;
    bool HorizontalAvailable(EditorControl* editor) const;
    bool DefinitionAvailable(EditorControl* editor) const;
    void ExportDesignDoc();
    void ExportDesignDoc(HierarchyNode* node);
    void ExportPortList(const std::optional<QString>& path);
    // The result navigation uses for a file: its displayed group's, else the only group's.
    std::shared_ptr<const HierarchyResult> CurrentResultFor(const QString& path) const;
    // Takes the paths out of the set of the displayed group holding each, else out of the direct
    // files; the number of entries removed.
    int RemovePathsFromHierarchy(const QStringList& paths);
    // The background build of the project, made on first use.
    HierarchyRefresh* HierarchyRefresher();
    const QStringList& ProjectFiles() const { return m_project.Files; }
    const QList<FileSet>& FileSets() const { return m_project.Sets; }
    const QString& GlobalTop() const { return m_project.Top; }
    const QString& ProjectRoot() const { return m_projectRoot; }
    const DesignSourcesConfig& SourcesConfig() const { return m_designSourcesConfig; }
    // Caret word tracking (MainForm_Navigation.cpp).
    void ClearSignalHighlights(EditorControl* editor);
    // The declaration patterns for the word; with `caseSensitive` the word matches only as spelled.
    void EnsureSigRegex(const QString& word, bool caseSensitive = false);
    QString ParseSignalInfo(const QString& text, const QString& word, bool caseSensitive = false);
    // The same summary from the document's bytes, the patterns run on the lines around the
    // word's occurrences (WordOccurrences::Result::All) only.
    QString ParseSignalInfo(const DocBytes& doc, const std::vector<std::pair<qsizetype, qsizetype>>& all,
                            const QString& word, bool caseSensitive);
    static int ParseBitWidth(const QString& range);
    // The design panel's tracking of the word; a large saved file is read off the window's thread.
    void TrackSignalCrossFile(const QString& word, int count);
    void UpdateCrossFileStatus(const QString& word, int count, const QList<SignalTracker::TrackResult>& results);
    // The design-sources tree's signal marks.
    void ClearTreeSignalMarks();
    void SetMainStatus(const QString& text, const QColor& colour);

private:
    DesignProject m_project;
    DesignSourcesConfig m_designSourcesConfig;
    QString m_projectRoot;  // the folder whose design-sources file is read and written
    HierarchyRefresh* m_hierarchyRefresh = nullptr;
    // RefreshHierarchy with its failure in the status line.
    void RefreshGuarded();
    // Closes the file's tab in the left pane, else the right one; false when none was closed.
    bool CloseTabOfFile(const QString& path);
    QString m_trackedSignal;
    // Raised by each cross-file tracking request and by clearing the marks: an older request does
    // not start, a running one stops at its next check and older results are dropped. Read by the
    // tracking task.
    std::shared_ptr<std::atomic<std::uint64_t>> m_crossFileGeneration = std::make_shared<std::atomic<std::uint64_t>>(0);
    bool m_crossFileRunning = false;
    // Starts the newest cross-file tracking waiting for the running one.
    std::function<void()> m_crossFileNext;
    void StartNextCrossFile();
    QList<int> m_trackedPositions;
    int m_trackedIndex = -1;
    bool m_jumpInProgress = false;
    int m_lastCaretPos = -1;
    QTimer* m_trackTimer = nullptr;
    bool m_trackLeftPending = false;
    bool m_trackRightPending = false;
    QString m_rightTrackedSignal;
    QString m_sigRegexWord;
    bool m_sigRegexExact = false;
    QRegularExpression m_sigPortRe, m_sigNetRe, m_sigParamRe;
    // The summary from the first match of each pattern in turn, as `first` finds it.
    QString SummariseDeclaration(const std::function<QRegularExpressionMatch(const QRegularExpression&)>& first);
};

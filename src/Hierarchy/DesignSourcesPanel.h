#pragma once

#include "Hierarchy/FileSet.h"
#include "Hierarchy/FileSetGroup.h"
#include "Hierarchy/HierarchyNode.h"
#include "Hierarchy/SignalTracker.h"

#include <QColor>
#include <QHash>
#include <QIcon>
#include <QLabel>
#include <QLineF>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTreeWidget>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QMenu;

// The project tree: double-clicks never expand or collapse, Shift+wheel scrolls sideways.
class TreeViewEx : public QTreeWidget {
    Q_OBJECT
public:
    explicit TreeViewEx(QWidget* parent = nullptr);

protected:
    void wheelEvent(QWheelEvent* event) override;
};

// The project tree beside the left pane. It knows nothing of the main window: it raises events
// and asks the callbacks the window assigns after construction.
class DesignSourcesPanel : public QWidget {
    Q_OBJECT
public:
    explicit DesignSourcesPanel(QWidget* parent = nullptr);
    ~DesignSourcesPanel() override;

    // A label the mouse passes through to the tree beneath.
    class MousePassthroughLabel : public QLabel {
    public:
        explicit MousePassthroughLabel(QWidget* parent = nullptr);
    };

    // Rebuilds every item from the groups: filelist groups first, then the directly added files.
    void DisplayFileSets(const QList<FileSetGroup>& groups);
    void ClearTree();
    // The first group, in display order (filelist groups, then the directly added files), with a
    // result that holds the file; null for none.
    const FileSetGroup* FindGroupForFile(const QString& path) const;
    static bool IsFileUnderNode(const HierarchyNode* node, const QString& path);
    // The displayed group whose result holds this very node; null for none (a constraint node).
    const FileSetGroup* GroupHoldingNode(const HierarchyNode* node) const;
    // The result of the only displayed group; null unless exactly one is displayed.
    std::shared_ptr<const HierarchyResult> SingleResult() const { return m_singleResult; }
    const QList<FileSetGroup>& DisplayedGroups() const { return m_groups; }
    // 9..12 points; other sizes are ignored.
    void SetTreeFontSize(int size);
    // When on, undefined modules get no items (they still count).
    bool HideUndefined() const { return m_hideUndefined; }
    void SetHideUndefined(bool on) { m_hideUndefined = on; }
    void ApplyUndefinedNodesVisibility();

    static QString FormatNodeLabel(const HierarchyNode& node, const HierarchyResult* result);
    static QColor StateColorForNode(const HierarchyNode& node, const QColor& fallback, bool nonUtf8);

    TreeViewEx* Tree() const { return m_tree; }
    QLabel* Header() const { return m_header; }
    QLabel* CloseButton() const { return m_close; }
    QLabel* Hint() const { return m_hint; }
    // The node of an item, null for a group item or none.
    static HierarchyNode* NodeOf(const QTreeWidgetItem* item);
    // "top", "subtop", "normal" or "knownExternal"; empty for a group item.
    static QString IconKeyOf(const QTreeWidgetItem* item);
    // The group of a group item, null otherwise.
    const FileSetGroup* GroupOf(const QTreeWidgetItem* item) const;
    // Items of a file, in creation order (normalised path).
    QList<QTreeWidgetItem*> ItemsForFile(const QString& path) const;
    bool IsNonUtf8(const QString& path) const;
    const QString& LinkedFile() const { return m_linked; }
    // The menu shown now, closed before a rebuild frees the nodes.
    void SetOpenMenu(QMenu* menu);
    QMenu* OpenMenu() const { return m_openMenu; }

    // Opens what a node stands for, or says in the status line why it cannot.
    void ActivateNode(const HierarchyNode* node, bool keepPosition);
    // The four context menus, not yet shown; the panel deletes them once closed.
    QMenu* BuildGroupMenu(QTreeWidgetItem* item);
    QMenu* BuildNodeMenu(QTreeWidgetItem* item);
    QMenu* BuildMultiMenu();
    QMenu* BuildBlankMenu();
    // Whether some displayed tree holds an undefined module.
    bool HasUndefinedModule() const;
    const QList<QTreeWidgetItem*>& SelectionSet() const { return m_selection; }
    QTreeWidgetItem* SelectionAnchor() const { return m_anchor; }

    static bool IsFilelistFile(const QString& path);
    // Whether the tree takes a drag of these files at a point of the panel: some path is an
    // existing folder, or an existing HDL, filelist or constraint file (anywhere on the panel).
    bool AcceptsDrop(const QStringList& paths, const QPoint& position) const;
    // A drop on the tree: sorts the paths into filelists, HDL and constraint files (at most 500 of
    // those) and raises their events; true when it raised one (the window then only logs it).
    bool HandleDrop(const QStringList& paths, const QPoint& position);

    std::function<bool(const QString&)> OpenFileTest;
    std::function<bool(const QString&)> VerilogFileTest;
    std::function<bool(const QString&)> PythonFileTest;
    std::function<void(const QString&)> StatusSink;

    void RefreshColors();
    // Marks the nodes of that file as linked to the active tab; none clears the marks.
    void HighlightNodeByFile(const std::optional<QString>& path);
    HierarchyNode* SelectedNode() const;
    // Appends the node's path and, depth first, those below it; each path once, empty ones skipped.
    static void CollectFiles(const HierarchyNode* node, QStringList& list);
    void NotifyFilesConverted(const QStringList& paths);

    // Signal-tracking marks of the tree items.
    struct SignalMark {
        QColor Color;
        QString Direction;  // empty for none
        int Count = 0;      // 0: no count text
        bool Driver = false;
        bool TopInput = false;
        bool CurrentFileInput = false;
        bool NoDirection = false;
        bool DrivenWithoutDirection = false;
        bool Aliased = false;  // the file's result is aliased
    };
    // The files of the module tree that holds the path: its root's file and those below it.
    QStringList GetRelatedFiles(const QString& path) const;
    // Replaces all marks by those of the results; `currentFile` is the active editor's file.
    void SetSignalTracking(const QString& signal, const QList<SignalTracker::TrackResult>& results,
                           const QString& currentFile);
    void ClearSignalTracking();
    const QString& TrackedSignal() const { return m_trackedSignal; }
    // The first result of a file (any spelling of its path); null for none.
    const SignalTracker::TrackResult* TrackedResultFor(const QString& path) const;
    // Null for an unmarked item.
    const SignalMark* MarkOf(const QTreeWidgetItem* item) const;
    const QList<QTreeWidgetItem*>& MarkedItems() const { return m_markedItems; }
    static QColor GetSignalMarkerColor(bool multiple, const QString& direction, bool aliased, bool driver,
                                       bool aliasedDriver);
    // The line segments of a direction's arrow from its origin; none for an unknown direction.
    static QList<QLineF> ArrowSegments(const QString& direction, const QPointF& origin);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class ItemDelegate;
    friend class ItemDelegate;
    int AppendGroupContents(const FileSetGroup& group, QTreeWidgetItem* parent, QList<QTreeWidgetItem*>& top);
    QTreeWidgetItem* CreateTreeNode(const HierarchyNode& node, const HierarchyResult* result);
    HierarchyNode* CreateXdcNode(const QString& path, NodeStatus status);
    void AddItem(QTreeWidgetItem* item, QTreeWidgetItem* parent, QList<QTreeWidgetItem*>& top);
    QString NormCached(const QString& path);
    void UpdateAllNodeColors();
    // Measured once per text (and font); emptied when the font or the theme changes.
    int TextWidth(const QString& text, bool bold);
    void FitColumnWidth();
    void UpdateHint();
    void CloseOpenMenu();
    void ClearSelectionSet();
    QTreeWidgetItem* ItemOnRow(const QPoint& pos) const;
    void OnLeftButtonDown(const QPoint& pos, Qt::KeyboardModifiers mods);
    void OnRightButtonUp(const QPoint& pos);
    void OnItemDoubleClicked(QTreeWidgetItem* item);
    void ShowMenu(QMenu* menu, const QPoint& globalPos);
    QMenu* NewMenu();
    // A menu item whose pick runs once the menu has finished with its click, while the tree it was
    // built over is still shown.
    QAction* AddPick(QMenu* menu, const QString& caption, std::function<void()> pick);
    void AddSharedItems(QMenu* menu, bool instanceSwitch);
    void Redisplay();
    QList<QTreeWidgetItem*> PreOrderItems() const;

    QLabel* m_header = nullptr;
    QLabel* m_close = nullptr;
    QWidget* m_host = nullptr;
    TreeViewEx* m_tree = nullptr;
    MousePassthroughLabel* m_hint = nullptr;
    QIcon m_icons[4];  // top, subtop, normal, knownExternal
    QList<FileSetGroup> m_groups;
    std::shared_ptr<const HierarchyResult> m_singleResult;
    std::vector<std::unique_ptr<HierarchyNode>> m_xdcNodes;  // constraint nodes of the shown groups
    QHash<QString, QList<QTreeWidgetItem*>> m_itemIndex;
    QSet<QString> m_nonUtf8;
    QHash<QString, QString> m_normCache;  // for one rebuild
    QHash<QString, int> m_textWidths;
    QHash<QString, int> m_boldWidths;
    QString m_linked;
    bool m_hideUndefined = false;
    QMenu* m_openMenu = nullptr;
    quint64 m_displays = 0;  // trees shown so far: a rebuild or a clear frees the nodes of the one before
    QList<QTreeWidgetItem*> m_selection;
    QTreeWidgetItem* m_anchor = nullptr;
    // Signal tracking.
    void ClearLastMarkers();
    void ApplyMarksFromResults();
    bool IsGroupRoot(const HierarchyNode* node) const;
    QString m_trackedSignal;
    bool m_signalTracked = false;
    QStringList m_resultOrder;  // lower-cased normalised paths, insertion order
    QHash<QString, SignalTracker::TrackResult> m_resultsByFile;
    QHash<const QTreeWidgetItem*, SignalMark> m_marks;
    QList<QTreeWidgetItem*> m_markedItems;
    QSet<QString> m_multiDriverFiles;  // lower-cased normalised paths

Q_SIGNALS:
    void FilesDropped(const QStringList& paths);
    void FilelistDropped(const QStringList& paths);
    void AddFilelistClicked();
    void XdcDropped(const QStringList& paths);
    void ReloadFileSetRequested(const FileSet* fileSet);
    void RemoveFileSetRequested(const FileSet* fileSet);
    void NodeActivated(const QString& file, int line, bool keepPosition);
    void AddFilesClicked();
    void AddFolderClicked();
    void RefreshClicked();
    void SetTopRequested(const FileSet* fileSet, const QString& moduleName);
    void RemoveFileRequested(const QString& path);
    void RemoveTreeRequested(HierarchyNode* node);
    void RemoveFilesRequested(const QList<HierarchyNode*>& nodes);
    void ClearPanelRequested();
    void CloseFileRequested(const QString& path);
    void CloseAllChildrenRequested(HierarchyNode* node);
    void ClosePanelRequested();
    void LintFileRequested(const QString& path);
    void LintAllRequested(HierarchyNode* node);
    void BatchConvertRequested(HierarchyNode* node);
    void GenInstRequested(const QString& path);
    void GenTestbenchRequested(const QString& path);
    void FormatCodeRequested(const QString& path);
    void GenXdcRequested(const QString& path);
    void ExportDocRequested(HierarchyNode* node);
    void ExportPortListRequested(const QString& path);
    void ExportFilelistRequested(HierarchyNode* node);
};

#pragma once

#include "Hierarchy/FileSet.h"
#include "Hierarchy/HierarchyNode.h"

#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

// The project tree beside the left pane. It knows nothing of the main window: it raises events
// and asks the callbacks the window assigns after construction.
class DesignSourcesPanel : public QWidget {
    Q_OBJECT
public:
    explicit DesignSourcesPanel(QWidget* parent = nullptr);

    std::function<bool(const QString&)> OpenFileTest;
    std::function<bool(const QString&)> VerilogFileTest;
    std::function<bool(const QString&)> PythonFileTest;
    std::function<void(const QString&)> StatusSink;

    void RefreshColors();
    // Marks the nodes of that file as linked to the active tab; none clears the marks.
    void HighlightNodeByFile(const std::optional<QString>& path);
    HierarchyNode* SelectedNode() const { return nullptr; }
    // Appends the node's path and, depth first, those below it; each path once, empty ones skipped.
    static void CollectFiles(const HierarchyNode* node, QStringList& list);
    void NotifyFilesConverted(const QStringList& paths);
    // Whether the tree takes a drag of these files at a point of the panel.
    bool AcceptsDrop(const QStringList& paths, const QPoint& position) const;
    // A drop on the tree: true when the panel handled it itself (the window then only logs it).
    bool HandleDrop(const QStringList& paths, const QPoint& position);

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

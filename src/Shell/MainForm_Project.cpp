// Design sources and hierarchy commands of the window.
#include "Shell/MainForm.h"

void MainForm::LoadDesignSourcesConfig() {
    // No project file yet: the defaults stand.
    m_treeVisible = m_designSourcesConfig.PanelVisible;
    m_treeWidthToRestore = m_designSourcesConfig.PanelWidth;
}

void MainForm::SaveDesignSourcesConfig() {
    m_designSourcesConfig.PanelVisible = m_treeVisible;
}

void MainForm::RefreshHierarchy() { NotImplemented(QStringLiteral("刷新层次树")); }

void MainForm::CheckHierarchyFileChanges() {}

void MainForm::AddFilesToHierarchy(const QStringList&) { NotImplemented(QStringLiteral("添加文件")); }
void MainForm::OnFilelistDropped(const QStringList&) { NotImplemented(QStringLiteral("添加 Filelist")); }
void MainForm::OnAddFilelistClick() { NotImplemented(QStringLiteral("添加 Filelist")); }
void MainForm::OnXdcDropped(const QStringList&) { NotImplemented(QStringLiteral("添加约束文件")); }
void MainForm::OnReloadFileSet(const FileSet*) { NotImplemented(QStringLiteral("重新加载")); }
void MainForm::OnRemoveFileSet(const FileSet*) { NotImplemented(QStringLiteral("移除文件集")); }
void MainForm::OnDesignSourcesAddFiles() { NotImplemented(QStringLiteral("添加文件")); }
void MainForm::OnDesignSourcesAddFolder() { NotImplemented(QStringLiteral("添加文件夹")); }
void MainForm::OnSetHierarchyTop(const FileSet*, const QString&) { NotImplemented(QStringLiteral("设为顶层")); }
void MainForm::OnRemoveHierarchyFile(const QString&) { NotImplemented(QStringLiteral("移除文件")); }
void MainForm::OnRemoveHierarchyTree(HierarchyNode*) { NotImplemented(QStringLiteral("移除")); }
void MainForm::OnRemoveHierarchyMulti(const QList<HierarchyNode*>&) { NotImplemented(QStringLiteral("移除")); }
void MainForm::OnClearHierarchyPanel() { NotImplemented(QStringLiteral("清空")); }
void MainForm::OnCloseFileFromTree(const QString&) { NotImplemented(QStringLiteral("关闭文件")); }
void MainForm::OnCloseAllChildrenFromTree(HierarchyNode*) { NotImplemented(QStringLiteral("关闭全部子文件")); }
void MainForm::OnExportFilelist(HierarchyNode*) { NotImplemented(QStringLiteral("导出 Filelist")); }

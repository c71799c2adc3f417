// Design sources and hierarchy commands of the window.
#include "Shell/MainForm.h"

#include "Base/FileKinds.h"
#include "Text/FileUtil.h"
#include "Editor/TabManager.h"
#include "Hierarchy/DesignSourcesPanel.h"
#include "Hierarchy/HierarchyRefresh.h"
#include "Platform/FileKindTable.h"
#include "Platform/Prompt.h"
#include "Shell/DropRouter.h"

#include <QFileInfo>
#include <QLabel>
#include <exception>

// Keeps the project's file list, its saved settings and the hierarchy panel in step. Commands that
// change the list change m_project first and then call RefreshGuarded, which runs the one
// HierarchyRefresh made on first use. That object reaches the panel, the status line and the
// saving of settings through callbacks to the window. Files and file sets are taken out of the
// project list and never deleted from disk. Nodes and sets belong to a tree that a refresh may
// replace, so what is needed from them is copied beforehand.
void MainForm::LoadDesignSourcesConfig() {
    const std::optional<QString> root = DesignSourcesConfig::TryLoadLastProjectRoot();
    if (!root) {
        // A first start: the built-in widths stand.
        m_designSourcesConfig = DesignSourcesConfig();
        return;
    }
    try {
        // Set before loading, so the root stays known when the settings cannot be read and the
        // defaults take their place.
        m_projectRoot = *root;
        m_designSourcesConfig = DesignSourcesConfig::Load(*root);
        m_project.Restore(m_designSourcesConfig);
        m_treeVisible = m_designSourcesConfig.PanelVisible;
        // The width is just remembered here, for the moment when the panel is shown.
        m_treeWidthToRestore = m_designSourcesConfig.DefaultPanelWidth;
    } catch (...) {
        m_designSourcesConfig = DesignSourcesConfig();
    }
}

void MainForm::SaveDesignSourcesConfig() {
    try {
        const QStringList all = m_project.AllFiles();
        // An empty project keeps the root it had, so clearing the list is saved as well. With
        // neither files nor an earlier root there is no place to write to, and nothing is saved.
        if (!all.isEmpty()) m_projectRoot = DesignSourcesConfig::InferProjectDir(all);
        if (m_projectRoot.isEmpty()) return;
        DesignSourcesConfig& c = m_designSourcesConfig;
        m_project.Store(c);
        c.PanelVisible = m_treeVisible;
        // The two widths are written equal; loading takes DefaultPanelWidth.
        c.PanelWidth = c.DefaultPanelWidth;
        c.LastRefresh = DesignSourcesConfig::FormatRefreshTime(QDateTime::currentDateTime());
        DesignSourcesConfig::Save(c, m_projectRoot);
        // Comes after the settings are written: if that throws, the remembered root of the last
        // project stays as it was.
        DesignSourcesConfig::SaveLastProjectRoot(m_projectRoot);
    } catch (...) {
    }
}

// Creates the refresher on the first call and returns the same object afterwards. The window is
// its parent and deletes it.
HierarchyRefresh* MainForm::HierarchyRefresher() {
    if (m_hierarchyRefresh) return m_hierarchyRefresh;
    DesignProject::Host host;
    // The callbacks read the window's members when they are called, so they see the panel and
    // label of that moment, or null.
    host.Panel = [this] { return m_designSources; };
    host.SetStatus = [this](const QString& text, std::optional<QColor> colour) { SetTimedStatus(text, colour); };
    host.SetErrorStatus = [this](const QString& message) { SetErrorStatus(message); };
    host.RepaintStatus = [this] {
        // repaint() draws at once, while update() would wait for the event loop, which does not
        // run during a long step.
        if (m_mainLabel) m_mainLabel->repaint();
    };
    host.Save = [this] { SaveDesignSourcesConfig(); };
    // The host has to be in place before RefreshHost is asked for on the next line.
    m_project.SetHost(std::move(host));
    m_hierarchyRefresh = new HierarchyRefresh(m_project.RefreshHost(), this);
    return m_hierarchyRefresh;
}

void MainForm::RefreshHierarchy() { HierarchyRefresher()->Refresh(); }

void MainForm::CheckHierarchyFileChanges() {
    if (!m_designSources) return;
    try {
        const QStringList files = m_project.AllFiles();
        // A negative result means that no file has changed since the last refresh, and the tree is
        // left alone.
        if (HierarchyRefresh::FirstChangedFile(files, m_project.LastRefresh) < 0) return;
        // Stamped before the refresh, so a refresh that fails is not started again by the same
        // change at the next check.
        m_project.LastRefresh = QDateTime::currentDateTimeUtc();
        SetTimedStatus(QStringLiteral("🔄 层次树文件已变更，正在刷新..."));
        RefreshHierarchy();
    } catch (...) {
    }
}

void MainForm::AddFilesToHierarchy(const QStringList& paths) {
    // The number added can be lower than the number of paths given, and the status shows the real
    // one. The refresh runs even when it is 0.
    const int added = m_project.AddFiles(paths);
    SetTimedStatus(QStringLiteral("📂 新增 %1 个文件，工程共 %2 个文件").arg(added).arg(m_project.CountFiles()));
    RefreshGuarded();
}

std::shared_ptr<const HierarchyResult> MainForm::CurrentResultFor(const QString& path) const {
    if (!m_designSources) return nullptr;
    // The file set that holds the file has priority; the single result serves files outside any
    // set.
    if (const FileSetGroup* group = m_designSources->FindGroupForFile(path)) return group->Result;
    return m_designSources->SingleResult();
}

void MainForm::OnFilelistDropped(const QStringList& paths) {
    int loaded = 0;
    QStringList missingNames;
    QStringList notes;  // what the lists left unread, for the output pane
    for (const QString& path : paths) {
        // Empty paths, folders and files that no longer exist are skipped without a message.
        if (path.isEmpty() || !QFileInfo(path).isFile()) continue;
        const QString name = QFileInfo(path).fileName();
        // The try block sits inside the loop, so one unreadable list does not keep the others from
        // loading.
        try {
            const DesignProject::FilelistLoad load = m_project.LoadFilelist(path);
            loaded += load.Added;
            missingNames << load.MissingNames;
            for (const QString& note : load.Notes) notes << name + QStringLiteral(": ") + note;
        } catch (const std::exception& e) {
            SetErrorStatus(QStringLiteral("解析 ") + name + QStringLiteral(" 失败: ") + QString::fromUtf8(e.what()));
        }
    }
    // Notes of all lists are gathered and written once, since a SetOutput for each list could
    // replace the notes of the one before.
    if (!notes.isEmpty()) {
        EnsureRightPanelOpen();
        SetOutput(QStringLiteral("⚠️ ") + notes.join(QStringLiteral("\r\n⚠️ ")) + QStringLiteral("\r\n"), 0);
    }
    // Lists that name nothing but missing files still go on to the summary below, so that the user
    // learns which ones are missing.
    if (loaded == 0 && missingNames.isEmpty()) {
        SetTimedStatus(QStringLiteral("filelist 未解析出任何源文件"));
        return;
    }
    QString text = QStringLiteral("📂 filelist 已加载 %1 个源文件").arg(loaded);
    if (!missingNames.isEmpty()) {
        // At most three names are shown. With 5 missing files the text gives the number 5, three
        // names and an ellipsis; with exactly 3 there is no ellipsis.
        text += QStringLiteral("（缺失 %1 个：").arg(missingNames.size()) + missingNames.mid(0, 3).join(QStringLiteral(", "));
        if (missingNames.size() >= 4) text += QStringLiteral("…");
        text += QStringLiteral("）");
    }
    SetTimedStatus(text);
    // The refresh writes to the same status line through its host, so the summary is handed to the
    // refresher before it starts.
    HierarchyRefresher()->HoldStatus(text);
    RefreshGuarded();
}

void MainForm::RefreshGuarded() {
    // For callers in event handlers: a standard exception from the refresh becomes a status
    // message instead of leaving the slot.
    try {
        RefreshHierarchy();
    } catch (const std::exception& e) {
        SetErrorStatus(QStringLiteral("RefreshHierarchy 异常: ") + QString::fromUtf8(e.what()));
    }
}

void MainForm::OnAddFilelistClick() {
    const QStringList chosen = Prompt::Current().OpenFiles(this, QStringLiteral("添加 filelist(.f) 清单"), QString(),
                                                           QStringLiteral("filelist 文件 (*.f);;所有文件 (*)"));
    if (!chosen.isEmpty()) OnFilelistDropped(chosen);
}

// Accepts a mixed list and keeps the constraint files. When there are none it returns without a
// refresh or a message.
void MainForm::OnXdcDropped(const QStringList& paths) {
    QStringList xdc;
    for (const QString& p : paths)
        if (DropRouter::IsXdcFile(p)) xdc.append(p);
    if (xdc.isEmpty()) return;
    const int added = m_project.AddFiles(xdc);
    if (added == 0)
        SetTimedStatus(QStringLiteral("xdc 文件已在工程中"));
    else
        SetTimedStatus(
            QStringLiteral("📂 新增 %1 个 xdc 约束文件，工程共 %2 个文件").arg(added).arg(m_project.CountFiles()));
    RefreshGuarded();
}

void MainForm::OnReloadFileSet(const FileSet* fileSet) {
    if (!fileSet) return;
    // Copied, because loading the list again may replace the set that the pointer refers to.
    const QString source = fileSet->SourcePath;
    if (!source.isEmpty() && QFileInfo(source).isFile()) OnFilelistDropped({source});
}

void MainForm::OnRemoveFileSet(const FileSet* fileSet) {
    if (!fileSet) return;
    // Source and name are copied before the question, as the set may be replaced while the dialog
    // is open. The removal then goes by source path, not by pointer.
    const QString source = fileSet->SourcePath;
    const QString name = fileSet->Name.isEmpty() ? QStringLiteral("该文件集") : fileSet->Name;
    const auto answer = Prompt::Current().Ask(
        this, QStringLiteral("移出文件集"),
        QStringLiteral("移出整个文件集「") + name + QStringLiteral("」？（仅移出工程列表，不删除磁盘文件）"),
        Prompt::Buttons::YesNo, Prompt::Icon::Question);
    if (answer != Prompt::Answer::Yes) return;
    m_project.RemoveSet(source);
    RefreshGuarded();
    // Written after the refresh, so that this message is the one left standing.
    SetTimedStatus(QStringLiteral("已移出文件集「") + name + QStringLiteral("」（磁盘文件保留）"));
}

namespace {

// The sources and pin files a project takes, for the add dialog.
QString ProjectFilePatterns() {
    // The kind test works on file names, so each extension is given a dummy stem: .v is tested as
    // x.v. The dialog's filter thus follows the kind table and needs no list of its own.
    return FileKindTable::Patterns([](const FileKindRow& row) {
        const QString name = QStringLiteral("x") + QLatin1StringView(row.Extension);
        return FileKinds::Is(FileKind::Hdl, name) || FileKinds::Is(FileKind::Xdc, name);
    });
}

}  // namespace

void MainForm::OnDesignSourcesAddFiles() {
    const QStringList chosen =
        Prompt::Current().OpenFiles(this, QStringLiteral("添加文件"), QString(),
                                    QStringLiteral("工程文件 (") + ProjectFilePatterns() + QStringLiteral(");;所有文件 (*)"));
    if (chosen.isEmpty()) return;
    SetTimedStatus(QStringLiteral("📂 选择了 %1 个文件，正在添加...").arg(chosen.size()));
    QStringList hdl, xdc;
    // Whatever is not a constraint file counts as a source here, including files picked under the
    // "all files" filter.
    for (const QString& p : chosen) (DropRouter::IsXdcFile(p) ? xdc : hdl).append(p);
    // Each kind has its own call and its own refresh. With both present, the constraint call comes
    // last.
    if (!hdl.isEmpty()) AddFilesToHierarchy(hdl);
    if (!xdc.isEmpty()) OnXdcDropped(xdc);
}

void MainForm::OnDesignSourcesAddFolder() {
    const QString folder =
        Prompt::Current().Folder(this, QStringLiteral("选择包含 .v/.sv/.xdc 文件的文件夹"), QString());
    if (folder.isEmpty()) return;
    QStringList hdl, xdc;
    // Stricter than the file dialog: a folder can hold anything, so files of other types are
    // dropped instead of being taken as sources.
    for (const QString& f : DropRouter::FolderFiles(folder)) {
        // Lower case for the comparison, so TOP.V is found too; the path is added as it was.
        const QString lower = f.toLower();
        if (lower.endsWith(QStringLiteral(".v")) || lower.endsWith(QStringLiteral(".sv")) ||
            lower.endsWith(QStringLiteral(".svh")))
            hdl.append(f);
        else if (DropRouter::IsXdcFile(f))
            xdc.append(f);
    }
    if (hdl.isEmpty() && xdc.isEmpty()) {
        SetTimedStatus(QStringLiteral("⚠ 该文件夹下未找到 .v/.sv/.svh/.xdc 文件"));
        return;
    }
    if (!hdl.isEmpty()) AddFilesToHierarchy(hdl);
    if (!xdc.isEmpty()) OnXdcDropped(xdc);
}

void MainForm::OnSetHierarchyTop(const FileSet* fileSet, const QString& moduleName) {
    // A name that is empty after trimming means a return to automatic detection of the top module.
    const QString top = moduleName.trimmed();
    // The pointer may come from an older tree, so the project is asked for the set as it is now.
    // Without one, the name becomes the top of the project as a whole.
    if (FileSet* live = m_project.LiveSet(fileSet)) {
        // Copied before the refresh, after which the set may no longer be at this address.
        const QString name = live->Name;
        live->ManualTop = top;
        RefreshGuarded();
        SetTimedStatus(top.isEmpty() ? QStringLiteral("已恢复自动识别顶层（文件集 ") + name + QStringLiteral("）")
                                     : QStringLiteral("已手动指定顶层：") + top + QStringLiteral("（文件集 ") + name +
                                           QStringLiteral("）"));
        return;
    }
    m_project.Top = top;
    RefreshGuarded();
    SetTimedStatus(top.isEmpty() ? QStringLiteral("已恢复自动识别顶层模块") : QStringLiteral("已手动指定顶层：") + top);
}

int MainForm::RemovePathsFromHierarchy(const QStringList& paths) {
    return m_project.RemovePaths(paths, m_designSources);
}

void MainForm::OnRemoveHierarchyFile(const QString& path) {
    // The removal happens inside the condition. If the path was not in the project, there is
    // neither a refresh nor a message.
    if (path.isEmpty() || RemovePathsFromHierarchy({path}) == 0) return;
    RefreshGuarded();
    SetTimedStatus(QStringLiteral("已从层次树移除：") + QFileInfo(path).fileName() +
                   QStringLiteral("（磁盘文件保留，可重新添加）"));
}

void MainForm::OnRemoveHierarchyTree(HierarchyNode* node) {
    QStringList files;
    DesignSourcesPanel::CollectFiles(node, files);
    // The paths are all that is used from here on; the node may be gone after the refresh.
    const int removed = RemovePathsFromHierarchy(files);
    if (removed == 0) return;
    RefreshGuarded();
    SetTimedStatus(QStringLiteral("已从层次树移除 %1 个文件（磁盘文件保留，可重新添加）").arg(removed));
}

void MainForm::OnRemoveHierarchyMulti(const QList<HierarchyNode*>& nodes) {
    if (nodes.isEmpty()) return;
    // Taken before the question: a build may replace the nodes meanwhile.
    QStringList files;
    for (const HierarchyNode* node : nodes) DesignSourcesPanel::CollectFiles(node, files);
    if (files.isEmpty()) return;
    const auto answer = Prompt::Current().Ask(
        this, QStringLiteral("移出选中文件"),
        QStringLiteral("确定从层次树移出选中的 %1 个节点（共 %2 个文件）？\n（仅从文件树移除，磁盘文件保留，可重新添加）")
            .arg(nodes.size())
            .arg(files.size()),
        Prompt::Buttons::OkCancel, Prompt::Icon::Question);
    // The project is untouched until this point, so Cancel needs nothing undone.
    if (answer != Prompt::Answer::Ok) return;
    const int removed = RemovePathsFromHierarchy(files);
    if (removed == 0) return;
    RefreshGuarded();
    // Shows the number actually removed, which can differ from the number of files named in the
    // question.
    SetTimedStatus(QStringLiteral("已从层次树移除 %1 个文件（磁盘文件保留，可重新添加）").arg(removed));
}

void MainForm::OnClearHierarchyPanel() {
    if (m_project.Empty()) return;
    // The directly added files count; the filelists' files stay listed in their filelists.
    const int count = HierarchyRefresh::CountGlobalFiles(m_project.Files, nullptr);
    // The count above has to be taken first, because afterwards the list is empty.
    m_project.Clear();
    RefreshGuarded();
    SetTimedStatus(QStringLiteral("已清空文件树面板（移除 %1 个文件，磁盘文件保留）").arg(count));
}

// Looks in the left pane first and closes at most one tab. False means that the file is not open
// or that its tab was not closed.
bool MainForm::CloseTabOfFile(const QString& path) {
    for (TabManager* mgr : {m_leftTabs, m_rightTabs}) {
        if (!mgr) continue;
        const int index = mgr->FindTabByPath(path);
        if (index >= 0) return mgr->CloseTab(index);
    }
    return false;
}

void MainForm::OnCloseFileFromTree(const QString& path) {
    if (path.isEmpty()) return;
    if (CloseTabOfFile(path)) SetTimedStatus(QStringLiteral("已关闭：") + QFileInfo(path).fileName());
}

void MainForm::OnCloseAllChildrenFromTree(HierarchyNode* node) {
    if (!node || node->Children.empty()) return;
    QStringList files;
    // Starts at the children, so the node's own file is not collected on its account.
    for (const auto& child : node->Children) DesignSourcesPanel::CollectFiles(child.get(), files);
    // Counts the tabs really closed; files that are not open and closings that were refused are
    // left out.
    int closed = 0;
    for (const QString& f : files)
        if (CloseTabOfFile(f)) ++closed;
    if (closed > 0) SetTimedStatus(QStringLiteral("已关闭 %1 个文件").arg(closed));
}

void MainForm::OnExportFilelist(HierarchyNode* node) {
    if (!node) return;
    // Taken before the dialog: a build may replace the nodes meanwhile.
    QStringList files;
    DesignSourcesPanel::CollectFiles(node, files);
    if (files.isEmpty()) {
        SetTimedStatus(QStringLiteral("无文件可导出"));
        return;
    }
    // The suggested name is the module, or else the file name without its last suffix: top.v gives
    // top.f, and a.b.v gives a.b.f. It is formed before the dialog, while the node is still valid.
    const QString base = !node->Module.isEmpty() ? node->Module : QFileInfo(node->File).completeBaseName();
    const QString target = Prompt::Current().SaveFile(this, QStringLiteral("导出 filelist"), base + QStringLiteral(".f"),
                                                      QStringLiteral("filelist (*.f);;所有文件 (*)"), QStringLiteral("f"));
    if (target.isEmpty()) return;
    try {
        // The success message follows only when writing did not throw; a failure is reported by
        // the handlers below.
        FileUtil::WriteText(target, DesignProject::ExportText(files));
        SetTimedStatus(QStringLiteral("已导出 filelist：") + QFileInfo(target).fileName() +
                       QStringLiteral("（%1 个文件，绝对路径）").arg(files.size()));
    } catch (const FileError& e) {
        SetErrorStatus(QStringLiteral("导出 filelist 失败: ") + e.Message());
    } catch (const std::exception& e) {
        SetErrorStatus(QStringLiteral("导出 filelist 失败: ") + QString::fromUtf8(e.what()));
    }
}


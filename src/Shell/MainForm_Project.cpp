// Design sources and hierarchy commands of the window.
#include "Shell/MainForm.h"

#include "Base/FileKinds.h"
#include "Text/FileUtil.h"
#include "Editor/TabManager.h"
#include "Hierarchy/DesignSourcesPanel.h"
#include "Hierarchy/FilelistParser.h"
#include "Platform/FileKindTable.h"
#include "Platform/Prompt.h"
#include "Shell/DropRouter.h"
#include "Shell/HierarchyRefresh.h"

#include <QFileInfo>
#include <QLabel>
#include <exception>

void MainForm::LoadDesignSourcesConfig() {
    const std::optional<QString> root = DesignSourcesConfig::TryLoadLastProjectRoot();
    if (!root) {
        // A first start: the built-in widths stand.
        m_designSourcesConfig = DesignSourcesConfig();
        return;
    }
    try {
        m_projectRoot = *root;
        m_designSourcesConfig = DesignSourcesConfig::Load(*root);
        m_projectFiles = m_designSourcesConfig.Files.value_or(QStringList());
        m_globalTop = m_designSourcesConfig.TopModule.value_or(QString());
        m_fileSets.clear();
        for (const FileSetConfigEntry& entry : m_designSourcesConfig.FileSets.value_or(QList<FileSetConfigEntry>())) {
            const QString source = entry.SourcePath.value_or(QString());
            if (source.isEmpty()) continue;
            FileSet set;
            set.Name = entry.Name.value_or(QString());
            if (set.Name.isEmpty()) set.Name = QFileInfo(source).fileName();
            set.SourcePath = source;
            set.ManualTop = entry.ManualTop.value_or(QString());
            if (QFileInfo(source).isFile()) {
                try {
                    const FilelistParseResult parsed = FilelistParser::Parse(source);
                    for (const QString& f : parsed.Sources) set.AddFile(f);
                    for (const QString& f : parsed.XdcFiles) set.AddFile(f);
                    for (const QString& f : parsed.Missing) set.AddMissing(f);
                    set.IncludeDirs = parsed.IncludeFolders;
                    set.Defines = parsed.Defines;
                    set.Notes = FilelistParser::Notes(parsed);
                } catch (...) {
                }
            }
            // The filelist is gone or empty: the files it had when saved.
            if (set.Files.isEmpty() && set.Missing.isEmpty())
                for (const QString& f : entry.Files.value_or(QStringList())) set.AddFile(f);
            m_fileSets.append(set);
        }
        m_treeVisible = m_designSourcesConfig.PanelVisible;
        m_treeWidthToRestore = m_designSourcesConfig.DefaultPanelWidth;
    } catch (...) {
        m_designSourcesConfig = DesignSourcesConfig();
    }
}

void MainForm::SaveDesignSourcesConfig() {
    try {
        const QStringList all = HierarchyRefresh::AllHierarchyFiles(m_projectFiles, m_fileSets);
        if (!all.isEmpty()) m_projectRoot = DesignSourcesConfig::InferProjectDir(all);
        if (m_projectRoot.isEmpty()) return;
        DesignSourcesConfig& c = m_designSourcesConfig;
        c.Files = m_projectFiles;
        c.TopModule = m_globalTop.isEmpty() ? std::nullopt : std::optional<QString>(m_globalTop);
        QList<FileSetConfigEntry> entries;
        for (const FileSet& set : m_fileSets) {
            if (set.SourcePath.isEmpty()) continue;
            FileSetConfigEntry e;
            e.Name = set.Name;
            e.SourcePath = set.SourcePath;
            e.Files = set.Files;
            if (!set.ManualTop.isEmpty()) e.ManualTop = set.ManualTop;
            entries.append(e);
        }
        c.FileSets = entries;
        c.PanelVisible = m_treeVisible;
        c.PanelWidth = c.DefaultPanelWidth;
        c.LastRefresh = DesignSourcesConfig::FormatRefreshTime(QDateTime::currentDateTime());
        DesignSourcesConfig::Save(c, m_projectRoot);
        DesignSourcesConfig::SaveLastProjectRoot(m_projectRoot);
    } catch (...) {
    }
}

HierarchyRefresh* MainForm::HierarchyRefresher() {
    if (m_hierarchyRefresh) return m_hierarchyRefresh;
    HierarchyRefresh::Host host;
    host.GlobalFiles = &m_projectFiles;
    host.Sets = &m_fileSets;
    host.GlobalTop = &m_globalTop;
    host.LastRefresh = &m_lastHierarchyBuild;
    host.Panel = [this] { return m_designSources; };
    host.SetStatus = [this](const QString& text, std::optional<QColor> colour) { SetTimedStatus(text, colour); };
    host.SetErrorStatus = [this](const QString& message) { SetErrorStatus(message); };
    host.RepaintStatus = [this] {
        if (m_mainLabel) m_mainLabel->repaint();
    };
    host.Save = [this] { SaveDesignSourcesConfig(); };
    m_hierarchyRefresh = new HierarchyRefresh(std::move(host), this);
    return m_hierarchyRefresh;
}

void MainForm::RefreshHierarchy() { HierarchyRefresher()->Refresh(); }

void MainForm::CheckHierarchyFileChanges() {
    if (!m_designSources) return;
    try {
        const QStringList files = HierarchyRefresh::AllHierarchyFiles(m_projectFiles, m_fileSets);
        if (HierarchyRefresh::FirstChangedFile(files, m_lastHierarchyBuild) < 0) return;
        m_lastHierarchyBuild = QDateTime::currentDateTimeUtc();
        SetTimedStatus(QStringLiteral("🔄 层次树文件已变更，正在刷新..."));
        RefreshHierarchy();
    } catch (...) {
    }
}

void MainForm::AddFilesToHierarchy(const QStringList& paths) {
    int added = 0;
    for (const QString& p : paths) {
        if (m_projectFiles.contains(p)) continue;
        m_projectFiles.append(p);
        ++added;
    }
    SetTimedStatus(QStringLiteral("📂 新增 %1 个文件，工程共 %2 个文件")
                       .arg(added)
                       .arg(HierarchyRefresh::CountGlobalFiles(m_projectFiles, &m_fileSets)));
    RefreshGuarded();
}

std::shared_ptr<const HierarchyResult> MainForm::CurrentResultFor(const QString& path) const {
    if (!m_designSources) return nullptr;
    if (const FileSetGroup* group = m_designSources->FindGroupForFile(path)) return group->Result;
    return m_designSources->SingleResult();
}

void MainForm::OnFilelistDropped(const QStringList& paths) {
    int loaded = 0;
    QStringList missingNames;
    QStringList notes;  // what the lists left unread, for the output pane
    for (const QString& path : paths) {
        if (path.isEmpty() || !QFileInfo(path).isFile()) continue;
        const QString name = QFileInfo(path).fileName();
        try {
            const FilelistParseResult parsed = FilelistParser::Parse(path);
            FileSet& set = FileSet::Upsert(m_fileSets, path, name);
            for (const QString& f : parsed.Sources)
                if (set.AddFile(f)) ++loaded;
            for (const QString& f : parsed.XdcFiles)
                if (set.AddFile(f)) ++loaded;
            for (const QString& m : parsed.Missing)
                if (set.AddMissing(m)) missingNames.append(QFileInfo(m).fileName());
            set.IncludeDirs = parsed.IncludeFolders;
            set.Defines = parsed.Defines;
            set.Notes = FilelistParser::Notes(parsed);
            for (const QString& note : set.Notes) notes << name + QStringLiteral(": ") + note;
        } catch (const std::exception& e) {
            SetErrorStatus(QStringLiteral("解析 ") + name + QStringLiteral(" 失败: ") + QString::fromUtf8(e.what()));
        }
    }
    if (!notes.isEmpty()) {
        EnsureRightPanelOpen();
        SetOutput(QStringLiteral("⚠️ ") + notes.join(QStringLiteral("\r\n⚠️ ")) + QStringLiteral("\r\n"), 0);
    }
    if (loaded == 0 && missingNames.isEmpty()) {
        SetTimedStatus(QStringLiteral("filelist 未解析出任何源文件"));
        return;
    }
    QString text = QStringLiteral("📂 filelist 已加载 %1 个源文件").arg(loaded);
    if (!missingNames.isEmpty()) {
        text += QStringLiteral("（缺失 %1 个：").arg(missingNames.size()) + missingNames.mid(0, 3).join(QStringLiteral(", "));
        if (missingNames.size() >= 4) text += QStringLiteral("…");
        text += QStringLiteral("）");
    }
    SetTimedStatus(text);
    HierarchyRefresher()->HoldStatus(text);
    RefreshGuarded();
}

void MainForm::RefreshGuarded() {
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

void MainForm::OnXdcDropped(const QStringList& paths) {
    QStringList xdc;
    for (const QString& p : paths)
        if (DropRouter::IsXdcFile(p)) xdc.append(p);
    if (xdc.isEmpty()) return;
    int added = 0;
    for (const QString& p : xdc) {
        if (m_projectFiles.contains(p)) continue;
        m_projectFiles.append(p);
        ++added;
    }
    if (added == 0)
        SetTimedStatus(QStringLiteral("xdc 文件已在工程中"));
    else
        SetTimedStatus(QStringLiteral("📂 新增 %1 个 xdc 约束文件，工程共 %2 个文件")
                           .arg(added)
                           .arg(HierarchyRefresh::CountGlobalFiles(m_projectFiles, &m_fileSets)));
    RefreshGuarded();
}

FileSet* MainForm::LiveFileSet(const FileSet* shown) {
    if (!shown || shown->SourcePath.isEmpty()) return nullptr;
    for (FileSet& set : m_fileSets)
        if (set.SourcePath == shown->SourcePath) return &set;
    return nullptr;
}

void MainForm::OnReloadFileSet(const FileSet* fileSet) {
    if (!fileSet) return;
    const QString source = fileSet->SourcePath;
    if (!source.isEmpty() && QFileInfo(source).isFile()) OnFilelistDropped({source});
}

void MainForm::OnRemoveFileSet(const FileSet* fileSet) {
    if (!fileSet) return;
    const QString source = fileSet->SourcePath;
    const QString name = fileSet->Name.isEmpty() ? QStringLiteral("该文件集") : fileSet->Name;
    const auto answer = Prompt::Current().Ask(
        this, QStringLiteral("移出文件集"),
        QStringLiteral("移出整个文件集「") + name + QStringLiteral("」？（仅移出工程列表，不删除磁盘文件）"),
        Prompt::Buttons::YesNo, Prompt::Icon::Question);
    if (answer != Prompt::Answer::Yes) return;
    for (qsizetype i = 0; i < m_fileSets.size(); ++i) {
        if (m_fileSets[i].SourcePath != source) continue;
        m_fileSets.removeAt(i);
        break;
    }
    RefreshGuarded();
    SetTimedStatus(QStringLiteral("已移出文件集「") + name + QStringLiteral("」（磁盘文件保留）"));
}

namespace {

// The sources and pin files a project takes, for the add dialog.
QString ProjectFilePatterns() {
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
    for (const QString& p : chosen) (DropRouter::IsXdcFile(p) ? xdc : hdl).append(p);
    if (!hdl.isEmpty()) AddFilesToHierarchy(hdl);
    if (!xdc.isEmpty()) OnXdcDropped(xdc);
}

void MainForm::OnDesignSourcesAddFolder() {
    const QString folder =
        Prompt::Current().Folder(this, QStringLiteral("选择包含 .v/.sv/.xdc 文件的文件夹"), QString());
    if (folder.isEmpty()) return;
    QStringList hdl, xdc;
    for (const QString& f : DropRouter::FolderFiles(folder)) {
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
    const QString top = moduleName.trimmed();
    if (FileSet* live = LiveFileSet(fileSet)) {
        const QString name = live->Name;
        live->ManualTop = top;
        RefreshGuarded();
        SetTimedStatus(top.isEmpty() ? QStringLiteral("已恢复自动识别顶层（文件集 ") + name + QStringLiteral("）")
                                     : QStringLiteral("已手动指定顶层：") + top + QStringLiteral("（文件集 ") + name +
                                           QStringLiteral("）"));
        return;
    }
    m_globalTop = top;
    RefreshGuarded();
    SetTimedStatus(top.isEmpty() ? QStringLiteral("已恢复自动识别顶层模块") : QStringLiteral("已手动指定顶层：") + top);
}

int MainForm::RemovePathsFromHierarchy(const QStringList& paths) {
    int removed = 0;
    for (const QString& path : paths) {
        const FileSetGroup* group = m_designSources ? m_designSources->FindGroupForFile(path) : nullptr;
        FileSet* live = group ? LiveFileSet(&group->Set) : nullptr;
        if (live) {
            if (live->RemoveFile(path) || live->Missing.removeAll(path) > 0) ++removed;
        } else {
            removed += static_cast<int>(m_projectFiles.removeAll(path));
        }
    }
    return removed;
}

void MainForm::OnRemoveHierarchyFile(const QString& path) {
    if (path.isEmpty() || RemovePathsFromHierarchy({path}) == 0) return;
    RefreshGuarded();
    SetTimedStatus(QStringLiteral("已从层次树移除：") + QFileInfo(path).fileName() +
                   QStringLiteral("（磁盘文件保留，可重新添加）"));
}

void MainForm::OnRemoveHierarchyTree(HierarchyNode* node) {
    QStringList files;
    DesignSourcesPanel::CollectFiles(node, files);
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
    if (answer != Prompt::Answer::Ok) return;
    const int removed = RemovePathsFromHierarchy(files);
    if (removed == 0) return;
    RefreshGuarded();
    SetTimedStatus(QStringLiteral("已从层次树移除 %1 个文件（磁盘文件保留，可重新添加）").arg(removed));
}

void MainForm::OnClearHierarchyPanel() {
    if (m_projectFiles.isEmpty() && m_fileSets.isEmpty()) return;
    // The directly added files count; the filelists' files stay listed in their filelists.
    const int count = HierarchyRefresh::CountGlobalFiles(m_projectFiles, nullptr);
    m_projectFiles.clear();
    m_fileSets.clear();
    m_globalTop.clear();
    RefreshGuarded();
    SetTimedStatus(QStringLiteral("已清空文件树面板（移除 %1 个文件，磁盘文件保留）").arg(count));
}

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
    for (const auto& child : node->Children) DesignSourcesPanel::CollectFiles(child.get(), files);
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
    const QString base = !node->Module.isEmpty() ? node->Module : QFileInfo(node->File).completeBaseName();
    const QString target = Prompt::Current().SaveFile(this, QStringLiteral("导出 filelist"), base + QStringLiteral(".f"),
                                                      QStringLiteral("filelist (*.f);;所有文件 (*)"), QStringLiteral("f"));
    if (target.isEmpty()) return;
    try {
        QString text;
        for (const QString& line : FilelistParser::BuildExportLines(files)) text += line + QStringLiteral("\r\n");
        FileUtil::WriteText(target, text);
        SetTimedStatus(QStringLiteral("已导出 filelist：") + QFileInfo(target).fileName() +
                       QStringLiteral("（%1 个文件，绝对路径）").arg(files.size()));
    } catch (const FileError& e) {
        SetErrorStatus(QStringLiteral("导出 filelist 失败: ") + e.Message());
    } catch (const std::exception& e) {
        SetErrorStatus(QStringLiteral("导出 filelist 失败: ") + QString::fromUtf8(e.what()));
    }
}


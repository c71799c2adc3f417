// Design sources, hierarchy and navigation commands of the window.
#include "Shell/MainForm.h"

#include "Hierarchy/DesignSourcesPanel.h"
#include "Hierarchy/FilelistParser.h"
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
    try {
        RefreshHierarchy();
    } catch (const std::exception& e) {
        SetErrorStatus(QStringLiteral("RefreshHierarchy 异常: ") + QString::fromUtf8(e.what()));
    }
}

std::shared_ptr<const HierarchyResult> MainForm::CurrentResultFor(const QString& path) const {
    if (!m_designSources) return nullptr;
    if (const FileSetGroup* group = m_designSources->FindGroupForFile(path)) return group->Result;
    return m_designSources->SingleResult();
}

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

void MainForm::ClearJumpSourceSelection() {
    for (EditorControl* ed : {m_leftEditor, m_rightEditor}) {
        if (!ed) continue;
        const long caret = ed->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
        ed->SendScintilla(QsciScintillaBase::SCI_SETEMPTYSELECTION, caret);
    }
}

void MainForm::TrackSignal(EditorControl*) {}

void MainForm::JumpSignalFind(bool) { NotImplemented(QStringLiteral("信号查找")); }

void MainForm::OnJumpClick(EditorControl*, bool, int, int) {}

bool MainForm::ExtractWordAt(EditorControl*, int, QString&, int&) const { return false; }

void MainForm::JumpHorizontalAt(EditorControl*, const QString&, int, bool) {
    NotImplemented(QStringLiteral("横向跳转"));
}

void MainForm::ClearJumpHighlight(EditorControl* editor) {
    if (!editor) return;
    const long len = editor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    editor->SendScintilla(QsciScintillaBase::SCI_SETINDICATORCURRENT, 12UL);
    editor->SendScintilla(QsciScintillaBase::SCI_INDICATORCLEARRANGE, 0UL, len);
}

void MainForm::JumpToDefinitionMenu(EditorControl*) { NotImplemented(QStringLiteral("转到定义")); }
void MainForm::JumpForwardMenu(EditorControl*) { NotImplemented(QStringLiteral("向前跳转（父文件）")); }
void MainForm::JumpBackwardMenu(EditorControl*) { NotImplemented(QStringLiteral("向后跳转（子文件）")); }
void MainForm::JumpHorizontal(EditorControl*) { NotImplemented(QStringLiteral("横向跳转（本文件）")); }

bool MainForm::HasParentForCurrent(EditorControl*) const { return false; }
bool MainForm::HasChildForCurrent(EditorControl*) const { return false; }
bool MainForm::HorizontalAvailable(EditorControl*) const { return false; }
bool MainForm::DefinitionAvailable(EditorControl*) const { return false; }

void MainForm::ExportDesignDoc() { NotImplemented(QStringLiteral("导出设计文档")); }
void MainForm::ExportDesignDoc(HierarchyNode*) { NotImplemented(QStringLiteral("导出设计文档")); }
void MainForm::ExportPortList(const std::optional<QString>&) { NotImplemented(QStringLiteral("导出端口列表")); }

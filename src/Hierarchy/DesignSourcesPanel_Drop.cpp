// Drops on the tree: which paths it takes and the events a drop raises.
#include "Hierarchy/DesignSourcesPanel.h"

#include "Base/FileKinds.h"
#include "Hierarchy/ProjectDrop.h"
#include "Platform/Prompt.h"

#include <QFileInfo>

bool DesignSourcesPanel::IsFilelistFile(const QString& path) { return FileKinds::Is(FileKind::Filelist, path); }

// One acceptable path is enough: a mixed drop is taken as soon as a folder or an HDL, filelist or
// XDC file turns up, and HandleDrop sorts the rest. A folder counts without a look inside, so an
// accepted drop can still raise nothing. An empty list gives false.
bool DesignSourcesPanel::AcceptsDrop(const QStringList& paths, const QPoint&) const {
    for (const QString& p : paths) {
        const QFileInfo info(p);
        if (info.isDir()) return true;
        if (info.isFile() && (FileKinds::Is(FileKind::Hdl, p) || IsFilelistFile(p) || FileKinds::Is(FileKind::Xdc, p))) return true;
    }
    return false;
}

bool DesignSourcesPanel::HandleDrop(const QStringList& paths, const QPoint&) {
    ProjectDrop::Rules rules;
    rules.StopAtLimit = true;
    rules.RegularFilesOnly = true;
    const ProjectDrop sorted = ProjectDrop::Sort(paths, rules);
    if (sorted.Truncated)
        Prompt::Current().Message(this, QStringLiteral("提示"),
                                  QStringLiteral("文件数量超过 500 个，已截取前 500 个文件。\n建议选择更具体的子文件夹。"),
                                  Prompt::Icon::Information);
    const QStringList& hdl = sorted.HdlFiles;
    const QStringList& filelists = sorted.Filelists;
    const QStringList& xdc = sorted.XdcFiles;
    bool raised = false;
    // One drop can raise up to three signals, filelists first, then HDL, then XDC. An empty kind
    // raises none, and the return value tells whether anything went out.
    if (!filelists.isEmpty()) {
        Q_EMIT FilelistDropped(filelists);
        raised = true;
    }
    if (!hdl.isEmpty()) {
        Q_EMIT FilesDropped(hdl);
        raised = true;
    }
    if (!xdc.isEmpty()) {
        Q_EMIT XdcDropped(xdc);
        raised = true;
    }
    return raised;
}

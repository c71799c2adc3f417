// Drops on the tree: which paths it takes and the events a drop raises.
#include "Hierarchy/DesignSourcesPanel.h"

#include "Platform/Prompt.h"
#include "Base/FileKinds.h"

#include <QFileInfo>

#include <algorithm>

bool DesignSourcesPanel::IsFilelistFile(const QString& path) { return FileKinds::Is(FileKind::Filelist, path); }

bool DesignSourcesPanel::AcceptsDrop(const QStringList& paths, const QPoint&) const {
    for (const QString& p : paths) {
        const QFileInfo info(p);
        if (info.isDir()) return true;
        if (info.isFile() && (FileKinds::Is(FileKind::Hdl, p) || IsFilelistFile(p) || FileKinds::Is(FileKind::Xdc, p))) return true;
    }
    return false;
}

bool DesignSourcesPanel::HandleDrop(const QStringList& paths, const QPoint&) {
    QStringList hdl, filelists, xdc;
    for (const QString& p : paths) {
        const QFileInfo info(p);
        if (info.isDir()) {
            for (const QString& f : FileKinds::FolderFiles(p)) {
                if (FileKinds::Is(FileKind::Hdl, f))
                    hdl.append(f);
                else if (FileKinds::Is(FileKind::Xdc, f))
                    xdc.append(f);
            }
        } else if (info.isFile()) {
            if (IsFilelistFile(p))
                filelists.append(p);
            else if (FileKinds::Is(FileKind::Hdl, p))
                hdl.append(p);
            else if (FileKinds::Is(FileKind::Xdc, p))
                xdc.append(p);
        }
        if (hdl.size() + xdc.size() > kDropLimit) {
            hdl = hdl.mid(0, kDropLimit);
            xdc = xdc.mid(0, std::max<qsizetype>(0, kDropLimit - hdl.size()));
            Prompt::Current().Message(this, QStringLiteral("提示"),
                                      QStringLiteral("文件数量超过 500 个，已截取前 500 个文件。\n建议选择更具体的子文件夹。"),
                                      Prompt::Icon::Information);
            break;
        }
    }
    bool raised = false;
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

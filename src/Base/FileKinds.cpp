#include "Base/FileKinds.h"

#include <QDir>
#include <QFileInfo>

#include <array>
#include <initializer_list>

namespace {

struct KindRow {
    FileKind Kind;
    std::initializer_list<const char*> Extensions;
    bool NeedsName;  // a name before the extension (".f" alone is no filelist)
};

const std::array<KindRow, 5> kKinds = {{
    {FileKind::Hdl, {".v", ".sv", ".svh", ".vh", ".vhd"}, false},
    {FileKind::Verilog, {".v", ".sv"}, false},
    {FileKind::VerilogText, {".v", ".sv", ".vh", ".svh"}, false},
    {FileKind::Xdc, {".xdc"}, false},
    {FileKind::Filelist, {".f"}, true},
}};

void Walk(const QString& folder, QStringList& out) {
    const QDir dir(folder);
    const QDir::Filters hidden = QDir::Hidden | QDir::System;
    for (const QFileInfo& f : dir.entryInfoList(QDir::Files | hidden, QDir::Name)) out << f.filePath();
    for (const QFileInfo& d : dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | hidden, QDir::Name)) {
        if (!d.isSymLink()) Walk(d.filePath(), out);
    }
}

}  // namespace

bool FileKinds::Is(FileKind kind, const QString& path) {
    const QString name = QFileInfo(path).fileName();
    for (const KindRow& row : kKinds) {
        if (row.Kind != kind) continue;
        for (const char* ext : row.Extensions) {
            const QLatin1String e(ext);
            if (name.size() >= e.size() + (row.NeedsName ? 1 : 0) && name.endsWith(e, Qt::CaseInsensitive))
                return true;
        }
    }
    return false;
}

QStringList FileKinds::FolderFiles(const QString& folder) {
    QStringList out;
    Walk(folder, out);
    return out;
}

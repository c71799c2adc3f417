/*
 * Sorts paths into project roles by looking up their table row and testing its language and role,
 * and lists folder trees depth first through one shared output list.
 */
#include "Base/FileKinds.h"

#include "Platform/FileKindTable.h"

#include <QDir>
#include <QFileInfo>

#include <string_view>

namespace {

bool IsVerilogLanguage(const FileKindRow& row) {
    return row.Language == std::string_view("Verilog") || row.Language == std::string_view("SystemVerilog");
}

// Hidden and system entries must be asked for, since QDir leaves them out by default.
void Walk(const QString& folder, QStringList& out) {
    const QDir dir(folder);
    const QDir::Filters hidden = QDir::Hidden | QDir::System;
    for (const QFileInfo& f : dir.entryInfoList(QDir::Files | hidden, QDir::Name)) out << f.filePath();
    for (const QFileInfo& d : dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | hidden, QDir::Name)) {
        // Skipping links keeps a link to a parent folder from recursing without end; links to
        // files are still listed.
        if (!d.isSymLink()) Walk(d.filePath(), out);
    }
}

}  // namespace

bool FileKinds::Is(FileKind kind, const QString& path) {
    const FileKindRow* row = FileKindTable::Find(path);
    // A path without a table row belongs to no kind.
    if (!row) return false;
    switch (kind) {
    case FileKind::Hdl:
        return IsVerilogLanguage(*row) || row->Language == std::string_view("VHDL");
    case FileKind::Verilog:
        // The role test keeps out headers, which VerilogText accepts.
        return IsVerilogLanguage(*row) && row->Role == FileRole::Source;
    case FileKind::VerilogText:
        return IsVerilogLanguage(*row);
    case FileKind::Xdc:
        return row->Role == FileRole::Pins || row->Role == FileRole::VendorPins;
    case FileKind::Filelist:
        return row->Role == FileRole::Filelist;
    }
    return false;
}

QStringList FileKinds::FolderFiles(const QString& folder) {
    QStringList out;
    Walk(folder, out);
    return out;
}

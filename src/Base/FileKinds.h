#pragma once

#include <QString>
#include <QStringList>

// What a file is to the project by the end of its name, compared ignoring case. One row a kind:
// the drop router, the file service and the design panel all read these.
enum class FileKind {
    Hdl,       // ".v", ".sv", ".svh", ".vh", ".vhd": project sources
    Verilog,   // ".v", ".sv": files the Verilog tools take
    VerilogText,  // ".v", ".sv", ".vh", ".svh": sources and headers the compiler may read
    Xdc,       // ".xdc": constraint files of the project
    Filelist,  // ".f" after a name
};

namespace FileKinds {
bool Is(FileKind kind, const QString& path);
// Every file below a folder: a folder's files before its subfolders, each level in name order;
// links to folders are not followed, unreadable folders give nothing.
QStringList FolderFiles(const QString& folder);
}  // namespace FileKinds

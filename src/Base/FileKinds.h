#pragma once

#include <QString>
#include <QStringList>

// What a file is to the project, read from the file-kind table (Platform/FileKindTable) by the
// end of its name, compared ignoring case: the drop router, the file service and the design panel
// all ask here.
enum class FileKind {
    Hdl,          // Verilog, SystemVerilog and VHDL sources and headers: project sources
    Verilog,      // Verilog and SystemVerilog sources: files the Verilog tools take
    VerilogText,  // Verilog and SystemVerilog sources and headers the compiler may read
    Xdc,          // pin constraint files of the project, of every vendor
    Filelist,     // ".f" after a name
};

namespace FileKinds {
bool Is(FileKind kind, const QString& path);
// Every file below a folder: a folder's files before its subfolders, each level in name order;
// links to folders are not followed, unreadable folders give nothing.
QStringList FolderFiles(const QString& folder);
}  // namespace FileKinds

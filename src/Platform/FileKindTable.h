#pragma once

#include <QString>

#include <span>

// How a file writes its comments.
enum class CommentStyle {
    None,
    Slash,   // "//" and "/* */": Verilog, SystemVerilog, C
    Dashes,  // "--": VHDL
    Hash,    // "#" outside a string ends the line
    Tcl,     // Tcl words: braces, quotes, "[" commands, "#" where a command starts
    Vendor,  // "//", "/* */" and "#" outside a string: the pin files of several vendors
};

// What a file is to a project.
enum class FileRole {
    Source,      // a design source
    Header,      // an included HDL header
    Pins,        // a Xilinx pin constraint file of the project (placements, I/O standards)
    VendorPins,  // the pin file of another vendor's tool (Quartus, Gowin, Pango, Anlogic, Lattice, ...)
    Timing,      // timing constraints
    Script,      // a tool script
    Filelist,
    Program,     // Python and C sources: edited, never part of the design
    Data,        // JSON, binary images, plain text
};

// One extension: everything the program knows of a file by the end of its name.
struct FileKindRow {
    const char* Extension;  // lower case, with its dot
    const char* Language;   // the language label ("Verilog", "XDC", ...); "" for none
    bool Constraint;        // styled, formatted and checked as constraint text
    CommentStyle Comments;
    FileRole Role;
    bool Registered;        // offered in the file manager's "Open With" list
    const char* OwnMime;    // the type we register when the system has none; nullptr otherwise
    const char* MimeParent;
    const char* MimeComment;
};

// The one table of file kinds. Names are compared ignoring case.
namespace FileKindTable {
std::span<const FileKindRow> Rows();
// The row of a path's extension (from the file name's last "."), or nullptr. A row that needs a
// name before its extension (".f") does not match a bare ".f".
const FileKindRow* Find(const QString& path);
// "*.v *.sv ..." of the rows that pass the test, in table order.
QString Patterns(bool (*wanted)(const FileKindRow&));
}  // namespace FileKindTable

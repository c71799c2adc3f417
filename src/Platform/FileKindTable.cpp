/*
 * Holds one constant table of file extensions and answers questions about it by walking it from
 * top to bottom. A lookup cuts the extension from a path and returns the row that carries it; the
 * pattern builder filters the rows through a test and joins what is left. Nothing here changes at
 * run time, so the functions share no mutable state and need no order of calls.
 */
#include "Platform/FileKindTable.h"

#include <array>

namespace {

using C = CommentStyle;
using R = FileRole;

// No extension appears twice, so the order decides only how listings read, not which row a lookup
// finds. The last three fields are set together or are all null, and a row that sets them is also
// marked as registered.
constexpr std::array<FileKindRow, 30> kRows = {{
    {".v", "Verilog", false, C::Slash, R::Source, true, nullptr, nullptr, nullptr},
    {".sv", "SystemVerilog", false, C::Slash, R::Source, true, nullptr, nullptr, nullptr},
    {".vh", "Verilog", false, C::Slash, R::Header, false, nullptr, nullptr, nullptr},
    {".svh", "SystemVerilog", false, C::Slash, R::Header, true, nullptr, nullptr, nullptr},
    {".vhd", "VHDL", false, C::Dashes, R::Source, true, nullptr, nullptr, nullptr},
    {".vhdl", "VHDL", false, C::Dashes, R::Source, true, nullptr, nullptr, nullptr},
    {".xdc", "XDC", true, C::Tcl, R::Pins, true, "text/x-xdc", "text/plain", "XDC constraints"},
    {".sdc", "XDC", true, C::Tcl, R::Timing, true, nullptr, nullptr, nullptr},
    {".tcl", "Tcl", true, C::Tcl, R::Script, true, nullptr, nullptr, nullptr},
    {".adc", "XDC", true, C::Vendor, R::VendorPins, true, "text/x-adc", "text/plain", "ADC constraints"},
    {".cst", "XDC", true, C::Vendor, R::VendorPins, true, "text/x-cst", "text/plain", "CST constraints"},
    {".pdc", "XDC", true, C::Vendor, R::VendorPins, true, nullptr, nullptr, nullptr},
    {".qsf", "XDC", true, C::Tcl, R::VendorPins, true, "text/x-qsf", "text/plain", "Quartus settings"},
    {".lpf", "XDC", true, C::Vendor, R::VendorPins, true, "text/x-lpf", "text/plain", "LPF constraints"},
    {".pcf", "XDC", true, C::Hash, R::VendorPins, false, nullptr, nullptr, nullptr},
    {".fdc", "XDC", true, C::Tcl, R::VendorPins, true, "text/x-fdc", "text/plain", "FDC constraints"},
    {".f", "", false, C::Slash, R::Filelist, false, nullptr, nullptr, nullptr},
    {".bin", "", false, C::None, R::Data, true, "application/x-tarvik-bin", "application/octet-stream",
     "Binary image"},
    {".txt", "", false, C::None, R::Data, true, nullptr, nullptr, nullptr},
    {".xlsx", "", false, C::None, R::Data, false, nullptr, nullptr, nullptr},
    {".xls", "", false, C::None, R::Data, false, nullptr, nullptr, nullptr},
    {".py", "Python", false, C::Hash, R::Program, true, nullptr, nullptr, nullptr},
    {".json", "JSON", false, C::None, R::Data, false, nullptr, nullptr, nullptr},
    {".c", "C", false, C::Slash, R::Program, false, nullptr, nullptr, nullptr},
    {".h", "C/C++", false, C::Slash, R::Program, false, nullptr, nullptr, nullptr},
    {".cc", "C++", false, C::Slash, R::Program, false, nullptr, nullptr, nullptr},
    {".cpp", "C++", false, C::Slash, R::Program, false, nullptr, nullptr, nullptr},
    {".cxx", "C++", false, C::Slash, R::Program, false, nullptr, nullptr, nullptr},
    {".hpp", "C++", false, C::Slash, R::Program, false, nullptr, nullptr, nullptr},
    {".hxx", "C++", false, C::Slash, R::Program, false, nullptr, nullptr, nullptr},
}};

}  // namespace

// The span views the constant array itself, so it and pointers to its rows stay valid for the
// whole run.
std::span<const FileKindRow> FileKindTable::Rows() { return kRows; }

const FileKindRow* FileKindTable::Find(const QString& path) {
    // Both separators count, whatever the platform. With neither, the result is -1 and the name
    // starts at 0. Cutting the folders off first keeps their dots out: "a.v/top" leaves "top",
    // which has no extension.
    const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    const QStringView name = QStringView(path).mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0) return nullptr;
    // The dot stays in, as in the table: "top.tar.V" gives ".V" and finds ".v", while "top." gives
    // "." and finds nothing.
    const QStringView ext = name.mid(dot);
    for (const FileKindRow& row : kRows) {
        // The whole extension has to match, so ".vhdl" does not stop at the ".vhd" row.
        if (ext.compare(QLatin1StringView(row.Extension), Qt::CaseInsensitive) != 0) continue;
        // A filelist has a name before its extension.
        if (row.Role == FileRole::Filelist && dot == 0) return nullptr;
        return &row;
    }
    return nullptr;
}

// The test is a plain function pointer, so a lambda passed here cannot capture. It is called for
// each row and must not be null. When no row passes, the result is empty.
QString FileKindTable::Patterns(bool (*wanted)(const FileKindRow&)) {
    QString out;
    for (const FileKindRow& row : kRows) {
        if (!wanted(row)) continue;
        if (!out.isEmpty()) out += u' ';
        out += QLatin1Char('*') + QLatin1StringView(row.Extension);
    }
    return out;
}

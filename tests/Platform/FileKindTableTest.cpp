// Every reader of a file kind answers from the one table.
#include "Platform/FileKindTable.h"

#include "Base/FileKinds.h"
#include "Text/DocType.h"
#include "Platform/AssociationStore.h"
#include "Shell/DropRouter.h"
#include "Shell/MainForm.h"
#include "Tools/FormatService.h"
#include "Tools/XilinxDeviceChecker.h"

#include <gtest/gtest.h>

namespace {

using CC = ConstraintComments;

// The expected answers for one extension, written out by hand and not read from the table, so a
// wrong row in the table cannot confirm itself.
struct Kind {
    const char* extension;
    const char* language;
    bool constraint;  // styled, formatted and F5-checked as constraint text
    bool hdl;         // a project source of the tree
    bool pins;        // a constraint file of the project
    CC comments;      // as the device check reads them
    bool registered;  // in the "Open With" list
};

// The columns are independent of each other: .sdc and .tcl are constraint text but not constraint
// files of the project, and .vh is a source but not registered. An empty language means that none
// is detected.
const Kind kKinds[] = {
    {".v", "Verilog", false, true, false, CC::Hash, true},
    {".sv", "SystemVerilog", false, true, false, CC::Hash, true},
    {".vh", "Verilog", false, true, false, CC::Hash, false},
    {".svh", "SystemVerilog", false, true, false, CC::Hash, true},
    {".vhd", "VHDL", false, true, false, CC::Hash, true},
    {".vhdl", "VHDL", false, true, false, CC::Hash, true},
    {".xdc", "XDC", true, false, true, CC::Tcl, true},
    {".sdc", "XDC", true, false, false, CC::Tcl, true},
    {".tcl", "Tcl", true, false, false, CC::Tcl, true},
    {".qsf", "XDC", true, false, true, CC::Tcl, true},
    {".fdc", "XDC", true, false, true, CC::Tcl, true},
    {".adc", "XDC", true, false, true, CC::Vendor, true},
    {".cst", "XDC", true, false, true, CC::Vendor, true},
    {".pdc", "XDC", true, false, true, CC::Vendor, true},
    {".lpf", "XDC", true, false, true, CC::Vendor, true},
    {".pcf", "XDC", true, false, true, CC::Hash, false},
    {".ucf", "", false, false, false, CC::Hash, false},
    {".f", "", false, false, false, CC::Hash, false},
    {".py", "Python", false, false, false, CC::Hash, true},
    {".json", "JSON", false, false, false, CC::Hash, false},
    {".h", "C/C++", false, false, false, CC::Hash, false},
    {".cpp", "C++", false, false, false, CC::Hash, false},
    {".txt", "", false, false, false, CC::Hash, true},
    {".bin", "", false, false, false, CC::Hash, true},
};

TEST(FileKindTable, EveryReaderAnswersFromTheOneTable) {
    for (const Kind& k : kKinds) {
        const QString lower = QStringLiteral("/p/x") + k.extension;
        // The whole path is put in upper case, "/p/x.xdc" becoming "/P/X.XDC", so each reader must
        // ignore the case of the extension.
        for (const QString& name : {lower, lower.toUpper()}) {
            SCOPED_TRACE(name.toStdString());
            EXPECT_EQ(DocType::DetectByExtension(name), QString::fromLatin1(k.language));
            // The next readers are separate entry points to the same question and must agree; a
            // caller may use one or another of them.
            EXPECT_EQ(DocType::IsConstraintFile(name), k.constraint);
            EXPECT_EQ(MainForm::IsConstraintFile(name), k.constraint);
            EXPECT_EQ(FormatService::IsConstraintPath(name), k.constraint);
            // Comparing the outcome as a yes or no checks both directions: constraint highlighting
            // for constraint files and some other choice for the rest.
            EXPECT_EQ(DocType::ChooseOnActivation(name, false, {}) == DocType::Highlight::Constraint, k.constraint);
            EXPECT_EQ(FileKinds::Is(FileKind::Hdl, name), k.hdl);
            EXPECT_EQ(DropRouter::IsHdlFile(name), k.hdl);
            EXPECT_EQ(FileKinds::Is(FileKind::Xdc, name), k.pins);
            EXPECT_EQ(DropRouter::IsXdcFile(name), k.pins);
            EXPECT_EQ(XilinxDeviceChecker::CommentsOf(name), k.comments);
        }
        // Asked once per row, as the list holds bare extensions in lower case with their dot and
        // does not depend on a path.
        EXPECT_EQ(AssociationStore::Extensions().contains(QString::fromLatin1(k.extension)), k.registered)
            << k.extension;
    }
    // Each row is one extension, and a filelist needs a name.
    QStringList seen;
    // This loop reads the table itself. A second row for an extension would leave it open which of
    // the two answers.
    for (const FileKindRow& row : FileKindTable::Rows()) {
        EXPECT_FALSE(seen.contains(row.Extension)) << row.Extension;
        seen << row.Extension;
    }
    EXPECT_TRUE(FileKinds::Is(FileKind::Filelist, "/p/top.f"));
    // A file called just ".f" is a hidden file without a base name, not a filelist.
    EXPECT_FALSE(FileKinds::Is(FileKind::Filelist, "/p/.f"));
}

}  // namespace

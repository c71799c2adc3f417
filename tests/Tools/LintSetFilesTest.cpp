// F5 on a document of a file set, through the real compiler: the set's include folders and defines
// are passed, and the set's files that define the packages and macros the document uses are
// compiled ahead of it; a document of no set is compiled alone.
#include "Tools/LintService.h"

#include "common/TestFiles.h"
#include "Base/CoreEngine.h"

#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class LintSetFiles : public ::testing::Test {
protected:
    void SetUp() override {
        CoreEngine::SetLibraryPath(ORVANE_LIB_PATH);
        compiler = QStandardPaths::findExecutable("iverilog");
        ASSERT_FALSE(compiler.isEmpty());
        for (const char* sub : {"pkg", "inc", "rtl", "copy"}) ASSERT_TRUE(QDir(dir.path()).mkpath(sub));
        // The set: a package, a header of macros in an include folder, the document, a file of
        // another module that does not compile and an unrelated package.
        pkg = Write("pkg/bus_pkg.sv",
                    "package bus_pkg;\n"
                    "  typedef logic [7:0] word_t;\n"
                    "  localparam word_t ONES = 8'hFF;\n"
                    "endpackage\n");
        Write("inc/defs.svh", "`define ZERO 8'h00\n");
        other = Write("rtl/broken.sv", "module broken(input a);\n  assign = a;\nendmodule\n");
        unrelated = Write("pkg/far_pkg.sv", "package far_pkg;\n  localparam int N = 2;\nendpackage\n");
        set.IncludeDirs = {dir.filePath("inc")};
        set.Defines = {"USE_ONES=1"};
        set.SetFiles = {unrelated, pkg, other, dir.filePath("inc/defs.svh")};
    }
    void TearDown() override { CoreEngine::SetLibraryPath({}); }

    QString Write(const QString& name, const QString& text) { return TestFiles::Write(dir, name, text.toUtf8()); }
    // The compiler's findings of a full lint, one "E|W message" each.
    QStringList Compiler(const QString& text, const QString& path, const IverilogOptions& options) {
        const LintService service(std::make_unique<IverilogRunner>(compiler, 15000, true));
        const LintResult r = service.RunFullLint(text, path, options);
        EXPECT_FALSE(r.Error.has_value()) << r.Error.value_or("").toStdString();
        QStringList out;
        for (const auto& [tag, list] : {std::pair{"E", &r.Errors}, std::pair{"W", &r.Warnings}})
            for (const LintResultItem& i : *list)
                if (i.Source != QLatin1StringView("programmatic")) out << QString(tag) + " " + i.Message;
        return out;
    }

    QTemporaryDir dir;
    QString compiler, pkg, other, unrelated;
    IverilogOptions set;
};

const char* const kTop =
    "`include \"defs.svh\"\n"
    "module top (input bus_pkg::word_t a, output bus_pkg::word_t y);\n"
    "  import bus_pkg::*;\n"
    "`ifdef USE_ONES\n"
    "  assign y = (a & ONES) | `ZERO;\n"
    "`else\n"
    "  assign y = a +;\n"
    "`endif\n"
    "endmodule\n";

}  // namespace

TEST_F(LintSetFiles, ADocumentOfASetCompilesWithItsPackagesFoldersAndDefines) {
    const QString top = Write("rtl/top.sv", kTop);
    IverilogOptions options = set;
    options.SetFiles << top;
    EXPECT_EQ(Compiler(kTop, top, options).join('\n').toStdString(), "");
    // The same document of no set is compiled alone, as before: the compiler cannot read it.
    EXPECT_FALSE(Compiler(kTop, top, {}).isEmpty());
}

TEST_F(LintSetFiles, ACopyOfTheTextStandsForTheDocumentOfTheSet) {
    const QString top = Write("rtl/top.sv", "module top; endmodule\n");
    const QString copy = Write("copy/top.sv", kTop);  // the text on screen, beside nothing of the set
    IverilogOptions options = set;
    options.SetFiles << top;
    options.Folder = dir.filePath("rtl");
    options.IncludeDirs.prepend(options.Folder);
    EXPECT_EQ(Compiler(kTop, copy, options).join('\n').toStdString(), "");
}

TEST_F(LintSetFiles, RealFaultsOfTheDocumentStayErrors) {
    struct Row {
        const char* name;
        const char* text;
    } rows[] = {
        {"a name the package does not hold",
         "module top (input logic [7:0] a, output logic [7:0] y);\n  import bus_pkg::*;\n  assign y = a & TWOS;\nendmodule\n"},
        {"a package no file of the set defines",
         "module top (input logic [7:0] a, output logic [7:0] y);\n  import none_pkg::*;\n  assign y = a;\nendmodule\n"},
        {"a syntax error", "module top (input logic [7:0] a, output logic [7:0] y);\n  assign y = a +;\nendmodule\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString top = Write("rtl/top.sv", row.text);
        IverilogOptions options = set;
        options.SetFiles << top;
        const QStringList found = Compiler(row.text, top, options);
        EXPECT_TRUE(found.filter(QRegularExpression("^E ")).size() >= 1) << found.join('\n').toStdString();
    }
}

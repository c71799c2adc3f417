// F6 and Shift+F7 over typed value parameters, type parameters and parameter lists that stand in
// a macro of an included file: the template and the testbench declare what the module declares,
// and both compile with the real compilers wherever the module does.
#include "common/TestFiles.h"
#include "Tools/DocumentIncludes.h"
#include "Tools/TbGenerator.h"
#include "Tools/VerilogParser.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

namespace {

using Files = QList<std::pair<QString, QString>>;  // file name, text

const QString kPkg = "package cfg_pkg;\n"
                     "  typedef struct packed { logic [7:0] W; logic [7:0] D; } cfg_t;\n"
                     "  localparam cfg_t CFG_DEF = '{W: 8'd4, D: 8'd2};\n"
                     "  typedef enum int { SLOW = 2, FAST = 5 } mode_e;\n"
                     "endpackage\n";

// Writes the files into the folder and returns the paths of those ending in ".sv" or ".v".
QStringList WriteAll(const QTemporaryDir& dir, const Files& files) {
    QStringList sources;
    for (const auto& [name, text] : files) {
        const QString path = TestFiles::Write(dir, name, text.toUtf8());
        if (name.endsWith(".sv") || name.endsWith(".v")) sources << path;
    }
    return sources;
}

// The compiler's complaint about the files, in order, or empty when it compiles them.
QString IverilogErrors(const Files& files) {
    QTemporaryDir dir;
    QProcess cc;
    cc.setWorkingDirectory(dir.path());
    cc.start("iverilog", QStringList{"-g2012", "-o", QProcess::nullDevice(), "-I" + dir.path()} + WriteAll(dir, files));
    if (!cc.waitForFinished(30000)) return "iverilog hung";
    if (cc.exitCode() == 0) return {};
    return "iverilog: " + QString::fromUtf8(cc.readAllStandardError() + cc.readAllStandardOutput());
}

// Verilator's errors and width warnings for the files, `top` the top module; empty when clean.
// With `widthsIn`, only the width warnings about that file count.
QString VerilatorErrors(const Files& files, const QString& top, const QString& widthsIn = {}) {
    QTemporaryDir dir;
    QProcess lint;
    lint.start("verilator", QStringList{"--lint-only", "-Wno-fatal", "--timing", "--top-module", top,
                                        "-I" + dir.path()} + WriteAll(dir, files));
    if (!lint.waitForFinished(60000)) return "verilator hung";
    QStringList faults;
    for (const QString& line : QString::fromUtf8(lint.readAllStandardError() + lint.readAllStandardOutput()).split('\n'))
        if (line.startsWith("%Error") || (line.startsWith("%Warning-WIDTH") && line.contains(widthsIn))) faults << line;
    if (faults.isEmpty() && lint.exitCode() != 0) faults << "verilator exit " + QString::number(lint.exitCode());
    return faults.join('\n');
}

QString Wrapper(const QString& templ) { return "module wrapper;\n" + templ + "endmodule\n"; }

// Reads the named files as if they lay beside /src/dut.sv.
VerilogParser::IncludeSource Beside(const Files& files) {
    return {"/src/dut.sv", [files](const QString& name, const QString&) -> std::optional<CondCompInclude> {
                for (const auto& [n, text] : files)
                    if (n == name) return CondCompInclude{"/src/" + n, text};
                return std::nullopt;
            }};
}

// Template and testbench of the module, each compiled with the module (and the other files) by
// Verilator, and by iverilog when iverilog compiles the module. Empty when all pass.
QString CompileBoth(const QString& module, const QString& moduleName, const Files& others,
                    const VerilogParser::IncludeSource& includes) {
    const QString templ = Wrapper(VerilogParser::GenHdlInst(module, includes));
    const QString tb = TbGenerator::Generate(module, {}, includes);
    Files withModule = others;
    withModule.append({"dut.sv", module});
    QStringList faults;
    const auto check = [&](const QString& what, const QString& text, const QString& top) {
        Files all = withModule;
        all.append({"gen.sv", text});
        // the module's own width warnings (a typed parameter given a wider value) are not the template's
        if (QString v = VerilatorErrors(all, top, "gen.sv"); !v.isEmpty()) faults << what + " (verilator):\n" + v + "\n" + text;
        if (IverilogErrors(withModule).isEmpty())
            if (QString i = IverilogErrors(all); !i.isEmpty()) faults << what + " (iverilog):\n" + i + "\n" + text;
    };
    check("template", templ, "wrapper");
    check("testbench", tb, moduleName + "_tb");
    return faults.join("\n");
}

}  // namespace

// Five kinds of typed parameters, and how a type carries from one item to the next: the template's
// and the testbench's localparams keep each declared type.
TEST(TypedParameters, TemplatesKeepTheDeclaredTypes) {
    struct Row {
        const char* what;
        QString params;
        QString ports;
        QStringList declared;  // lines the template holds
    } rows[] = {
        {"a package's struct type", "parameter cfg_pkg::cfg_t C = cfg_pkg::CFG_DEF", "input [C.W-1:0] a",
         {"localparam cfg_pkg::cfg_t C = cfg_pkg::CFG_DEF;"}},
        {"a type parameter", "parameter type d_t = logic [3:0]", "input d_t b", {"localparam type d_t = logic [3:0];"}},
        {"int unsigned", "parameter int unsigned N = 4", "input [N-1:0] c", {"localparam int unsigned N = 4;"}},
        {"a packed logic range", "parameter logic [3:0] M = 4'd9", "output [M:0] q",
         {"localparam logic [3:0] M = 4'd9;"}},
        {"a package's enum", "parameter cfg_pkg::mode_e MODE = cfg_pkg::FAST", "output [MODE:0] r",
         {"localparam cfg_pkg::mode_e MODE = cfg_pkg::FAST;"}},
        {"a signed bit vector", "parameter bit signed [7:0] S = -8'sd3", "input [S+4:0] s",
         {"localparam bit signed [7:0] S = -8'sd3;"}},
        {"a type carried to the next item", "parameter int A = 2, B = A + 1", "input [B:0] e",
         {"localparam int A = 2;", "localparam int B = A + 1;"}},
        {"the keyword starts an untyped item", "parameter int A = 2, parameter B = 3", "input [A+B:0] f",
         {"localparam int A = 2;", "localparam B = 3;"}},
        {"a type parameter naming a value parameter", "parameter int W = 3, parameter type T = logic [W:0]",
         "input T g", {"localparam int W = 3;", "localparam type T = logic [W:0];"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const QString module = "module leaf #(" + r.params + ") (" + r.ports + ", output z);\n  assign z = 1'b0;\nendmodule\n";
        const QString templ = VerilogParser::GenHdlInst(module);
        const QString tb = TbGenerator::Generate(module);
        for (const QString& line : r.declared) {
            EXPECT_TRUE(templ.contains(line + "\n")) << templ.toStdString();
            EXPECT_TRUE(tb.contains("    " + line + "\r\n")) << tb.toStdString();
        }
        EXPECT_EQ(CompileBoth(module, "leaf", {{"cfg_pkg.sv", kPkg}}, {}), "");
    }

    // A typedef of the module's own file is not the instantiating file's: that localparam is
    // untyped; one an import gives keeps its type.
    const QString own = "typedef logic [3:0] nib_t;\nmodule own #(parameter nib_t P = 4'd3) (input [P:0] a);\nendmodule\n";
    EXPECT_TRUE(VerilogParser::GenHdlInst(own).startsWith("localparam P = 4'd3;\n")) << VerilogParser::GenHdlInst(own).toStdString();
    EXPECT_TRUE(TbGenerator::Generate(own).contains("    localparam P = 4'd3;\r\n"));
    const QString imported = "module imp import cfg_pkg::*; #(parameter mode_e M = FAST) (input [M:0] a);\nendmodule\n";
    EXPECT_TRUE(VerilogParser::GenHdlInst(imported).contains("localparam mode_e M = FAST;\n"))
        << VerilogParser::GenHdlInst(imported).toStdString();
    EXPECT_EQ(CompileBoth(imported, "imp", {{"cfg_pkg.sv", kPkg}}, {}), "");
}

// A parameter without a default is listed like the others, its value left for the user: once the
// user writes one in each empty place, the template compiles with the module (Verilator: iverilog
// reads no parameter without a default).
TEST(TypedParameters, AParameterWithoutADefaultIsListedForTheUser) {
    const QString pkg = "package cvw;\n  typedef struct packed { logic [7:0] XLEN; } cvw_t;\nendpackage\n";
    struct Row {
        const char* what;
        QString module;
        QStringList lines;  // lines the template holds
    } rows[] = {
        {"a struct-typed parameter", "module fcmp import cvw::*; #(parameter cvw_t P) (input logic [31:0] a, output logic lt);\n"
                                     "  assign lt = a < 32'(P.XLEN);\nendmodule\n",
         {"fcmp #(", "    .P (   ) ", ") inst1 ("}},
        {"beside one with a default, sizing a port",
         "module m #(parameter int N, parameter W = 8) (input [W-1:0] d, output [N-1:0] q);\n"
         "  assign q = '0;\nendmodule\n",
         {"localparam int N = ;", "localparam W = 8;", "    .N (   ),", "    .W (8  ) "}},
        {"a type parameter", "module t #(parameter type T) (input T d, output logic q);\n  assign q = ^d;\nendmodule\n",
         {"localparam type T = ;", "T           d   ;", "    .T (   ) "}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const QString templ = VerilogParser::GenHdlInst(r.module);
        for (const QString& line : r.lines) EXPECT_TRUE(templ.split('\n').contains(line)) << templ.toStdString();
        QString filled = templ;
        filled.replace(QRegularExpression("= ;"), "= 5;").replace(QRegularExpression("\\(\\s+\\)"), "(5)");
        if (r.module.contains("type T")) filled.replace("type T = 5;", "type T = logic [3:0];").replace(".T (5)", ".T (logic [3:0])");
        if (r.module.contains("cvw_t")) filled.replace(".P (5)", ".P ('{XLEN: 8'd4})");
        const QString name = r.module.section(' ', 1, 1);
        EXPECT_EQ(VerilatorErrors({{"cvw.sv", pkg}, {"dut.sv", r.module}, {"gen.sv", Wrapper(filled)}}, "wrapper"), "")
            << filled.toStdString();
        EXPECT_NE(VerilatorErrors({{"cvw.sv", pkg}, {"dut.sv", r.module}, {"gen.sv", Wrapper(templ)}}, "wrapper"), "")
            << "the empty places are the user's: " << name.toStdString();
    }
}

// Random parameter lists of typed, untyped and type parameters, values naming earlier parameters,
// ports sized by them: wherever Verilator takes the module, it takes its template and testbench.
TEST(TypedParameters, RandomTypedListsCompileInTemplateAndTestbench) {
    std::mt19937 rng(2718);
    const auto pick = [&rng](int n) { return int(rng() % unsigned(n)); };
    const QStringList valueTypes{"", "int", "int unsigned", "integer", "logic [7:0]", "bit [5:0]", "shortint unsigned",
                                 "logic signed [9:0]", "byte unsigned"};
    int compiled = 0;
    for (int sample = 0; sample < 16; ++sample) {
        QStringList items, values, types;
        for (int i = 0, n = 2 + pick(4); i < n; ++i) {
            const QString name = "P" + QString::number(i);
            const QString value = i > 0 && pick(2) ? values[pick(i)] + " + " + QString::number(1 + pick(3))
                                                   : QString::number(1 + pick(6));
            values << name;
            const QString type = valueTypes[pick(int(valueTypes.size()))];
            // a bare item after a typed one carries its type
            const bool bare = i > 0 && pick(4) == 0;
            items << (bare ? name + " = " + value : "parameter " + (type.isEmpty() ? "" : type + " ") + name + " = " + value);
        }
        if (pick(2)) items << "parameter type T" + QString::number(sample) + " = logic [" + values[pick(int(values.size()))] + ":0]";
        QStringList ports{"input clk"};
        for (int k = 0, m = 1 + pick(3); k < m; ++k)
            ports << QString(pick(2) ? "input" : "output") + " [" + values[pick(int(values.size()))] + "-1:0] d" + QString::number(k);
        if (items.last().startsWith("parameter type")) ports << "input " + items.last().section(' ', 2, 2) + " t";
        QString body;
        for (const QString& p : ports)
            if (p.startsWith("output")) body += "  assign " + p.section(' ', -1) + " = '0;\n";
        const QString module = "module dut #(\n  " + items.join(",\n  ") + "\n) (\n  " + ports.join(",\n  ") + "\n);\n" +
                               body + "endmodule\n";
        SCOPED_TRACE(module.toStdString());
        if (!VerilatorErrors({{"dut.sv", module}}, "dut").isEmpty()) continue;
        ++compiled;
        EXPECT_EQ(CompileBoth(module, "dut", {}, {}), "");
    }
    EXPECT_GE(compiled, 9);
}

// A parameter list written as a macro of an included file: the template and the testbench read
// the macro from the include and declare what the ports name.
TEST(MacroParameterLists, TemplatesReadTheMacroFromTheInclude) {
    struct Row {
        const char* what;
        QString defs;
        QString module;
        QString declared;
    } rows[] = {
        {"one parameter", "`define P parameter W = 8\n",
         "`include \"defs.vh\"\nmodule m #(`P) (input [W-1:0] d, output q);\n  assign q = ^d;\nendmodule\n",
         "localparam W = 8;"},
        {"typed and type parameters", "`define P parameter int unsigned W = 8, parameter type T = logic [W-1:0]\n",
         "`include \"defs.vh\"\nmodule m #(`P) (input T d, output q);\n  assign q = ^d;\nendmodule\n",
         "localparam type T = logic [W-1:0];"},
        {"a list of two with a macro inside a macro", "`define WIDTH 6\n`define P parameter A = `WIDTH, parameter B = A * 2\n",
         "`include \"defs.vh\"\nmodule m #(`P) (input [B-1:0] d, output [A-1:0] q);\n  assign q = d[A-1:0];\nendmodule\n",
         "localparam B = A * 2;"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const Files beside{{"defs.vh", r.defs}};
        const QString templ = VerilogParser::GenHdlInst(r.module, Beside(beside));
        EXPECT_TRUE(templ.contains(r.declared + "\n")) << templ.toStdString();
        EXPECT_EQ(CompileBoth(r.module, "m", beside, Beside(beside)), "");
    }
}

// The include is found where the tree finds it: beside the file, in the set's include folders,
// or as the set's file of that name; never outside those places.
TEST(MacroParameterLists, IncludesOfTheFileSetAreRead) {
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("rtl");
    QDir(dir.path()).mkpath("inc");
    QDir(dir.path()).mkpath("listed");
    const QString module = "`include \"defs.vh\"\nmodule m #(`P) (input [W-1:0] d, output q);\n  assign q = ^d;\nendmodule\n";
    const QString file = TestFiles::Write(dir, "rtl/m.v", module.toUtf8());
    const QString inc = dir.filePath("inc");
    const QString listed = TestFiles::Write(dir, "listed/defs.vh", "`define P parameter W = 5\n");
    struct Row {
        const char* what;
        QString besideText;  // defs.vh beside the module, when not empty
        QStringList dirs, setFiles;
        QString incText;     // inc/defs.vh, when not empty
        QString want;
    } rows[] = {
        {"beside the file", "`define P parameter W = 3\n", {}, {}, {}, "localparam W = 3;"},
        {"in the set's include folder", {}, {inc}, {}, "`define P parameter W = 4\n", "localparam W = 4;"},
        {"the set's file of that name", {}, {}, {listed}, {}, "localparam W = 5;"},
        {"beside wins over the include folder", "`define P parameter W = 3\n", {inc}, {}, "`define P parameter W = 4\n",
         "localparam W = 3;"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        QFile::remove(dir.filePath("rtl/defs.vh"));
        QFile::remove(dir.filePath("inc/defs.vh"));
        if (!r.besideText.isEmpty()) TestFiles::Write(dir, "rtl/defs.vh", r.besideText.toUtf8());
        if (!r.incText.isEmpty()) TestFiles::Write(dir, "inc/defs.vh", r.incText.toUtf8());
        const VerilogParser::IncludeSource includes = DocumentIncludes::For(file, r.dirs, r.setFiles);
        const QString templ = VerilogParser::GenHdlInst(module, includes);
        EXPECT_TRUE(templ.contains(r.want + "\n")) << templ.toStdString();
        const QString defs = r.besideText.isEmpty() ? (r.incText.isEmpty() ? "`define P parameter W = 5\n" : r.incText)
                                                    : r.besideText;
        EXPECT_EQ(CompileBoth(module, "m", {{"defs.vh", defs}}, includes), "");
    }

    // A file outside the document's folder, the include folders and the set is not read.
    QFile::remove(dir.filePath("rtl/defs.vh"));
    const QString up = "`include \"../listed/defs.vh\"\nmodule u #(`P) (input [W-1:0] d);\nendmodule\n";
    EXPECT_FALSE(VerilogParser::GenHdlInst(up, DocumentIncludes::For(file, {inc}, {})).contains("localparam W"));
    EXPECT_TRUE(VerilogParser::GenHdlInst(up, DocumentIncludes::For(file, {inc}, {listed})).contains("localparam W = 5;"));
    EXPECT_EQ(VerilogParser::GenHdlInst(module, DocumentIncludes::For(std::nullopt, {inc}, {listed})),
              VerilogParser::GenHdlInst(module));
}

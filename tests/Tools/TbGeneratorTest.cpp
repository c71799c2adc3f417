// The testbench generator: its text, its clock and reset choices, and the real simulator running
// what it writes to the end.
#include "HeaderTable.h"
#include "common/TestFiles.h"
#include "Tools/TbGenerator.h"
#include "Tools/VerilogParser.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

namespace {

// A module with the parameters (one a line) and ports, and a body that uses them.
QString Module(const QString& name, const QStringList& params, const QStringList& ports, const QString& body) {
    QString t = "module " + name;
    if (!params.isEmpty()) t += " #(\n    parameter " + params.join(",\n    parameter ") + "\n)";
    return t + "(\n    " + ports.join(",\n    ") + "\n);\n" + body + "endmodule\n";
}

QString CycleLine(const QString& tb) {
    for (const QString& line : tb.split("\r\n"))
        if (line.startsWith("    parameter CYCLE")) return line;
    return {};
}

// Compiles module and testbench with the real compiler and simulates: "finished" when the
// simulation ended (a clock loop stuck at time 0 never ends), else what went wrong.
QString Simulate(const QString& module, const QString& tb) {
    QTemporaryDir dir;
    const QString m = TestFiles::Write(dir, "dut.v", module.toUtf8());
    const QString t = TestFiles::Write(dir, "dut_tb.v", tb.toUtf8());
    QProcess cc;
    cc.setWorkingDirectory(dir.path());
    cc.start("iverilog", {"-g2012", "-o", dir.filePath("sim"), m, t});
    if (!cc.waitForFinished(20000) || cc.exitCode() != 0)
        return "compile failed: " + QString::fromUtf8(cc.readAllStandardError() + cc.readAllStandardOutput());
    QProcess sim;
    sim.setWorkingDirectory(dir.path());
    sim.start("vvp", {"-n", dir.filePath("sim")});
    if (!sim.waitForFinished(20000)) {
        sim.kill();
        sim.waitForFinished();
        return "simulation hung";
    }
    if (sim.exitCode() != 0) return "simulation failed: " + QString::fromUtf8(sim.readAllStandardError());
    return QStringLiteral("finished");
}

using Files = QList<std::pair<QString, QString>>;  // file name, text

// Compiles the files (in this order) with the real compiler, the `beside` files in their folder:
// empty when it succeeds, else its output.
QString CompileErrors(const QStringList& texts, const Files& beside = {}) {
    QTemporaryDir dir;
    for (const auto& [name, text] : beside) TestFiles::Write(dir, name.toUtf8().constData(), text.toUtf8());
    QStringList args{"-g2012", "-o", dir.filePath("sim")};
    for (qsizetype i = 0; i < texts.size(); ++i)
        args << TestFiles::Write(dir, ("f" + QString::number(i) + ".v").toUtf8().constData(), texts[i].toUtf8());
    QProcess cc;
    cc.setWorkingDirectory(dir.path());
    cc.start("iverilog", args);
    if (!cc.waitForFinished(20000)) return "compiler hung";
    if (cc.exitCode() == 0) return {};
    return "exit " + QString::number(cc.exitCode()) + ": " +
           QString::fromUtf8(cc.readAllStandardError() + cc.readAllStandardOutput());
}

QString Wrapped(const QString& module, const VerilogParser::IncludeSource& includes = {}) {
    return "module wrapper;\n" + VerilogParser::GenHdlInst(module, includes) + "endmodule\n";
}

// Reads the files of the table as if they lay beside /src/dut.v, noting each (name, from) asked for.
VerilogParser::IncludeSource FilesBeside(const Files& files, QStringList* asked = nullptr) {
    return {"/src/dut.v", [files, asked](const QString& name, const QString& from) -> std::optional<CondCompInclude> {
                if (asked) *asked << name + " from " + from;
                for (const auto& [n, text] : files)
                    if (n == name) return CondCompInclude{"/src/" + n, text};
                return std::nullopt;
            }};
}

const QStringList kPorts{"input clk", "input rst_n", "input en", "input [7:0] data", "output q"};
const QString kBody = "assign q = en & data[0];\n";

}  // namespace

TEST(TbGenerator, WritesTheWholeTestbench) {
    const QString text = Module("m", {"W = 8", "CLK_FREQ = 50"}, kPorts, kBody);
    const QString expected =
        "`timescale 1 ns/1 ns\r\n"
        "module m_tb();\r\n"
        "\r\n"
        "    localparam W = 8;\r\n"
        "    localparam CLK_FREQ = 50;\r\n"
        "\r\n"
        "    reg           clk    ;\r\n"
        "    reg           rst_n  ;\r\n"
        "    reg           en     ;\r\n"
        "    reg    [7:0]  data   ;\r\n"
        "    wire          q      ;\r\n"
        "\r\n"
        "    parameter CYCLE = 20;\r\n"
        "\r\n"
        "    initial begin\r\n"
        "        clk = 1;\r\n"
        "        forever\r\n"
        "        #(CYCLE/2)\r\n"
        "        clk = ~clk;\r\n"
        "    end\r\n"
        "\r\n"
        "    initial begin\r\n"
        "        rst_n = 0;\r\n"
        "        repeat(10) @(posedge clk);\r\n"
        "        rst_n = 1;\r\n"
        "    end\r\n"
        "\r\n"
        "    m #(\n"
        "    .W         (8  ),\n"
        "    .CLK_FREQ  (50 ) \n"
        ") uut (\n"
        "        .clk   (clk    ),\r\n"
        "        .rst_n (rst_n  ),\r\n"
        "        .en    (en     ),\r\n"
        "        .data  (data   ),\r\n"
        "        .q     (q      )\r\n"
        "    );\r\n"
        "\r\n"
        "    initial begin\r\n"
        "        en   = 0;\r\n"
        "        data = 0;\r\n"
        "        // TODO: 填写激励\r\n"
        "        #1000;\r\n"
        "        $finish;\r\n"
        "    end\r\n"
        "\r\n"
        "    // ModelSim 用户可删除以下两行\r\n"
        "    initial begin\r\n"
        "        $dumpfile(\"m_tb.vcd\");\r\n"
        "        $dumpvars(0, m_tb);\r\n"
        "    end\r\n"
        "\r\n"
        "endmodule\r\n";
    const QString tb = TbGenerator::Generate(text);
    EXPECT_EQ(tb.split('\n'), expected.split('\n'));
    EXPECT_EQ(tb, expected);
}

TEST(TbGenerator, ClockPeriodFromTheFirstUsableParameter) {
    struct Row {
        QStringList params;
        QString cycle;
    } rows[] = {
        {{}, "10"},
        {{"CLK_FREQ = 50"}, "20"},
        {{"CLK_FREQ = 600"}, "10"},
        {{"CLK_FREQ = 100000000"}, "10"},
        {{"CLK_PERIOD = 8", "CLK_FREQ = 50"}, "8"},
        {{"CLK_PERIOD = 1"}, "10"},
        {{"CLK_PERIOD = 1", "CLK_FREQ = 50"}, "20"},
        {{"clk_period = 12"}, "12"},
        {{"CLK_PERIOD = 8'd4", "CLK_FREQ = 25"}, "40"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(CycleLine(TbGenerator::Generate(Module("m", r.params, kPorts, kBody))), "    parameter CYCLE = " + r.cycle + ";")
            << r.params.join(", ").toStdString();
}

TEST(TbGenerator, ClocksResetAndSignalTypes) {
    const QString twoClocks =
        TbGenerator::Generate(Module("m", {}, {"input clk_a", "input clk_b", "input reset", "output q"}, ""));
    EXPECT_TRUE(twoClocks.contains("        clk_a = ~clk_a;\r\n")) << twoClocks.toStdString();
    EXPECT_TRUE(twoClocks.contains("        clk_b = ~clk_b;\r\n"));
    EXPECT_TRUE(twoClocks.contains("        reset = 1;\r\n        repeat(10) @(posedge clk_a);\r\n        reset = 0;\r\n"));

    // No clock: the reset waits ten cycles instead of edges of an undeclared clock.
    const QString noClock = TbGenerator::Generate(Module("m", {}, {"input rst_neg", "input a", "output q"}, ""));
    EXPECT_TRUE(noClock.contains("        rst_neg = 0;\r\n        #(10*CYCLE);\r\n        rst_neg = 1;\r\n"))
        << noClock.toStdString();
    EXPECT_FALSE(noClock.contains("posedge"));

    const QString logic = TbGenerator::Generate(Module("m", {}, {"input clk", "output [3:0] q"}, "logic x;\n"));
    EXPECT_TRUE(logic.contains("    logic          clk  ;\r\n    logic   [3:0]  q    ;\r\n")) << logic.toStdString();
}

TEST(TbGenerator, ModulesWithoutNameOrPortsFail) {
    EXPECT_THROW(TbGenerator::Generate("module m;\nendmodule\n"), VerilogParser::HdlError);
    EXPECT_THROW(TbGenerator::Generate("wire a;\n"), VerilogParser::HdlError);
    TbGeneratorOptions options;
    options.ModuleName = "other";
    options.IncludeDump = false;
    options.IncludeStimulus = false;
    const QString tb = TbGenerator::Generate(Module("m", {}, kPorts, kBody), options);
    EXPECT_TRUE(tb.startsWith("`timescale 1 ns/1 ns\r\nmodule other_tb();\r\n"));
    EXPECT_FALSE(tb.contains("$finish") || tb.contains("$dumpfile"));
}

TEST(TbGenerator, TheSimulatorRunsEachTestbenchToItsFinish) {
    struct Row {
        const char* what;
        QStringList params, ports;
        QString body;
    } rows[] = {
        {"parameters and a reset", {"W = 8", "CLK_FREQ = 50"}, kPorts, kBody},
        {"a frequency in hertz", {"CLK_FREQ = 100000000"}, kPorts, kBody},
        {"a one-unit period", {"CLK_PERIOD = 1"}, kPorts, kBody},
        {"no clock", {}, {"input rst_n", "input a", "output q"}, "assign q = a;\n"},
        {"two clocks", {}, {"input clk_a", "input clk_b", "input rst", "output reg q"},
         "always @(posedge clk_a) q <= rst;\n"},
        {"SystemVerilog", {}, {"input logic clk", "input logic d", "output logic q"}, "always_ff @(posedge clk) q <= d;\n"},
    };
    for (const Row& r : rows) {
        const QString module = Module("dut", r.params, r.ports, r.body);
        const QString out = Simulate(module, TbGenerator::Generate(module));
        EXPECT_EQ(out, "finished") << r.what;
    }
}

// The testbench, and the instance template inside a wrapper module, compile with the module under
// the real compiler, for every header shape of the table (the module's file first, as it may hold
// the packages the module imports).
TEST(TbGenerator, TestbenchAndTemplateCompileWithEachModule) {
    for (const HeaderTable::Row& r : HeaderTable::Rows()) {
        SCOPED_TRACE(r.what);
        const QString module = r.text;
        const QString tb = TbGenerator::Generate(module);
        const QString wrapper = Wrapped(module);
        EXPECT_EQ(CompileErrors({module, tb, wrapper}), "") << tb.toStdString() << "\n" << wrapper.toStdString();
    }
}

// Parameters and macros that come from the files a module includes: the template and the
// testbench declare what the ports name and compile with the module, its includes beside it.
TEST(TbGenerator, IncludesBesideTheModuleAreRead) {
    struct Row {
        const char* what;
        QString module;
        Files files;
        QString inTemplate;  // the lines the template holds
    } rows[] = {
        {"a body parameter from an include, non-ANSI",
         "module inc (a, y);\n`include \"w.vh\"\n  input [W-1:0] a;\n  output y;\n  assign y = ^a;\nendmodule\n",
         {{"w.vh", "parameter W = 8;\n"}},
         "localparam W = 8;\n\nwire    [W-1:0]     a   ;\nwire                y   ;\n\ninc #(\n    .W (8  ) \n) inst1 (\n"},
        {"localparams from nested includes, an ANSI header with a #( ) list",
         "module inc2 #(parameter N = 2) (input [W*N-1:0] a, output y);\n`include \"w2.vh\"\n  assign y = ^a;\n"
         "endmodule\n",
         {{"w2.vh", "`include \"h.vh\"\nlocalparam W = H + 1; // width\n"}, {"h.vh", "localparam H = 3;"}},
         "localparam N = 2;\nlocalparam H = 3;\nlocalparam W = H + 1;\n\n"},
        {"a guarded include of itself, twice",
         "module inc3 (input [W:0] a, output y);\n`include \"g.vh\"\n`include \"g.vh\"\n  assign y = ^a;\nendmodule\n",
         {{"g.vh", "`ifndef G_VH\n`define G_VH\n`include \"g.vh\"\nlocalparam W = 4;\n`endif\n"}},
         "localparam W = 4;\n\nwire"},
        {"a macro of an include that the header tests",
         "`include \"cfg.vh\"\nmodule opt (\n  input clk,\n`ifdef HAS_EN\n  input en,\n`endif\n  output q\n);\n"
         "  assign q = clk;\nendmodule\n",
         {{"cfg.vh", "`define HAS_EN\n"}},
         "    .en    (en ),\n"},
        {"a module an include holds ahead of the file's own",
         "`include \"sub.vh\"\nmodule top (input a, output b);\n  sub u (.s(a), .t(b));\nendmodule\n",
         {{"sub.vh", "module sub (input s, output t);\n  assign t = s;\nendmodule\n"}},
         "top inst1 (\n"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const VerilogParser::IncludeSource includes = FilesBeside(r.files);
        const QString wrapper = Wrapped(r.module, includes);
        EXPECT_TRUE(wrapper.contains(r.inTemplate)) << wrapper.toStdString();
        EXPECT_EQ(CompileErrors({r.module, wrapper}, r.files), "") << wrapper.toStdString();
        const QString tb = TbGenerator::Generate(r.module, {}, includes);
        EXPECT_EQ(CompileErrors({r.module, tb}, r.files), "") << tb.toStdString();
    }

    // Each file is asked for as its includer names it; an include not found changes nothing.
    QStringList asked;
    VerilogParser::GenHdlInst(rows[1].module, FilesBeside(rows[1].files, &asked));
    EXPECT_EQ(asked, QStringList({"w2.vh from /src/dut.v", "h.vh from /src/w2.vh"}));
    const QString missing = "module m (input [W-1:0] a);\n`include \"none.vh\"\nendmodule\n";
    EXPECT_EQ(VerilogParser::GenHdlInst(missing, FilesBeside({})), VerilogParser::GenHdlInst(missing));
    EXPECT_EQ(TbGenerator::Generate(missing, {}, FilesBeside({})), TbGenerator::Generate(missing));
}

// Modules whose parameters name each other in random chains, in the #( ) list, in the body (with
// body localparams), behind a non-ANSI list, or in a #( ) list followed by body localparams, sized
// by random parameters: whenever the module compiles, its testbench and its template do too. Some
// #( ) lists stand, from some item on, behind a macro of the file, or write parameters by a macro.
TEST(TbGenerator, ParameterChainsCompileInTheTemplateAndTestbench) {
    std::mt19937 rng(4821);
    const auto pick = [&rng](int n) { return int(rng() % unsigned(n)); };
    std::mt19937 macroRng(77);
    const auto pickMacro = [&macroRng](int n) { return int(macroRng() % unsigned(n)); };
    // The list items, from a random one on behind "`PLIST", or parameters written as "`PITEM(name, value)".
    const auto listed = [&pickMacro](const QStringList& items, QString& defines) {
        const int way = pickMacro(3);
        if (way == 0) return items.join(",\n  ");
        if (way == 1) {
            const int split = pickMacro(int(items.size()));
            defines = "`define PLIST " + items.mid(split).join(", ") + "\n";
            return (items.mid(0, split) << "`PLIST").join(",\n  ");
        }
        defines = "`define PITEM(n, v) parameter n = v\n";
        QStringList out;
        for (const QString& item : items) {
            const QString name = item.section(' ', 1, 1);
            out << (item.startsWith("parameter ") ? "`PITEM(" + name + ", " + item.section(" = ", 1) + ")" : item);
        }
        return out.join(",\n  ");
    };
    int behindMacro = 0;
    int compiled = 0;
    for (int sample = 0; sample < 56; ++sample) {
        // 0 #( ) list, 1 ANSI with body parameters, 2 non-ANSI, 3 #( ) list and body localparams
        const int shape = pick(4);
        const int n = 2 + pick(5);
        const int inList = 1 + pick(n - 1);  // shape 3: the first ones are in the list, the others in the body
        QStringList names, decls;
        for (int i = 0; i < n; ++i) {
            names << QStringLiteral("P%1_%2").arg(i).arg(pick(100));
            QString value = QString::number(1 + pick(9));
            if (i > 0 && pick(4) != 0) {
                const QString a = names[pick(i)];
                const QString b = names[pick(i)];
                const QString forms[] = {a, "(" + a + ")", a + " + 2", a + "*2", a + " + " + b, "$clog2(" + a + ") + 1"};
                value = forms[pick(6)];
            }
            const bool local = shape == 3 ? i >= inList : i + 1 < n && pick(3) == 0;
            decls << QString(local ? "localparam " : "parameter ") + names[i] + " = " + value;
        }
        QStringList ports{"clk"};
        QStringList portDecls{"input clk"};
        QString body;
        for (int k = 0, m = 1 + pick(3); k < m; ++k) {
            const QString p = names[pick(n)];
            const bool out = pick(2) == 0;
            const QString name = (out ? "q" : "d") + QString::number(k);
            ports << name;
            portDecls << QString(out ? "output" : "input") + (pick(2) ? " [" + p + "-1:0] " : " [" + p + ":0] ") + name;
            if (out) body += "  assign " + name + " = 0;\n";
        }
        QString module;
        QString defines;
        if (shape == 0)
            module = "module dut #(\n  " + listed(decls, defines) + "\n) (\n  " + portDecls.join(",\n  ") + "\n);\n" + body;
        else if (shape == 1)
            module = "module dut (\n  " + portDecls.join(",\n  ") + "\n);\n  " + decls.join(";\n  ") + ";\n" + body;
        else if (shape == 2)
            module = "module dut (" + ports.join(", ") + ");\n  " + decls.join(";\n  ") + ";\n  " +
                     portDecls.join(";\n  ") + ";\n" + body;
        else
            module = "module dut #(\n  " + listed(decls.mid(0, inList), defines) + "\n) (\n  " +
                     portDecls.join(",\n  ") + "\n);\n  " + decls.mid(inList).join(";\n  ") + ";\n" + body;
        module = defines + module + "endmodule\n";
        SCOPED_TRACE(module.toStdString());
        if (!CompileErrors({module}).isEmpty()) continue;
        ++compiled;
        if (!defines.isEmpty()) ++behindMacro;
        const QString wrapper = Wrapped(module);
        EXPECT_EQ(CompileErrors({module, wrapper}), "") << wrapper.toStdString();
        const QString tb = TbGenerator::Generate(module);
        EXPECT_EQ(CompileErrors({module, tb}), "") << tb.toStdString();
    }
    EXPECT_GE(compiled, 42);
    EXPECT_GE(behindMacro, 8);
}

TEST(TbGenerator, ArrayInputsGetNoScalarStimulus) {
    const QString tb = TbGenerator::Generate("module ram (input clk, input [7:0] mem [0:3], input en, output q);");
    EXPECT_TRUE(tb.contains("    reg    [7:0]  mem [0:3]  ;\r\n")) << tb.toStdString();
    EXPECT_TRUE(tb.contains("        en = 0;\r\n        // mem: 数组端口，请按元素赋值\r\n")) << tb.toStdString();
    EXPECT_FALSE(tb.contains("mem = 0") || tb.contains("mem [0:3] = 0"));
    EXPECT_TRUE(tb.contains("        .mem   (mem),\r\n"));
}

namespace {

// Lints the files (in this order) with Verilator, the `beside` files in their folder, `top` the
// top module: empty when it passes, else its output.
QString VerilatorErrors(const QStringList& texts, const QString& top, const Files& beside = {}) {
    QTemporaryDir dir;
    QStringList args{"--lint-only", "-Wno-fatal", "--timing", "--top-module", top, "-I" + dir.path()};
    for (const auto& [name, text] : beside) TestFiles::Write(dir, name.toUtf8().constData(), text.toUtf8());
    for (qsizetype i = 0; i < texts.size(); ++i)
        args << TestFiles::Write(dir, ("f" + QString::number(i) + ".sv").toUtf8().constData(), texts[i].toUtf8());
    for (const auto& [name, text] : beside)
        if (name.endsWith(".sv")) args << dir.filePath(name);
    QProcess lint;
    lint.start("verilator", args);
    if (!lint.waitForFinished(60000)) return "verilator hung";
    if (lint.exitCode() == 0) return {};
    return QString::fromUtf8(lint.readAllStandardError() + lint.readAllStandardOutput());
}

const QString kBusIf = "interface bus_if #(parameter W = 8) (input logic clk);\n  logic [W-1:0] d;\n"
                       "  modport s (input d, input clk);\n  modport m (output d, input clk);\nendinterface\n";

}  // namespace

// A module whose ports are interfaces or modports: the template connects them by name and declares
// an instance of each interface; the testbench declares one too, with the module's parameters the
// interface takes and its ports on the testbench's signals, or says which port it cannot connect.
TEST(TbGenerator, InterfacePortsAreConnectedToInterfaceInstances) {
    struct Row {
        const char* what;
        QString module;
        Files beside;
        QStringList inTemplate;
        QStringList inTestbench;
        bool lints;  // the template and the testbench pass Verilator's lint with the module
    } rows[] = {
        {"a modport port first, the interface beside the module",
         "module leaf #(parameter W = 4) (bus_if.s b, input logic clk, output logic [W-1:0] q);\n"
         "  assign q = b.d;\nendmodule\n",
         {{"bus_if.sv", kBusIf}},
         {"bus_if              b ()    ;\nwire                clk     ;\n", "    .b     (b  ),\n"},
         {"    bus_if #(.W(W)) b (.clk(clk));\r\n", "        .b     (b  ),\r\n"},
         true},
        {"interface ports only, the interface in the module's file",
         kBusIf + "module pair (bus_if.m tx, bus_if rx);\n  assign tx.d = rx.d;\nendmodule\n",
         {},
         {"bus_if      tx ()   ;\nbus_if      rx ()   ;\n", "    .tx(tx ),\n    .rx(rx ) \n"},
         {"// tx: 接口 bus_if 的端口 clk 在 testbench 中无同名信号，未连接\r\n", "    bus_if tx (.clk());\r\n",
          "    bus_if rx (.clk());\r\n"},
         true},
        {"a bare name after a modport port has its interface",
         "module two (input logic clk, bus_if.s a, b);\nendmodule\n",
         {{"bus_if.sv", kBusIf}},
         {"bus_if      a ()    ;\nbus_if      b ()    ;\n", "    .a     (a  ),\n    .b     (b  ) \n"},
         {"    bus_if b (.clk(clk));\r\n"},
         true},
        {"the interface's definition is nowhere", "module lone (input clk, far_if.s f);\nendmodule\n", {},
         {"far_if      f ()    ;\n", "    .f     (f  ) \n"},
         {"    // f: 未找到接口 far_if 的定义，按无参数、无端口例化\r\n", "    far_if f ();\r\n"}, false},
        {"a generic interface port names no interface", "module gen (interface.s g, input clk);\nendmodule\n", {},
         {"wire        clk ;\n\ngen inst1 (\n    .g     (g  ),\n"}, {"    // g: 通用 interface 端口未指明接口类型，无法声明与之连接的接口实例\r\n"}, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const VerilogParser::IncludeSource includes = FilesBeside(r.beside);
        const QString inst = VerilogParser::GenHdlInst(r.module, includes);
        for (const QString& l : r.inTemplate) EXPECT_TRUE(inst.contains(l)) << inst.toStdString();
        const QString tb = TbGenerator::Generate(r.module, {}, includes);
        for (const QString& l : r.inTestbench) EXPECT_TRUE(tb.contains(l)) << tb.toStdString();
        if (!r.lints) continue;
        const QString module = VerilogParser::FindModuleInternal(r.module);
        EXPECT_EQ(VerilatorErrors({r.module, tb}, module + "_tb", r.beside), "") << tb.toStdString();
        // the template's declarations and instance, inside a module of its own
        EXPECT_EQ(VerilatorErrors({r.module, "module wrapper;\n" + inst + "endmodule\n"}, "wrapper", r.beside), "")
            << inst.toStdString();
    }
}

// A default naming a macro or a name the testbench cannot see (one of the module's `include) is not
// copied: the module keeps it. Defaults naming what the testbench declares are copied as before.
TEST(TbGenerator, DefaultsTheTestbenchCannotSeeStayTheModules) {
    struct Row {
        const char* what;
        QString module;
        Files beside;
        QStringList inTestbench;
        QStringList notInTestbench;
    } rows[] = {
        {"a macro of the module's include",
         "`include \"defs.vh\"\nmodule dly #(parameter PERT = `TDLY, parameter W = 4) (input clk, output [W-1:0] q);\n"
         "  assign q = PERT;\nendmodule\n",
         {{"defs.vh", "`define TDLY 3\n"}},
         {"    localparam W = 4;\r\n", "    .W (4  ) \n) uut (\n"},
         {"PERT"}},
        {"a name of the include, and a default that names it in turn",
         "`include \"unit.vh\"\nmodule dly2 #(parameter PERT = TDLY, parameter P2 = PERT * 2, parameter N = 2)\n"
         "  (input clk, output [N-1:0] q);\n  assign q = P2;\nendmodule\n",
         {{"unit.vh", "localparam TDLY = 2;\n"}},
         {"    localparam N = 2;\r\n"},
         {"PERT", "P2"}},
        {"twin: defaults naming parameters and system functions are copied",
         "module fifo #(parameter DEPTH = 16, parameter AW = $clog2(DEPTH), parameter PERT = AW + 1)\n"
         "  (input clk, output [AW-1:0] q);\n  assign q = PERT;\nendmodule\n",
         {},
         {"    localparam AW = $clog2(DEPTH);\r\n", "    localparam PERT = AW + 1;\r\n", "    .PERT  (AW + 1         ) \n"},
         {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const QString tb = TbGenerator::Generate(r.module, {}, FilesBeside(r.beside));
        for (const QString& l : r.inTestbench) EXPECT_TRUE(tb.contains(l)) << tb.toStdString();
        for (const QString& w : r.notInTestbench) EXPECT_FALSE(tb.contains(w)) << tb.toStdString();
        // the testbench first, so the module's macros are not yet defined where it is read
        EXPECT_EQ(CompileErrors({tb, r.module}, r.beside), "") << tb.toStdString();
    }
}

namespace {

// Verilator's errors and port-width warnings for the files, `top` the top module: empty when clean.
QString VerilatorFaults(const QStringList& texts, const QString& top) {
    QTemporaryDir dir;
    QStringList args{"--lint-only", "-Wno-fatal", "--timing", "--top-module", top};
    for (qsizetype i = 0; i < texts.size(); ++i)
        args << TestFiles::Write(dir, ("f" + QString::number(i) + ".sv").toUtf8().constData(), texts[i].toUtf8());
    QProcess lint;
    lint.start("verilator", args);
    if (!lint.waitForFinished(60000)) return "verilator hung";
    QStringList faults;
    for (const QString& line : QString::fromUtf8(lint.readAllStandardError() + lint.readAllStandardOutput()).split('\n'))
        if (line.startsWith("%Error") || line.startsWith("%Warning-WIDTH")) faults << line;
    return faults.join('\n');
}

}  // namespace

// Ports of the built-in data types: the signals that connect them have the port's width, or its
// type where no vector carries it.
TEST(TbGenerator, DataTypePortsGetSignalsOfTheirWidthAndType) {
    struct Row {
        const char* ports;
        QStringList inTemplate;
        QStringList inTestbench;
    } rows[] = {
        {"output byte a, int b", {"wire    [7:0]   a   ;\nwire    [31:0]  b   ;\n"},
         {"    wire   [7:0]   a  ;\r\n    wire   [31:0]  b  ;\r\n"}},
        {"input shortint s, input longint unsigned l, output time t, output integer i",
         {"wire    [15:0]  s   ;\nwire    [63:0]  l   ;\nwire    [63:0]  t   ;\nwire    [31:0]  i   ;\n"},
         {"    reg    [15:0]  s  ;\r\n", "    wire   [31:0]  i  ;\r\n"}},
        {"input real r, output realtime rt, input shortreal sr", {"real            r   ;\n", "realtime        rt  ;\n"},
         {"    real           r   ;\r\n    realtime       rt  ;\r\n    shortreal      sr  ;\r\n"}},
        {"input string s, output logic [3:0] q", {"string          s   ;\nwire    [3:0]   q   ;\n"},
         {"    string          s  ;\r\n    logic    [3:0]  q  ;\r\n"}},
        {"input var logic x, input var [3:0] y, output byte unsigned bu [2]",
         {"wire            x       ;\nwire    [3:0]   y       ;\nwire    [7:0]   bu [2]  ;\n"},
         {"    logic   [7:0]  bu [2]  ;\r\n"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.ports);
        const QString module = QString("module dt (") + r.ports + ");\nendmodule\n";
        const QString inst = VerilogParser::GenHdlInst(module);
        for (const QString& l : r.inTemplate) EXPECT_TRUE(inst.contains(l)) << inst.toStdString();
        const QString tb = TbGenerator::Generate(module);
        for (const QString& l : r.inTestbench) EXPECT_TRUE(tb.contains(l)) << tb.toStdString();
        EXPECT_EQ(VerilatorFaults({module, "module wrapper;\n" + inst + "endmodule\n"}, "wrapper"), "")
            << inst.toStdString();
        EXPECT_EQ(VerilatorFaults({module, tb}, "dt_tb"), "") << tb.toStdString();
    }
}

// ANSI lists of random port shapes: directions given or carried, net and data types, var, signed,
// packed and unpacked dimensions, a type change without a direction, names on the next line or
// after a comment. The header reads every port with its direction, and the template and the
// testbench lint clean with the module, their widths matching the ports'.
TEST(TbGenerator, RandomAnsiListsGiveSignalsThatFitThePorts) {
    std::mt19937 rng(9127);
    const auto pick = [&rng](int n) { return int(rng() % unsigned(n)); };
    const char* const types[] = {"",    "wire ", "reg ",     "logic ",   "var logic ", "var ",  "bit ",    "byte ",
                                 "int ", "shortint ", "longint ", "integer ", "time ", "real ", "string ", "my_t "};
    const char* const dirs[] = {"input", "output"};
    const char* const gaps[] = {" ", "\n    ", " /* note */ ", " // note\n    "};
    for (int sample = 0; sample < 24; ++sample) {
        QStringList items;
        QList<VerilogParser::PortInfo> expected;
        QString body;
        QString lastType;  // of the last port, for a bare name that carries it
        for (int k = 0, n = 2 + pick(5); k < n; ++k) {
            const QString name = "p" + QString::number(k);
            const bool carried = k > 0 && pick(3) == 0;
            const QString dir = carried ? expected.last().Direction : dirs[pick(2)];
            QString type = types[pick(16)];
            if (dir == "input" && type == "reg ") type = "wire ";  // a reg input is no ANSI port
            const bool vector = !QStringList{"byte ", "int ", "shortint ", "longint ", "integer ", "time ", "real ",
                                             "string ", "my_t "}
                                     .contains(type);
            const QString sign = vector && pick(3) == 0 ? "signed " : "";
            QString packed = vector && pick(2) ? "[" + QString::number(1 + pick(7)) + ":0]" : "";
            const QString unpacked = pick(4) == 0 ? " [" + QString::number(2 + pick(3)) + "]" : "";
            items << (carried ? "" : dir + " ") + type + sign + packed + gaps[pick(4)] + name + unpacked;
            if (carried && type.isEmpty() && sign.isEmpty() && packed.isEmpty()) {
                type = lastType;  // "input [3:0] a, b": b is as a is
                packed = expected.last().Width;
            }
            lastType = type;
            expected << VerilogParser::PortInfo{name, packed, dir};
            if (dir == "output" && type != "real " && type != "string " && unpacked.isEmpty())
                body += "  assign " + name + " = '0;\n";
        }
        const QString module = "typedef logic [2:0] my_t;\nmodule rp (\n  " + items.join(",\n  ") + "\n);\n" + body +
                               "endmodule\n";
        SCOPED_TRACE(module.toStdString());
        const VerilogParser::PortTable table = VerilogParser::FindPortsInternal(module);
        ASSERT_EQ(table.Ports.size(), expected.size());
        for (qsizetype i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(table.Ports[i].Name, expected[i].Name);
            EXPECT_EQ(table.Ports[i].Direction, expected[i].Direction);
            EXPECT_EQ(table.Ports[i].Width, expected[i].Width);
        }
        const QString inst = VerilogParser::GenHdlInst(module);
        EXPECT_EQ(VerilatorFaults({module, "module wrapper;\n" + inst + "endmodule\n"}, "wrapper"), "")
            << inst.toStdString();
        const QString tb = TbGenerator::Generate(module);
        EXPECT_EQ(VerilatorFaults({module, tb}, "rp_tb"), "") << tb.toStdString();
    }
}

// A parameter that the testbench does not copy for its instance, but that a signal's width names,
// is declared all the same (with those its value names, a macro of the file or its includes
// written as its text), and left to the module's default. Each testbench compiles ahead of the module.
TEST(TbGenerator, ParametersTheSignalWidthsNameAreDeclared) {
    struct Row {
        const char* what;
        QString module;
        Files beside;
        QStringList inTestbench;
        QString ahead;  // compiled before the testbench
    } rows[] = {
        {"a macro of the include, and a parameter naming that one",
         "`include \"defs.vh\"\nmodule mw #(parameter W = `WID, parameter D = W + 1, parameter N = 2)\n"
         "  (input clk, input [W-1:0] a, output [D-1:0] q, output [N-1:0] n);\n  assign q = a;\n  assign n = 0;\n"
         "endmodule\n",
         {{"defs.vh", "`define WID 4\n"}},
         {"    localparam N = 2;\r\n    localparam W = (4);\r\n    localparam D = W + 1;\r\n",
          "    mw #(\n    .N (2  ) \n) uut (\n"},
         {}},
        {"macros inside macros, and a body localparam of a module with a #( ) list",
         "`include \"defs.vh\"\nmodule mm #(parameter W = `WA) (input [DW-1:0] a, output y);\n  localparam DW = W * 2;\n"
         "  assign y = ^a;\nendmodule\n",
         {{"defs.vh", "`define WB 3\n`define WA `WB + 1 // width\n"}},
         {"    localparam W = ((3) + 1);\r\n    localparam DW = W * 2;\r\n", "    mm uut (\n"},
         {}},
        {"a localparam the include declares ahead of the module",
         "`include \"unit.vh\"\nmodule mu #(parameter PERT = TDLY) (input clk, output [PERT-1:0] q);\n  assign q = 0;\n"
         "endmodule\n",
         {{"unit.vh", "localparam TDLY = 2;\n"}},
         {"    localparam TDLY = 2;\r\n    localparam PERT = TDLY;\r\n"},
         {}},
        {"non-ANSI, the macro's definition nowhere: declared as written",
         "module mn (a, q);\n  input [W-1:0] a;\n  output q;\n  parameter W = `WID;\n  assign q = ^a;\nendmodule\n",
         {},
         {"    localparam W = `WID;\r\n"},
         "`define WID 5\n"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const QString tb = TbGenerator::Generate(r.module, {}, FilesBeside(r.beside));
        for (const QString& l : r.inTestbench) EXPECT_TRUE(tb.contains(l)) << tb.toStdString();
        QStringList files{tb, r.module};
        if (!r.ahead.isEmpty()) files.prepend(r.ahead);
        EXPECT_EQ(CompileErrors(files, r.beside), "") << tb.toStdString();
    }
    // the template declares what the include declares ahead of the module, too
    const QString inst = VerilogParser::GenHdlInst(rows[2].module, FilesBeside(rows[2].beside));
    EXPECT_TRUE(inst.startsWith("localparam TDLY = 2;\nlocalparam PERT = TDLY;\n\n")) << inst.toStdString();
}

// Random parameter chains rooted in numbers, macros of an include (some naming others), a macro
// the include does not define, and localparams the include declares ahead of the module; ports
// sized by random parameters. Whenever the module compiles, its testbench does, read ahead of it.
TEST(TbGenerator, ParametersFromIncludesThatWidthsNameCompileInTheTestbench) {
    std::mt19937 rng(5309);
    const auto pick = [&rng](int n) { return int(rng() % unsigned(n)); };
    int compiled = 0;
    int includeLocals = 0;
    int macroTexts = 0;
    for (int sample = 0; sample < 40; ++sample) {
        QString defs;
        QStringList sources;  // what a first parameter's value may be
        for (int i = 0; i < 3; ++i) {
            const QString v = QString::number(2 + pick(6));
            const int kind = pick(3);
            if (kind == 0 || i == 0) {
                defs += "`define M" + QString::number(i) + " " + v + "\n";
            } else if (kind == 1) {
                defs += "`define M" + QString::number(i) + " `M" + QString::number(pick(i)) + " + 1\n";
            } else {
                defs += "localparam U" + QString::number(i) + " = " + v + ";\n";
                sources << "U" + QString::number(i);
                continue;
            }
            sources << "`M" + QString::number(i);
        }
        sources << "`EXTRA" << "3";
        const bool body = pick(2) == 0;  // parameters in the body (non-ANSI) or in the #( ) list
        QStringList names, decls;
        for (int i = 0, n = 2 + pick(4); i < n; ++i) {
            names << "P" + QString::number(i);
            const QString value = i > 0 && pick(2) ? names[pick(i)] + " + " + QString::number(pick(3))
                                                   : sources[pick(int(sources.size()))];
            decls << "parameter " + names[i] + " = " + value;
        }
        QStringList ports{"clk"}, portDecls{"input clk"};
        QString assigns;
        for (int k = 0, m = 1 + pick(3); k < m; ++k) {
            const bool out = pick(2) == 0;
            const QString name = (out ? "q" : "d") + QString::number(k);
            ports << name;
            portDecls << QString(out ? "output" : "input") + " [" + names[pick(int(names.size()))] + "-1:0] " + name;
            if (out) assigns += "  assign " + name + " = 0;\n";
        }
        const QString module =
            body ? "`include \"defs.vh\"\nmodule dut (" + ports.join(", ") + ");\n  " + decls.join(";\n  ") + ";\n  " +
                       portDecls.join(";\n  ") + ";\n" + assigns + "endmodule\n"
                 : "`include \"defs.vh\"\nmodule dut #(\n  " + decls.join(",\n  ") + "\n) (\n  " +
                       portDecls.join(",\n  ") + "\n);\n" + assigns + "endmodule\n";
        const Files beside{{"defs.vh", defs}};
        const QString extra = "`define EXTRA 4\n";  // a macro the text does not define, given to the compiler
        SCOPED_TRACE((defs + module).toStdString());
        if (!CompileErrors({extra, module}, beside).isEmpty()) continue;
        ++compiled;
        const QString tb = TbGenerator::Generate(module, {}, FilesBeside(beside));
        includeLocals += tb.contains("localparam U");
        macroTexts += tb.contains(" = (");
        EXPECT_EQ(CompileErrors({extra, tb, module}, beside), "") << tb.toStdString();
    }
    EXPECT_GE(compiled, 36);
    EXPECT_GE(includeLocals, 5);
    EXPECT_GE(macroTexts, 10);
}

// A type parameter whose default is a built-in type names no parameter by its keywords: it is
// copied and overridden like any other.
TEST(TbGenerator, TypeParameterDefaultsOfBuiltInTypesAreCopied) {
    const QString module = "module tp #(parameter int W = 4, parameter type T = logic signed [W-1:0])\n"
                           "  (input T d, output logic [W-1:0] q);\n  assign q = d;\nendmodule\n";
    const QString tb = TbGenerator::Generate(module);
    EXPECT_TRUE(tb.contains("    localparam int W = 4;\r\n    localparam type T = logic signed [W-1:0];\r\n")) << tb.toStdString();
    EXPECT_TRUE(tb.contains("    .T (logic signed [W-1:0]   ) \n) uut (\n")) << tb.toStdString();
    EXPECT_EQ(VerilatorFaults({module, tb}, "tp_tb"), "") << tb.toStdString();
}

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

// Compiles the files (in this order) with the real compiler: empty when it succeeds, else its output.
QString CompileErrors(const QStringList& texts) {
    QTemporaryDir dir;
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

QString Wrapped(const QString& module) { return "module wrapper;\n" + VerilogParser::GenHdlInst(module) + "endmodule\n"; }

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

// Modules whose parameters name each other in random chains, in the #( ) list, in the body (with
// body localparams) or behind a non-ANSI list, sized by random parameters: whenever the module
// compiles, its testbench and its template do too.
TEST(TbGenerator, ParameterChainsCompileInTheTemplateAndTestbench) {
    std::mt19937 rng(4821);
    const auto pick = [&rng](int n) { return int(rng() % unsigned(n)); };
    int compiled = 0;
    for (int sample = 0; sample < 40; ++sample) {
        const int shape = pick(3);  // 0 #( ) list, 1 ANSI with body parameters, 2 non-ANSI
        const int n = 2 + pick(5);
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
            const bool local = i + 1 < n && pick(3) == 0;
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
        if (shape == 0)
            module = "module dut #(\n  " + decls.join(",\n  ") + "\n) (\n  " + portDecls.join(",\n  ") + "\n);\n" + body;
        else if (shape == 1)
            module = "module dut (\n  " + portDecls.join(",\n  ") + "\n);\n  " + decls.join(";\n  ") + ";\n" + body;
        else
            module = "module dut (" + ports.join(", ") + ");\n  " + decls.join(";\n  ") + ";\n  " +
                     portDecls.join(";\n  ") + ";\n" + body;
        module += "endmodule\n";
        SCOPED_TRACE(module.toStdString());
        if (!CompileErrors({module}).isEmpty()) continue;
        ++compiled;
        const QString wrapper = Wrapped(module);
        EXPECT_EQ(CompileErrors({module, wrapper}), "") << wrapper.toStdString();
        const QString tb = TbGenerator::Generate(module);
        EXPECT_EQ(CompileErrors({module, tb}), "") << tb.toStdString();
    }
    EXPECT_GE(compiled, 30);
}

TEST(TbGenerator, ArrayInputsGetNoScalarStimulus) {
    const QString tb = TbGenerator::Generate("module ram (input clk, input [7:0] mem [0:3], input en, output q);");
    EXPECT_TRUE(tb.contains("    reg    [7:0]  mem [0:3]  ;\r\n")) << tb.toStdString();
    EXPECT_TRUE(tb.contains("        en = 0;\r\n        // mem: 数组端口，请按元素赋值\r\n")) << tb.toStdString();
    EXPECT_FALSE(tb.contains("mem = 0") || tb.contains("mem [0:3] = 0"));
    EXPECT_TRUE(tb.contains("        .mem   (mem),\r\n"));
}

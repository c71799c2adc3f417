// Conditional-compilation analysis of a 100 000-line Verilog file, from its text and from its bytes,
// of a million-line netlist from its bytes and in an editor, and the synchronous shading of a
// 10 000-line document.
#include "common/QtBenchMain.h"
#include "common/Typing.h"
#include "Text/CondCompAnalyzer.h"
#include "Text/PreprocAnalysis.h"
#include "Editor/PreprocShading.h"
#include "Editor/Sci.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

// Nested `ifdef / `else / `endif blocks, block comments, declarations and always blocks.
QString VerilogWithConditionals(int lines) {
    QString s;
    s.reserve(lines * 32);
    int n = 0;
    auto add = [&](const QString& l) {
        s += l;
        s += u'\n';
        ++n;
    };
    add("`define USE_FAST");
    add("module top(input clk, input rst_n, output reg [7:0] q);");
    for (int block = 0; n < lines - 2; ++block) {
        const QString b = QString::number(block);
        add(block % 3 ? "`ifdef USE_FAST" : "`ifndef OPT_" + b);
        add("  wire [7:0] w_" + b + "; // 快速路径");
        add("  `ifdef NESTED_" + b);
        add("    /* a block comment");
        add("       `define INSIDE_COMMENT */ reg r_" + b + ";");
        add("  `else");
        add("    always @(posedge clk) if (!rst_n) q <= 8'd0; else q <= q + 8'd" + QString::number(block % 200) + ";");
        add("  `endif");
        add("`elsif OTHER_" + b);
        add("  assign w_" + b + " = 8'hFF;");
        add("`else");
        add("  reg [3:0] s_" + b + " = \"/*\";");
        add("`endif");
    }
    s += "endmodule";  // no line feed after it: exactly `lines` lines
    return s;
}

const QString& Large() {
    static const QString t = VerilogWithConditionals(100000);
    return t;
}

void BM_AnalyzeLines(benchmark::State& state) {
    const QStringList lines = Large().split(u'\n');
    for (auto _ : state) benchmark::DoNotOptimize(CondCompAnalyzer::AnalyzeLines(lines));
}
BENCHMARK(BM_AnalyzeLines)->Unit(benchmark::kMillisecond);

void BM_PreprocAnalysisBuild(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(PreprocAnalysis::Build(Large()));
}
BENCHMARK(BM_PreprocAnalysisBuild)->Unit(benchmark::kMillisecond);

// The same text from its UTF-8 bytes, decoded a slice at a time.
void BM_PreprocAnalysisBuildUtf8(benchmark::State& state) {
    const QByteArray bytes = Large().toUtf8();
    for (auto _ : state) benchmark::DoNotOptimize(PreprocAnalysis::BuildUtf8(bytes));
}
BENCHMARK(BM_PreprocAnalysisBuildUtf8)->Unit(benchmark::kMillisecond);

// A million-line gate-level netlist: no directive, no comment, no string, as the shading worker
// reads it (its UTF-8 bytes a slice at a time).
QByteArray Netlist(int lines) {
    std::string s = "module netlist(input clk, input [63:0] d, output [63:0] q);\n";
    s.reserve(std::size_t(lines) * 100);
    char line[160];
    for (int i = 1; i < lines - 1; ++i) {
        const int n = std::snprintf(line, sizeof line,
                                    "  wire n%d; LUT4 #(.INIT(16'h%04X)) u_lut%d (.I0(d[%d]), .I1(n%d), .I2(clk), "
                                    ".I3(1'b0), .O(n%d));\n",
                                    i, unsigned(i) * 40503u & 0xFFFFu, i, i % 64, i - 1, i);
        s.append(line, std::size_t(n));
    }
    s += "endmodule\n";
    return QByteArray::fromStdString(s);
}

void BM_PreprocAnalysisNetlist1M(benchmark::State& state) {
    const QByteArray bytes = Netlist(1000000);
    for (auto _ : state) benchmark::DoNotOptimize(PreprocAnalysis::BuildUtf8(bytes, PreprocShading::kSliceBytes));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_PreprocAnalysisNetlist1M)->Unit(benchmark::kMillisecond);

// The shading of the netlist loaded in an editor, as an open asks for it: from the refresh until
// its result is drawn, the process's CPU time on every thread. Arg 1 puts a `timescale on its
// first line, so that the whole text is analysed.
void BM_ShadeNetlist1M(benchmark::State& state) {
    QByteArray bytes = Netlist(1000000);
    if (state.range(0)) bytes.prepend("`timescale 1ns/1ps\n");
    Sci sci;
    sci.resize(800, 600);
    sci.EnsureHandle();
    sci.LoadTextBytes(bytes);
    double cpu = 0;
    for (auto _ : state) {
        PreprocShading::Invalidate(&sci);
        const double start = BenchTyping::CpuMs();
        QElapsedTimer wall;
        wall.start();
        PreprocShading::RefreshPreproc(&sci);
        while (!PreprocShading::HasCachedAnalysis(&sci) && wall.elapsed() < 20000) {
            QThreadPool::globalInstance()->waitForDone();
            QCoreApplication::processEvents();
        }
        state.SetIterationTime(double(wall.nsecsElapsed()) / 1e9);
        cpu += BenchTyping::CpuMs() - start;
    }
    state.counters["cpu_ms_all_threads"] = cpu / double(state.iterations());
    state.counters["shaded"] = PreprocShading::HasCachedAnalysis(&sci);
}
BENCHMARK(BM_ShadeNetlist1M)->Arg(0)->Arg(1)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_RefreshPreproc10000(benchmark::State& state) {
    Sci sci;
    sci.resize(800, 600);
    sci.EnsureHandle();
    const QString text = VerilogWithConditionals(10000);
    sci.SetText(text);
    if (sci.LinesCount() > PreprocShading::kSyncLineLimit) {
        state.SkipWithError("document too long for the synchronous path");
        return;
    }
    for (auto _ : state) PreprocShading::RefreshPreproc(&sci, text);
}
BENCHMARK(BM_RefreshPreproc10000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return BenchMain::RunQt(argc, argv); }

#include "common/Generators.h"

#include <filesystem>
#include <fstream>
#include <random>

namespace BenchGen {

std::string VerilogModule(int lines, std::uint32_t seed) {
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    auto pad = [&]() { return std::string(static_cast<std::size_t>(pick(7)), ' '); };
    std::string out;
    out.reserve(static_cast<std::size_t>(lines) * 40);
    int n = 0;
    auto line = [&](const std::string& s) {
        out += s;
        out += '\n';
        ++n;
    };
    line("module gen_top #(parameter WIDTH = 8, parameter DEPTH = 16) (");
    line("    input wire clk, // clock");
    line("    input wire rst_n,");
    for (int i = 0; i < 20; ++i)
        line(pad() + (i % 2 ? "output reg [WIDTH-1:0] q" : "input wire [7:0] d") + std::to_string(i) + ",");
    line("    output wire done");
    line(");");
    int block = 0;
    while (n < lines) {
        const int b = block++;
        const std::string id = std::to_string(b);
        switch (b % 6) {
        case 0:
            line(pad() + "wire [" + std::to_string(pick(32)) + ":0] w" + id + "; // net " + id);
            line(pad() + "reg r" + id + ";");
            line(pad() + "localparam P" + id + " = " + std::to_string(pick(1000)) + ";");
            break;
        case 1:
            line(pad() + "always @(posedge clk or negedge rst_n) begin");
            line(pad() + "if (!rst_n) begin");
            line(pad() + "r" + id + " <= 1'b0;");
            line(pad() + "end else if (w" + id + "[0]) begin");
            line(pad() + "r" + id + " <= ~r" + id + ";");
            line(pad() + "end else");
            line(pad() + "r" + id + " <= r" + id + ";");
            line(pad() + "end");
            break;
        case 2:
            line(pad() + "always @(*) begin");
            line(pad() + "case (sel" + id + ")");
            line(pad() + "2'b00: y" + id + " = a;");
            line(pad() + "2'b01: begin y" + id + " = b; end");
            line(pad() + "default: y" + id + " = 0;");
            line(pad() + "endcase");
            line(pad() + "end");
            break;
        case 3: {
            line(pad() + "sub_mod #(.W(" + std::to_string(pick(16) + 1) + ")) u_sub" + id + " (");
            const int conns = 10 + pick(21);
            for (int c = 0; c < conns; ++c)
                line(pad() + ".port" + std::to_string(c) + "(sig" + id + "_" + std::to_string(c) + ")" +
                     (c + 1 < conns ? "," : ""));
            line(pad() + ");");
            break;
        }
        case 4:
            line(pad() + "/* block comment " + id);
            line(pad() + "   spanning lines */");
            line(pad() + "assign w" + id + " = r" + id + " & d0[0];");
            break;
        default:
            line(pad() + "generate");
            line(pad() + "for (genvar g" + id + " = 0; g" + id + " < 4; g" + id + " = g" + id + " + 1) begin : gb" + id);
            line(pad() + "always @(posedge clk) q" + id + "[g" + id + "] <= d0[g" + id + "];");
            line(pad() + "end");
            line(pad() + "endgenerate");
            break;
        }
    }
    line("endmodule");
    return out;
}

std::string Project(const std::string& dir, int files, int linesPerFile, std::uint32_t seed) {
    namespace fs = std::filesystem;
    fs::create_directories(dir);
    std::ofstream list(fs::path(dir) / "project.f");
    for (int i = 0; i < files; ++i) {
        const std::string name = i == 0 ? "top_0" : "mod_" + std::to_string(i);
        std::string body = VerilogModule(linesPerFile, seed + static_cast<std::uint32_t>(i));
        body.replace(body.find("gen_top"), 7, name);
        std::string inst;
        for (int c = 3 * i + 1; c <= 3 * i + 3 && c < files; ++c)
            inst += "    mod_" + std::to_string(c) + " u_mod_" + std::to_string(c) + " (.clk(clk), .rst_n(rst_n));\n";
        body.insert(body.rfind("endmodule"), inst);
        const fs::path file = fs::path(dir) / (name + ".v");
        std::ofstream(file) << body;
        list << file.string() << '\n';
    }
    return (fs::path(dir) / "project.f").string();
}

}  // namespace BenchGen

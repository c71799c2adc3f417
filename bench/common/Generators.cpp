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

std::string VhdlFile(int lines, std::uint32_t seed) {
    std::mt19937 rng(seed);
    std::string s = "-- 生成的设计 generated design\nlibrary ieee;\nuse ieee.std_logic_1164.all;\n";
    int n = 3;
    for (int e = 0; n < lines; ++e) {
        const std::string id = std::to_string(e);
        s += "entity unit_" + id + " is\n  generic (WIDTH : integer := 16#1F#);\n  port (\n"
             "    clk   : in  std_logic;\n    rst_n : in  std_logic;\n"
             "    d_in  : in  std_logic_vector(WIDTH-1 downto 0);\n"
             "    d_out : out std_logic_vector(WIDTH-1 downto 0));\nend entity unit_" + id + ";\n\n"
             "architecture rtl of unit_" + id + " is\n  signal r : unsigned(7 downto 0) := (others => '0');\n"
             "begin\n";
        n += 13;
        for (int p = 0; p < 8 && n < lines; ++p) {
            const std::string v = std::to_string(rng() % 1000);
            s += "  proc_" + std::to_string(p) + " : process (clk)\n  begin\n"
                 "    if rising_edge(clk) and clk'event then  -- 时钟沿 edge " + v + "\n"
                 "      if rst_n = '0' then\n        r <= x\"00\";\n"
                 "      elsif d_in(3) = '1' or d_in'length > 2#1010_1010#e1 then\n"
                 "        r <= r + " + v + " after 10 ns;\n"
                 "        report \"value \"\"" + v + "\"\" -- not a comment\" severity note;\n"
                 "      else\n        r <= not r;\n      end if;\n    end if;\n  end process;\n\n";
            n += 14;
        }
        s += "  d_out <= std_logic_vector(resize(r, WIDTH));\nend architecture rtl;\n\n";
        n += 3;
    }
    return s;
}

std::string JsonDocument(std::size_t bytes, std::uint32_t seed) {
    std::mt19937 rng(seed);
    std::string s = "{\n  \"items\": [\n";
    for (int i = 0; s.size() < bytes; ++i) {
        const std::string id = std::to_string(i);
        s += "    {\n      \"id\": " + id + ",\n      \"name\": \"信号_" + id + "\",\n"
             "      \"width\": " + std::to_string(rng() % 64) + ", \"scale\": -" + std::to_string(rng() % 100) +
             ".25e-3,\n      \"enabled\": " + (rng() % 2 ? "true" : "false") + ", \"parent\": null,\n"
             "      \"doc\": \"https://example.com/docs/" + id + "\", \"time\": \"12:30:45\",\n"
             "      \"tags\": [\"a\", \"b\\\"c\", \"d\"]\n    },\n";
    }
    s += "    {}\n  ]\n}\n";
    return s;
}

}  // namespace BenchGen

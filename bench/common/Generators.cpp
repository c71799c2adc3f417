/*
 * Builds benchmark inputs as text: Verilog modules, whole Verilog projects, VHDL, JSON and
 * netlists. Each generator seeds its own random engine and draws from that one stream, so adding,
 * removing or moving a draw changes the values that later draws receive. Sizes are checked between
 * blocks rather than inside them, so an output can run past the size asked for. ProjectSources
 * composes a project in memory through ModuleWriter, and Project writes that result to disk.
 */
#include "common/Generators.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>

namespace BenchGen {

std::string VerilogModule(int lines, std::uint32_t seed) {
    std::mt19937 rng(seed);
    // The result lies in 0 to n - 1, and n must be above zero because it is the divisor.
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    // Indentation is drawn anew for each padded line, from 0 to 6 spaces.
    auto pad = [&]() { return std::string(static_cast<std::size_t>(pick(7)), ' '); };
    std::string out;
    out.reserve(static_cast<std::size_t>(lines) * 40);
    int n = 0;
    // Each call counts as one line, so the text passed in must not contain a line feed of its own.
    auto line = [&](const std::string& s) {
        out += s;
        out += '\n';
        ++n;
    };
    line("module gen_top #(parameter WIDTH = 8, parameter DEPTH = 16) (");
    line("    input wire clk, // clock");
    line("    input wire rst_n,");
    // Even numbers become inputs and odd ones outputs: d0, q1, d2 and so on. Each can end in a
    // comma because the done port follows.
    for (int i = 0; i < 20; ++i)
        line(pad() + (i % 2 ? "output reg [WIDTH-1:0] q" : "input wire [7:0] d") + std::to_string(i) + ",");
    line("    output wire done");
    line(");");
    int block = 0;
    // The header alone takes 25 lines, and a block once begun is written whole, so a small `lines`
    // still gives a complete module.
    while (n < lines) {
        const int b = block++;
        const std::string id = std::to_string(b);
        // The block number picks the shape in rotation and also goes into the names, which keeps
        // instances and declarations of different blocks apart.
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
            // There are 10 to 30 connections, one per line, and the last one goes without a comma.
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

namespace {

constexpr int kLibraryFiles = 10;  // two leaves each
constexpr int kFilesPerFolder = 100;

// Definitions and instantiations both take their names from these two functions, so a changed
// pattern stays consistent between them.
std::string LibName(int i) { return "lib_cell_" + std::to_string(i); }
std::string ModName(int k) { return "mod_" + std::to_string(k); }

// Writes one design module; `pick` draws from the generator's random stream.
class ModuleWriter {
public:
    // The writer keeps references, so the text and the engine must outlive it. Several writers can
    // append to one file text in turn, and each starts its own line count at zero.
    ModuleWriter(std::string& out, std::mt19937& rng) : m_out(out), m_rng(rng) {}

    int Pick(int n) { return static_cast<int>(m_rng() % static_cast<unsigned>(n)); }

    void Line(const std::string& s) {
        m_out += s;
        m_out += '\n';
        ++m_lines;
    }
    int Lines() const { return m_lines; }

    // These seven lines count towards the total that Fill works to.
    void Header(const std::string& name) {
        Line("// " + name + ": generated block");
        Line("module " + name + " #(parameter WIDTH = 8) (");
        Line("    input  wire clk,");
        Line("    input  wire rst_n,");
        Line("    input  wire [WIDTH-1:0] d,");
        Line("    output reg  [WIDTH-1:0] q");
        Line(");");
    }

    // One instantiation in one of six shapes.
    void Instance(const std::string& type, int n) {
        // The caller passes a different n for each instance in a module, which keeps instance and
        // net names unique there.
        const std::string u = "u" + std::to_string(n);
        const std::string sig = "s" + std::to_string(n);
        Line("    wire [7:0] " + sig + ";");
        switch (Pick(6)) {
        case 0:
            Line("    " + type + " " + u + " (.clk(clk), .rst_n(rst_n), .d(" + sig + "), .q(" + sig + "_q));");
            break;
        case 1:
            Line("    " + type + " " + u + " (clk, rst_n, " + sig + "[3:0], " + sig + "_q);");
            break;
        case 2:
            // The shift gives a depth of 4, 8, 16 or 32.
            Line("    " + type + " #(.WIDTH(8), .DEPTH(" + std::to_string(4 << Pick(4)) + ")) " + u + " (");
            Line("        .clk   (clk),");
            Line("        .rst_n (rst_n),");
            Line("        .d     (" + sig + "),");
            Line("        .q     (" + sig + "_q)");
            Line("    );");
            break;
        case 3:
            Line("    " + type + " #(8) " + u + " (clk, " + sig + ", " + sig + "_q);");
            break;
        case 4:
            Line("    " + type);
            Line("    #(.WIDTH(4))");
            Line("    " + u + " (.clk(clk), .q(" + sig + "_q));");
            break;
        default:
            Line("    " + type + " " + u);
            Line("    (");
            Line("        .clk(clk),");
            Line("        .d(" + sig + ")");
            Line("    );");
            break;
        }
    }

    // Draws one of six fixed cells. The number comes from the same sequence as in Instance, so the
    // two can be mixed in one module.
    void Vendor(int n) {
        const std::string id = std::to_string(n);
        switch (Pick(6)) {
        case 0: Line("    BUFG u_bufg" + id + " (.O(clk_g" + id + "), .I(clk));"); break;
        case 1: Line("    FDRE u_ff" + id + " (.Q(q" + id + "), .C(clk), .CE(1'b1), .R(1'b0), .D(d[0]));"); break;
        case 2: Line("    clk_wiz_0 u_clk" + id + " (.clk_in1(clk), .clk_out1(clk_o" + id + "));"); break;
        case 3: Line("    ila_0 u_ila" + id + " (.clk(clk), .probe0(d));"); break;
        case 4:
            Line("    xpm_cdc_single #(.DEST_SYNC_FF(2)) u_cdc" + id + " (");
            Line("        .src_in(d[0]), .dest_clk(clk), .dest_out(q" + id + "));");
            break;
        default: Line("    xpm_fifo_async u_fifo" + id + " (.wr_clk(clk), .din(d), .dout(q" + id + "));"); break;
        }
    }

    // Plain body text up to `lines`: declarations, always blocks, assignments, comments.
    void Fill(int lines) {
        int b = 0;
        // The target includes what the module already holds, so nothing is added if header and
        // instances have reached it. The longest block has six lines, so the count ends at most
        // five above `lines`.
        while (m_lines < lines) {
            // The name takes the number before the increment and the switch sees it afterwards, so
            // block 0 is the clocked always block.
            const std::string id = std::to_string(b++);
            switch (b % 4) {
            case 0:
                Line("    reg [WIDTH-1:0] r" + id + "; // stage " + id);
                Line("    localparam P" + id + " = " + std::to_string(Pick(1000)) + ";");
                break;
            case 1:
                Line("    always @(posedge clk or negedge rst_n) begin");
                Line("        if (!rst_n) r" + id + " <= {WIDTH{1'b0}};");
                Line("        else r" + id + " <= d ^ P" + id + ";");
                Line("    end");
                break;
            case 2:
                Line("    /* mux " + id + ": a comment that");
                Line("       spans lines */");
                Line("    assign w" + id + " = sel ? r" + id + " : d;");
                break;
            default:
                Line("    always @(*) begin");
                Line("        case (sel)");
                Line("            2'd0: q = r" + id + ";");
                Line("            default: q = d;");
                Line("        endcase");
                Line("    end");
                break;
            }
        }
    }

    void End() { Line("endmodule"); }

private:
    std::string& m_out;
    std::mt19937& m_rng;
    int m_lines = 0;
};

// Integer division groups the files: 0 to 99 go to rtl/g0, and file 100 starts rtl/g1.
std::string Folder(int designFile) { return "rtl/g" + std::to_string(designFile / kFilesPerFolder); }

}  // namespace

// Library files come first, then design files, then the filelists that name both. One engine runs
// through all modules, so a change to the library text also alters the design that follows.
ProjectTree ProjectSources(int files, int linesPerFile, std::uint32_t seed) {
    std::mt19937 rng(seed);
    ProjectTree tree;
    // Library leaves: two modules a file.
    const int libFiles = std::min(kLibraryFiles, std::max(1, files / 10));
    for (int f = 0; f < libFiles; ++f) {
        ProjectFile file{"lib/lib_" + std::to_string(f) + ".v", {}};
        // File f holds cells 2f and 2f + 1, so file 3 defines cells 6 and 7.
        for (int i = 2 * f; i < 2 * f + 2; ++i) {
            ModuleWriter w(file.text, rng);
            w.Header(LibName(i));
            // Each module gets half the file, less one line for endmodule: 150 lines give a target
            // of 74.
            w.Fill(linesPerFile / 2 - 1);
            w.End();
        }
        tree.sources.push_back(std::move(file));
    }
    const int leaves = 2 * libFiles;
    // Design modules: files of one or two modules, module k placed by (k - 1) / 2.
    const int designFiles = std::max(1, files - libFiles);
    // Running totals of modules per file, with one extra entry for the overall count. Even files
    // hold one module and odd files two, so the entries go 0, 1, 3, 4, 6, and file 1 owns modules
    // 1 and 2.
    std::vector<int> firstModule(static_cast<std::size_t>(designFiles) + 1, 0);
    for (int f = 0; f < designFiles; ++f) firstModule[f + 1] = firstModule[f] + 1 + f % 2;
    const int modules = firstModule[designFiles];
    // Children of module k are 2k + 1 and 2k + 2. With 7 modules this is 3: module 2 still has
    // children 5 and 6, while module 3 would need 7, which does not exist.
    const int firstBottom = modules / 2;  // modules from here have no module children
    // Seven draws in ten give a library cell and the rest a vendor cell.
    auto cell = [&](ModuleWriter& w, int n) {
        if (w.Pick(10) < 7) w.Instance(LibName(w.Pick(leaves)), n);
        else w.Vendor(n);
    };
    for (int f = 0; f < designFiles; ++f) {
        ProjectFile file{Folder(f) + "/blk_" + std::to_string(f) + ".v", {}};
        const int count = firstModule[f + 1] - firstModule[f];
        for (int k = firstModule[f]; k < firstModule[f + 1]; ++k) {
            ModuleWriter w(file.text, rng);
            w.Header(ModName(k));
            // The total is 3 to 6 and includes the tree children placed next, so the loop after
            // them only fills up what remains.
            const int instances = 3 + w.Pick(4);
            int n = 0;
            // The bound on c drops children past the last module, so a parent at the edge of the
            // tree may have just one. Placing these children before the random ones gives each
            // module other than mod_0 a parent.
            for (int c = 2 * k + 1; c <= 2 * k + 2 && c < modules; ++c) w.Instance(ModName(c), n++);
            while (n < instances) {
                // Extra design instances point only from upper modules to bottom ones, which place
                // no design modules themselves, so the hierarchy cannot form a cycle. The range
                // test also keeps the divisor in Pick above zero.
                if (k < firstBottom && firstBottom < modules && w.Pick(10) < 6)
                    w.Instance(ModName(firstBottom + w.Pick(modules - firstBottom)), n++);
                else
                    cell(w, n++);
            }
            // Modules 5, 405, 805 and so on get one instance beyond the drawn total, of a type
            // that no generated file defines.
            if (k % 400 == 5) w.Instance("ext_black_box_" + std::to_string(k), n++);
            // The file's lines are shared among its modules: 150 lines give a target of 149 for
            // one module, or 74 for each of two.
            w.Fill(linesPerFile / count - 1);
            w.End();
        }
        // Two library leaves defined once more in design folders.
        if ((f == 3 || f == 4) && leaves > 4) {
            // The repeated cell is only a header and endmodule after the file's own modules. More
            // than four leaves are needed so that cells 3 and 4 exist in the library as well.
            ModuleWriter w(file.text, rng);
            w.Header(LibName(f));
            w.End();
        }
        tree.sources.push_back(std::move(file));
    }
    // Filelists: project.f -> lib/lib.f and rtl/rtl.f -> rtl/g<n>/g.f.
    ProjectFile lib{"lib/lib.f", "// library cells\n"};
    // Entries are relative to the folder of the filelist that holds them, so no "lib/" prefix
    // appears here.
    for (int f = 0; f < libFiles; ++f) lib.text += "lib_" + std::to_string(f) + ".v\n";
    ProjectFile rtl{"rtl/rtl.f", "+incdir+include\n"};
    std::vector<ProjectFile> groups;
    for (int f = 0; f < designFiles; ++f) {
        // A new group opens at files 0, 100, 200 and so on. File 0 always opens one, so
        // groups.back() is valid below.
        if (f % kFilesPerFolder == 0) {
            groups.push_back({Folder(f) + "/g.f", {}});
            rtl.text += "-f g" + std::to_string(f / kFilesPerFolder) + "/g.f\n";
        }
        groups.back().text += "blk_" + std::to_string(f) + ".v\n";
    }
    tree.filelists.push_back({"project.f", "// generated project\n-f lib/lib.f\n-f rtl/rtl.f\n"});
    tree.filelists.push_back(std::move(lib));
    tree.filelists.push_back(std::move(rtl));
    for (ProjectFile& g : groups) tree.filelists.push_back(std::move(g));
    return tree;
}

std::string Project(const std::string& dir, int files, int linesPerFile, std::uint32_t seed) {
    namespace fs = std::filesystem;
    const ProjectTree tree = ProjectSources(files, linesPerFile, seed);
    // Sources and filelists have the same element type, so one loop over two pointers writes both.
    for (const auto* list : {&tree.sources, &tree.filelists})
        for (const ProjectFile& f : *list) {
            const fs::path path = fs::path(dir) / f.path;
            fs::create_directories(path.parent_path());
            // Binary mode keeps line feeds as generated on platforms that would translate them.
            // The temporary stream closes at the end of the statement.
            std::ofstream(path, std::ios::binary) << f.text;
        }
    return (fs::path(dir) / "project.f").string();
}

std::string VhdlFile(int lines, std::uint32_t seed) {
    std::mt19937 rng(seed);
    std::string s = "-- 生成的设计 generated design\nlibrary ieee;\nuse ieee.std_logic_1164.all;\n";
    // This is a running tally advanced by a constant per piece, not by counting line feeds, so
    // edits to the literals below call for a look at the constants too.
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
        // An entity has up to eight processes, fewer once the tally reaches the target. For 100
        // lines it stands at 16 after the first header, six processes bring it to 100, and the
        // closing part makes it 103.
        for (int p = 0; p < 8 && n < lines; ++p) {
            const std::string v = std::to_string(rng() % 1000);
            // The text mixes tokens that are easy to confuse: a tick as attribute mark in
            // clk'event and as quote in '0', and a string holding doubled quotes and two dashes
            // that start no comment.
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
    // The size is in bytes, so the Chinese characters count more than once each. It is tested
    // before each item, and the last item may run past it.
    for (int i = 0; s.size() < bytes; ++i) {
        const std::string id = std::to_string(i);
        s += "    {\n      \"id\": " + id + ",\n      \"name\": \"信号_" + id + "\",\n"
             "      \"width\": " + std::to_string(rng() % 64) + ", \"scale\": -" + std::to_string(rng() % 100) +
             ".25e-3,\n      \"enabled\": " + (rng() % 2 ? "true" : "false") + ", \"parent\": null,\n"
             "      \"doc\": \"https://example.com/docs/" + id + "\", \"time\": \"12:30:45\",\n"
             "      \"tags\": [\"a\", \"b\\\"c\", \"d\"]\n    },\n";
    }
    // Each item ends in a comma, so an empty object closes the array to keep the JSON valid, even
    // when no item was written.
    s += "    {}\n  ]\n}\n";
    return s;
}

std::string Netlist(int lines, std::uint32_t seed) {
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const int nets = std::max(16, lines / 2);
    auto net = [&]() { return "n_" + std::to_string(pick(nets)); };
    // The drawn index selects both the name here and the case below, so the order and number of
    // entries must match the switch and pick(5).
    static const char* const kCells[] = {"LUT4", "LUT6", "FDRE", "CARRY4", "MUXF7"};
    std::string out;
    out.reserve(static_cast<std::size_t>(lines) * 112);
    int n = 0;
    auto line = [&](const std::string& s) {
        out += s;
        out += '\n';
        ++n;
    };
    line("`timescale 1ns / 1ps");
    line("module netlist_top (input wire clk, input wire rst, input wire [63:0] din, output wire [63:0] dout);");
    // Only part of the nets is declared: 1000 lines give 500 nets but 100 wires, written eight to
    // a line on 13 lines, the last with four.
    const int wires = std::max(1, std::min(nets, lines / 10));
    for (int i = 0; i < wires && n < lines; i += 8) {
        std::string s = "  wire";
        for (int k = i; k < i + 8 && k < wires; ++k) s += (k > i ? ", n_" : " n_") + std::to_string(k);
        line(s + ";");
    }
    // Stopping one line early leaves room for endmodule, so the total is exactly `lines` from 4
    // lines up.
    for (int i = 0; n < lines - 1; ++i) {
        const int cell = pick(5);
        const std::string id = std::to_string(i);
        std::string s = "  ";
        s += kCells[cell];
        switch (cell) {
        // Drawing from 1000 to 9999 keeps the value at four digits, which are valid hexadecimal
        // and fit the 16 bits.
        case 0: s += " #(.INIT(16'h" + std::to_string(1000 + pick(9000)) + ")) u_lut4_" + id + " (.I0(" + net() +
                     "), .I1(" + net() + "), .I2(" + net() + "), .I3(" + net() + "), .O(" + net() + "));"; break;
        case 1: s += " #(.INIT(64'h" + std::to_string(100000 + pick(900000)) + ")) u_lut6_" + id + " (.I0(" + net() +
                     "), .I1(" + net() + "), .I2(" + net() + "), .I3(" + net() + "), .O(" + net() + "));"; break;
        case 2: s += " #(.INIT(1'b0)) u_ff_" + id + " (.C(clk), .CE(" + net() + "), .R(rst), .D(" + net() + "), .Q(" +
                     net() + "));"; break;
        case 3: s += " u_carry_" + id + " (.CI(" + net() + "), .DI(" + net() + "), .S(" + net() + "), .O(" + net() +
                     "), .CO(" + net() + "));"; break;
        default: s += " u_mux_" + id + " (.I0(" + net() + "), .I1(" + net() + "), .S(" + net() + "), .O(" + net() + "));";
        }
        line(s);
    }
    line("endmodule");
    return out;
}

}  // namespace BenchGen

// Generated multi-file projects, their instantiations written in every shape, instances and whole
// modules inside `ifdef / `ifndef / `elsif / `else with decoys in the branches not taken, and
// directive lines inside instantiations, attributes before headers, instances and connections, and
// interfaces that modules instantiate, module heads split over lines with comments between their
// words, "macromodule", lifetimes, CR LF files and modules named like keywords in another case: the
// builder's modules and tree equal what the generator wrote to be compiled, each node with its
// instantiation line and its module's compiled header.
#include "Hierarchy/HierarchyBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

struct GenInst {
    int Child = 0;
    std::string Name;
    int Line = 0;
    std::set<std::string> Ports;  // "port=signal"
};

struct GenModule {
    std::string Name;
    std::string File;
    int Line = 0;  // of its compiled header
    bool Interface = false;
    std::vector<GenInst> Insts;
};

// Some modules and instances are named by escaped identifiers, and some instantiations lie in a
// file that the module body `include`s, or in one that file includes.
class Project {
public:
    explicit Project(unsigned seed)
        : m_rng(seed), m_more(seed * 7919u + 1u), m_extra(seed * 104729u + 3u), m_head(seed * 15485863u + 5u) {
        // Macros C0..C4: some defined by the set, some by a `define atop every file, some never.
        for (int k = 0; k < kMacros; ++k) {
            m_state[k] = Pick(3);
            if (m_state[k] == 1) m_defines.append({QStringLiteral("C%1").arg(k), QStringLiteral("1")});
        }
        const int n = 3 + Pick(10);
        // Interfaces ifc_0.., each instantiated by one module at least.
        const int interfaces = Extra(3);
        std::vector<int> hosts;
        for (int k = 0; k < interfaces; ++k) hosts.push_back(Extra(n));
        m_modules.resize(static_cast<std::size_t>(n + interfaces));
        for (int i = 0; i < n; ++i) m_escaped.push_back(More(4) == 0);
        for (int i = 0; i < n; ++i) m_cased.push_back(Head(3) == 0);
        std::vector<std::vector<int>> children(static_cast<std::size_t>(n));
        for (int j = 1; j < n; ++j) children[static_cast<std::size_t>(Pick(j))].push_back(j);
        for (auto& list : children) std::shuffle(list.begin(), list.end(), m_rng);
        std::string defines;
        std::string text;
        std::string path;
        for (int i = 0; i < n; ++i) {
            // A module starts a file of its own, or shares the one before.
            if (text.empty() || Pick(3) == 0) {
                Flush(path, text);
                path = "/p/rtl" + std::to_string(Pick(3)) + "/f" + std::to_string(i) + (Pick(2) ? ".v" : ".sv");
                for (int k = 0; k < kMacros; ++k)
                    if (m_state[k] == 2) text += "`define C" + std::to_string(k) + "\n";
            }
            GenModule& m = m_modules[static_cast<std::size_t>(i)];
            m.Name = Mod(i);
            // The whole module in a branch, a decoy of the same name in the other.
            const bool wrapped = Pick(6) == 0;
            bool realFirst = true;
            if (wrapped) {
                realFirst = Open(text);
                if (!realFirst) text += DecoyModule(i, n) + "`else\n";
            }
            if (Extra(5) == 0) text += Extra(2) ? "(* keep_hierarchy = \"yes\" *)\n" : "(* keep_hierarchy *) ";
            m.File = path;
            m.Line = Lines(text) + 1;
            text += Header(i);
            for (const int j : children[static_cast<std::size_t>(i)]) {
                Noise(text);
                // The instance in a branch, a decoy instance in the other.
                const bool inBranch = Pick(5) == 0;
                bool instFirst = true;
                if (inBranch) {
                    instFirst = Open(text);
                    if (!instFirst) text += DecoyInst(n) + "`else\n";
                }
                GenInst inst;
                inst.Child = j;
                inst.Name = "u" + std::to_string(Pick(100)) + "_mod_" + std::to_string(j);
                const bool escapedName = More(5) == 0;
                if (escapedName) inst.Name = "\\" + inst.Name + ".x[" + std::to_string(More(4)) + "]";
                // The instantiation in a file the body includes, or one that file includes.
                const bool behind = More(4) == 0;
                std::string fragment;
                std::string& out = behind ? fragment : text;
                if (behind) {
                    const std::string folder = path.substr(0, path.rfind('/') + 1);
                    const std::string name = "b" + std::to_string(i) + "_" + std::to_string(j) + ".vh";
                    inst.Line = Lines(text) + 1;
                    text += "  `include \"" + name + "\"" + (More(2) ? "  // body\n" : "\n");
                    if (More(3) == 0) {
                        const std::string inner = "inner/c" + std::to_string(i) + "_" + std::to_string(j) + ".vh";
                        m_units.push_back({QString::fromStdString(folder + name),
                                           QString::fromStdString("// more\n`include \"" + inner + "\"\n")});
                        m_includes.push_back(folder + inner);
                    } else {
                        m_includes.push_back(folder + name);
                    }
                }
                std::string type = Mod(j);
                if (Pick(5) == 0) {
                    const std::string macro = "M" + std::to_string(j) + "_TYPE";
                    defines += "`define " + macro + " " + Mod(j) + (Pick(2) ? "  // its type\n" : "\n");
                    type = "`" + macro;
                }
                if (Extra(4) == 0) out += Attribute();
                if (!behind) inst.Line = Lines(text) + 1;
                out += "  " + type;
                if (Pick(6) == 0) {
                    // One of two parameter lists, by a macro.
                    out += "\n";
                    const bool first = Open(out);
                    out += std::string("    #(") + (first ? Params() : "99") + ")\n`else\n    #(" +
                           (first ? "99" : Params()) + ")\n`endif\n";
                } else if (Pick(2)) {
                    out += Gap(true) + "#" + (Pick(4) ? "" : Gap(true)) + "(" + Params() + ")";
                }
                out += Gap(true) + inst.Name;
                if (escapedName) out += Gap(true);  // the blank that ends the escaped name
                if (Pick(5) == 0) out += Gap(false) + (Pick(2) ? "[3:0]" : "[N-1:0]");
                out += Gap(false) + "(" + Connections(j, inst.Ports) + ");\n";
                if (behind) m_units.push_back({QString::fromStdString(m_includes.back()), QString::fromStdString(fragment)});
                m.Insts.push_back(std::move(inst));
                if (inBranch) text += instFirst ? "`else\n" + DecoyInst(n) + "`endif\n" : "`endif\n";
            }
            for (int k = 0; k < interfaces; ++k) {
                if (hosts[static_cast<std::size_t>(k)] != i && Extra(4) != 0) continue;
                GenInst inst;
                inst.Child = n + k;
                inst.Name = "u_ifc_" + std::to_string(k) + "_" + std::to_string(Extra(100));
                if (Extra(3) == 0) text += Attribute();
                if (Extra(3) == 0) text += "  always @(*) y = a;\n  always @( * )\n    z = b;\n";
                inst.Line = Lines(text) + 1;
                text += "  ifc_" + std::to_string(k) + " " + inst.Name + " (.clk(clk));\n";
                inst.Ports = {"clk=clk"};
                m.Insts.push_back(std::move(inst));
            }
            Noise(text);
            text += "endmodule\n\n";
            if (wrapped) text += realFirst ? "`else\n" + DecoyModule(i, n) + "`endif\n" : "`endif\n";
        }
        for (int k = 0; k < interfaces; ++k) {
            if (Extra(2) == 0) {
                Flush(path, text);
                path = "/p/rtl" + std::to_string(Extra(3)) + "/ifc" + std::to_string(k) + ".sv";
            }
            GenModule& g = m_modules[static_cast<std::size_t>(n + k)];
            g.Name = "ifc_" + std::to_string(k);
            g.File = path;
            g.Interface = true;
            g.Line = Lines(text) + 1;
            text += "interface " + g.Name + " (input clk);\n  logic v;\n  modport s (input v, clk);\n"
                    "  always @(*) v = clk;\nendinterface : " + g.Name + "\n\n";
        }
        Flush(path, text);
        if (!defines.empty()) m_units.push_back({QStringLiteral("/p/inc/defs.vh"), QString::fromStdString(defines)});
        std::shuffle(m_units.begin(), m_units.end(), m_rng);
    }

    const std::vector<SourceUnit>& Units() const { return m_units; }
    const std::vector<GenModule>& Modules() const { return m_modules; }
    // What the set's filelist defines.
    const QList<QPair<QString, QString>>& Defines() const { return m_defines; }

private:
    static constexpr int kMacros = 5;

    bool Defined(int k) const { return m_state[k] != 0; }
    int PickMacro(bool defined) {
        std::vector<int> ks;
        for (int k = 0; k < kMacros; ++k)
            if (Defined(k) == defined) ks.push_back(k);
        return ks.empty() ? -1 : ks[static_cast<std::size_t>(Pick(static_cast<int>(ks.size())))];
    }

    // Opens a conditional and returns whether its first branch is the one compiled; the caller
    // writes that branch, "`else", the other branch and "`endif". An «`elsif» chain may lead in,
    // its branches not taken holding a decoy.
    bool Open(std::string& text) {
        if (Pick(4) == 0) {
            const int off = PickMacro(false);
            const int on = PickMacro(true);
            if (off >= 0 && on >= 0) {
                text += "`ifdef C" + std::to_string(off) + "\n" + DecoyInst(1) + "`elsif C" + std::to_string(on) + "\n";
                return true;
            }
        }
        const int k = Pick(kMacros);
        const bool ifndef = Pick(2) == 0;
        text += std::string(ifndef ? "`ifndef" : "`ifdef") + " C" + std::to_string(k) + (Pick(3) ? "\n" : "  // c\n");
        return Defined(k) != ifndef;
    }

    // Text that must not be compiled: its types are the project's own modules.
    std::string DecoyInst(int n) { return "  " + Mod(Pick(n)) + " u_decoy_" + std::to_string(Pick(100)) + " (.clk(clk));\n"; }
    std::string DecoyModule(int i, int n) {
        return "module " + Mod(i) + " (input clk);\n" + DecoyInst(n) + "endmodule\n";
    }

    int Pick(int n) { return static_cast<int>(m_rng() % static_cast<unsigned>(n)); }
    // Attributes and interfaces draw from a third stream.
    int Extra(int n) { return static_cast<int>(m_extra() % static_cast<unsigned>(n)); }
    // An attribute instance before an instantiation: on its line, above it, or over two lines.
    std::string Attribute() {
        static const char* const forms[] = {"  (* keep = \"true\" *)", "  (* dont_touch *)\n",
                                            "  (* a = 1,\n     b = \"*)\" *)"};
        return forms[Extra(3)];
    }
    // The choices added later draw from a stream of their own, so the others stay as they were.
    int More(int n) { return static_cast<int>(m_more() % static_cast<unsigned>(n)); }
    // The name of module i; some are escaped identifiers, always followed by a blank.
    std::string Mod(int i) const {
        static const char* const kCased[] = {"Module", "Begin", "Task", "Input", "Endmodule", "WIRE",
                                             "Assign", "Generate", "Interface", "Macromodule", "Always", "Output", "Reg"};
        if (m_escaped[static_cast<std::size_t>(i)]) return "\\mod_" + std::to_string(i) + ".v2";
        if (m_cased[static_cast<std::size_t>(i)] && i < static_cast<int>(std::size(kCased))) return kCased[i];
        return "mod_" + std::to_string(i);
    }
    // The head's own choices draw from a fourth stream.
    int Head(int n) { return static_cast<int>(m_head() % static_cast<unsigned>(n)); }
    // "module <name>" with its words apart: blanks, line breaks, comments; a lifetime optionally.
    std::string ModuleHead(int i) {
        static const char* const gaps[] = {" ", "\n  ", " /* c */ ", "\n// c\n  ", "\n\n", "\t", "\n/* a\n b */ "};
        const auto gap = [&] { return std::string(Head(2) ? " " : gaps[Head(static_cast<int>(std::size(gaps)))]); };
        std::string head = Head(5) == 0 ? "macromodule" : "module";
        head += gap();
        if (Head(5) == 0) head += std::string(Head(2) ? "automatic" : "static") + gap();
        return head + Mod(i) + (Head(3) == 0 ? "\n" : "");
    }
    static int Lines(const std::string& s) { return static_cast<int>(std::count(s.begin(), s.end(), '\n')); }

    void Flush(const std::string& path, std::string& text) {
        if (!text.empty()) {
            QString written = QString::fromStdString(text);
            if (Head(4) == 0) written.replace(u'\n', QStringLiteral("\r\n"));
            m_units.push_back({QString::fromStdString(path), written});
        }
        text.clear();
    }

    // Ports clk, d_<i> and q_<i>, in one of three header styles.
    std::string Header(int i) {
        const std::string d = "d_" + std::to_string(i), q = "q_" + std::to_string(i);
        const int style = Pick(3);
        const std::string head = ModuleHead(i);
        switch (style) {
        case 0: return head + " (input clk, input [7:0] " + d + ", output " + q + ");\n";
        case 1:
            return head + " #(\n  parameter W = 8\n)\n  ( input wire clk\n  ,input [W-1:0] " + d +
                   "\n  ,output reg " + q + "\n  );\n";
        default:
            return head + " (clk, " + d + ", " + q + ");\n  input clk;\n  input [7:0] " + d +
                   ";\n  output " + q + ";\n";
        }
    }

    // What may stand between two parts: blanks, line breaks, blank lines, comments.
    std::string Gap(bool needed) {
        static const char* const gaps[] = {" ", "  ", "\n", "\n\n    ", " /* a ( */ ", " // note )\n",
                                           "\n  // u_x (\n\n", "\t", "\n/* two\n   lines */\n"};
        if (!needed && Pick(3) == 0) return "";
        return gaps[Pick(static_cast<int>(std::size(gaps)))];
    }

    std::string Params() {
        static const char* const params[] = {".W(8)", "8", ".W((A + B) * 2), .D($clog2(N))", "\n  .W(16),\n  .D(f(2))\n",
                                             "4, 8", " .W ( W ) "};
        return params[Pick(static_cast<int>(std::size(params)))];
    }

    std::string Connections(int j, std::set<std::string>& ports) {
        const std::string d = "d_" + std::to_string(j), q = "q_" + std::to_string(j);
        const std::string s = "s" + std::to_string(Pick(50));
        const std::string nl = Pick(2) ? "\n    " : " ";
        switch (Pick(4)) {
        case 0:
            ports = {"clk=clk", d + "=" + s};
            return nl + ".clk(clk)," + nl + "." + d + " (" + s + "[3:0])" + nl;
        case 1:
            ports = {"clk=clk", d + "=" + s, q + "=" + q};
            return nl + ".clk," + nl + "." + d + "(" + s + ")," + nl + "." + q + nl;
        case 2:
            ports = {"clk=clk", d + "=" + d, q + "=" + s};
            return nl + "." + q + "(" + s + ")," + nl + ".*" + nl;
        default:
            ports = {"__pos_0=clk", "__pos_1=" + s};
            return "clk," + nl + s + ", 1'b0";
        }
    }

    // Statements that are no instantiations.
    void Noise(std::string& text) {
        static const char* const lines[] = {
            "assign w = (a & b);", "always @(posedge clk) q <= d;", "if (a) begin", "end else begin", "end",
            "foo_task(a, b);", "wire [3:0] w;", "$display(\"sub u (x)\");", "x = f(a);", "// mod_1 u_fake (x);",
            "/* mod_2\n  u_fake2 (y); */", "initial begin", "fork", "join", "genvar g;", "localparam P = (4);",
            "state_t\n  st;", "lbl: foo (a);", "my_task\n  (a, b);"};
        for (int k = Pick(3); k > 0; --k) text += std::string("  ") + lines[Pick(static_cast<int>(std::size(lines)))] + "\n";
        if (Pick(3) == 0) text += "\n";
    }

    std::mt19937 m_rng;
    std::mt19937 m_more;
    std::mt19937 m_extra;
    std::mt19937 m_head;
    std::vector<bool> m_escaped;
    std::vector<bool> m_cased;
    std::vector<std::string> m_includes;  // the files holding an instantiation, by a body `include
    int m_state[kMacros] = {};  // 0 never defined, 1 by the set, 2 by a `define atop every file
    QList<QPair<QString, QString>> m_defines;
    std::vector<GenModule> m_modules;
    std::vector<SourceUnit> m_units;
};

std::set<std::string> PortsOf(const InstInfo& inst) {
    std::set<std::string> out;
    for (const auto& [key, value] : inst.PortMap) out.insert((key + '=' + value).toStdString());
    return out;
}

void ExpectTree(const HierarchyNode& node, const std::vector<GenModule>& modules, int index) {
    const GenModule& m = modules[static_cast<std::size_t>(index)];
    ASSERT_EQ(node.Module.toStdString(), m.Name);
    EXPECT_EQ(node.Interface, m.Interface) << m.Name;
    EXPECT_EQ(node.File.toStdString(), m.File);
    EXPECT_EQ(node.ModuleLine, m.Line) << m.Name;
    ASSERT_EQ(node.Children.size(), m.Insts.size()) << m.Name;
    for (std::size_t k = 0; k < m.Insts.size(); ++k) {
        EXPECT_EQ(node.Children[k]->Instance.toStdString(), m.Insts[k].Name);
        EXPECT_EQ(node.Children[k]->Line, m.Insts[k].Line) << m.Insts[k].Name;
        ExpectTree(*node.Children[k], modules, m.Insts[k].Child);
    }
}

}  // namespace

TEST(HierarchyShapes, GeneratedProjectsBuildTheWrittenTree) {
    for (unsigned seed = 1; seed <= 150; ++seed) {
        SCOPED_TRACE(seed);
        const Project project(seed);
        HierarchyBuilder builder;
        builder.Defines = project.Defines();
        const HierarchyResult result = builder.Build(project.Units(), QString());
        const std::vector<GenModule>& modules = project.Modules();
        ASSERT_EQ(result.Modules.size(), modules.size());
        for (const GenModule& g : modules) {
            const auto def = std::find_if(result.Modules.begin(), result.Modules.end(),
                                          [&](const ModuleDef& d) { return d.Name.toStdString() == g.Name; });
            ASSERT_NE(def, result.Modules.end()) << g.Name;
            EXPECT_EQ(def->IsInterface, g.Interface) << g.Name;
            ASSERT_EQ(def->Instances.size(), g.Insts.size()) << g.Name;
            for (std::size_t k = 0; k < g.Insts.size(); ++k) {
                const InstInfo& inst = def->Instances[k];
                EXPECT_EQ(inst.ModuleType.toStdString(), modules[static_cast<std::size_t>(g.Insts[k].Child)].Name);
                EXPECT_EQ(inst.InstanceName.toStdString(), g.Insts[k].Name);
                EXPECT_EQ(inst.Line, g.Insts[k].Line) << g.Insts[k].Name;
                EXPECT_EQ(PortsOf(inst), g.Insts[k].Ports) << g.Insts[k].Name;
            }
        }
        // Every module hangs under the top: no parallel roots.
        ASSERT_EQ(result.Roots.size(), 1u) << result.Warnings.join('\n').toStdString();
        ExpectTree(*result.Root(), modules, 0);
    }
}

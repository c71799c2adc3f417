// Generated designs whose instantiations carry parameter values of every shape (none, a list, a
// bare number, real, name or scoped name), between gate primitives and assignments with delays,
// comments and strings that look like instantiations, and modules of the design named like vendor
// primitives or like keywords in another case, their heads written over several lines with comments,
// "macromodule", lifetimes and CR LF: the scan finds the written modules and instances, the tree
// holds the written edges, and for the designs the compiler takes, those edges are the ones it
// elaborates.
#include "Hierarchy/HierarchyBuilder.h"

#include "common/CompiledEdges.h"
#include "common/TestFiles.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

struct WrittenInst {
    std::string Type;
    std::string Name;
    int Line = 0;
    bool Defined = true;  // false: a vendor primitive the design does not define
};

class Design {
public:
    // `compilable`: only shapes iverilog reads, and every instantiated module defined.
    Design(unsigned seed, bool compilable) : m_rng(seed), m_head(seed * 2654435761u + 7u), m_compilable(compilable) {
        static const char* const kCased[] = {"top", "Module", "Begin", "Task", "Input", "Endmodule", "Wire", "Assign"};
        static const char* const kOwnPrimitives[] = {"LUT1", "FDRE", "BUFG", "IBUF"};
        const int n = 2 + Pick(6);
        for (int i = 0; i < n; ++i) m_names.push_back(i == 0 ? "top" : "m" + std::to_string(i));
        // Some take a keyword's name in another case.
        for (int i = 1; i < n; ++i)
            if (Head(3) == 0) m_names[static_cast<std::size_t>(i)] = kCased[i];
        // Some modules of the design take a primitive's name.
        for (const char* p : kOwnPrimitives)
            if (Pick(3) == 0) m_names.push_back(p);
        std::vector<std::vector<int>> children(m_names.size());
        for (std::size_t j = 1; j < m_names.size(); ++j)
            children[static_cast<std::size_t>(Pick(static_cast<int>(j)))].push_back(static_cast<int>(j));
        std::string text;
        for (std::size_t i = 0; i < m_names.size(); ++i) {
            if (!text.empty() && Pick(2) == 0) Flush(text);
            text += HeadOf(m_names[i]) + " #(parameter W = 1) (input clk, input a, output y);\n";
            text += "  wire nz, nw;\n  reg r = 0;\n";
            std::vector<int> kinds;  // -1 noise, else child index
            for (int c : children[i]) kinds.push_back(c);
            for (int k = Pick(5); k > 0; --k) kinds.push_back(-1);
            // Vendor primitives the design does not define.
            if (!m_compilable)
                for (int k = Pick(3); k > 0; --k) kinds.push_back(-2);
            std::shuffle(kinds.begin(), kinds.end(), m_rng);
            for (int kind : kinds) {
                if (kind == -1) {
                    text += Noise();
                    continue;
                }
                WrittenInst inst;
                inst.Type = kind >= 0 ? m_names[static_cast<std::size_t>(kind)] : (Pick(2) ? "OBUF" : "SRL16E");
                inst.Defined = kind >= 0;
                inst.Name = "u" + std::to_string(m_serial++);
                inst.Line = Lines(text) + 1;
                m_edges.push_back({m_names[i], inst});
                text += "  " + inst.Type + Value() + Gap() + inst.Name + Gap() + Connections() + ";\n";
                m_insts[m_names[i]].push_back(inst);
            }
            text += "endmodule\n\n";
        }
        Flush(text);
    }

    const std::vector<SourceUnit>& Units() const { return m_units; }
    const std::vector<std::string>& Names() const { return m_names; }
    std::vector<WrittenInst> InstancesOf(const std::string& module) const {
        const auto it = m_insts.find(module);
        return it == m_insts.end() ? std::vector<WrittenInst>{} : it->second;
    }
    // "parent/instance:child" of the instances of defined modules.
    QStringList Edges() const {
        QStringList out;
        for (const auto& [parent, inst] : m_edges)
            if (inst.Defined) out << QString::fromStdString(parent + "/" + inst.Name + ":" + inst.Type);
        return out;
    }

private:
    int Pick(int n) { return static_cast<int>(m_rng() % static_cast<unsigned>(n)); }
    // The head's choices draw from a stream of their own, so the others stay as they were.
    int Head(int n) { return static_cast<int>(m_head() % static_cast<unsigned>(n)); }
    // "module <name>" with its words apart by blanks, line breaks and comments, a lifetime
    // optionally, and a line break before the parameter list optionally.
    std::string HeadOf(const std::string& name) {
        static const char* const gaps[] = {"\n  ", " /* c */ ", "\n// c\n  ", "\n\n", "\t", "\n/* a\n b */ "};
        const auto gap = [&] { return std::string(Head(2) ? " " : gaps[Head(static_cast<int>(std::size(gaps)))]); };
        std::string head = Head(4) == 0 ? "macromodule" : "module";
        head += gap();
        if (Head(5) == 0) head += std::string(Head(2) ? "automatic" : "static") + gap();
        return head + name + (Head(3) == 0 ? "\n" : "");
    }
    static int Lines(const std::string& s) { return static_cast<int>(std::count(s.begin(), s.end(), '\n')); }

    void Flush(std::string& text) {
        QString written = QString::fromStdString(text);
        if (Head(4) == 0) written.replace(u'\n', QStringLiteral("\r\n"));
        m_units.push_back({QStringLiteral("/p/f%1.v").arg(m_units.size()), written});
        text.clear();
    }

    std::string Gap() {
        static const char* const gaps[] = {" ", "  ", "\n    ", " /* ( */ ", " // note (\n    ", "\n\n    ", "\t"};
        return gaps[Pick(static_cast<int>(std::size(gaps)))];
    }

    // A parameter value, or none.
    std::string Value() {
        static const char* const any[] = {"", "#(2)", "#(.W(3))", "#2", "#1.5", "#2.5e-3", "#(W + 1)"};
        static const char* const more[] = {"#W", "#pkg::W", "#1ns", "#4'd3"};
        const int pick = Pick(static_cast<int>(std::size(any) + (m_compilable ? 0 : std::size(more))));
        const std::string v = pick < int(std::size(any)) ? any[pick] : more[pick - int(std::size(any))];
        if (v.empty()) return Pick(2) ? " " : "\n    ";
        // The "#" and its value apart too.
        const std::string written = Pick(4) == 0 ? "#" + Gap() + v.substr(1) : v;
        return Gap() + written + Gap();
    }

    std::string Connections() {
        switch (Pick(3)) {
        case 0: return "(.clk(clk), .a(a), .y())";
        case 1: return "(\n    .clk(clk),\n    .a(nz)\n  )";
        default: return "(clk, a, )";
        }
    }

    // Statements and declarations that instantiate no module.
    std::string Noise() {
        const std::string k = std::to_string(m_serial++);
        const std::string forms[] = {
            "  and #2 g" + k + " (nz, a, clk);\n",
            "  buf #(1,2) (nw, a);\n",
            "  nand #1.5 (nz, a, clk);\n",
            "  bufif0 #(1) b" + k + " (nz, a, clk);\n",
            "  nmos #1 n" + k + " (nz, a, clk);\n",
            "  assign #3 nw = a;\n",
            "  wire #1 w" + k + " = a;\n",
            "  always #5 r = ~r;\n",
            "  initial begin\n    #1 r = 0;\n    $display(\"" + m_names[0] + " #2 u_str" + k + " (x);\");\n  end\n",
            "  // " + m_names[0] + " #2 u_cmt" + k + " (.a(a));\n",
            "  /* " + m_names[0] + "\n     #(2) u_blk" + k + " (a); */\n",
            "  always @(posedge clk) r <= #1 a;\n",
        };
        return forms[Pick(static_cast<int>(std::size(forms)))];
    }

    std::mt19937 m_rng;
    std::mt19937 m_head;
    bool m_compilable;
    int m_serial = 0;
    std::vector<std::string> m_names;
    std::map<std::string, std::vector<WrittenInst>> m_insts;
    std::vector<std::pair<std::string, WrittenInst>> m_edges;
    std::vector<SourceUnit> m_units;
};

QStringList TreeEdges(const HierarchyResult& result) {
    QStringList edges;
    for (const auto& root : result.Roots) CompiledEdges::OfTree(*root, edges);
    edges.sort();
    return edges;
}

}  // namespace

TEST(InstanceScan, GeneratedDesignsGiveTheWrittenInstancesAndEdges) {
    for (unsigned seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE(seed);
        const Design design(seed, seed % 2 == 0);
        const HierarchyResult result = HierarchyBuilder().Build(design.Units(), "top");
        ASSERT_EQ(result.Modules.size(), design.Names().size());
        for (const ModuleDef& def : result.Modules) {
            const std::vector<WrittenInst> written = design.InstancesOf(def.Name.toStdString());
            ASSERT_EQ(def.Instances.size(), written.size()) << def.Name.toStdString();
            for (std::size_t k = 0; k < written.size(); ++k) {
                EXPECT_EQ(def.Instances[k].ModuleType.toStdString(), written[k].Type);
                EXPECT_EQ(def.Instances[k].InstanceName.toStdString(), written[k].Name);
                EXPECT_EQ(def.Instances[k].Line, written[k].Line) << written[k].Name;
            }
        }
        QStringList expected = design.Edges();
        expected.sort();
        EXPECT_EQ(TreeEdges(result).join('\n').toStdString(), expected.join('\n').toStdString());
        EXPECT_EQ(result.Roots.size(), 1u);
    }
}

TEST(InstanceScan, GeneratedDesignsGiveTheCompilersEdges) {
    for (unsigned seed = 1; seed <= 16; ++seed) {
        SCOPED_TRACE(seed);
        const Design design(seed * 2, true);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        std::vector<SourceUnit> units;
        QStringList files;
        for (const SourceUnit& u : design.Units()) {
            files << TestFiles::Write(dir, u.Path.mid(3), u.Text.toUtf8());
            units.push_back({files.back(), u.Text});
        }
        const HierarchyResult result = HierarchyBuilder().Build(units, "top");
        QStringList compiled = CompiledEdges::OfCompiler(dir, files);
        compiled.sort();
        EXPECT_EQ(TreeEdges(result).join('\n').toStdString(), compiled.join('\n').toStdString());
    }
}

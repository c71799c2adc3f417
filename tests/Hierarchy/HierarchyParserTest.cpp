/*
 * Feeds short Verilog and SystemVerilog texts to HierarchyParser and checks the modules,
 * instances, ports and macro words it reports. The table tests flatten a parse result into one
 * string through Dump and compare it whole, so a missing instance, an extra one and a shifted line
 * number all fail alike. Parse runs the parser without macros, while ParseWithOwnMacros first
 * collects the text's own definitions and hands them over. The remaining tests call the parser
 * directly for what the dump leaves out, such as the stored path, the limit on port text and
 * behaviour on random or unclosed input.
 */
#include "Hierarchy/HierarchyParser.h"
#include "Hierarchy/InstanceSyntax.h"

#include <QSet>

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

// "module@line: type name@line {ports}; ..." per module, one module a line.
std::string Dump(const std::vector<ModuleDef>& modules) {
    // One entry per module, joined by a line break with none at the end. No modules gives an empty
    // string, and a module without instances still leaves its colon and blank, as in "m@1: ",
    // which is why expected strings in the tables end in a blank.
    QStringList out;
    for (const ModuleDef& m : modules) {
        QStringList insts;
        for (const InstInfo& i : m.Instances) {
            QStringList ports;
            // Pairs are printed in the map's own iteration order, so the port lists in the
            // expected strings depend on that order. Positional connections show up under the keys
            // __pos_0, __pos_1 and so on.
            for (const auto& [key, value] : i.PortMap) ports.append(key + '=' + value);
            // The first arg call fills %1 and %2 together, and the later ones take the lowest
            // marker left. Each later call also scans the names already filled in, so a table row
            // must not use a name with a percent sign followed by a digit.
            insts.append(QStringLiteral("%1 %2@%3 {%4}").arg(i.ModuleType, i.InstanceName).arg(i.Line).arg(ports.join(',')));
        }
        out.append(QStringLiteral("%1@%2%3: %4")
                       .arg(m.Name)
                       .arg(m.Line)
                       .arg(m.IsInterface ? QStringLiteral(" [interface]") : QString())
                       .arg(insts.join(QStringLiteral("; "))));
    }
    // toStdString gives UTF-8, which is what lets names in other scripts compare equal to the
    // literals in the tables.
    return out.join('\n').toStdString();
}

// The path is a fixed dummy, because Dump does not print it. No macro set is passed, so a line
// starting with a macro yields no instance here.
std::string Parse(const QString& text) { return Dump(HierarchyParser::Parse(text, QStringLiteral("/p/x.v"))); }

}  // namespace

TEST(HierarchyParser, FindsModulesAndInstancesByTheTable) {
    struct Row {
        const char* name;
        const char* text;
        const char* modules;
    } rows[] = {
        {"type, name and ( on one line", "module m;\n  sub u1 (.a(x));\nendmodule", "m@1: sub u1@2 {a=x}"},
        {"parameters, then the name on the line of )", "module m;\nsub #(.W(8)) u1 (.a(x));\nendmodule",
         "m@1: sub u1@2 {a=x}"},
        {"parameters, the name on the next non-blank line", "module m;\nsub #(.W(8))\n\n  u1 (.a(x));\nendmodule",
         "m@1: sub u1@2 {a=x}"},
        {"parameters, the name alone, then (", "module m;\nsub #(.W(8))\nu1\n(.a(x));\nendmodule",
         "m@1: sub u1@2 {a=x}"},
        {"a # ending its line joins the ( line", "module m;\nsub #\n\n(.W(8)) u1 (\n.a(x));\nendmodule",
         "m@1: sub u1@2 {a=x}"},
        {"type and name alone, ( on the next line", "module m;\nmy_fifo u_fifo\n(\n.a(x), .b(y));\nendmodule",
         "m@1: my_fifo u_fifo@2 {a=x,b=y}"},
        {"type alone, the parameters below", "module m;\nsub\n#(.W(8))\nu1 (.a(x));\nendmodule",
         "m@1: sub u1@2 {a=x}"},
        {"the four-line form", "module m;\nsub\n#(\n.W(8)\n) u1 (.a(x));\nendmodule", "m@1: sub u1@2 {a=x}"},
        {"positional connections after parameters", "module m;\nfifo #(8) u1 (a, b);\nendmodule",
         "m@1: fifo u1@2 {__pos_0=a,__pos_1=b}"},
        {"no parenthesis, no instance", "module m;\nmy_fifo u_fifo;\nendmodule", "m@1: "},
        {"keywords are lower case: in another case a word is a name",
         "module m;\nASSIGN x (y);\nAlways @(posedge c) q <= d;\nendmodule", "m@1: ASSIGN x@2 {__pos_0=y}"},
        {"headers are lower case, macromodule is one", "MODULE Top(a);\nendmodule\nModule top2;\nendmodule\n"
                                                      "macromodule t3;\nendmodule\nmodule t4;\nendmodule",
         "t3@5: \nt4@7: "},
        {"a commented or quoted endmodule ends nothing",
         "module m;\n// endmodule\ns = \"endmodule\";\nsub u1 (a);\nendmodule", "m@1: sub u1@4 {__pos_0=a}"},
        {"an instance in a comment is none", "module m;\n/* sub u1 (a);\n*/ sub u2 (b);\nendmodule",
         "m@1: sub u2@3 {__pos_0=b}"},
        {"CR-only line ends", "module m;\r// c\rsub u1 (a);\rendmodule\rmodule n;\rendmodule",
         "m@1: sub u1@3 {__pos_0=a}\nn@5: "},
        {"CR LF line ends", "module m;\r\n// c\r\nsub u1 (a);\r\nendmodule\r\nmodule n;\r\nendmodule",
         "m@1: sub u1@3 {__pos_0=a}\nn@5: "},
        {"without endmodule the rest is the body", "module a;\nsub u1 (x);\nmodule b;\nsub2 u2 (y);",
         "a@1: sub u1@2 {__pos_0=x}; sub2 u2@4 {__pos_0=y}"},
        {"an unclosed parameter list ends the parse",
         "module a;\nsub #(.W(8)\nu1 (x);\nendmodule\nmodule b;\nendmodule", "a@1: "},
        {"names of any script", "module 顶层;\n子模块 实例 (.端口(信号));\nendmodule", "顶层@1: 子模块 实例@2 {端口=信号}"},
        // Statement words of SystemVerilog and switch primitives are no instances.
        {"unique, priority, assertions, switches",
         "module m;\nunique case (sel)\npriority if (a) b = 1;\nunique0 case (s)\n"
         "assert property (@(posedge clk) a);\nassume property (p);\ncover property (q);\nrestrict property (r);\n"
         "property p_a (x);\nsequence s_a (y);\ndisable iff (!rst_n)\nnmos n1 (o, i, c);\npmos p1 (o, i, c);\n"
         "cmos c1 (o, i, n, p);\nrnmos r1 (o, i, c);\nrpmos r2 (o, i, c);\nrcmos r3 (o, i, n, p);\n"
         "tranif0 t0 (a, b, c);\ntranif1 t1 (a, b, c);\nrtranif0 t2 (a, b, c);\nrtranif1 t3 (a, b, c);\nendmodule",
         "m@1: "},
        {"statement words match in lower case only", "module m;\nCover c1 (x);\nendmodule",
         "m@1: Cover c1@2 {__pos_0=x}"},
        // endmodule written after other text.
        {"a module on one line", "module a; endmodule\nmodule b;\nsub u (.x(y));\nendmodule",
         "a@1: \nb@2: sub u@3 {x=y}"},
        {"a statement before endmodule", "module a;\nassign y = c; endmodule\nmodule b;\nsub u (x);\nendmodule",
         "a@1: \nb@3: sub u@4 {__pos_0=x}"},
        {"end endmodule", "module a;\nalways begin x = 1; end endmodule\nmodule b;\nendmodule", "a@1: \nb@3: "},
        {"an instance before endmodule", "module a;\nsub u (.x(y)); endmodule\nmodule b;\nendmodule",
         "a@1: sub u@2 {x=y}\nb@3: "},
        {"the header's ports are never scanned", "module a (input x); sub u (x);\nendmodule", "a@1: "},
        // Escaped identifiers run to the next blank; one that spells a simple name is that name.
        {"escaped module and instance names",
         "module \\core.v2 (input a);\n  \\lib.cell$1  u_c (.a(a));\n  leaf \\u[0].x (.a(a));\n"
         "  \\p.q #(.W(2))\n  \\u/2 (a);\n  \\leaf u_plain (.a(a));\n  \\lib.cell$1 u_none;\nendmodule\n"
         "module \\top (input a);\nendmodule",
         "\\core.v2@1: \\lib.cell$1 u_c@2 {a=a}; leaf \\u[0].x@3 {a=a}; \\p.q \\u/2@4 {__pos_0=a}; "
         "leaf u_plain@6 {a=a}\ntop@9: "},
        {"an escaped keyword is a name", "module m;\n  \\module u1 (x);\n  \\assign u2 (y);\nendmodule",
         "m@1: \\module u1@2 {__pos_0=x}; \\assign u2@3 {__pos_0=y}"},
    };
    for (const Row& r : rows) {
        // Every row goes through the same EXPECT_EQ, so the trace is what names the failing row.
        // EXPECT rather than ASSERT lets the remaining rows run after a failure.
        SCOPED_TRACE(r.name);
        EXPECT_EQ(Parse(QString::fromUtf8(r.text)), r.modules);
    }
}

TEST(HierarchyParser, AttributesAreSkippedAndInterfacesAreDefinitions) {
    struct Row {
        const char* name;
        const char* text;
        const char* modules;
    } rows[] = {
        {"an attribute before an instance", "module m;\n  (* keep = \"true\" *) leaf u1 (.a(x));\nendmodule",
         "m@1: leaf u1@2 {a=x}"},
        {"attributes on the lines above, one over two lines",
         "module m;\n  (* dont_touch *)\n  leaf u1 (.a(x));\n  (* a = 1,\n     b *) sub #(4) u2 (.c(y));\nendmodule",
         "m@1: leaf u1@3 {a=x}; sub u2@5 {c=y}"},
        {"attributes before the header, a port and a connection",
         "(* keep_hierarchy = \"yes\" *) module m ((* mark *) input a);\n  leaf u1 ((* k *) .a(a));\nendmodule",
         "m@1: leaf u1@2 {a=a}"},
        {"twin: (*) and @(* ) are event controls, not attributes",
         "module m;\n  always @(*) y = a;\n  always @(* ) z = b;\n  leaf u1 (.a(x));\n  always @ (*)\n  sub u2 (.c(y));\n"
         "endmodule",
         "m@1: leaf u1@4 {a=x}; sub u2@6 {c=y}"},
        {"twin: a (* without its *) hides nothing", "module m;\n  (* broken\n  leaf u1 (.a(x));\nendmodule",
         "m@1: leaf u1@3 {a=x}"},
        {"an interface is a definition; its modports are no instances",
         "interface bus_if #(parameter W = 8) (input logic clk);\n  logic [W-1:0] d;\n  modport s (input d, clk);\n"
         "  other_if u_o ();\nendinterface : bus_if\nmodule m;\n  bus_if u_b (.clk(c));\nendmodule",
         "bus_if@1 [interface]: other_if u_o@4 {}\nm@6: bus_if u_b@7 {clk=c}"},
        {"twin: an interface class is none, endinterface on the header line ends it",
         "interface class C;\n  pure virtual function void f();\nendclass\ninterface e_if; endinterface\nmodule m;\nendmodule",
         "e_if@4 [interface]: \nm@5: "},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(Parse(QString::fromUtf8(r.text)), r.modules);
    }
}

TEST(HierarchyParser, KeywordSetsKeepEveryWordOnce) {
    // Both totals are pinned, so adding or removing a word in either set means changing the number
    // here too.
    EXPECT_EQ(HierarchyParser::Keywords().size(), 61);
    EXPECT_EQ(InstanceSyntax::ReservedCount(), 248);
    // Keywords must stay a subset of the reserved words. The streamed text names the word that
    // breaks this.
    for (const QString& w : HierarchyParser::Keywords()) EXPECT_TRUE(InstanceSyntax::IsReserved(w)) << w.toStdString();
    EXPECT_TRUE(HierarchyParser::IsKeyword(u"always_ff"));
    EXPECT_FALSE(HierarchyParser::IsKeyword(u"Always_FF"));  // Verilog names are case-sensitive
    EXPECT_FALSE(HierarchyParser::IsKeyword(u"Unique"));
}

TEST(HierarchyParser, RecordsThePathAsGiven) {
    const auto modules = HierarchyParser::Parse(QStringLiteral("module a;\nendmodule"), QStringLiteral("rtl/../a.v"));
    // ASSERT stops the test here, since indexing an empty vector on the next line would be
    // undefined behaviour.
    ASSERT_EQ(modules.size(), 1u);
    // The path comes back character for character; "rtl/../a.v" is not shortened to "a.v".
    EXPECT_EQ(modules[0].File, QStringLiteral("rtl/../a.v"));
    // Empty text is valid input and gives an empty list.
    EXPECT_TRUE(HierarchyParser::Parse(QString(), QStringLiteral("a.v")).empty());
}

TEST(HierarchyParser, PortTextEndsAfterFiveHundredLines) {
    QString text = QStringLiteral("module m;\nsub u1 (\n");
    // arg replaces both %1 markers, giving ".p1(s1)," and so on. Connection i lands on line i + 2,
    // after the module line and the line with "sub u1 (".
    for (int i = 1; i <= 600; ++i) text += QStringLiteral(".p%1(s%1),\n").arg(i);
    text += QStringLiteral(");\nendmodule\n");
    const auto modules = HierarchyParser::Parse(text, QString());
    ASSERT_EQ(modules.size(), 1u);
    // The instance is still reported although its closing parenthesis lies past the limit; only
    // the connections beyond it are lost.
    ASSERT_EQ(modules[0].Instances.size(), 1u);
    const PortMap& ports = modules[0].Instances[0].PortMap;
    EXPECT_EQ(ports.size(), 499);  // the type's line and 499 connection lines
    EXPECT_TRUE(ports.Contains(u"p499"));
    EXPECT_FALSE(ports.Contains(u"p500"));
}

TEST(HierarchyParser, MergeKeepsLineNumbers) {
    // The first three strings form one split parameter list with a blank line inside. The last two
    // are the counterexample: "y" does not begin with a parenthesis, so nothing is joined.
    QStringList lines{"sub #  ", "", "  (.W(8)) u1 (", "x #", "y"};
    HierarchyParser::MergeHashLines(lines);
    // The joined text moves up to the line of the # and the lines it came from become empty
    // instead of being removed. The list keeps its five entries, so index plus one remains the
    // source line number. The blanks around the join are dropped.
    EXPECT_EQ(lines, (QStringList{"sub #(.W(8)) u1 (", "", "", "x #", "y"}));
}

// No exact output is expected here. The test passes when Parse comes back for each text and
// whatever it reports has non-empty names.
TEST(HierarchyParser, ReturnsOnAnyText) {
    std::vector<QString> texts;
    // The fixed seed makes the texts the same on each run, so a failure can be repeated. The
    // sequence of mt19937 is laid down by the C++ standard.
    std::mt19937 rng(12345);
    for (int n = 0; n < 20; ++n) {
        QByteArray bytes(20000, '\0');
        // The cast keeps the low eight bits of each random number, so any byte value can occur,
        // zero included.
        for (char& b : bytes) b = static_cast<char>(rng());
        texts.push_back(QString::fromLatin1(bytes));
        // The same bytes are used twice: Latin-1 maps each byte to one character, while UTF-8
        // decoding puts replacement characters where the bytes are malformed.
        texts.push_back(QString::fromUtf8(bytes));
        // Random lines made of the scan's own tokens.
        const char* tokens[] = {"module ", "endmodule", "sub ", "u1 ", "(", ")", "#", "#(", ");", "\n", "\r",
                                "/*", "*/", "//", "\"", ".a(", "x", ", ", "\\"};
        QString t;
        // Random bytes seldom spell a keyword, so this text draws from whole tokens to get deep
        // into the scan. Taking the remainder, unlike a standard distribution class, gives the
        // same picks with every standard library.
        for (int i = 0; i < 20000; ++i) t += QLatin1String(tokens[rng() % std::size(tokens)]);
        texts.push_back(t);
    }
    texts.push_back(QString(5000, QChar(0)));
    // A single connection of 1,048,576 characters, properly closed.
    texts.push_back(QStringLiteral("module a;\nsub u (") + QString(1 << 20, u'x') + QStringLiteral(");\nendmodule"));
    // Over a million parentheses that never close. Code that recursed once per parenthesis could
    // run out of stack here.
    texts.push_back(QStringLiteral("module a;\nsub u (") + QString(1 << 20, u'(') + QStringLiteral("\nendmodule"));
    texts.push_back(QStringLiteral("module a;\nsub u (") + QStringLiteral(".a(").repeated(300000));
    texts.push_back(QStringLiteral("module a;\n/* open"));
    texts.push_back(QStringLiteral("module a;\n\"open"));
    // The parameter list goes one level deeper on each of 10,000 lines and never closes.
    texts.push_back(QStringLiteral("module a;\nsub #(") + QStringLiteral("(\n").repeated(10000));
    // Each line opens another parameter list, giving 10,000 possible starting points. A scan that
    // read on to the end of the text from each of them would take time growing with the square of
    // that count.
    texts.push_back(QStringLiteral("module a;\nsub\n#(\n") + QStringLiteral("x #(\n").repeated(10000));
    for (const QString& t : texts) {
        const auto modules = HierarchyParser::Parse(t, QStringLiteral("r.v"));
        for (const ModuleDef& m : modules) {
            EXPECT_FALSE(m.Name.isEmpty());
            for (const InstInfo& i : m.Instances) EXPECT_FALSE(i.ModuleType.isEmpty() || i.InstanceName.isEmpty());
        }
    }
}

namespace {

// The text parsed with the macros it defines itself, as a set of one file would be.
std::string ParseWithOwnMacros(const QString& text) {
    MacroWords macros;
    // Collecting covers the whole text before parsing begins, so a macro may be used above its
    // definition. The table below relies on this, as its defines come after the modules.
    HierarchyParser::CollectMacroWords(text, macros);
    return Dump(HierarchyParser::Parse(text, QStringLiteral("/p/x.v"), &macros));
}

}  // namespace

// The parts of an instantiation may be spread over lines, blank lines and comments, yet the line
// reported remains that of the type. An array range is left out of the name, ".clk" alone becomes
// clk=clk, and ".*" adds no entry. A macro counts as a type only if the set defines it as one
// plain word, and the dump then shows the replacement: `REGS_MODULE appears as soc_regs.
TEST(HierarchyParser, InstantiationShapesOverLineBreaksAndComments) {
    struct Row {
        const char* name;
        const char* body;  // between "module m;" and "endmodule"
        const char* instances;
    } rows[] = {
        {"parameters and name, ( on the next line", "decoder #(.W (W)) u_dec\n(\n.a(x));",
         "decoder u_dec@2 {a=x}"},
        {"type alone, name and ( below", "udp_stack\n  udp_stack_inst (\n.a(x));", "udp_stack udp_stack_inst@2 {a=x}"},
        {"type, name and ( on three lines", "fifo\nu_fifo\n(.a(x), .b(y));", "fifo u_fifo@2 {a=x,b=y}"},
        {"name alone after a parameter list over lines", "sub #(\n  .W(8),\n  .D(f(2))\n)\nu1\n(.a(x));",
         "sub u1@2 {a=x}"},
        {"parameters nested over lines", "sub #(\n  .W((A + B) * 2),\n  .D($clog2(N))\n) u1 (.a(x));",
         "sub u1@2 {a=x}"},
        {"comments and blank lines between every part",
         "sub // the block\n\n  /* its\n parameters */ #( /* ( */ .W(8) // )\n )\n // name\n\n u1 /* x */\n // (\n\n (.a(x));",
         "sub u1@2 {a=x}"},
        {"type alone, parameters, name, ( apart", "sub\n\n#(8)\n\nu1\n\n(a);", "sub u1@2 {__pos_0=a}"},
        {"an array of instances", "sub u [3:0] (.a(x));\nsub v[N-1:0](.a(y));\nsub #(8) w [1:0]\n[2:0]\n(.a(z));",
         "sub u@2 {a=x}; sub v@3 {a=y}; sub w@4 {a=z}"},
        {"two multi-line instances in a row", "fifo\nf1\n(.a(x));\nfifo\nf2 (.a(y));\nfifo f3\n(.a(z));",
         "fifo f1@2 {a=x}; fifo f2@5 {a=y}; fifo f3@7 {a=z}"},
        {"a macro the set defines as one word", "`REGS_MODULE u_regs (\n.a(x));\n`REGS_MODULE #(4)\nu_r2 (.a(y));",
         "soc_regs u_regs@2 {a=x}; soc_regs u_r2@4 {a=y}"},
        {"a macro the set does not define", "`OTHER_MODULE u_o (.a(x));\n`FN_MODULE(3) u_f (.a(x));", ""},
        {"statements stay out",
         "assign x = (a);\nalways @(posedge clk)\nif (a) begin\nend else begin\nend\nfoo(a, b);\nmy_task (a);\n"
         "my_task\n(a);\nwire [3:0] w;\nx <= y;\nfork\n  do_a (x);\njoin\nelse\n  bar (y);\nbegin\n  baz (z);\n"
         "reg_t\n  r;\nstate_t s = f(x);\nlbl: foo (a);\ncase (s)\nIDLE:\n  x (y);\nendcase",
         ""},
        {"a keyword never names an instance", "sub\nbegin (x);\nsub end (y);", ""},
        {"implicit connections", "sub u1 (.clk, .d(x),\n .rst);\nsub u2 (.*);\nsub u3 (.clk(c), .*);",
         "sub u1@2 {clk=clk,d=x,rst=rst}; sub u2@4 {}; sub u3@5 {clk=c}"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const QString body = QString::fromUtf8(r.body);
        const QString text = QStringLiteral("module m;\n") + body +
                             QStringLiteral("\nendmodule\nmodule after;\nendmodule\n"
                                            "`define REGS_MODULE soc_regs // the register file\n"
                                            "`define FN_MODULE(x) fn_regs\n");
        const std::string after = "\nafter@" + std::to_string(body.count(u'\n') + 4) + ": ";
        EXPECT_EQ(ParseWithOwnMacros(text), std::string("m@1: ") + r.instances + after);
    }
    // Without the set's macros a macro line instantiates nothing.
    EXPECT_EQ(Parse(QStringLiteral("module m;\n`REGS_MODULE u_regs (.a(x));\nendmodule")), "m@1: ");
}

TEST(HierarchyParser, MacroWordsAreOneWordDefinitions) {
    // KEEP is already present before collecting, as if an earlier file had defined it. The first
    // definition wins, so "second" must not replace it.
    MacroWords macros{{QStringLiteral("KEEP"), QStringLiteral("first")}};
    HierarchyParser::CollectMacroWords(
        QStringLiteral("`define KEEP second\n`define A_MOD a_mod  /* c */\n  `define B_MOD b_mod extra\n"
                       "`define C_MOD(x) c_mod\n`define D_MOD 8\n// `define E_MOD e_mod\n`define F_MOD \"f\"\n"),
        macros);
    // Comparing the whole map also proves the rejections: B_MOD has two words, C_MOD takes an
    // argument, D_MOD is a number, E_MOD sits in a comment and F_MOD is a quoted string. A_MOD is
    // accepted because its trailing comment does not count as part of the value.
    EXPECT_EQ(macros, (MacroWords{{QStringLiteral("KEEP"), QStringLiteral("first")},
                                  {QStringLiteral("A_MOD"), QStringLiteral("a_mod")}}));
}

// ModulePorts picks the module by the line of its header, which is why the second module of a file
// is asked for with 3. Only names come back, in declaration order, without ranges, types or
// default values. In the row with ports declared in the body, the input z belongs to a function
// and must not be listed.
TEST(HierarchyParser, ModulePortsOfEveryHeaderStyle) {
    struct Row {
        const char* name;
        const char* text;
        int line;
        const char* ports;
    } rows[] = {
        {"ANSI", "module m #(parameter W = 8) (\n  input wire clk,\n  input [W-1:0] a, b,\n  output reg [3:0] q = 0\n);\n"
                 "endmodule",
         1, "clk,a,b,q"},
        {"leading commas", "module m\n  ( input clk\n  ,input [1:0] a\n  ,output [31:0] mem_addr_o\n  );\nendmodule", 1,
         "clk,a,mem_addr_o"},
        {"declared in the body", "module m (a, b, q);\ninput a, b; // c\noutput [3:0] q;\nfunction f;\ninput z;\n"
                                 "endfunction\nwire w;\nendmodule",
         1, "a,b,q"},
        {"the second module of the file", "module a (input x);\nendmodule\nmodule b (input y, output z);\nendmodule", 3,
         "y,z"},
        {"no ports", "module m;\nendmodule", 1, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // A module without ports gives an empty list, whose join equals the empty expected string
        // because QString treats null and empty as equal.
        EXPECT_EQ(HierarchyParser::ModulePorts(QString::fromUtf8(r.text), r.line).join(u','), QString::fromUtf8(r.ports));
    }
}

// A # may introduce a parameter value or a delay, so the surrounding words decide. An instance
// needs a type, the value, a name and a connection list: "my_udp #1 (o, a)" has no name and "sub
// #2 u_sub;" no list, so neither counts. "nand #1.5 g2 (y, a, b)" has the full shape of an
// instance, and only the gate's own word rules it out.
TEST(HierarchyParser, ParameterValuesOfEveryShapeAndDelaysThatAreNone) {
    struct Row {
        const char* name;
        const char* body;  // between "module m;" and "endmodule"
        const char* instances;
    } rows[] = {
        {"a number", "sub #2 u_sub (.a(a));", "sub u_sub@2 {a=a}"},
        {"a name, a scoped name", "sub #P u1 (.a(a));\nsub #pkg::W u2 (.a(b));", "sub u1@2 {a=a}; sub u2@3 {a=b}"},
        {"a real, an exponent", "sub #1.5 u1 (.a(a));\nsub #2.5e-3 u2 (.a(b));\nsub #1E+2 u3 (.a(c));",
         "sub u1@2 {a=a}; sub u2@3 {a=b}; sub u3@4 {a=c}"},
        {"based and time literals", "sub #8'hF u1 (.a(a));\nsub #'d3 u2 (.a(b));\nsub #1ns u3 (.a(c));",
         "sub u1@2 {a=a}; sub u2@3 {a=b}; sub u3@4 {a=c}"},
        {"blanks, line breaks and comments around the value",
         "sub # 2 u1 (.a(a));\nsub #\n  4\n  u2 (.a(b));\nsub /* w */ #W // width\n  u3\n  (c);",
         "sub u1@2 {a=a}; sub u2@3 {a=b}; sub u3@6 {__pos_0=c}"},
        {"a list still", "sub #(4) u1 (.a(a));\nsub #( .W(2) ) u2 (.a(b));", "sub u1@2 {a=a}; sub u2@3 {a=b}"},
        {"a value, an array, positional", "sub #3 u [1:0] (x, y);", "sub u@2 {__pos_0=x,__pos_1=y}"},
        {"twin: a value but no connection list", "sub #2 u_sub;\nsub #2 u2 = x;", ""},
        {"twin: a value and no name", "my_udp #1 (o, a);\nmy_udp #(1, 2) (o, b);", ""},
        {"gate primitives with delays",
         "and #2 g1 (y, a, b);\nbuf #(1,2) (q, a);\nnand #1.5 g2 (y, a, b);\nbufif0 #D t (y, a, e);\n"
         "nmos #1 n1 (o, i, c);\ntranif1 #2 s1 (a, b, c);\npullup #1 (p);",
         ""},
        {"assignments and statements with delays",
         "assign #3 x = y;\nwire #2 w = a;\ntri #1 t = a;\ntrireg #(1,2,3) (small) c;\nalways #5 clk = ~clk;\n"
         "initial begin\n  #10 rst = 0;\n  x <= #1 y;\n  @(posedge clk) #1 z = 2;\n  repeat (2) #1 k = f(a);\nend\n"
         "IDLE: #1 s = 0;",
         ""},
        {"a class with a value is none", "cls #(8) obj = new;\ncls #(8)::make(x);", ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const QString body = QString::fromUtf8(r.body);
        const QString text =
            QStringLiteral("module m;\n") + body + QStringLiteral("\nendmodule\nmodule after;\nendmodule\n");
        const std::string after = "\nafter@" + std::to_string(body.count(u'\n') + 4) + ": ";
        EXPECT_EQ(Parse(text), std::string("m@1: ") + r.instances + after);
    }
}

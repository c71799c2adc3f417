/*
 * Feeds short Verilog and SystemVerilog texts to the signal counter and checks the names, counts
 * and procedural assignments it reports. Each row's text goes through Analyze, the resulting
 * tables are flattened into strings by the two Render overloads, and the lists are compared in
 * order with the expected ones, so a row states the complete result rather than a sample of it.
 * The later tests bypass the rendering: one looks names up in the table directly, the other asks
 * the static word predicates about single words.
 */
#include "Tools/SignalUsageCounter.h"
#include "Tools/SystemVerilogSupport.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// "name@line" and the non-zero counts, then the declaration kind and port direction when set.
QString Render(const SignalUsage& u) {
    QString s = u.Name + "@" + QString::number(u.Line);
    // The order here fixes the order of the counts in the expected strings, as in "S@1 D1 R1 I1".
    // Reordering the pairs would break rows whose names have several counts.
    const std::pair<const char*, int> counts[] = {{"P", u.Port}, {"D", u.Decl}, {"L", u.Lhs},
                                                  {"R", u.Rhs},  {"I", u.Inst}, {"C", u.Cond}};
    // Because zero counts are skipped, an expected "a@1 L1" also demands that the other five
    // counts are zero.
    for (const auto& [tag, n] : counts)
        if (n) s += QString(" ") + tag + QString::number(n);
    // Kind and direction may each be unset, so each is tested before it is dereferenced. A port
    // without a type renders as "a@1 P1 dir=input".
    if (u.DeclKind) s += " kind=" + *u.DeclKind;
    if (u.PortDir) s += " dir=" + *u.PortDir;
    return s;
}

// Gives one string per assignment, not per name. For "if (rst) q <= 0; else q <= d;" in a clocked
// block, q has one entry with L2 but two equal records.
QString Render(const AlwaysAssignment& a) {
    // The block word is printed as the counter reports it: assignments inside an initial block are
    // expected as "always" too, for example "a blocking always @1".
    return a.Name + " " + a.Kind + " " + a.Block + " @" + QString::number(a.Line);
}

}  // namespace

TEST(SignalUsageCounter, CountsUsesAndRecordsAssignments) {
    struct Row {
        const char* name;
        const char* text;
        QStringList entries;
        QStringList records;
    } rows[] = {
        {"ANSI header", "module m(input a, output reg [7:0] q);",
         {"a@1 P1 dir=input", "q@1 P1 kind=reg dir=output"}, {}},
        {"non-ANSI header, directions in the body", "module m(a, b);\ninput a;\noutput b;\nendmodule",
         {"a@1 P1 dir=input", "b@1 P1 dir=output"}, {}},
        {"direction and net type in the body", "input wire c;", {"c@1 D1 kind=wire"}, {}},
        {"net and variable initialisers drive the name", "wire w = x & y;\nreg r = 0;",
         {"w@1 D1 L1 kind=wire", "x@1 R1", "y@1 R1", "r@2 D1 L1 kind=reg"}, {}},
        {"a range right after the keyword", "reg[7:0] q;\nreg[3:0] c = 0, d;",
         {"q@1 D1 kind=reg", "c@2 D1 L1 kind=reg", "d@2 D1 kind=reg"}, {}},
        {"an output's initial value drives it, an input's default does not",
         "module m(output reg q = 1'b0, input a = 1'b1);", {"q@1 P1 L1 kind=reg dir=output", "a@1 P1 dir=input"}, {}},
        {"'<=' in a returned value compares", "function automatic bit le(input bit x);\n  return last <= x;\nendfunction",
         {"last@2 R1"}, {}},
        {"a declaration typed from a package declares its name only",
         "parameter pkg::mode_e MODE = pkg::FAST;\nlocalparam a::b::w_t W = 3;\ninput pkg::req_t r;",
         {"MODE@1 D1 kind=parameter", "FAST@1 R1", "W@2 D1 kind=localparam", "r@3 D1 kind=req_t"}, {}},
        {"concatenation target", "assign {a, b} = c;", {"a@1 L1", "b@1 L1", "c@1 R1"}, {}},
        {"line break before '='", "assign y\n= c;", {"y@1 L1", "c@2 R1"}, {}},
        {"if / else in a clocked block",
         "always @(posedge clk) begin if (rst) q <= 0; else q <= d; end",
         {"clk@1 C1", "rst@1 C1", "q@1 L2", "d@1 R1"},
         {"q nonblocking always @1", "q nonblocking always @1"}},
        {"single statement ends at ';'", "always_ff @(posedge clk) x = y;\nassign z = x;",
         {"clk@1 C1", "x@1 L1 R1", "y@1 R1", "z@2 L1"}, {"x blocking always_ff @1"}},
        {"case item label is a read", "always @(*) case (s)\nIDLE: state <= RUN;\nendcase",
         {"s@1 C1", "IDLE@2 R1", "state@2 L1", "RUN@2 R1"}, {"state nonblocking always @2"}},
        {"begin right after always_comb", "always_comb begin if (a) begin y = 1; end z = 2; end",
         {"a@1 C1", "y@1 L1", "z@1 L1"}, {"y blocking always_comb @1", "z blocking always_comb @1"}},
        {"an instance after an always_comb block", "always_comb begin y = a; end\nsub u1 (.p(q));",
         {"y@1 L1", "a@1 R1", "q@2 I1"}, {"y blocking always_comb @1"}},
        {"initial block with a nested begin", "initial begin if (go) begin a = 1; end\nb = 0; end",
         {"go@1 C1", "a@1 L1", "b@2 L1"}, {"a blocking always @1", "b blocking always @2"}},
        {"bare @*", "always @* y = a;", {"y@1 L1", "a@1 R1"}, {"y blocking always @1"}},
        {"bare @* with a block", "always @* begin a = b; c = d; end",
         {"a@1 L1", "b@1 R1", "c@1 L1", "d@1 R1"}, {"a blocking always @1", "c blocking always @1"}},
        {"@(*) unchanged", "always @(*) y = a;", {"y@1 L1", "a@1 R1"}, {"y blocking always @1"}},
        {"instance with parameters", "sub #(.W(WIDTH)) u1 (.clk(clk), .d(data[3]));",
         {"WIDTH@1 R1", "clk@1 I1", "data@1 I1"}, {}},
        {"false ifdef keeps line numbers", "`ifdef NOPE\nwire hidden;\n`endif\nwire shown;",
         {"shown@4 D1 kind=wire"}, {}},
        {"directives and macro uses", "`timescale 1ns/1ps\nwire a; `undef X b\nreg c;",
         {"a@2 D1 kind=wire", "c@3 D1 kind=reg"}, {}},
        {"names differing in case are two names", "wire Clk;\nassign y = CLK;",
         {"Clk@1 D1 kind=wire", "y@2 L1", "CLK@2 R1"}, {}},
        {"upper-case keyword is no declaration", "WIRE x;", {}, {}},
        {"a CJK character ends a name", "wire x\u4e2dy;", {"x@1 D1 kind=wire", "y@1 D1 kind=wire"}, {}},
        {"comments spanning lines", "/* a\nb */\n// c\nwire w;", {"w@4 D1 kind=wire"}, {}},
        {"sized and unsized literals", "assign y = 8'hFF & 'b1 & n;", {"y@1 L1", "n@1 R1"}, {}},
        {"an unknown macro's arguments are read and may be driven", "parameter bit S = 0;\n`COVER(logic, v, g.q, S)",
         {"S@1 D1 R1 I1 kind=parameter", "v@2 R1 I1", "g@2 R1 I1"}, {}},
        {"a block's own declaration is local to it",
         "always @(posedge clk) begin : b\n  integer i;\n  i = a;\n  q <= i;\nend",
         {"clk@1 C1", "a@3 R1", "q@4 L1"}, {"q nonblocking always @4"}},
        {"numeric case items after an end",
         "always @(*) case (s)\n2'd0: begin y = 1; end\n2'd1: begin y = 2; end\nendcase\nassign z = y;",
         {"s@1 C1", "y@2 L2 R1", "z@5 L1"}, {"y blocking always @2", "y blocking always @3"}},
        {"a generate block's declarations are its own",
         "reg x;\nif (A) begin : g\n  reg x;\n  assign y = x;\nend else begin : h\n  reg x;\nend\nassign z = x;",
         {"x@1 D1 R1 kind=reg", "A@2 C1", "x@3 D1 R1 kind=reg", "y@4 L1", "x@6 D1 kind=reg", "z@8 L1"}, {}},
        {"event triggers drive the event, waits on it read it",
         "event go, done;\nalways @(posedge clk) if (a) -> go; else ->> #2 done;\nalways @go q <= ~q;\n"
         "initial begin @(done); @ done r = 1; end",
         {"go@1 D1 L1 C1 kind=event", "done@1 D1 L1 R2 kind=event", "clk@2 C1", "a@2 C1", "q@3 L1 R1", "r@4 L1"},
         {"q nonblocking always @3", "r blocking always @4"}},
        {"the control of a nonblocking trigger is read",
         "always @(posedge clk) ->> repeat (n) @(negedge u.clk2) e[i];",
         {"clk@1 C1", "n@1 R1", "u@1 R1", "e@1 L1", "i@1 R1"}, {}},
        {"a list of one name without parentheses ends at the name", "always @go q <= ~q;\nassign z = q;",
         {"go@1 C1", "q@1 L1 R2", "z@2 L1"}, {"q nonblocking always @1"}},
        {"a typed name list gives every name its type",
         "module m(output byte a, b, input int unsigned c, d, output logic signed [3:0] e, f,\n"
         "  input integer g, h, output real r, s, output time t, u, output bit [1:0] v, w);",
         {"a@1 P1 kind=byte dir=output", "b@1 P1 kind=byte dir=output", "c@1 P1 kind=int dir=input",
          "d@1 P1 kind=int dir=input", "e@1 P1 kind=logic dir=output", "f@1 P1 kind=logic dir=output",
          "g@2 P1 kind=integer dir=input", "h@2 P1 kind=integer dir=input", "r@2 P1 kind=real dir=output",
          "s@2 P1 kind=real dir=output", "t@2 P1 kind=time dir=output", "u@2 P1 kind=time dir=output",
          "v@2 P1 kind=bit dir=output", "w@2 P1 kind=bit dir=output"},
         {}},
        {"declaration queries and method calls read the name",
         "always @(*) if ($bits(x) > 2 && q.size() > 0 && e.next) y = $size(z, 1);\nalways @(*) q.push_back(a);",
         {"x@1 R1", "q@1 R2", "e@1 R1", "y@1 L1", "z@1 R1", "a@2 R1"}, {"y blocking always @1"}},
        {"dollars inside names", "reg [w$1-1:0] r$2;\nalways @(*) {r$2, c} = d$e;",
         {"w$1@1 R1", "r$2@1 D1 L1 kind=reg", "c@2 L1", "d$e@2 R1"},
         {"r$2 blocking always @2", "c blocking always @2"}},
        {"a hierarchical trigger drives no name of its scope", "always @(posedge clk) -> top.u.ev;",
         {"clk@1 C1"}, {}},
        {"delays read their names and declare none",
         "assign #D y = x;\nwire #(E) w = a;\nalways #(P / 2) c = ~c;\ninitial begin #T; r = 1; end",
         {"D@1 R1", "y@1 L1", "x@1 R1", "E@2 R1", "w@2 D1 L1 kind=wire", "a@2 R1", "P@3 R1", "c@3 L1 R1",
          "T@4 R1", "r@4 L1"},
         {"c blocking always @3", "r blocking always @4"}},
        {"system tasks write their output arguments",
         "initial begin\n  if ($value$plusargs(\"n=%d\", n)) $display(\"%0d\", k);\n"
         "  c = $fscanf(fd, \"%d %d\", v[i], u.f);\n  s = $random(seed);\nend",
         {"n@2 L1", "k@2 R1", "c@3 L1", "fd@3 R1", "v@3 L1", "i@3 R1", "u@3 L1 R1", "s@4 L1", "seed@4 L1 R1"},
         {"c blocking always @3", "s blocking always @4"}},
        {"increments write their name, before it or after it",
         "initial begin ++n; if (++m > 1 || k-- == 0) x = 1; end",
         {"n@1 L1 R1", "m@1 L1 C1", "k@1 L1 C1", "x@1 L1"}, {"x blocking always @1"}},
        {"a defparam reads its value, a function's own name is its result",
         "defparam u.W = WIDTH;\nfunction [3:0] f;\n  input [3:0] a;\n  f = a + B;\nendfunction",
         {"WIDTH@1 R1", "B@4 R1"}, {}},
        {"every event of a list is an event", "event dump, load;\nalways @(dump) a = 1;\nalways @(load) b = 1;",
         {"dump@1 D1 C1 kind=event", "load@1 D1 C1 kind=event", "a@2 L1", "b@3 L1"},
         {"a blocking always @2", "b blocking always @3"}},
        {"conditional directives inside a condition",
         "always @(posedge clk) if (a == 4 `ifdef W + 4 `else - 1 `endif) begin q <= a; end\nassign y = q;",
         {"clk@1 C1", "a@1 R1 C1", "q@1 L1 R1", "y@2 L1"}, {"q nonblocking always @1"}},
        {"a blank before a member's dot", "assign b .clk = clk;\nassign c.clk = clk;",
         {"b@1 L1", "clk@1 R2", "c@2 L1"}, {}},
        {"empty text", "", {}, {}},
    };
    for (const Row& row : rows) {
        // All rows share the same assertions below, so without this trace a failure would not tell
        // which row it came from.
        SCOPED_TRACE(row.name);
        // A new counter for each row keeps a row's result independent of the texts before it.
        SignalUsageCounter scanner;
        // The row with a CJK character needs UTF-8 decoding: its three bytes become one character
        // between x and y, where Latin-1 would make three.
        const std::vector<ModuleUsage> modules = scanner.Analyze(QString::fromUtf8(row.text));
        // Zero modules is allowed, since rows such as the empty text expect nothing. More than one
        // would mix several tables in the lists below, so the test stops here, leaving the later
        // rows unrun.
        ASSERT_LE(modules.size(), 1u);
        QStringList entries, records;
        for (const ModuleUsage& m : modules) {
            // A name can occur twice when scopes differ: the generate block row expects x@1, x@3
            // and x@6 as separate entries.
            for (const SignalUsage& u : m.Signals) entries << Render(u);
            for (const AlwaysAssignment& a : m.Assignments) records << Render(a);
        }
        // The comparison covers length and order, so an unexpected name fails as well. That is how
        // the row with "integer i" local to a block proves that i is not reported.
        EXPECT_EQ(entries, row.entries);
        // The check above does not end the test on failure, so a wrong entry list still lets the
        // records be compared.
        EXPECT_EQ(records, row.records);
    }
}

// Looks up spellings that differ in case alone. The text yields Data_1 with one declaration, y
// with one write and DATA_1 with one read.
TEST(SignalUsageCounter, TableFindsNamesAsSpelled) {
    SignalUsageCounter scanner;
    const std::vector<ModuleUsage> modules = scanner.Analyze("wire Data_1;\nassign y = DATA_1;");
    // Must stop the test on failure, because modules[0] on an empty vector is undefined.
    ASSERT_EQ(modules.size(), 1u);
    // Refers into the vector, so modules has to stay alive and unchanged while the table is used.
    const SignalUsageTable& table = modules[0].Signals;
    // Find returns a pointer that is null for an unknown name, so this has to hold before the
    // dereferences below.
    ASSERT_NE(table.Find(u"Data_1"), nullptr);
    EXPECT_EQ(table.Find(u"Data_1")->Decl, 1);
    // If case were ignored, the read of DATA_1 would be counted here and give 1.
    EXPECT_EQ(table.Find(u"Data_1")->Rhs, 0);
    ASSERT_NE(table.Find(u"DATA_1"), nullptr);
    EXPECT_EQ(table.Find(u"DATA_1")->Rhs, 1);
    // This spelling is not in the text, though it equals both stored names when case is ignored;
    // the lookup must not settle for a near match.
    EXPECT_EQ(table.Find(u"data_1"), nullptr);
}

// Case matters differently per set: "MODULE" and "Always_FF" still count as keywords, but "WIRE"
// is a keyword and no net type. This agrees with the "WIRE x;" row above, which expects no
// declaration. The empty word belongs to no set.
TEST(SignalUsageCounter, WordSets) {
    struct Row {
        const char* word;
        bool keyword, net, sv, svAlways;
    } rows[] = {
        {"module", true, false, false, false},   {"MODULE", true, false, false, false},
        {"wire", true, true, false, false},      {"WIRE", true, false, false, false},
        {"supply1", true, true, false, false},   {"string", true, false, true, false},
        {"always_comb", true, false, true, true}, {"Always_FF", true, false, true, true},
        {"always", true, false, false, false},   {"num", true, false, true, false},
        {"data", false, false, false, false},    {"", false, false, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.word);
        // Latin-1 is enough here because the words are plain ASCII.
        const QString w = QString::fromLatin1(row.word);
        EXPECT_EQ(SignalUsageCounter::IsKeyword(w), row.keyword);
        EXPECT_EQ(SignalUsageCounter::IsNetType(w), row.net);
        // In these rows a SystemVerilog word is also a keyword in the check above, but not the
        // reverse: "always" is a keyword and must be false here.
        EXPECT_EQ(SystemVerilogSupport::IsSvKeyword(w), row.sv);
        // Narrower than the check before it: "string" passes that one and must fail this one, as
        // must plain "always".
        EXPECT_EQ(SystemVerilogSupport::IsSvAlwaysBlock(w), row.svAlways);
    }
}

// Type parameters and typedef names used as types, modport lists over several lines and defaults of
// struct members: legal shapes give none of the findings their faulty twins give, through the usage
// rules, the engine and F5's programmatic check that joins them.
#include "Tools/LintRuleEngine.h"
#include "Tools/LintService.h"
#include "Tools/SignalUsageCounter.h"

#include "Base/CoreEngine.h"

#include <QDir>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

class TypeNames : public ::testing::Test {
protected:
    void SetUp() override { CoreEngine::SetLibraryPath(ORVANE_LIB_PATH); }
    void TearDown() override { CoreEngine::SetLibraryPath({}); }
};

// "rule 'name'" of every finding of F5's programmatic check (engine and usage rules) on `text`.
QStringList Programmatic(const std::string& text) {
    const LintService service(std::make_unique<IverilogRunner>(QDir::tempPath() + "/no-such/iverilog", 1000, true));
    LintResult r;
    service.RunProgrammaticCheck(QString::fromStdString(text), r, "/nowhere/m.sv");
    QStringList out;
    for (const auto* list : {&r.Errors, &r.Warnings})
        for (const LintResultItem& i : *list) out << i.Rule.value_or("-") + " '" + i.Message.section(u'\'', 1, 1) + "'";
    return out;
}

// The same of the usage rules alone.
QStringList Rules(const std::string& text) {
    SignalUsageCounter scanner;
    QStringList out;
    for (const LintResultItem& i : LintRuleEngine().CheckModules(scanner.Analyze(QString::fromStdString(text))))
        out << *i.Rule + " '" + i.Message.section(u'\'', 1, 1) + "'";
    return out;
}

// The places a type can stand, each using the type T once; %n is a fresh name.
const char* const kPlaces[] = {
    "  input T %n,\n",                                      // a port, with a direction
    "  input logic k_%n, T %n,\n",                           // a port after another on its line
    "@  T %n;\n  assign %n = d;\n",                          // a declaration
    "@  T [1:0] %n;\n  assign %n = {d, d};\n",               // with a packed range
    "@  T %n [2];\n  assign %n[0] = d;\n",                   // an array
    "@  localparam T %n = '0;\n  assign q[0] = %n;\n",       // the type of a parameter
    "@  assign q = T'(d);\n",                                // a cast
    "@  localparam int %n = $bits(T);\n  assign q[1] = %n;\n",  // a declaration query
    "@  function automatic T f_%n(T v); return v; endfunction\n  assign q[2] = f_%n(d);\n",
    "@  always_comb begin\n    T %n;\n    %n = d;\n    q[3] = %n;\n  end\n",  // a local of a block
    "@  typedef T %n_t [2];\n  %n_t %n;\n  assign %n[0] = d;\n",                // a typedef of it
    "@  struct packed { T a; logic b; } %n;\n  assign %n = '0;\n",             // a member's type
};

// A module that declares T (a type parameter or a typedef) and uses it at the given places.
std::string Module(bool parameter, const std::vector<int>& places) {
    std::string ports, body;
    int serial = 0;
    for (const int k : places) {
        std::string s = kPlaces[k];
        const std::string n = "n" + std::to_string(serial++);
        for (std::size_t at; (at = s.find("%n")) != std::string::npos;) s.replace(at, 2, n);
        if (s[0] == '@') {
            body += s.substr(1);
        } else {
            ports += s;
            body += "  assign q[" + std::to_string(serial % 8) + "] = ^" + n + (k == 1 ? " ^ k_" + n : "") + ";\n";
        }
    }
    std::string text = parameter ? "module m #(parameter type T = logic [7:0])\n (\n"
                                 : "typedef logic [7:0] T;\nmodule m (\n";
    return text + ports + "  input logic [7:0] d,\n  output logic [7:0] q\n);\n" + body + "endmodule\n";
}

}  // namespace

TEST_F(TypeNames, ATypeIsUsedWhereverItNamesOne) {
    for (const bool parameter : {true, false}) {
        for (int k = 0; k < int(std::size(kPlaces)); ++k) {
            const std::string text = Module(parameter, {k});
            SCOPED_TRACE(text);
            for (const QString& f : Programmatic(text)) EXPECT_FALSE(f.endsWith(" 'T'")) << f.toStdString();
        }
        // The faulty twin: a type parameter used nowhere is unused; a typedef is no signal.
        const QStringList unused = Rules(Module(parameter, {}));
        EXPECT_EQ(unused.filter(" 'T'"), parameter ? QStringList{"unused-signal 'T'"} : QStringList{});
    }
}

TEST_F(TypeNames, ATypeParameterIsUnusedExactlyWhenNoPlaceUsesIt) {
    std::mt19937 rng(80);
    for (int i = 0; i < 200; ++i) {
        std::vector<int> places;
        for (int k = int(rng() % 4); k > 0; --k) places.push_back(int(rng() % std::size(kPlaces)));
        const std::string text = Module(true, places);
        SCOPED_TRACE(text);
        const QStringList found = Rules(text);
        EXPECT_EQ(found.filter(" 'T'"), places.empty() ? QStringList{"unused-signal 'T'"} : QStringList{});
        // No declared name is taken for a type, nor a type for a name.
        EXPECT_EQ(found.filter("dupli-define"), QStringList{});
        EXPECT_EQ(found.filter("unused-signal 'n"), QStringList{});
    }
}

TEST_F(TypeNames, AModportListDefinesNothingOnAnyNumberOfLines) {
    const char* const lists[] = {
        "  modport src (output valid, input ready);\n  modport dst (input valid, output ready);\n",
        "  modport src (\n    output valid, input ready\n  );\n  modport dst (\n    input valid, output ready\n  );\n",
        "  modport src (output valid,\n               input ready);\n  modport dst (input valid,\n  output ready);\n",
        "  modport src (\n    output valid,\n    input  ready\n  ), dst (\n    input  valid,\n    output ready\n  );\n",
    };
    for (const char* list : lists) {
        const std::string legal = std::string("interface hs_if;\n  logic valid;\n  logic ready;\n") + list + "endinterface\n";
        SCOPED_TRACE(legal);
        EXPECT_EQ(Programmatic(legal), QStringList{});
        // A name the interface itself declares twice stays a duplicate.
        const std::string twice = std::string("interface hs_if;\n  logic valid;\n  logic ready;\n  logic valid;\n") +
                                  list + "endinterface\n";
        EXPECT_EQ(Programmatic(twice), QStringList{"dupli-define 'valid'"});
    }
}

TEST_F(TypeNames, ADefaultOfTheVariableOrOfTheMemberCoversTheMember) {
    const std::string head =
        "typedef struct packed { logic w; logic v; } in_t;\n"
        "typedef struct packed { in_t x; logic b; } p_t;\n"
        "module lt(input logic x, input logic [1:0] c, output p_t o);\n"
        "  p_t s;\n";
    struct Row {
        const char* name;
        const char* block;
        bool latch;
    } rows[] = {
        {"the whole variable first", "    s = '0;\n    if (c[0]) s.b = x;\n", false},
        {"the member first", "    s.x = '0;\n    s.b = 1'b0;\n    if (c[0]) s.b = x;\n", false},
        {"a member holding the one assigned", "    s.x = '0;\n    s.b = 1'b0;\n    if (c[0]) s.x.w = x;\n", false},
        {"the whole variable, then a case without default",
         "    s = '0;\n    case (c)\n      2'd0: s.x.v = x;\n      2'd1: s.b = x;\n    endcase\n", false},
        {"a member given nothing first", "    s.x = '0;\n    if (c[0]) s.b = x;\n", true},
        {"a sibling member given a value", "    s.b = 1'b0;\n    s.x.v = 1'b0;\n    if (c[0]) s.x.w = x;\n", true},
        {"another member given a value after the condition", "    if (c[0]) s.b = x;\n    s.x = '0;\n", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string text = head + "  always_comb begin\n" + row.block + "  end\n  assign o = s;\nendmodule\n";
        EXPECT_EQ(Programmatic(text).filter("latch").size(), row.latch ? 1 : 0) << text;
    }
}

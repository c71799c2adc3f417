// A use is compared with the declarations of its own module, and every form of port declares its
// name: user types, package types, var ports, nets of a data type, dimensions.
#include "LintTestUtil.h"

#include <gtest/gtest.h>

namespace {

using namespace lint_test;

std::vector<std::string> findings_of(const std::string& text, const std::string& check) {
    std::vector<std::string> out;
    for (const auto& f : parse_strict(lint(text)))
        if (f["check"] == check) out.push_back(std::to_string(f["line"].get<int>() + 1) + ": " + f["message"].get<std::string>());
    return out;
}

struct UseCase {
    const char* name;
    std::string text;
    std::vector<std::string> warnings;
};
void PrintTo(const UseCase& c, std::ostream* os) { *os << c.name; }

class UseBeforeDeclaration : public ::testing::TestWithParam<UseCase> {};

TEST_P(UseBeforeDeclaration, ComparesWithinTheModule) {
    EXPECT_EQ(findings_of(GetParam().text, "used-bef-declare"), GetParam().warnings) << GetParam().text;
}

const std::string kTypes = "typedef logic [3:0] nib_t;\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, UseBeforeDeclaration,
    ::testing::Values(
        UseCase{"user_typed_port_and_a_later_module_declaring_the_name",
                kTypes +
                    "module a (input nib_t d, output logic [3:0] q);\n  assign q = d;\nendmodule\n"
                    "module b (input logic clk, output logic [3:0] q);\n  logic [3:0] d;\n  assign d = 4'h1;\n"
                    "  assign q = d;\nendmodule\n",
                {}},
        UseCase{"interface_port_and_a_later_module_declaring_the_name",
                "interface bus_if; logic v; modport mp(input v); endinterface\n"
                "module a (bus_if.mp p, output logic q);\n  assign q = p.v;\nendmodule\n"
                "module b (output logic q);\n  logic p;\n  assign p = 1'b1;\n  assign q = p;\nendmodule\n",
                {}},
        // An earlier module declaring the name hid this one before.
        UseCase{"late_declaration_in_its_own_module_stays",
                "module b (output logic y);\n  logic x;\n  assign x = 1'b0;\n  assign y = x;\nendmodule\n"
                "module a (output logic z);\n  assign z = x;\n  logic x;\n  assign x = 1'b1;\nendmodule\n",
                {"7: signal 'x' used at line 7 before declaration at line 8"}},
        UseCase{"each_module_reports_its_own",
                "module a (output logic z);\n  assign z = x;\n  logic x;\nendmodule\n"
                "module b (output logic z);\n  assign z = x;\n  wire x;\nendmodule\n",
                {"2: signal 'x' used at line 2 before declaration at line 3",
                 "6: signal 'x' used at line 6 before declaration at line 7"}},
        UseCase{"non_ansi_user_typed_port",
                kTypes + "module a (d, q);\n  input nib_t d;\n  output logic [3:0] q;\n  assign q = d;\nendmodule\n"
                         "module b (q);\n  output logic [3:0] q;\n  logic [3:0] d;\n  assign q = d;\nendmodule\n",
                {}},
        UseCase{"a_function_local_is_no_module_declaration",
                "module a (input logic i, output logic z);\n  assign z = t;\n  wire t = i;\n"
                "  function automatic logic f(input logic t);\n    return t;\n  endfunction\nendmodule\n",
                {"2: signal 't' used at line 2 before declaration at line 3"}}),
    [](const ::testing::TestParamInfo<UseCase>& i) { return std::string(i.param.name); });

struct PortCase {
    const char* form;  // the port written in module m's ANSI header
    const char* decl;  // what the model declares of d: kind, then r (reg) / l (variable), then the width
};

class PortForms : public ::testing::TestWithParam<PortCase> {};

// "kind:flags:width" of the declaration of d.
std::string port_d(const std::string& text) {
    const auto model = model_of(text);
    for (const auto& d : model->decls)
        if (d.name == "d")
            return std::to_string(d.kind) + ":" + (d.is_reg ? "r" : "") + (d.is_logic ? "l" : "") + ":" +
                   std::to_string(orvane::lint::range_bit_width(d));
    return "none";
}

TEST_P(PortForms, DeclareThePortInEitherHeaderStyle) {
    const std::string types = "package pkg; typedef logic [1:0] t2; endpackage\n" + kTypes;
    const std::string ansi = types + "module m (" + GetParam().form + ", output logic q);\n  assign q = 1'b0;\nendmodule\n";
    EXPECT_EQ(port_d(ansi), GetParam().decl) << ansi;
    const std::string plain = types + "module m (c, d, q);\n  " + GetParam().form +
                              ";\n  output logic q;\n  assign q = 1'b0;\nendmodule\n";
    EXPECT_EQ(port_d(plain), GetParam().decl) << plain;
}

// User types have a width the lint does not know (0); an output of one, and a var port, is a variable.
INSTANTIATE_TEST_SUITE_P(Forms, PortForms,
                         ::testing::Values(PortCase{"input nib_t d", "3::0"}, PortCase{"output nib_t d", "4:l:0"},
                                           PortCase{"input pkg::t2 d", "3::0"},
                                           PortCase{"input nib_t [1:0] d", "3::0"},
                                           PortCase{"input wire nib_t d", "3::0"},
                                           PortCase{"output wire nib_t d", "4::0"},
                                           PortCase{"inout wire nib_t d", "5::0"},
                                           PortCase{"output var nib_t d", "4:l:0"},
                                           PortCase{"input var d", "3:l:1"},
                                           PortCase{"input var logic [3:0] d", "3:l:4"},
                                           PortCase{"input wire logic [3:0] d", "3::4"},
                                           PortCase{"input logic [3:0] d [2]", "3:l:4"},
                                           PortCase{"input nib_t c, d", "3::0"},
                                           PortCase{"input wire [2:0] d", "3::3"},
                                           PortCase{"input int d", "3:l:32"}));

// Findings that the new declarations must not bring: a user-typed output written in a process is
// a variable, and a user type's width is not measured.
TEST(PortForms, UserTypedPortsBringNoFalseFinding) {
    const std::string text = kTypes +
                             "module m (input logic clk, input nib_t d, output nib_t q, output nib_t r);\n"
                             "  always_ff @(posedge clk) q <= d;\n  assign r = 8'hFF;\nendmodule\n";
    for (const char* check : {"wire-always", "width-mismatch", "reg-assign", "unused-port"})
        EXPECT_EQ(findings_of(text, check), std::vector<std::string>{}) << check;
    // A real fault on such a port stays: an input written in a process.
    const std::string bad = kTypes + "module m (input logic clk, input nib_t d);\n  always_ff @(posedge clk) d <= 4'h0;\nendmodule\n";
    EXPECT_EQ(findings_of(bad, "wire-always").size(), 1u);
}

}  // namespace

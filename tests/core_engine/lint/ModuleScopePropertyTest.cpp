// Property: in designs of several modules whose ANSI ports take random type forms and whose port
// names other modules declare as signals, no use is reported before a declaration; a signal used
// before its declaration in its own module is reported once, at its lines, however the other
// modules declare that name. The base designs compile with verilator --lint-only.
#include "../QuietRun.h"
#include "LintTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>

namespace {

using namespace lint_test;

using quiet_run::run;

struct Form {
    const char* decl;  // with NAME for the port's name
    const char* use;   // an expression of one bit reading it
};

const Form kForms[] = {
    {"input nib_t NAME", "^NAME"},
    {"input pkg::t2 NAME", "^NAME"},
    {"input var logic [3:0] NAME", "^NAME"},
    {"input wire logic [1:0] NAME", "^NAME"},
    {"input nib_t [1:0] NAME", "^NAME"},
    {"input logic NAME [2]", "NAME[0]"},
    {"bus_if.mp NAME", "NAME.v"},
    {"input var NAME", "NAME"},
    {"input wire NAME", "NAME"},
    {"input logic [3:0] NAME", "^NAME"},
    {"input wire nib_t NAME", "^NAME"},
};

std::string with_name(std::string s, const std::string& name) {
    for (std::size_t k; (k = s.find("NAME")) != std::string::npos;) s.replace(k, 4, name);
    return s;
}

int count_lines(const std::string& s) { return static_cast<int>(std::count(s.begin(), s.end(), '\n')); }

}  // namespace

TEST(ModuleScopeProperty, PortsOfAnyFormAndOtherModulesNamesGiveNoFalseUseBeforeDeclaration) {
    const std::vector<std::string> pool = {"a", "b", "c", "d", "e"};
    std::mt19937 rng(1207);
    const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
    const bool have_verilator = run({"verilator", "--version"}) == 0;
    int compiled = 0, injected = 0;
    for (int round = 0; round < 150; ++round) {
        const std::size_t modules = 2 + pick(3);
        const bool inject = pick(2) == 0;
        const std::size_t target = pick(modules);
        std::string text =
            "package pkg; typedef logic [1:0] t2; endpackage\ntypedef logic [3:0] nib_t;\n"
            "interface bus_if; logic v; modport mp(input v); endinterface\n";
        std::string legal = text;
        std::vector<std::string> expected;
        for (std::size_t m = 0; m < modules; ++m) {
            std::vector<std::string> names = pool;
            std::shuffle(names.begin(), names.end(), rng);
            const std::size_t ports = 1 + pick(3);
            std::string head = "module m" + std::to_string(m) + " (", uses;
            for (std::size_t p = 0; p < ports; ++p) {
                const Form& f = kForms[pick(std::size(kForms))];
                head += with_name(f.decl, names[p]) + ", ";
                uses += (uses.empty() ? "" : " ^ ") + with_name(f.use, names[p]);
            }
            std::string body = head + "output logic q);\n";
            // The other names of the pool, declared as signals before their use.
            for (std::size_t s = ports; s < names.size(); ++s)
                if (pick(2) == 0) {
                    body += "  logic [3:0] " + names[s] + ";\n  assign " + names[s] + " = 4'h" + std::to_string(s) + ";\n";
                    uses += " ^ (^" + names[s] + ")";
                }
            body += "  assign q = " + uses + ";\n";
            std::string late;
            // A signal declared before its use here, that the injected module declares late.
            if (inject && m != target) late = "  logic late;\n  assign late = 1'b1;\n  wire w_ok;\n  assign w_ok = late;\n";
            if (inject && m == target) {
                const int use_line = count_lines(text) + count_lines(body) + 2;
                late = "  wire w_bad;\n  assign w_bad = late;\n  logic late;\n  assign late = 1'b0;\n";
                expected.push_back(std::to_string(use_line) + ": signal 'late' used at line " + std::to_string(use_line) +
                                   " before declaration at line " + std::to_string(use_line + 1));
            }
            text += body + late + "endmodule\n";
            legal += body + "endmodule\n";
        }
        injected += inject;
        SCOPED_TRACE(text);
        std::vector<std::string> got;
        for (const auto& f : parse_strict(lint(text)))
            if (f["check"] == "used-bef-declare")
                got.push_back(std::to_string(f["line"].get<int>() + 1) + ": " + f["message"].get<std::string>());
        ASSERT_EQ(got, expected);
        // The designs are legal (a few of them are compiled).
        if (have_verilator && round % 10 == 0) {
            const std::string path = ::testing::TempDir() + "module_scope_" + std::to_string(round) + ".sv";
            std::ofstream(path) << legal;
            EXPECT_EQ(run({"verilator", "--lint-only", "-Wno-fatal", "-Wno-lint", "-Wno-style", "-Wno-MULTITOP", path}), 0)
                << legal;
            ++compiled;
        }
    }
    EXPECT_GT(injected, 40);
    if (have_verilator) EXPECT_GE(compiled, 10);
}

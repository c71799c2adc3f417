// Drivers of one name under different conditions on constants: an error when every condition
// holds at the parameters' declared values, nothing when the conditions exclude each other, a
// warning when they may hold together but cannot be told at those values. Members of a
// parameter of a struct type are constants of unknown value.
#include "LintTestUtil.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

namespace {

using namespace lint_test;

const std::string kPackage =
    "package cfg_pkg;\n"
    "  typedef struct packed { logic Extra; logic [1:0] Mode; } sub_t;\n"
    "  typedef struct packed { logic Extra; sub_t A; logic [1:0][1:0] Arr; } cfg_t;\n"
    "endpackage\n";

// EMB and SAFE are both declared 0, and the case conditions are chosen around that value. The body
// has to end in a newline, since "endmodule" is appended directly.
std::string module(const std::string& body) {
    return kPackage +
           "module m #(parameter int EMB = 0, parameter int SAFE = 0, parameter cfg_pkg::cfg_t Cfg = '0) (\n"
           "  input logic clk, input logic rst, input logic [7:0] a, b, output logic [7:0] y);\n" +
           body + "endmodule\n";
}

// One row of the table: the body goes between the module header and "endmodule", and drivers is
// the full expected list, each entry a severity, a space and the message. An empty list demands
// silence.
struct Case {
    const char* name;
    std::string body;
    std::vector<std::string> drivers;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case.
// Without it a failure would not show which row it came from, as the instantiated tests are
// numbered, not named.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class DriverConditions : public ::testing::TestWithParam<Case> {};

TEST_P(DriverConditions, SeverityFollowsTheConditionsAtTheDeclaredValues) {
    const Case& c = GetParam();
    const std::string text = module(c.body);
    // The whole vector is compared, so an extra finding fails the row just as a missing one or a
    // wrong severity does.
    EXPECT_EQ(drivers_of(text), c.drivers) << text;
}

const std::string kTwoBlocks = "signal 'y' driven in 2 always blocks (lines: 8, 10)";
const std::string kTwoAlternatives = "signal 'y' driven in 2 always blocks (lines: 8, 11)";
const std::string kBoth = "signal 'y' driven by both assign and always";

// Severity follows from EMB = 0 and SAFE = 0. "EMB < 3" with "SAFE == 0" holds on both sides, an
// error; "EMB > 3" is false now but could be true for another instance, a warning; "SAFE < 2" with
// "SAFE == 2" has no common value, so nothing. Two identical conditions are an error even on a
// struct member whose value is unknown, as member_twin_drives_twice shows. An index that is a
// signal, as in Cfg.Arr[a[0]], makes the condition no constant, so that block counts as unguarded
// and the error stays.
INSTANTIATE_TEST_SUITE_P(
    Lint, DriverConditions,
    ::testing::Values(
        // Generate if beside a block's own if.
        Case{"both_hold_at_the_defaults",
             "  generate if (EMB < 3) begin : g\n    always @(posedge clk) y <= a;\n  end endgenerate\n"
             "  always @(posedge clk or posedge rst) if (rst && SAFE == 0) y <= 8'd0;\n",
             {"error " + kTwoBlocks}},
        Case{"one_false_at_the_defaults",
             "  generate if (EMB > 3) begin : g\n    always @(posedge clk) y <= a;\n  end endgenerate\n"
             "  always @(posedge clk or posedge rst) if (rst && SAFE == 0) y <= 8'd0;\n",
             {"warning " + kTwoBlocks}},
        Case{"exclusive",
             "  generate if (SAFE < 2) begin : g\n    always @(posedge clk) y <= a;\n  end endgenerate\n"
             "  always @(posedge clk or posedge rst) if (rst && SAFE == 2) y <= 8'd0;\n",
             {}},
        Case{"member_cannot_be_told",
             "  generate if (Cfg.Extra) begin : g\n    always @(posedge clk) y <= a;\n  end endgenerate\n"
             "  always @(posedge clk or posedge rst) if (rst && SAFE == 0) y <= 8'd0;\n",
             {"warning " + kTwoBlocks}},
        // Two generate alternatives, no block of its own condition.
        Case{"two_generate_ifs_hold",
             "  if (EMB == 0) begin : g\n    always_ff @(posedge clk) y <= a;\n  end\n"
             "  if (SAFE <= 1) begin : h\n    always_ff @(posedge clk) y <= b;\n  end\n",
             {"error " + kTwoAlternatives}},
        Case{"generate_case_and_if_hold",
             "  case (EMB) 0: begin : g\n    always_ff @(posedge clk) y <= a;\n  end default: ; endcase\n"
             "  if (SAFE != 1) begin : h\n    always_ff @(posedge clk) y <= b;\n  end\n",
             {"error " + kTwoAlternatives}},
        Case{"generate_case_takes_another_item",
             "  case (EMB) 1: begin : g\n    always_ff @(posedge clk) y <= a;\n  end default: ; endcase\n"
             "  if (SAFE != 1) begin : h\n    always_ff @(posedge clk) y <= b;\n  end\n",
             {"warning " + kTwoAlternatives}},
        // Inside a generate loop.
        Case{"in_a_generate_loop",
             "  for (genvar i = 0; i < 1; i++) begin : l\n    if (EMB < 3) begin : g\n      assign y = a;\n    end\n  end\n"
             "  always_ff @(posedge clk) if (SAFE == 0) y <= b;\n",
             {"error " + kBoth}},
        Case{"in_a_generate_loop_exclusive",
             "  for (genvar i = 0; i < 1; i++) begin : l\n    if (EMB < 3) begin : g\n      assign y = a;\n    end\n  end\n"
             "  always_ff @(posedge clk) if (EMB >= 3) y <= b;\n",
             {}},
        // Two blocks, each under its own if.
        Case{"two_own_ifs_hold",
             "  always_ff @(posedge clk) if (EMB == 0) y <= a;\n\n"
             "  always_ff @(posedge clk) if (!SAFE) y <= b;\n",
             {"error signal 'y' driven in 2 always blocks (lines: 7, 9)"}},
        // Members of a struct parameter.
        Case{"negated_member_and_member",
             "  if (!Cfg.Extra) begin : g_off\n    assign y = 8'd0;\n  end\n  always_comb if (Cfg.Extra) y = a;\n", {}},
        Case{"member_of_a_member",
             "  if (Cfg.A.Mode == 2) begin : g_two\n    assign y = a;\n  end\n"
             "  always_ff @(posedge clk) if (Cfg.A.Mode != 2 && rst) y <= b;\n",
             {}},
        Case{"element_of_a_member",
             "  if (!Cfg.Arr[0]) begin : g_off\n    assign y = 8'd0;\n  end\n"
             "  always_comb if (Cfg.Arr[0] && a[0]) y = a;\n",
             {}},
        Case{"member_twin_drives_twice",
             "  if (!Cfg.Extra) begin : g_off\n    assign y = 8'd0;\n  end\n  always_comb if (!Cfg.Extra) y = a;\n",
             {"error " + kBoth}},
        Case{"member_indexed_by_a_signal_guards_nothing",
             "  if (!Cfg.Arr[0]) begin : g_off\n    assign y = 8'd0;\n  end\n"
             "  always_comb if (Cfg.Arr[a[0]]) y = a;\n",
             {"error " + kBoth}}));

// Random pairs of conditions over two integer parameters and a struct member, each driver in a
// generate if or under a block's own if, against a reference that evaluates them on a grid of
// values and at the declared ones.
class PairGen {
public:
    // All random choices of a case come from this one generator, so a seed printed by a failure
    // rebuilds the same module. Adding or reordering a pick() changes the case behind every seed.
    explicit PairGen(std::uint32_t seed) : rng_(seed) {}

    // A term over one subject: its text and the values it allows, by value of the subject.
    struct Term {
        int subject;  // 0 P, 1 Q, 2 Cfg.Extra
        std::string text;
        // Entry i stands for the value kLo + i, so a lookup has to subtract kLo: value 2 is entry
        // 5.
        std::vector<bool> allows;  // over kGrid
    };
    // Terms compare with 0 to 3 only, so their truth is constant below 0 and above 3. A grid from
    // -3 to 8 therefore decides for all integers whether two conditions can meet. Widen it if
    // term() gets larger constants.
    static constexpr int kLo = -3, kHi = 8;

    Term term() {
        Term t;
        t.subject = pick(3);
        const std::string s = t.subject == 0 ? "P" : t.subject == 1 ? "Q" : "Cfg.Extra";
        const int k = pick(4);
        const int form = pick(8);
        // The order must match cases 0 to 5 of the switch below, or the text and the reference
        // would disagree. Forms 6 and 7 are the bare name and its negation.
        const char* ops[] = {"==", "!=", "<", "<=", ">", ">="};
        if (form < 6) t.text = s + " " + ops[form] + " " + std::to_string(k);
        else t.text = form == 6 ? s : "!" + s;
        // For "P < 2" this gives five true entries, -3 to 1, then seven false ones. Cfg.Extra gets
        // the same integer grid although it is one bit wide, so the reference does not use its
        // width.
        for (int v = kLo; v <= kHi; ++v) {
            bool ok = false;
            switch (form) {
                case 0: ok = v == k; break;
                case 1: ok = v != k; break;
                case 2: ok = v < k; break;
                case 3: ok = v <= k; break;
                case 4: ok = v > k; break;
                case 5: ok = v >= k; break;
                case 6: ok = v != 0; break;
                default: ok = v == 0; break;
            }
            t.allows.push_back(ok);
        }
        return t;
    }
    // One or two terms on different subjects.
    std::vector<Term> condition() {
        std::vector<Term> c{term()};
        if (pick(2)) {
            Term t = term();
            // A second term on the same subject is dropped, which rules out conditions that
            // contradict themselves, such as "P == 1 && P == 2". Each condition can thus hold for
            // some value.
            if (t.subject != c[0].subject) c.push_back(t);
        }
        return c;
    }
    // n must be above zero; the result lies in 0 to n - 1.
    int pick(int n) { return static_cast<int>(rng_() % static_cast<std::uint32_t>(n)); }

    std::mt19937 rng_;
};

// The terms are joined by "&&" only, which lets the reference treat each subject on its own.
std::string text_of(const std::vector<PairGen::Term>& c) {
    std::string s;
    for (const auto& t : c) s += (s.empty() ? "" : " && ") + t.text;
    return s;
}

TEST(DriverConditionsProperty, SeverityMatchesTheReference) {
    for (std::uint32_t seed = 0; seed < 300; ++seed) {
        PairGen g(seed);
        const int p = g.pick(4), q = g.pick(4);
        const auto c1 = g.condition(), c2 = g.condition();
        const int place = g.pick(3);  // 0 generate if vs own if, 1 two generate ifs, 2 two own ifs

        // The values each condition allows over the grid, per subject; and at the defaults.
        auto allows = [](const std::vector<PairGen::Term>& c, int subject) {
            // A subject without a term stays all true: it restricts nothing and meets whatever the
            // other condition allows.
            std::vector<bool> a(PairGen::kHi - PairGen::kLo + 1, true);
            for (const auto& t : c)
                if (t.subject == subject)
                    for (std::size_t v = 0; v < a.size(); ++v) a[v] = a[v] && t.allows[v];
            return a;
        };
        bool exclusive = false, same = true;
        for (int s = 0; s < 3; ++s) {
            const auto a1 = allows(c1, s), a2 = allows(c2, s);
            bool meet = false;
            // One common value is enough for this subject. "P <= 1" and "P >= 1" meet at 1, while
            // "P < 1" and "P >= 1" never do.
            for (std::size_t v = 0; v < a1.size(); ++v) meet = meet || (a1[v] && a2[v]);
            // The subjects vary independently, so the pair is exclusive as soon as one subject has
            // no common value, whatever the others allow.
            exclusive = exclusive || !meet;
            // Compares allowed values, not text: "P < 1" and "P <= 0" count as the same condition.
            same = same && a1 == a2;
        }
        auto holds = [&](const std::vector<PairGen::Term>& c) {
            // A term on Cfg.Extra never counts as holding, because its value is unknown. The test
            // for subject 2 comes first, since p and q are the only declared values to look up.
            for (const auto& t : c)
                if (t.subject == 2 || !t.allows[static_cast<std::size_t>((t.subject == 0 ? p : q) - PairGen::kLo)])
                    return false;
            return true;
        };
        // Exclusion wins over the rest. Equal conditions are an error even when false at p and q,
        // because whenever one driver exists so does the other.
        const char* expected = exclusive ? "" : same || (holds(c1) && holds(c2)) ? "error" : "warning";

        std::ostringstream o;
        o << kPackage << "module m #(parameter int P = " << p << ", parameter int Q = " << q
          << ", parameter cfg_pkg::cfg_t Cfg = '0) (input logic clk, rst, input logic [7:0] a, b, output logic [7:0] y);\n";
        auto generate_if = [&](const std::string& cond, const std::string& label, const std::string& v) {
            o << "  if (" << cond << ") begin : " << label << "\n    always_ff @(posedge clk) y <= " << v << ";\n  end\n";
        };
        auto own_if = [&](const std::string& cond, const std::string& v) {
            // The optional "rst" is a signal and must leave the severity unchanged, so the
            // reference ignores it.
            o << "  always_ff @(posedge clk) if (" << (g.pick(2) ? "rst && " : "") << cond << ") y <= " << v << ";\n";
        };
        if (place == 0) {
            generate_if(text_of(c1), "g", "a");
            own_if(text_of(c2), "b");
        } else if (place == 1) {
            generate_if(text_of(c1), "g", "a");
            generate_if(text_of(c2), "h", "b");
        } else {
            own_if(text_of(c1), "a");
            own_if(text_of(c2), "b");
        }
        o << "endmodule\n";
        std::string got;
        // Only the severity word is kept. Several findings join as "error,warning", which matches
        // no expected value, so a pair must give one finding at most.
        for (const std::string& d : drivers_of(o.str())) got += (got.empty() ? "" : ",") + d.substr(0, d.find(' '));
        EXPECT_EQ(got, expected) << "seed " << seed << "\n" << o.str();
    }
}

}  // namespace

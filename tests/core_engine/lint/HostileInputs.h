// Texts built to make a careless lint run for hours, recurse or blow up; shared with the benchmark.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace lint_hostile {

// Builds a table of named Verilog texts, each behind a function that makes the text only when
// called, so listing the table is cheap and the megabyte texts need not exist together. The
// generators repeat a short fragment many thousand times, leave brackets, blocks or strings open,
// or pile drivers, scopes and references onto one name. Nothing outside feeds them and the random
// one has a fixed seed, so two runs see the same bytes. A caller picks an entry, calls make once
// and keeps the string, since a second call builds it again, and reads budget_result to know which
// outcome to expect.
struct HostileInput {
    const char* name;
    std::function<std::string()> make;
    bool budget_result;  // the rules make this one outgrow the text: the budget failure is expected
};

// GoogleTest finds this overload through the argument's namespace and prints the short name for a
// parameter instead of its raw bytes.
inline void PrintTo(const HostileInput& h, std::ostream* os) { *os << h.name; }

// Reserves the final size first, so the appends do not reallocate: "assign " 150000 times is
// 1050000 bytes in one block. n must not be negative, because the cast would turn it into a huge
// size and reserve would throw; zero gives an empty string.
inline std::string repeat(const std::string& s, int n) {
    std::string out;
    out.reserve(s.size() * static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

inline std::vector<HostileInput> hostile_inputs() {
    // 1048576 bytes. The lambdas take it by value, so they stay valid after this function has
    // returned.
    const std::size_t mb = 1u << 20;
    return {
        {"word_1mb_in_always_body",
         [=] { return "module m;\nalways @(*) begin\n" + std::string(mb, 'w') + "; b = c;\nend\nendmodule\n"; }, false},
        {"parens_1mb_after_always_at", [=] { return "module m;\nalways @" + std::string(mb, '('); }, false},
        {"parens_1mb_after_if", [=] { return "module m;\nalways @(*) if " + std::string(mb, '('); }, false},
        {"assign_150000_times", [] { return "module m;\n" + repeat("assign ", 150000) + "y = a;\n"; }, false},
        {"case_100000_without_endcase",
         [] { return "module m;\nalways @(*) begin\n" + repeat("case (a) ", 100000) + "\nend\n"; }, false},
        // Every case reads its items up to the one endcase: nested re-reading without end.
        {"case_100000_top_level", [] { return "module m;\n" + repeat("case (a) ", 100000) + "endcase\n"; }, true},
        {"named_port_300000_times", [] { return "module m;\nu u0 (" + repeat(".a(", 300000); }, false},
        {"declaration_over_100000_lines",
         [] {
             // One declaration holds 100001 names (a0 to a99999, then z), one per line, with a
             // single semicolon at the end. A lint that went back to the keyword for each name
             // would walk about five billion lines.
             std::string s = "module m;\nwire a0,\n";
             for (int i = 1; i < 100000; ++i) s += "  a" + std::to_string(i) + ",\n";
             return s + "  z;\nendmodule\n";
         },
         false},
        {"unclosed_always_begin_10000", [] { return "module m;\n" + repeat("always @(*) begin y = a;\n", 10000); },
         true},
        {"random_64kb",
         [] {
             // The standard fixes the output sequence of mt19937, so this seed yields the same
             // text with any standard library. A distribution object would not promise that.
             std::mt19937 rng(20261215u);
             std::string s(64 * 1024, '\0');
             // Keeps the low byte of each draw, so zero bytes, line ends, quotes and bytes above
             // 127 can all turn up.
             for (char& c : s) c = static_cast<char>(rng() & 0xFF);
             return s;
         },
         false},
        {"all_byte_values",
         [] {
             std::string s = "module m;\n";
             // Starts at 0, so the text holds a zero byte right after the header and its length
             // must come from size(), not from a terminator. Value 10 breaks the line, and the
             // double quote at 34 has no partner later on.
             for (int i = 0; i < 256; ++i) s.push_back(static_cast<char>(i));
             return s + "\nendmodule\n";
         },
         false},
        {"open_ifdef_100000", [] { return repeat("`ifdef A\n", 100000); }, false},
        {"unterminated_string", [] { return "module m;\ninitial $display(\"abc\\\"\n if (a) x = \"y;"; }, false},
        {"unterminated_brace", [] { return "module m;\nassign {a, {b, c = d;\n"; }, false},
        // Bodies without begin whose case never ends: each ends where the next block starts.
        {"unclosed_case_without_begin_20000",
         [] { return "module m;\n" + repeat("always @(*) case (a) 1: y = b;\n", 20000) + "endmodule\n"; }, false},
        {"unterminated_begin", [] { return "module m;\nalways @(*) begin\n  if (a) begin y = 1;\n"; }, false},
        {"nested_if_chains",
         [] { return "module m;\n" + repeat("if (a) ", 20000) + repeat("x = 1; else if (b) ", 20000) + "x = 2;\n"; },
         true},
        {"nested_event_controls", [] { return "module m;\n" + repeat("always @(", 50000) + repeat(")", 50000) + ";\n"; },
         true},
        // Pairing checks over many alternatives and deep nesting: no work per pair of places.
        {"generate_branches_10000_driving_one_name",
         [] {
             std::string s = "module m;\nreg q;\n";
             // Each round drives q in both branches of one if, which makes 20000 always blocks on
             // one name, or 199990000 pairs if each were checked against each other. The instance
             // name u0 also repeats once per round.
             for (int i = 0; i < 10000; ++i)
                 s += "if (A) begin\n  always @(posedge clk) q <= 1;\nend else begin\n  always @(posedge clk) q <= 0;\n"
                      "  sub u0 (.a(q));\nend\n";
             return s + "endmodule\n";
         },
         false},
        {"nested_generate_else_3000",
         [] {
             // The first repeat opens 3000 nested ifs. Each piece of the second closes the
             // innermost open branch, adds its else and closes that too, so the blocks balance and
             // q has 6000 drivers at up to 3000 levels.
             return "module m;\nreg q;\n" + repeat("if (A) begin\n  always @(posedge clk) q <= 1;\n  wire w;\n", 3000) +
                    repeat("end else begin\n  always @(posedge clk) q <= 0;\n  wire w;\nend\n", 3000) + "endmodule\n";
         },
         false},
        {"separate_generate_ifs_10000_driving_one_name",
         [] {
             std::string s = "module m;\nreg q;\n";
             // The conditions P == 0, P == 1 and so on exclude one another, but showing that pair
             // by pair would take 49995000 comparisons.
             for (int i = 0; i < 10000; ++i)
                 s += "if (P == " + std::to_string(i) + ") begin\n  always @(posedge clk) q <= 1;\nend\n";
             return s + "endmodule\n";
         },
         false},
        {"generate_conditions_of_300_terms",
         [] {
             std::string s = "module m;\nreg q;\n";
             for (int i = 0; i < 100; ++i) {
                 // The first term uses != on purpose of the search: P0 != 0 and P0 != 1 can both
                 // hold, so the proof that two blocks exclude each other has to come from a later
                 // term, such as P1 == 0 against P1 == 1. Matching 300 terms with 300 others for
                 // 4950 pairs of blocks would be about 445 million steps.
                 s += "if (P0 != " + std::to_string(i);
                 for (int j = 1; j < 300; ++j) s += " && P" + std::to_string(j) + " == " + std::to_string(i);
                 s += ") begin\n  always @(posedge clk) q <= 1;\nend\n";
             }
             return s + "endmodule\n";
         },
         false},
        {"generate_condition_in_80000_parentheses",
         [] {
             // Both ifs get the same condition, so they can hold together and q has two drivers at
             // once. Finding that out means getting through 80000 levels of parentheses, where one
             // stack frame per level could exhaust the stack.
             const std::string c = std::string(80000, '(') + "P == 1" + std::string(80000, ')');
             return "module m;\nreg q;\nif (" + c + ") begin\n  always @(posedge clk) q <= 1;\nend\n" +
                    "if (" + c + ") begin\n  always @(posedge clk) q <= 0;\nend\nendmodule\n";
         },
         false},
        {"nonblocking_run_on_one_line",
         [] { return "module m;\nalways @(posedge c) begin\n" + repeat("x <= ", 200000) + "y;\nend\n"; }, false},
        // Scopes, members and selects: no work per pair of blocks, selects or scopes.
        {"overlapping_selects_in_20000_blocks",
         [] {
             std::string s = "module m;\n";
             // The ranges run from [65535:0] to [65535:19999], so any two of them overlap and a
             // list of overlapping pairs would have 199990000 entries.
             for (int i = 0; i < 20000; ++i) s += "always_comb v[65535:" + std::to_string(i) + "] = a;\n";
             return s + "endmodule\n";
         },
         false},
        {"member_chain_of_200000",
         [] { return "module m;\nalways_comb begin\n  s" + repeat(".m", 200000) + " = 1;\nend\nendmodule\n"; }, false},
        // Latch cover: no work per pair of places given and written.
        {"struct_of_5000_members_given_in_two_branches",
         [] {
             std::string t = "typedef struct packed {", a, b, w;
             // For i = 0, branch b gives the whole of s.m0 while branch a gives just s.m0[1]; for
             // i = 1 the roles swap. What both branches share is therefore bit 1 of each member,
             // found only by matching a whole member against a part of it.
             for (int i = 0; i < 5000; ++i) {
                 const std::string n = "m" + std::to_string(i);
                 t += " logic [1:0] " + n + ";";
                 (i % 2 ? a : b) += "s." + n + " = '0; ";
                 (i % 2 ? b : a) += "s." + n + "[1] = 1'b0; ";
                 // Writes bit 0, the one that the two branches together do not give on both paths.
                 w += "if (c) s." + n + "[0] = 1'b1;\n";
             }
             // The typedef comes first because the module header already uses w_t for its port.
             return t + " } w_t;\nmodule m(input logic c, output w_t s);\nalways_comb begin\n  if (c) begin " + a +
                    "end else begin " + b + "end\n" + w + "end\nendmodule\n";
         },
         false},
        {"bits_20000_given_and_written_apart",
         [] {
             std::string s = "module m(input logic c, output logic [39999:0] v);\nalways_comb begin\n";
             // Gives the bits in pairs going up: [1:0], [3:2], up to [39999:39998].
             for (int i = 0; i < 20000; ++i) s += "  v[" + std::to_string(2 * i + 1) + ":" + std::to_string(2 * i) + "] = '0;\n";
             // Writes the odd bits going down, 39999 first and 1 last, so the first write is
             // covered by the last range given. A search from the front of the list would need up
             // to 20000 steps per write.
             for (int i = 0; i < 20000; ++i) s += "  if (c) v[" + std::to_string(39999 - 2 * i) + "] = 1'b1;\n";
             return s + "end\nendmodule\n";
         },
         false},
        // Assertions, property declarations and block locals that never end.
        {"assert_property_100000_unclosed", [] { return "module m;\n" + repeat("assert property (", 100000); }, false},
        {"assert_property_100000_without_action_end",
         [] { return "module m;\n" + repeat("assert property (a) else begin x ", 100000); }, false},
        {"property_100000_without_endproperty", [] { return "module m;\n" + repeat("property p;\n", 100000); }, false},
        {"block_locals_100000_unclosed",
         [] { return "module m;\nalways_comb begin\n" + repeat("t v [ = { ( \" ;", 100000); }, false},
        {"sibling_loops_20000_with_local_names",
         [] {
             std::string s = "module m;\n";
             // Each loop has its own label, g0 to g19999, while q and u0 repeat inside, so the
             // equal names belong to different scopes.
             for (int i = 0; i < 20000; ++i)
                 s += "for (genvar i = 0; i < 2; i++) begin : g" + std::to_string(i) +
                      "\n  logic q;\n  always_ff @(posedge clk) q <= d;\n  sub u0 (.a(q));\nend\n";
             return s + "endmodule\n";
         },
         false},
        // Constant ranges and bit chains: bounded depth and work, whatever the names refer to.
        {"macro_naming_itself_in_20000_ranges",
         [] { return "`define A (`A + 1)\nmodule m;\n" + repeat("wire [`A:0] w;\nassign w = 4'hf;\n", 20000); },
         false},
        {"macros_doubling_over_60_levels_in_10000_ranges",
         [] {
             // Each level names the one below twice: A1 is 2, A2 is 4, and A60 would expand to 2
             // to the power 60 ones. Work stays small only if a level's value is kept or the depth
             // is cut off.
             std::string s = "`define A0 1\n";
             for (int i = 1; i <= 60; ++i)
                 s += "`define A" + std::to_string(i) + " (`A" + std::to_string(i - 1) + " + `A" +
                      std::to_string(i - 1) + ")\n";
             s += "module m;\n";
             for (int i = 0; i < 10000; ++i)
                 s += "wire [`A60:0] w" + std::to_string(i) + ";\nassign w" + std::to_string(i) + " = 1'b1;\n";
             return s + "endmodule\n";
         },
         false},
        {"defines_and_undefinealls_100000_before_20000_uses",
         [] {
             // After 100000 directives the last define leaves A at 2, so each wire is [2:0].
             // Replaying the directives for each of the 20000 uses would take two billion steps.
             return repeat("`define A 1\n`undefineall\n", 50000) + "`define A 2\nmodule m;\n" +
                    repeat("wire [`A:0] w;\nassign w = 2'd1;\n", 20000) + "endmodule\n";
         },
         false},
        {"parameters_chained_100000_deep_and_in_a_cycle",
         [] {
             // A and B name each other and have no value, while P0 starts a chain that does end.
             std::string s = "module m;\nparameter A = B;\nparameter B = A;\nparameter P0 = 1;\n";
             // Each parameter doubles the one before, so P3 is 8 and P63 no longer fits a signed
             // 64-bit number. Following both operands without keeping results would double the
             // work at each level.
             for (int i = 1; i < 100000; ++i)
                 s += "parameter P" + std::to_string(i) + " = P" + std::to_string(i - 1) + " + P" +
                      std::to_string(i - 1) + ";\n";
             return s + "wire [P99999:0] w;\nwire [A:B] v;\nassign w = 2'd1;\nassign v = 2'd1;\nendmodule\n";
         },
         false},
        {"range_in_100000_parentheses",
         [] { return "module m;\nwire [" + std::string(100000, '(') + "1" + std::string(100000, ')') + ":0] w;\n"; },
         false},
        {"ranges_nested_100000_deep_by_every_operator",
         [] {
             // Five wires nest through unary minus, an open parenthesis, the conditional operator,
             // a function call and the power operator, so a depth limit on just one of these paths
             // would not be enough. The parentheses of b and d stay open.
             return "module m;\nparameter P = 1;\nwire [" + repeat("- ", 100000) + "1:0] a;\nwire [" +
                    repeat("1 + (", 100000) + "1:0] b;\nwire [" + repeat("P ? ", 100000) + "1:0] c;\nwire [" +
                    repeat("$clog2(", 100000) + "1:0] d;\nwire [" + repeat("2 ** ", 100000) + "1:0] e;\n";
         },
         false},
        {"huge_powers_and_shifts_in_ranges",
         [] {
             // The values break plain 64-bit arithmetic: the power overflows, the shift count far
             // exceeds the width, and the smallest signed number divided by -1 has no signed
             // 64-bit result, which is undefined behaviour in C++.
             return "module m;\nparameter P = 2 ** 99999999999;\nparameter Q = 1 << 4000000000;\n" +
                    repeat("wire [P-1:0] w;\nwire [Q:0] v;\nwire [(-9223372036854775807-1)/-1:0] u;\n", 20000);
         },
         false},
        {"bit_chain_of_100000_closed_into_a_loop",
         [] {
             // Bit 0 reads bit 99999 and each other bit reads the one below it, so the cycle
             // closes only after 100000 steps and a recursive walk would go that deep.
             std::string s = "module m;\nassign p[0] = p[99999] ^ d;\n";
             for (int i = 1; i < 100000; ++i)
                 s += "assign p[" + std::to_string(i) + "] = p[" + std::to_string(i - 1) + "] ^ d;\n";
             return s + "endmodule\n";
         },
         false},
        {"bits_driven_20000_times_read_20000_times",
         [] {
             // p[7:0] reads p[8] and p[8] reads p[3], which closes a loop. Linking each driver of
             // a bit to each reader would make 400 million links.
             return "module m;\n" + repeat("assign p[7:0] = p[8] ^ d;\n", 20000) +
                    repeat("assign p[8] = p[3] & d;\n", 20000) + "endmodule\n";
         },
         false},
        {"prototypes_100000_without_semicolon", [] { return "module m;\n" + repeat("extern function f\n", 100000); },
         false},
        {"procedural_assigns_100000_in_one_block",
         [] {
             std::string s = "module m;\nalways @(*) begin\n";
             for (int i = 0; i < 100000; ++i) s += "assign q" + std::to_string(i) + " = a; force w = a;\n";
             return s + "end\nendmodule\n";
         },
         false},
        {"strings_500000_holding_code",
         [] { return "module m;\ninitial begin\n" + repeat("$display(\"end // q = 1;\");", 500000); }, false},
        {"struct_bodies_100000_unclosed", [] { return "module m;\n" + repeat("struct packed { logic a; ", 100000); },
         false},
        {"typed_names_100000_with_open_values",
         [] { return "typedef struct packed { logic a; } t;\nmodule m;\n" + repeat("t x = (", 100000); }, true},
        {"nested_ifs_100000_in_a_combinational_block",
         [] { return "module m;\nalways @* begin\n  y = 0;\n" + repeat("if (a) begin ", 100000) + "y = 1;\nend\n"; },
         false},
        {"macro_invocations_100000_with_open_argument_lists",
         [] { return "`define F(x) `G(x)\n`define G(x) `F(x) x\nmodule m;\n" + repeat("`F(", 100000); }, false},
        {"macros_invoking_each_other_in_100000_statements",
         [] {
             // Expanding F leads to G and to F again, and G leads back to F, so expansion ends
             // only where a macro already being expanded is not expanded again.
             return "`define F(x) `G(x, x) `F(x)\n`define G(a, b) always @(*) a = b | `F(b);\nmodule m;\n" +
                    repeat("`F(y)\n", 100000) + "endmodule\n";
         },
         false},
        {"clocking_100000_unclosed", [] { return "interface i;\n" + repeat("clocking c @(posedge k); input a;\n", 100000); },
         false},
    };
}

}  // namespace lint_hostile

// Property: generated legal SystemVerilog modules (generate loops with local declarations and
// instances, structs written by member, constant part and element selects, parts and parts of
// them shared out among blocks, drivers kept apart by parameters, locals of procedural
// blocks, functions and tasks, names that differ only in case, assertions, macro calls, generate
// constructs on exclusive conditions, "<=" comparisons, ranges right after the type, ".*"
// instances, initial values, named events, always bodies without begin) give no error; the same
// module with one conflicting driver or instance added gives the error that names it.
#include "LintTestUtil.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

namespace {

using namespace lint_test;

struct Generated {
    std::string text;
    std::string conflict_check;  // the error the faulty twin must give
    std::string conflict_name;
};

class ModuleGen {
public:
    explicit ModuleGen(std::uint32_t seed) : rng_(seed) {}

    // The legal module, and its twin with one conflict added to a chosen piece.
    std::pair<std::string, Generated> make() {
        const int pieces = 2 + pick(4);
        for (int k = 0; k < pieces; ++k) {
            switch (pick(17)) {
                case 15: nested_parts(k); break;
                case 16: parameter_exclusive(k); break;
                case 13: named_events(k); break;
                case 14: bodies_without_begin(k); break;
                case 8: exclusive_generates(k); break;
                case 9: comparisons(k); break;
                case 10: tight_ranges(k); break;
                case 11: dot_stars(k); break;
                case 12: initial_values(k); break;
                case 0: loops(k); break;
                case 1: structs(k); break;
                case 2: part_selects(k); break;
                case 3: elements(k); break;
                case 4: case_pairs(k); break;
                case 5: assertions(k); break;
                case 6: macro_calls(k); break;
                default: procedural_locals(k); break;
            }
        }
        while (conflicts_.empty()) procedural_locals(pieces);
        const Conflict& c = conflicts_[static_cast<std::size_t>(pick(static_cast<int>(conflicts_.size())))];
        std::string head = "module gen #(parameter int P = 1) (\n  input logic clk,\n  input logic [7:0] d,\n"
                           "  output logic [7:0] o\n);\n";
        std::string legal = head, faulty = head;
        for (std::size_t i = 0; i < body_.size(); ++i) {
            legal += body_[i];
            std::string piece = body_[i];
            if (static_cast<int>(i) == c.piece) {
                const std::size_t at = c.after.empty() ? piece.size() : piece.find(c.after) + c.after.size();
                piece.insert(at, c.text);
            }
            faulty += piece;
        }
        legal += "endmodule\n";
        faulty += "endmodule\n";
        return {legal, Generated{faulty, c.check, c.name}};
    }

private:
    struct Conflict {
        int piece;
        std::string after;  // the conflict goes after the first occurrence of this text, or at the end
        std::string text, check, name;
    };

    int pick(int n) { return static_cast<int>(rng_() % static_cast<std::uint32_t>(n)); }
    std::string any(std::initializer_list<std::string> words) {
        return *(words.begin() + pick(static_cast<int>(words.size())));
    }
    std::string ff() { return any({"always_ff @(posedge clk)", "always @(posedge clk)"}); }

    void add(const std::string& piece) { body_.push_back(piece); }
    // A conflict for the piece added last.
    void conflict(std::string after, std::string text, std::string check, std::string name) {
        conflicts_.push_back({static_cast<int>(body_.size()) - 1, std::move(after), std::move(text), std::move(check),
                              std::move(name)});
    }

    // Sibling loops that each declare, drive and connect names of their own.
    void loops(int k) {
        const int n = 2 + pick(3);
        const std::string ks = std::to_string(k);
        std::ostringstream o;
        for (int j = 0; j < n; ++j) {
            const std::string g = "g_" + ks + "_" + std::to_string(j);
            o << "  for (genvar i = 0; i < 4; i++) begin : " << g << "\n"
              << "    logic [7:0] rf_reg_q;\n"
              << "    " << ff() << " rf_reg_q <= d ^ 8'd" << j << ";\n"
              << "    ecc_cell u_cell (.a(rf_reg_q), .y(o" << ks << "_" << j << "[i]));\n";
            if (pick(2)) {
                o << "    if (P > " << j << ") begin : g_on\n      logic t;\n      assign t = rf_reg_q[0];\n"
                  << "      ecc_cell u_in (.a(t), .y());\n    end else begin : g_off\n      logic t;\n"
                  << "      assign t = 1'b0;\n      ecc_cell u_in (.a(t), .y());\n    end\n";
            }
            o << "  end\n";
            o << "  for (genvar i = 0; i < 2; i++)\n    ecc_cell u_bare (.a(d[i]), .y(b" << ks << "_" << j << "[i]));\n";
        }
        add(o.str());
        // Inside the first loop's body.
        const std::string first = "    ecc_cell u_cell (.a(rf_reg_q), .y(o" + ks + "_0[i]));\n";
        if (pick(2))
            conflict(first, "    " + ff() + " rf_reg_q <= ~d;\n", "multi-driver", "rf_reg_q");
        else
            conflict(first, "    ecc_cell u_cell (.a(d), .y());\n", "dupli-inst", "u_cell");
    }

    // A struct written member by member beside a signal named like a member.
    void structs(int k) {
        const std::string ks = std::to_string(k);
        const std::string m = "mie_" + ks;
        std::ostringstream o;
        o << "  typedef struct packed { logic " << m << "; logic [3:0] f" << ks << "; } st" << ks << "_t;\n"
          << "  st" << ks << "_t s" << ks << ";\n  logic " << m << ";\n"
          << "  always_comb begin\n    s" << ks << " = '0;\n    s" << ks << "." << m << " = d[0];\n  end\n"
          << "  always_comb s" << ks << "_q.f" << ks << " = d[3:0];\n"
          << "  always_comb s" << ks << "_q." << m << " = d[4];\n"
          << "  " << ff() << " " << m << " <= d[1];\n";
        add(o.str());
        conflict("", "  " + ff() + " " + m + " <= d[2];\n", "multi-driver", m);
    }

    // A vector cut into disjoint constant ranges, each driven by an assign or an always block.
    void part_selects(int k) {
        const std::string v = "pv_" + std::to_string(k);
        const int width = 8 + pick(25);
        std::ostringstream o;
        o << "  logic [" << width - 1 << ":0] " << v << ";\n";
        int lo = 0;
        int always_bit = -1;
        bool by_assign = false;
        while (lo < width) {
            const int hi = std::min(width - 1, lo + pick(6));
            const int w = hi - lo + 1;
            std::string sel;
            switch (pick(4)) {
                case 0: sel = "[" + std::to_string(hi) + ":" + std::to_string(lo) + "]"; break;
                case 1: sel = "[" + std::to_string(lo) + " +: " + std::to_string(w) + "]"; break;
                case 2: sel = "[" + std::to_string(hi) + " -: " + std::to_string(w) + "]"; break;
                default: sel = w == 1 ? "[" + std::to_string(lo) + "]" : "[" + std::to_string(hi) + ":" + std::to_string(lo) + "]";
            }
            const bool assign = pick(2);
            bool constant = true;
            if (assign) {
                o << "  assign " << v << sel << " = d[" << w - 1 << ":0];\n";
            } else if (pick(4) == 0) {
                // A variable index pairs with no select: the conflict goes elsewhere.
                o << "  always_comb begin\n    for (int i = " << lo << "; i <= " << hi << "; i++) " << v
                  << "[i] = d[0];\n  end\n";
                constant = false;
            } else {
                o << "  " << any({"always_comb", "always @(*)"}) << " " << v << sel << " = d[" << w - 1 << ":0];\n";
            }
            if (constant && (always_bit < 0 || pick(3) == 0)) {
                always_bit = lo + pick(w);
                by_assign = assign;
            }
            lo = hi + 1;
        }
        add(o.str());
        if (always_bit >= 0)
            conflict("", "  " + ff() + " " + v + "[" + std::to_string(always_bit) + "] <= d[7];\n", "multi-driver",
                     by_assign ? v + "' driven by both" : v + "' driven in 2 always");
    }

    // A vector, or a struct of structs, cut into disjoint parts shared out among blocks; a block
    // writes each of its parts whole and then parts of them again (a bit, a slice, a member's
    // member). The twin writes, in one of the blocks, a bit of a part that another block owns.
    void nested_parts(int k) {
        const std::string ks = std::to_string(k), v = "np_" + ks;
        const int blocks = 2 + pick(2);
        std::vector<std::string> bodies(static_cast<std::size_t>(blocks));
        std::vector<int> owner;  // per part
        std::vector<std::string> inner;  // per part: a select of it that another block may not write
        std::ostringstream o;
        if (pick(2)) {
            const int width = 8 + pick(20);
            o << "  logic [" << width - 1 << ":0] " << v << ";\n";
            for (int lo = 0; lo < width;) {
                const int hi = std::min(width - 1, lo + 1 + pick(5));
                const int b = static_cast<int>(owner.size()) < blocks ? static_cast<int>(owner.size()) : pick(blocks);
                const int bit = lo + pick(hi - lo + 1);
                std::string& body = bodies[static_cast<std::size_t>(b)];
                body += "    " + v + "[" + std::to_string(hi) + ":" + std::to_string(lo) + "] = d[" +
                        std::to_string(hi - lo) + ":0];\n";
                body += "    " + v + "[" + std::to_string(bit) + "] = d[7];\n";
                if (pick(2) && hi > lo)
                    body += "    " + v + "[" + std::to_string(lo) + " +: 2] = d[1:0];\n";
                owner.push_back(b);
                inner.push_back("[" + std::to_string(lo + pick(hi - lo + 1)) + "]");
                lo = hi + 1;
            }
        } else {
            const int members = 3 + pick(3);
            o << "  typedef struct packed { logic [3:0] w; logic [3:0] v; } ni" << ks << "_t;\n  typedef struct packed {";
            for (int j = 0; j < members; ++j) o << " ni" << ks << "_t m" << j << ";";
            o << " } no" << ks << "_t;\n  no" << ks << "_t " << v << ";\n";
            for (int j = 0; j < members; ++j) {
                const int b = j < blocks ? j : pick(blocks);
                const std::string m = v + ".m" + std::to_string(j);
                std::string& body = bodies[static_cast<std::size_t>(b)];
                body += "    " + m + " = '0;\n    " + m + "." + any({"w", "v"}) + " = d[3:0];\n";
                if (pick(2)) body += "    " + m + ".w[" + std::to_string(pick(4)) + "] = d[4];\n";
                owner.push_back(b);
                inner.push_back(".m" + std::to_string(j) + "." + any({"w", "v"}));
            }
        }
        for (int b = 0; b < blocks; ++b)
            o << "  " << any({"always_comb", "always @(*)", "always @*"}) << " begin : nb" << ks << "_" << b << "\n"
              << bodies[static_cast<std::size_t>(b)] << "  end\n";
        add(o.str());
        // A part of another block's, written in block `b`.
        const int b = pick(blocks);
        std::size_t part = 0;
        while (owner[part] == b) ++part;
        const std::string head = " begin : nb" + ks + "_" + std::to_string(b) + "\n";
        conflict(head, "    " + v + inner[part] + " = d[6];\n", "multi-driver", v + "' driven in 2 always");
    }

    // A generate construct and an always block whose own condition on the same parameter
    // excludes the construct's, each driving one name. The twin adds a construct on the block's
    // condition that drives the name too.
    void parameter_exclusive(int k) {
        static const std::vector<std::pair<std::string, std::string>> pairs = {
            {"!P", "P"},          {"P == 1", "P != 1"},     {"P > 4", "P <= 4"},
            {"P == 0", "P"},      {"(P != 3)", "(P == 3)"}, {"P < 2 || P > 5", "P >= 2 && P <= 5"},
        };
        const auto& [gen, own] = pairs[static_cast<std::size_t>(pick(static_cast<int>(pairs.size())))];
        const std::string ks = std::to_string(k), x = "px" + ks;
        std::ostringstream o;
        o << "  logic " << x << ";\n";
        // The else branch of a construct on the block's condition, when that condition can be negated.
        const bool in_else = pick(3) == 0 && own.find("&&") == std::string::npos;
        if (in_else)
            o << "  if (" << own << ") begin : pg" << ks << "_on\n  end else begin : pg" << ks << "_off\n    assign " << x
              << " = d[0];\n  end\n";
        else
            o << "  " << (pick(2) ? "generate " : "") << "if (" << gen << ") begin : pg" << ks << "\n    assign " << x
              << " = d[0];\n  end" << (pick(2) ? "" : " endgenerate") << "\n";
        switch (pick(3)) {
            case 0: o << "  " << ff() << " if (" << own << ") " << x << " <= d[1];\n"; break;
            case 1:
                o << "  " << ff() << " begin\n    if (" << own << ") begin\n      if (d[2]) " << x << " <= 1'b0;\n"
                  << "      else " << x << " <= d[1];\n    end\n  end\n";
                break;
            default:
                o << "  " << ff() << " begin : pb" << ks << "\n    if (" << own << " && d[3]) " << x << " <= d[1];\n  end\n";
        }
        add(o.str());
        conflict("", "  if (" + own + ") begin : pq" + ks + "\n    assign " + x + " = d[4];\n  end\n", "multi-driver",
                 x + "' driven by both");
    }

    // Elements of an array, each written by a block of its own.
    void elements(int k) {
        const std::string a = "mem_" + std::to_string(k);
        const int n = 2 + pick(5);
        std::ostringstream o;
        o << "  logic [7:0] " << a << " [" << n << "];\n";
        for (int e = 0; e < n; ++e) o << "  " << ff() << " " << a << "[" << e << "] <= d + 8'd" << e << ";\n";
        add(o.str());
        conflict("", "  always_comb " + a + "[" + std::to_string(pick(n)) + "][3:0] = d[3:0];\n", "multi-driver",
                 a + "' driven in 2 always");
    }

    // Blocks of procedural code, functions and tasks that declare a name of their own each, of
    // any data type, at the top of the body or in a nested block.
    void procedural_locals(int k) {
        const std::string ks = std::to_string(k);
        const std::string tmp = any({"tmp", "cnt", "idx"});
        std::ostringstream o;
        for (int j = 0; j < 2; ++j) {
            const std::string type = any({"logic", "integer", "int", "automatic int unsigned", "bit [3:0]",
                                          "static byte", "nib_t", "pkg::word_t", "reg [7:0]"});
            const std::string init = pick(3) == 0 ? " = 0" : "";
            const std::string head = any({"always_comb", "always @(*)"});
            const std::string label = pick(2) ? " : p" + ks + "_" + std::to_string(j) : "";
            const std::string y = "y" + ks + "_" + std::to_string(j);
            if (pick(3) == 0)
                o << "  " << head << " begin" << label << "\n    if (d[" << j << "]) begin\n      " << type << " "
                  << tmp << init << ";\n      " << tmp << " = d[" << j << "];\n      " << y << " = " << tmp
                  << ";\n    end else " << y << " = 1'b0;\n  end\n";
            else
                o << "  " << head << " begin" << label << "\n    " << type << " " << tmp << init << ";\n    "
                  << tmp << " = d[" << j << "];\n    " << y << " = " << tmp << ";\n  end\n";
        }
        for (int j = 0; j < 2; ++j) {
            if (pick(2))
                o << "  function automatic int f" << ks << "_" << j << "(input int a);\n    int " << tmp
                  << ";\n    " << tmp << " = a + " << j << ";\n    return " << tmp << ";\n  endfunction\n";
            else
                o << "  task t" << ks << "_" << j << ";\n    integer " << tmp << ";\n    " << tmp << " = " << j
                  << ";\n  endtask\n";
        }
        o << "  logic q" << ks << ";\n  " << ff() << " q" << ks << " <= d[0];\n";
        add(o.str());
        conflict("", "  always_comb q" + ks + " = d[1];\n", "multi-driver", "q" + ks + "' driven in 2 always");
    }

    // A lower-case variable behind a net of the same letters in upper case, in either order of
    // declaration; each driven once, each read on the other's right-hand side.
    void case_pairs(int k) {
        const std::string ks = std::to_string(k);
        const std::string lo = "m_valid_" + ks, up = "M_VALID_" + ks;
        const std::string rl = "s_data_" + ks, ru = "S_DATA_" + ks;
        std::ostringstream o;
        if (pick(2))
            o << "  wire " << up << ";\n  reg " << lo << ";\n";
        else
            o << "  reg " << lo << ";\n  wire " << up << ";\n";
        o << "  " << ff() << " " << lo << " <= d[0];\n  assign " << up << " = " << lo << ";\n"
          << "  wire [3:0] " << ru << ";\n  reg [3:0] " << rl << ";\n  assign " << ru << " = d[3:0];\n"
          << "  always @(*) " << rl << " = " << ru << ";\n"
          << "  " << ff() << " o" << ks << " <= " << up << " ? " << rl << " : 4'd0;\n";
        add(o.str());
        if (pick(2))
            conflict("", "  " + ff() + " " + lo + " <= d[1];\n", "multi-driver", lo + "' driven in 2 always");
        else
            conflict("", "  always_comb " + up + " = d[2];\n", "multi-driver", up + "' driven by both");
    }

    // Concurrent and deferred assertions, labelled or not, with and without action blocks, and the
    // properties and sequences they name, beside one instance.
    void assertions(int k) {
        const std::string ks = std::to_string(k);
        std::ostringstream o;
        o << "  property p_" << ks << "(x, y);\n    @(posedge clk) x |-> ##1 y;\n  endproperty"
          << (pick(2) ? " : p_" + ks : "") << "\n";
        o << "  sequence s_" << ks << ";\n    d[0] ##[1:3] d[1];\n  endsequence\n";
        const int n = 2 + pick(4);
        for (int j = 0; j < n; ++j) {
            const std::string label = pick(2) ? "a_" + ks + "_" + std::to_string(j) + (pick(2) ? ": " : " : ") : "";
            const std::string kind = any({"assert", "assume", "cover", "restrict"});
            const std::string body =
                any({"(@(posedge clk) d[0] |-> d[1])", "(@(posedge clk) disable iff (d[7]) s_" + ks + ")",
                     "(p_" + ks + "(d[2], d[3]))", "(@(posedge clk) d[4] |=> d[5] == d[6])"});
            std::string action = ";";
            if (kind == "assert" || kind == "assume")
                action = any({";", " else $error(\"bad; value\");", " $display(\"ok\"); else $fatal(1);",
                              " else begin\n    $error(\"x\");\n  end"});
            else if (kind == "cover" && pick(2))
                action = " $display(\"hit\");";
            o << "  " << label << kind << " property " << body << action << "\n";
        }
        o << "  always_comb begin\n    assert final (d[0] || !d[1]);\n    assert final (d[2] || !d[3]);\n"
          << "    z" << ks << " = d[0];\n  end\n";
        o << "  ecc_cell u_chk" << ks << " (.a(d[0]), .y());\n";
        add(o.str());
        conflict("", "  ecc_cell u_chk" + ks + " (.a(d[1]), .y());\n", "dupli-inst", "u_chk" + ks);
    }

    // Macro calls whose arguments name a parameter, a type and signals: uses, never declarations.
    void macro_calls(int k) {
        const std::string ks = std::to_string(k);
        const std::string s = "S" + ks;
        std::ostringstream o;
        o << "  localparam bit " << s << " = 1'b1;\n  logic v" << ks << ";\n  " << ff() << " v" << ks
          << " <= d[0];\n";
        const int n = 2 + pick(3);
        for (int j = 0; j < n; ++j)
            o << "  " << any({"`COVER(logic, v", "`DV_FCOV_SIGNAL(logic, v", "`ASSERT_KNOWN(Known"}) << ks << ", "
              << any({"g.q", "d[0]", "v" + ks}) << ", " << s << ")\n";
        o << "  `ASSERT(Chk" << ks << ", d[0] |-> v" << ks << ", clk, !" << s << ")\n";
        add(o.str());
        conflict("", "  always_comb v" + ks + " = d[1];\n", "multi-driver", "v" + ks + "' driven in 2 always");
    }

    // Separate generate constructs, with or without generate, whose conditions on P exclude each
    // other; the twin repeats the first condition.
    void exclusive_generates(int k) {
        static const std::vector<std::vector<std::string>> sets = {
            {"P == 1", "P == 2", "P == 3"},       {"P", "!P"},
            {"P > 4", "P <= 4"},                  {"(P == 0)", "P != 0 && P < 9", "P >= 9"},
            {"P == 1 || P == 2", "P == 3"},       {"P == 'd5", "P == 4'h6", "P < 5"},
        };
        const std::vector<std::string>& conds = sets[static_cast<std::size_t>(pick(static_cast<int>(sets.size())))];
        const std::string ks = std::to_string(k), x = "gx" + ks;
        std::ostringstream o;
        o << "  logic [7:0] " << x << ";\n";
        auto construct = [&](const std::string& cond, const std::string& name, const std::string& rhs) {
            std::ostringstream c;
            const bool gen = pick(2);
            c << "  " << (gen ? "generate " : "") << "if (" << cond << ") begin : " << name << "\n    " << ff()
              << " " << x << " <= " << rhs << ";\n  end" << (gen ? " endgenerate" : "") << "\n";
            return c.str();
        };
        for (std::size_t j = 0; j < conds.size(); ++j)
            o << construct(conds[j], "g" + ks + "_c" + std::to_string(j), "d + 8'd" + std::to_string(j));
        if (pick(2))
            o << "  case (P)\n    7: begin : g" << ks << "_k\n      ecc_cell u_k" << ks << " (.a(d), .y());\n    end\n"
              << "    default: begin : g" << ks << "_n\n      ecc_cell u_k" << ks << " (.a(~d), .y());\n    end\n"
              << "  endcase\n";
        add(o.str());
        conflict("", construct(conds[0], "g" + ks + "_again", "~d"), "multi-driver", x + "' driven in 2 always");
    }

    // "<=" inside conditions and expressions, beside the block that assigns the name.
    void comparisons(int k) {
        const std::string ks = std::to_string(k), last = "last" + ks;
        std::ostringstream o;
        o << "  logic [3:0] " << last << ";\n  " << ff() << " " << last << " <= d[3:0];\n"
          << "  " << any({"always_comb", "always @(*)", "always @*"}) << " begin\n"
          << "    h" << ks << " = (d[3:0] <= 4'd9) && (" << last << " <= d[7:4]);\n"
          << "    l" << ks << " = d[3:0] > 4'd1 && " << last << " <= 4'd5;\n"
          << "    if (" << last << " <= d[3:0]) m" << ks << " = d[0] <= " << last << "[0];\n"
          << "    else m" << ks << " = " << last << " <= 4'd3 ? 1'b0 : 1'b1;\n  end\n";
        add(o.str());
        conflict("", "  always_comb " + last + " <= d[7:4];\n", "multi-driver", last + "' driven in 2 always");
    }

    // reg[ and wire[ without a blank, as the module's own variables.
    void tight_ranges(int k) {
        const std::string ks = std::to_string(k), r = "rt" + ks;
        std::ostringstream o;
        o << "  reg[7:0] " << r << ";\n  wire[3:0] wt" << ks << " = d[3:0];\n"
          << "  " << ff() << " " << r << " <= {wt" << ks << ", d[7:4]};\n";
        add(o.str());
        conflict("", "  assign " + r + " = d;\n", "reg-assign", r);
    }

    // Children connected by .* beside one named instance.
    void dot_stars(int k) {
        const std::string ks = std::to_string(k), u = "u_prod" + ks;
        std::ostringstream o;
        o << "  logic valid" << ks << ";\n  producer " << u << " (.*);\n  consumer u_cons" << ks << " (.*);\n"
          << "  " << ff() << " if (valid" << ks << ") c" << ks << " <= d[0];\n";
        add(o.str());
        conflict("", "  producer " + u + " (.*);\n", "dupli-inst", u);
    }

    // Variables with initial values, read in conditions only.
    void initial_values(int k) {
        const std::string ks = std::to_string(k), lim = "limit" + ks;
        std::ostringstream o;
        o << "  reg [3:0] " << lim << " = 4'd9, spare" << ks << " = 4'd" << pick(10) << ";\n"
          << "  " << ff() << " if (d[3:0] < " << lim << " && d[7:4] != spare" << ks << ") e" << ks << " <= 1'b1;\n";
        add(o.str());
        conflict("", "  assign " + lim + " = d[3:0];\n", "reg-assign", lim);
    }

    // Processes waiting on named events that a clocked process triggers; they hold state.
    void named_events(int k) {
        const std::string ks = std::to_string(k), go = "ev_go" + ks, halt = "ev_halt" + ks, t = "ev_t" + ks,
                          n = "ev_n" + ks;
        const std::string trigger = any({"-> ", "->> "});
        std::ostringstream o;
        o << "  event " << go << ", " << halt << ";\n  logic " << t << ";\n  logic [3:0] " << n << ";\n"
          << "  " << ff() << " if (d[" << k % 8 << "]) " << trigger << go << "; else " << trigger << halt << ";\n"
          << "  always " << any({"@(" + go + ")", "@" + go, "@(" + go + " or " + halt + ")", "@(" + go + ", " + halt + ")"})
          << " " << t << " <= ~" << t << ";\n"
          << "  always " << any({"@(" + halt + ") " + n + " = " + n + " + 4'd1;",
                                 "@(" + halt + ") begin " + n + " <= " + n + " - 4'd1; end",
                                 "begin @(" + halt + "); " + n + " <= " + n + " + 4'd2; end"})
          << "\n";
        add(o.str());
        conflict("", "  always @(" + go + ") " + t + " <= d[0];\n", "multi-driver", t);
    }

    // Always bodies without begin: an if/else chain, a case to its endcase, a loop with its body,
    // nested and after a delay. The clocked one's last branch drives a name of its own.
    void bodies_without_begin(int k) {
        const std::string ks = std::to_string(k), y = "bl_y" + ks, p = "bl_p" + ks, z = "bl_z" + ks;
        const std::string stmt = any({
            "case (d[1:0])\n      2'd0: " + y + " = d[7:4];\n      2'd1: " + y + " = ~d[7:4];\n      default: " + y +
                " = 4'd0;\n    endcase",
            "unique case (d[1:0]) 2'd0: " + y + " = 4'd1; 2'd1, 2'd2: " + y + " = 4'd2; default: " + y + " = 4'd3; endcase",
            "if (d[0]) " + y + " = d[3:0];\n    else if (d[1]) " + y + " = 4'd1;\n    else " + y + " = 4'd0;",
            "if (d[0]) case (d[2:1]) 2'd0: " + y + " = 4'd1; default: " + y + " = 4'd2; endcase else " + y + " = 4'd0;",
            "if (d[0]) if (d[1]) " + y + " = 4'd1; else " + y + " = 4'd2; else " + y + " = 4'd3;",
            "for (int i = 0; i < 4; i++) if (d[i]) " + y + "[i] = 1'b1; else " + y + "[i] = d[i + 4];",
            "#1 if (d[0]) " + y + " = 4'd1; else " + y + " = 4'd0;",
        });
        std::ostringstream o;
        o << "  logic [3:0] " << y << ";\n  logic " << p << ", " << z << ";\n"
          << "  " << any({"always_comb", "always @(*)", "always @*"}) << "\n    " << stmt << "\n"
          << "  " << ff() << "\n    if (d[0]) " << p << " <= 1'b0;\n    else case (d[2:1])\n      2'd0: " << p
          << " <= d[3];\n      default: " << any({z + " <= d[4];", "if (d[5]) " + z + " <= 1'b1; else " + z + " <= d[6];"})
          << "\n    endcase\n";
        add(o.str());
        conflict("", "  " + ff() + " " + z + " <= d[7];\n", "multi-driver", z);
    }

    std::mt19937 rng_;
    std::vector<std::string> body_;
    std::vector<Conflict> conflicts_;
};

// The errors, and the multi-driver warnings (drivers that may exist together).
std::vector<std::string> errors_of(const std::string& json) {
    std::vector<std::string> out;
    for (const auto& f : parse_strict(json))
        if (f["severity"] == "error" || f["check"] == "multi-driver")
            out.push_back(f["check"].get<std::string>() + ": " + f["message"].get<std::string>());
    return out;
}

TEST(PairingProperty, LegalModulesGiveNoErrorAndTheirTwinsTheirConflict) {
    for (std::uint32_t seed = 0; seed < 300; ++seed) {
        auto [legal, twin] = ModuleGen(seed).make();
        const std::string r = lint(legal);
        ASSERT_TRUE(is_valid_json_array(r)) << r;
        const std::vector<std::string> errors = errors_of(r);
        EXPECT_TRUE(errors.empty()) << "seed " << seed << ": " << errors.front() << "\n" << legal;

        const std::vector<std::string> twin_errors = errors_of(lint(twin.text));
        bool found = false;
        for (const std::string& e : twin_errors)
            found |= e.rfind(twin.conflict_check + ":", 0) == 0 && e.find(twin.conflict_name) != std::string::npos;
        EXPECT_TRUE(found) << "seed " << seed << ": no " << twin.conflict_check << " for " << twin.conflict_name << "\n"
                           << twin.text;
    }
}

// Legal modules give no style or latch warning: event-triggered processes are no combinational
// logic, and a body without begin is read whole.
TEST(PairingProperty, LegalModulesGiveNoLatchOrStyleWarning) {
    for (std::uint32_t seed = 0; seed < 300; ++seed) {
        const std::string legal = ModuleGen(seed).make().first;
        for (const auto& f : parse_strict(lint(legal))) {
            const std::string check = f["check"];
            EXPECT_TRUE(check != "latch" && check != "blocking-assign" && check != "comb-loop")
                << "seed " << seed << ": " << check << ": " << f["message"].get<std::string>() << "\n" << legal;
        }
    }
}

// Property: declared widths written with parameters (in one list or each with its keyword),
// localparams, macros and $clog2, and bit chains of one vector over constant bits and slices in
// assignments and combinational blocks, give no width or feedback warning; the same module with
// one literal of another width, or with the chain closed into a loop, gives that warning.
class WidthChainGen {
public:
    explicit WidthChainGen(std::uint32_t seed) : rng_(seed) {}

    struct Made {
        std::string legal, twin;
        std::string expected;  // a finding of the twin, "<check>: <message>"
    };

    Made make() {
        const int pieces = 2 + pick(4);
        for (int k = 0; k < pieces; ++k) {
            switch (pick(4)) {
                case 0: width_piece(k); break;
                case 1: chain_piece(k); break;
                case 2: element_piece(k); break;
                default: fresh_piece(k); break;
            }
        }
        const Twin& t = twins_[static_cast<std::size_t>(pick(static_cast<int>(twins_.size())))];
        std::string params;
        for (std::size_t i = 0; i < params_.size(); ++i)
            params += (i ? (pick(2) ? ", parameter " : ", ") : "parameter ") + params_[i];
        const std::string head = defines_ + "module wc " + (params.empty() ? "" : "#(" + params + ") ") +
                                 "(input clk, input [63:0] d);\n";
        std::string legal = head, twin = head;
        for (std::size_t i = 0; i < body_.size(); ++i) {
            legal += body_[i];
            twin += static_cast<int>(i) == t.piece ? t.text : body_[i];
        }
        return {legal + "endmodule\n", twin + "endmodule\n", t.expected};
    }

private:
    struct Twin {
        int piece;
        std::string text, expected;
    };

    int pick(int n) { return static_cast<int>(rng_() % static_cast<std::uint32_t>(n)); }

    // A range of width w written through a constant of some kind.
    std::string range_of(int w, const std::string& ks) {
        const std::string n = std::to_string(w);
        switch (pick(6)) {
            case 0:
                defines_ += "`define W" + ks + " " + n + "\n";
                return "[`W" + ks + "-1:0]";
            case 1:
                params_.push_back("P" + ks + " = " + n);
                return "[P" + ks + " - 1 : 0]";
            case 2: {
                const int a = pick(w + 1);
                params_.push_back("H" + ks + " = " + std::to_string(a));
                body_.push_back("  localparam L" + ks + " = H" + ks + " + " + std::to_string(w - a) + ", M" + ks +
                                " = L" + ks + " * 2;\n");
                return pick(2) ? "[L" + ks + "-1:0]" : "[0:M" + ks + "/2-1]";
            }
            case 3: {
                // $clog2 of a depth in (2^(e-1), 2^e] is e.
                const int e = 1 + pick(std::min(w, 20));
                const int lo = 1 << (e - 1);
                const int depth = lo + 1 + pick(lo);
                body_.push_back("  localparam D" + ks + " = " + std::to_string(depth) + ";\n");
                return "[$clog2(D" + ks + ") + " + std::to_string(w - e) + " - 1:0]";
            }
            case 4:
                defines_ += "`define B" + ks + " (" + std::to_string(w + 3) + ")\n";
                return "[`B" + ks + " - 4 : 0]";
            default:
                return "[" + n + ":1]";
        }
    }

    void width_piece(int k) {
        const std::string ks = std::to_string(k);
        const int w = 1 + pick(40);
        const std::string range = range_of(w, ks);
        const bool by_assign = pick(2);
        const std::string name = (by_assign ? "w" : "r") + ks;
        auto text = [&](int size) {
            const std::string lit = std::to_string(size) + "'d" + std::to_string(pick(2));
            return by_assign ? "  wire " + range + " " + name + ";\n  assign " + name + " = " + lit + ";\n"
                             : "  reg " + range + " " + name + ";\n  always @(posedge clk) " + name + " <= " + lit +
                                   ";\n";
        };
        body_.push_back(text(w));
        const int other = w + 1 + pick(3);
        twins_.push_back({static_cast<int>(body_.size()) - 1, text(other),
                          std::string("width-mismatch: ") + (by_assign ? "assign '" : "always '") + name +
                              "' LHS=" + std::to_string(w) + "bit RHS=" + std::to_string(other) + "bit"});
    }

    static std::string select(int hi, int lo, int form) {
        const std::string h = std::to_string(hi), l = std::to_string(lo), w = std::to_string(hi - lo + 1);
        switch (form) {
            case 0: return hi == lo ? "[" + l + "]" : "[" + h + ":" + l + "]";
            case 1: return "[" + l + " +: " + w + "]";
            default: return "[" + h + " -: " + w + "]";
        }
    }

    // A vector cut into slices from bit 0 up, each fed from bits of the slices below it.
    void chain_piece(int k) {
        const std::string v = "v" + std::to_string(k);
        const int width = 4 + pick(17);
        std::vector<std::pair<int, int>> slices;  // (hi, lo)
        for (int lo = 0; lo < width;) {
            const int hi = std::min(width - 1, lo + pick(3));
            slices.push_back({hi, lo});
            lo = hi + 1;
        }
        const bool in_block = pick(2);
        auto link = [&](std::size_t i, const std::string& rhs) {
            const std::string lhs = v + select(slices[i].first, slices[i].second, pick(3));
            return in_block ? "    " + lhs + " = " + rhs + ";\n" : "  assign " + lhs + " = " + rhs + ";\n";
        };
        auto text = [&](bool closed) {
            std::ostringstream o;
            o << "  logic [" << width - 1 << ":0] " << v << ";\n";
            if (in_block) o << "  " << (pick(2) ? "always_comb" : "always @(*)") << " begin\n";
            // Closed: the lowest slice reads the top bit, so every link lies on one loop.
            o << link(0, closed ? v + "[" + std::to_string(width - 1) + "] ^ d[0]" : "d[" + std::to_string(pick(8)) + "]");
            for (std::size_t i = 1; i < slices.size(); ++i) {
                const int top = slices[i].second - 1;           // a bit below the slice
                const int bottom = pick(top + 1);
                o << link(i, v + select(top, bottom, pick(3)) + (pick(2) ? " ^ d[" : " + d[") + std::to_string(i % 64) + "]");
            }
            if (in_block) o << "  end\n";
            o << "  always @(posedge clk) q" << v << " <= " << v << ";\n";
            return o.str();
        };
        body_.push_back(text(false));
        twins_.push_back({static_cast<int>(body_.size()) - 1, text(true),
                          std::string("comb-loop: ") + (in_block ? "signal '" : "assign '") + v + "' feeds back"});
    }

    // An array whose elements a generate loop drives, each from other elements (an index of the
    // loop variable plus a different constant): no loop. The twin reads the element it drives.
    void element_piece(int k) {
        const std::string a = "e" + std::to_string(k), g = "ge" + std::to_string(k), v = "j" + std::to_string(k);
        const auto index = [&](int off) {
            if (off == 0) return v;
            if (off > 0) return pick(2) ? v + " + " + std::to_string(off) : std::to_string(off) + "+" + v;
            return v + " - " + std::to_string(-off);
        };
        const int own = pick(3) - 1;  // -1, 0 or 1
        int other = own;
        while (other == own) other = pick(5) - 2;
        auto text = [&](int read) {
            const std::string second = pick(2) ? " ^ " + a + "[" + index(read) + "][0]" : "";
            return "  logic [7:0] " + a + " [0:15];\n  genvar " + v + ";\n  for (" + v + " = 2; " + v + " < 14; " + v +
                   "++) begin : " + g + "\n    assign " + a + "[" + index(own) + "] = " + a + "[" + index(read) +
                   "] + d[7:0]" + second + ";\n  end\n";
        };
        body_.push_back(text(other));
        twins_.push_back({static_cast<int>(body_.size()) - 1, text(own), "comb-loop: assign '" + a + "' feeds back"});
    }

    // A combinational block that gives a name a whole value and then reads it in further
    // assignments (accumulations in loops and conditions), or a clock toggled by a delay: no
    // loop. The twin reads the name before the block gives it a value, or toggles on an event.
    void fresh_piece(int k) {
        const std::string v = "f" + std::to_string(k);
        if (pick(4) == 0) {
            const std::string delay = pick(2) ? "#5 " : "#(" + std::to_string(1 + pick(9)) + ") ";
            const std::string timed = pick(2) ? "  always " + delay + v + " = ~" + v + ";\n"
                                              : "  always begin : t" + v + " " + delay + v + " = ~" + v + "; end\n";
            body_.push_back("  reg " + v + " = 1'b0;\n" + timed);
            twins_.push_back({static_cast<int>(body_.size()) - 1,
                              "  reg " + v + " = 1'b0;\n  always @(d[0]) " + v + " = ~" + v + ";\n",
                              "comb-loop: signal '" + v + "' feeds back"});
            return;
        }
        const std::vector<std::string> reads = {
            "    for (int i = 0; i < 8; i++) " + v + " = " + v + " + d[i];\n",
            "    if (d[1]) " + v + " = " + v + " >> 1;\n",
            "    " + v + " = {" + v + "[6:0], d[2]};\n",
            "    case (d[4:3])\n      2'd0: " + v + " = " + v + " ^ d[15:8];\n      default: ;\n    endcase\n"};
        std::vector<std::string> steps;
        for (int n = 1 + pick(3); n > 0; --n) steps.push_back(reads[static_cast<std::size_t>(pick(4))]);
        const std::string first = "    " + v + " = " + (pick(2) ? "8'd0" : "d[7:0]") + ";\n";
        auto block = [&](bool late) {
            std::string o = "  logic [7:0] " + v + ";\n  " + std::string(pick(2) ? "always_comb" : "always @*") + " begin\n";
            if (!late) o += first;
            for (const std::string& st : steps) o += st;
            if (late) o += first;
            return o + "  end\n  always @(posedge clk) q" + v + " <= " + v + ";\n";
        };
        body_.push_back(block(false));
        twins_.push_back({static_cast<int>(body_.size()) - 1, block(true), "comb-loop: signal '" + v + "' feeds back"});
    }

    std::mt19937 rng_;
    std::string defines_;
    std::vector<std::string> params_;
    std::vector<std::string> body_;
    std::vector<Twin> twins_;
};

TEST(WidthChainProperty, ConstantRangesAndBitChainsAreQuietAndTheirTwinsAreNot) {
    for (std::uint32_t seed = 0; seed < 300; ++seed) {
        const WidthChainGen::Made g = WidthChainGen(seed).make();
        std::vector<std::string> quiet;
        for (const auto& f : parse_strict(lint(g.legal)))
            if (f["check"] == "width-mismatch" || f["check"] == "comb-loop" || f["severity"] == "error")
                quiet.push_back(f["check"].get<std::string>() + ": " + f["message"].get<std::string>());
        EXPECT_TRUE(quiet.empty()) << "seed " << seed << ": " << quiet.front() << "\n" << g.legal;
        bool found = false;
        for (const auto& f : parse_strict(lint(g.twin)))
            found |= (f["check"].get<std::string>() + ": " + f["message"].get<std::string>()).rfind(g.expected, 0) == 0;
        EXPECT_TRUE(found) << "seed " << seed << ": no " << g.expected << "\n" << g.twin;
    }
}

}  // namespace

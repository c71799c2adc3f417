// Property: generated modules with exclusive generate branches (if/else-if/else chains and case
// items, in or out of a generate region, named or not, with labelled ends or without begin),
// string literals holding code-like text, and typed port name lists give no driver or declaration
// finding; the same module with one real conflict added gives the finding that names it.
#include "LintTestUtil.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

namespace {

using namespace lint_test;

class FormGen {
public:
    explicit FormGen(std::uint32_t seed) : rng_(seed) {}

    struct Made {
        std::string legal, twin;
        std::string check, name;  // a finding of the twin: its check and a text of its message
    };

    Made make() {
        const int pieces = 1 + pick(4);
        for (int k = 0; k < pieces; ++k) {
            switch (pick(3)) {
                case 0: branches(k); break;
                case 1: strings(k); break;
                default: typed_list(k); break;
            }
        }
        const Conflict& c = conflicts_[static_cast<std::size_t>(pick(static_cast<int>(conflicts_.size())))];
        std::string ports;
        for (const std::string& p : ports_) ports += ",\n  " + p;
        const std::string head = "module fg #(parameter P = " + std::to_string(pick(4)) +
                                 ") (\n  input logic clk,\n  input logic [7:0] d" + ports + "\n);\n";
        std::string legal = head, twin = head;
        for (std::size_t i = 0; i < body_.size(); ++i) {
            legal += body_[i];
            std::string piece = body_[i];
            if (static_cast<int>(i) == c.piece)
                piece.insert(c.after.empty() ? piece.size() : piece.find(c.after), c.text);
            twin += piece;
        }
        return {legal + "endmodule\n", twin + "endmodule\n", c.check, c.name};
    }

private:
    struct Conflict {
        int piece;
        std::string after;  // the conflict goes before the first occurrence of this text, or at the end
        std::string text, check, name;
    };

    int pick(int n) { return static_cast<int>(rng_() % static_cast<std::uint32_t>(n)); }
    std::string any(std::initializer_list<std::string> words) {
        return *(words.begin() + pick(static_cast<int>(words.size())));
    }
    std::string ff() { return any({"always_ff @(posedge clk)", "always @(posedge clk)"}); }
    void conflict(std::string after, std::string text, std::string check, std::string name) {
        conflicts_.push_back({static_cast<int>(body_.size()) - 1, std::move(after), std::move(text), std::move(check),
                              std::move(name)});
    }

    // One generate if chain or case whose every branch drives x by a clocked block and y by an
    // assignment; a branch is a begin-end block (named or not, its end labelled or not) or, for
    // the assignment alone, one statement.
    void branches(int k) {
        const std::string ks = std::to_string(k), x = "bx" + ks, y = "by" + ks;
        const int n = 2 + pick(3);
        const bool is_case = pick(2);
        const bool gen = pick(2);
        auto body = [&](int b, bool open) {
            const std::string name = "g" + ks + "_" + std::to_string(b);
            const std::string v = "8'd" + std::to_string(b);
            if (!open) return "assign " + y + " = d ^ " + v + ";\n";
            const bool named = pick(2);
            std::ostringstream o;
            o << "begin" << (named ? " : " + name : "") << "\n    " << ff() << " " << x << " <= d + " << v
              << ";\n    assign " << y << " = d ^ " << v << ";\n  end" << (named && pick(2) ? " : " + name : "")
              << "\n";
            return o.str();
        };
        std::ostringstream o;
        o << "  logic [7:0] " << x << ", " << y << ";\n" << (gen ? "  generate\n" : "");
        if (is_case) {
            o << "  case (P)\n";
            for (int b = 0; b < n; ++b) {
                o << "    " << (b == n - 1 && pick(2) ? "default" : std::to_string(b)) << ": " << body(b, true);
            }
            o << "  endcase\n";
        } else {
            for (int b = 0; b < n; ++b) {
                const bool open = b == 0 || pick(3) != 0;
                const std::string cond = any({"P == " + std::to_string(b), "P > " + std::to_string(b), "P[0]"});
                const std::string head = b == 0                  ? "if (" + cond + ") "
                                         : b == n - 1 && pick(2) ? "else "
                                                                 : "else if (" + cond + ") ";
                o << "  " << head << body(b, open);
            }
        }
        o << (gen ? "  endgenerate\n" : "");
        add(o.str());
        // Beside the construct, a driver meets every branch; inside the first branch (always a
        // begin-end block), that branch's.
        if (pick(2))
            conflict("", "  " + ff() + " " + x + " <= ~d;\n", "multi-driver", x + "' driven in");
        else if (pick(2))
            conflict("", "  assign " + y + " = ~d;\n", "repeated-assig", y + "' assigned");
        else
            conflict("  end", "    " + ff() + " " + x + " <= ~d;\n", "multi-driver", x + "' driven in 2 always");
    }

    // Clocked and combinational blocks whose string literals hold code, next to the names the
    // strings mention.
    void strings(int k) {
        const std::string ks = std::to_string(k), q = "sq" + ks, w = "sw" + ks;
        auto text = [&] {
            return any({"always @(posedge clk) " + q + " <= 1'b0;", "assign " + w + " = 1; assign " + q + " = 2;",
                        q + " = %d end", "begin \\\" begin", "endmodule", "module x; reg " + w + ";",
                        "sub u_s" + ks + " (.x(d)); sub u_s" + ks + " (.x(d));", "// no comment", "/* no comment",
                        "end endcase endgenerate", "case (x) 1: " + q + " = 0;"});
        };
        std::ostringstream o;
        o << "  logic " << q << ";\n  wire " << w << ";\n  assign " << w << " = d[0];\n"
          << "  " << ff() << " begin\n    $display(\"" << text() << "\", " << q << ");\n    " << q << " <= d[1];\n"
          << "    $write(\"" << text() << "\");\n  end\n"
          << "  initial begin\n    $display(\"" << text() << "\");\n    $info(\"" << text() << "\");\n  end\n";
        add(o.str());
        if (pick(2))
            conflict("", "  initial $display(\"" + text() + "\"); assign " + q + " = d[2];\n", "multi-driver",
                     q + "' driven by both");
        else
            conflict("", "  initial $display(\"" + text() + "\"); always_comb " + w + " = d[3];\n", "multi-driver",
                     w + "' driven by both");
    }

    // A port list of one variable type, signed or not, with or without a range, whose names a
    // clocked block drives; the net port after it is driven by an assignment.
    void typed_list(int k) {
        const std::string ks = std::to_string(k);
        const std::string type = any({"byte", "int", "shortint", "longint", "integer", "bit", "logic", "time"});
        const bool ranged = type == "bit" || type == "logic";
        const std::string sign = any({"", " signed", " unsigned"});
        const std::string range = ranged && pick(2) ? " [" + std::to_string(1 + pick(7)) + ":0]" : "";
        const int n = 2 + pick(3);
        std::string list = "output " + type + sign + range;
        std::ostringstream o;
        o << "  " << ff() << " begin\n";
        for (int j = 0; j < n; ++j) {
            const std::string name = "t" + ks + "_" + std::to_string(j);
            list += (j ? ", " : " ") + name;
            o << "    " << name << " <= d[" << j << "];\n";
        }
        o << "  end\n  assign tw" << ks << " = d[7];\n";
        ports_.push_back(list);
        ports_.push_back("output wire tw" + ks);
        add(o.str());
        conflict("", "  " + ff() + " tw" + ks + " <= d[6];\n", "wire-always", "'tw" + ks + "'");
    }

    void add(const std::string& piece) { body_.push_back(piece); }

    std::mt19937 rng_;
    std::vector<std::string> ports_;
    std::vector<std::string> body_;
    std::vector<Conflict> conflicts_;
};

bool watched(const nlohmann::json& f) {
    const std::string c = f["check"];
    return f["severity"] == "error" || c == "multi-driver" || c == "repeated-assig" || c == "blocking-assign" ||
           c == "dupli-define" || c == "dupli-inst";
}

TEST(AcceptedFormsProperty, LegalModulesAreQuietAndTheirTwinsGiveTheirFinding) {
    for (std::uint32_t seed = 0; seed < 300; ++seed) {
        const FormGen::Made g = FormGen(seed).make();
        std::vector<std::string> quiet;
        for (const auto& f : parse_strict(lint(g.legal)))
            if (watched(f)) quiet.push_back(f["check"].get<std::string>() + ": " + f["message"].get<std::string>());
        EXPECT_TRUE(quiet.empty()) << "seed " << seed << ": " << quiet.front() << "\n" << g.legal;
        bool found = false;
        for (const auto& f : parse_strict(lint(g.twin)))
            found |= f["check"] == g.check && f["message"].get<std::string>().find(g.name) != std::string::npos;
        EXPECT_TRUE(found) << "seed " << seed << ": no " << g.check << " for " << g.name << "\n" << g.twin;
    }
}

}  // namespace

// Property: generated modules with struct and union types (typedef'ed or written inline, members in
// every range form, member names shared between types and with the module's own signals), names
// declared with them in the header and the body, packed arrays of several dimensions and an
// interface with clocking blocks over the same names: when every literal has the width of what it
// is written to, nothing is reported about widths or duplicate names; the same design with one
// literal of another width gives exactly the warning of that assignment.
#include "LintTestUtil.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using namespace lint_test;

class MemberGen {
public:
    explicit MemberGen(std::uint32_t seed) : rng_(seed) {}

    struct Write {
        std::string target;  // as the warning shows it
        int width;
        bool in_always;
        std::size_t line;  // index into lines_
    };

    void make() {
        header_.push_back("module mg (\n");
        header_.push_back("  input logic clk,\n");
        const int types = 1 + pick(3);
        for (int t = 0; t < types; ++t) struct_type(t);
        const int arrays = pick(3);
        for (int a = 0; a < arrays; ++a) packed_array(a);
        // A signal named like a member, of its own width.
        const std::string own = pool_[static_cast<std::size_t>(pick(4))];
        const int own_w = 1 + pick(12);
        body_.push_back("  logic " + range(own_w) + " " + own + ";\n");
        write(own, own, own_w, pick(2));
        header_.push_back("  output logic done\n);\n");
        body_.push_back("  assign done = 1'b1;\n");
    }

    std::string text(int changed = -1) const {
        std::string out;
        for (const std::string& h : prologue_) out += h;
        for (const std::string& h : header_) out += h;
        for (std::size_t i = 0; i < body_.size(); ++i) {
            std::string l = body_[i];
            for (std::size_t k = 0; k < writes_.size(); ++k) {
                if (writes_[k].line != i) continue;
                const int w = static_cast<int>(k) == changed ? writes_[k].width + 1 + static_cast<int>(k % 3)
                                                              : writes_[k].width;
                l.replace(l.find("@W"), 2, std::to_string(w));
            }
            out += l;
        }
        out += "endmodule\n";
        // An interface whose clocking blocks name the same signals.
        out += "interface mg_if(input logic clk);\n";
        for (const std::string& n : pool_) out += "  logic " + n + ";\n";
        out += "  clocking cb @(posedge clk);\n";
        for (const std::string& n : pool_) out += "    " + std::string(pick_const(n) ? "input " : "output ") + n + ";\n";
        out += "  endclocking\nendinterface\n";
        return out;
    }

    const std::vector<Write>& writes() const { return writes_; }
    std::size_t line_of(const Write& w) const {
        std::size_t n = 1;
        for (const auto* part : {&prologue_, &header_})
            for (const std::string& h : *part) n += lines(h);
        for (std::size_t i = 0; i < w.line; ++i) n += lines(body_[i]);
        return n;
    }

private:
    int pick(int n) { return static_cast<int>(rng_() % static_cast<std::uint32_t>(n)); }
    static bool pick_const(const std::string& n) { return n.size() % 2 == 0; }

    static std::size_t lines(const std::string& s) {
        std::size_t n = 0;
        for (char c : s) n += c == '\n';
        return n;
    }

    // A range of width w in one of the forms: none for 1 bit, [w-1:0], [0:w-1] or two dimensions.
    std::string range(int w) {
        if (w == 1 && pick(2)) return "";
        switch (pick(3)) {
            case 0: return "[" + std::to_string(w - 1) + ":0]";
            case 1: return "[0:" + std::to_string(w - 1) + "]";
            default:
                for (int d = 2; d <= w; ++d)
                    if (w % d == 0 && w / d > 1)
                        return "[" + std::to_string(d - 1) + ":0][" + std::to_string(w / d - 1) + ":0]";
                return "[" + std::to_string(w - 1) + ":0]";
        }
    }

    void write(const std::string& target, const std::string& shown, int width, bool in_always) {
        const std::string lit = "@W'd0";
        body_.push_back(in_always ? "  always_ff @(posedge clk) " + target + " <= " + lit + ";\n"
                                  : "  assign " + target + " = " + lit + ";\n");
        writes_.push_back({shown, width, in_always, body_.size() - 1});
    }

    void struct_type(int t) {
        const std::string kind = pick(3) ? "struct" : "union";
        std::vector<std::pair<std::string, int>> fields;
        const int n = 1 + pick(3);
        int union_w = 1 + pick(16);
        for (int f = 0; f < n; ++f) {
            const std::string name = pool_[static_cast<std::size_t>((t + f * 3 + pick(2)) % 4)];
            bool taken = false;
            for (const auto& [fn, fw] : fields) taken = taken || fn == name;
            if (!taken) fields.emplace_back(name, kind == "union" ? union_w : 1 + pick(20));
        }
        std::string body = kind + " packed {\n";
        for (const auto& [name, w] : fields) body += "    logic " + range(w) + " " + name + ";\n";
        body += "  }";
        std::vector<std::string> vars;
        const std::string ts = std::to_string(t);
        if (pick(2)) {
            // A type of the compilation unit can type a port; one of the module only its body.
            const std::string type = "t" + ts + "_t";
            const bool unit = pick(2);
            (unit ? prologue_ : body_).push_back("  typedef " + body + " " + type + ";\n");
            const int count = 1 + pick(2);
            for (int v = 0; v < count; ++v) {
                const std::string var = "v" + ts + "_" + std::to_string(v);
                vars.push_back(var);
                if (v == 0 && unit && pick(2)) header_.push_back("  output " + type + " " + var + ",\n");
                else body_.push_back("  " + std::string(pick(2) ? "var " : "") + type + " " + var + ";\n");
            }
        } else {
            vars = {"i" + ts + "_0", "i" + ts + "_1"};
            body_.push_back("  " + body + " " + vars[0] + ", " + vars[1] + ";\n");
        }
        for (const std::string& v : vars)
            for (const auto& [name, w] : fields)
                if (pick(2)) write(v + "." + name, v + "." + name, w, pick(2));
    }

    void packed_array(int a) {
        const int d1 = 2 + pick(4), d2 = 2 + pick(8);
        const std::string name = "pa" + std::to_string(a);
        body_.push_back("  logic [" + std::to_string(d1 - 1) + ":0][" + std::to_string(d2 - 1) + ":0] " + name + ";\n");
        write(name, name, d1 * d2, pick(2));
    }

    std::mt19937 rng_;
    const std::vector<std::string> pool_ = {"data", "valid", "req", "gnt"};
    std::vector<std::string> prologue_, header_, body_;
    std::vector<Write> writes_;
};

std::vector<std::string> findings(const std::string& text, std::initializer_list<const char*> checks) {
    std::vector<std::string> out;
    for (const auto& f : parse_strict(lint(text))) {
        bool wanted = f["severity"] == "error";
        for (const char* c : checks) wanted = wanted || f["check"] == c;
        if (wanted)
            out.push_back(std::to_string(f["line"].get<int>() + 1) + " " + f["check"].get<std::string>() + ": " +
                          f["message"].get<std::string>());
    }
    return out;
}

}  // namespace

TEST(MemberWidthsProperty, LegalWidthsAreQuietAndOneWrongLiteralIsReported) {
    for (std::uint32_t seed = 1; seed <= 300; ++seed) {
        MemberGen gen(seed);
        gen.make();
        const std::string legal = gen.text();
        SCOPED_TRACE("seed " + std::to_string(seed));
        ASSERT_EQ(findings(legal, {"width-mismatch", "dupli-define"}), std::vector<std::string>{}) << legal;

        const int k = static_cast<int>(seed % gen.writes().size());
        const MemberGen::Write& w = gen.writes()[static_cast<std::size_t>(k)];
        const std::string twin = gen.text(k);
        const int wrong = w.width + 1 + k % 3;
        const std::string expected = std::to_string(gen.line_of(w)) + " width-mismatch: " +
                                     (w.in_always ? "always '" : "assign '") + w.target + "' LHS=" +
                                     std::to_string(w.width) + "bit RHS=" + std::to_string(wrong) + "bit";
        ASSERT_EQ(findings(twin, {"width-mismatch"}), std::vector<std::string>{expected}) << twin;
    }
}

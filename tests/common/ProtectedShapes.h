// Texts with `pragma protect envelopes whose encrypted lines would read as code (names, a comment
// opener, a conditional, a module, an open string), each beside the same text with the envelope's
// lines blanked: whatever reads the one as code reads the other alike. Plain C++: the engine's
// tests and the editor's share them.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace protected_shapes {

// `data_only`: the envelope opens at its data_block, without a begin_protected.
inline std::vector<std::string> EnvelopeLines(bool closed, const std::string& lead = "", bool data_only = false) {
    std::vector<std::string> l = {
        lead + "`pragma protect begin_protected",
        lead + "`pragma protect encrypt_agent = \"Vendor Tool\", encrypt_agent_info = \"1.0\"",
        lead + "`pragma protect key_keyowner = \"Key Owner\", key_method = \"rsa\"",
        lead + "`pragma protect encoding = (enctype = \"base64\", line_length = 76, bytes = 64)",
        lead + "`pragma protect key_block",
        "q8Zr/*Gm2+vL0xAe//kM3nYtW9==   ",
        lead + "`pragma protect data_block",
        "  assign ghost_q = ghost_d; wire ghost_w; always @* ghost_q = 1'b1;",
        "`ifdef NEVER_DEFINED",
        "module ghost_m(input g); ghost_c u_ghost(.g(g)); endmodule",
        "  \"an open string",
    };
    if (closed) l.push_back(lead + "`pragma protect end_protected");
    if (data_only) l.erase(l.begin(), l.begin() + 6);
    return l;
}

struct Shape {
    const char* name;
    std::string text;     // with the envelopes
    std::string blanked;  // the envelopes' lines as blanks of the same length
    int first = 0;        // 0-based first line of the first envelope
    std::vector<std::string> envelope;  // the first envelope's lines, as written
};

// Lines each ended with `eol`.
inline std::string Join(const std::vector<std::string>& lines, const std::string& eol) {
    std::string out;
    for (const std::string& l : lines) out += l + eol;
    return out;
}

class Builder {
public:
    explicit Builder(std::string eol) : eol_(std::move(eol)) {}
    Builder& Code(const std::string& line) {
        text_.push_back(line);
        blanked_.push_back(line);
        return *this;
    }
    Builder& Envelope(bool closed, const std::string& lead = "", bool data_only = false) {
        const std::vector<std::string> e = EnvelopeLines(closed, lead, data_only);
        if (envelope_.empty()) {
            first_ = static_cast<int>(text_.size());
            envelope_ = e;
        }
        for (const std::string& l : e) {
            text_.push_back(l);
            blanked_.push_back(std::string(l.size(), ' '));
        }
        return *this;
    }
    Shape Make(const char* name) const { return {name, Join(text_, eol_), Join(blanked_, eol_), first_, envelope_}; }

private:
    std::string eol_;
    std::vector<std::string> text_, blanked_, envelope_;
    int first_ = 0;
};

// In a module (indented), between modules (opened by data_block alone, then a second envelope),
// at the end of the text and left open, and with CR LF line ends.
inline std::vector<Shape> Shapes() {
    const auto body = [](Builder& b) -> Builder& {
        return b.Code("  reg r;").Code("  always @* r = a;").Code("  always @* r = ~a;").Code("  assign y = r;");
    };
    std::vector<Shape> out;
    {
        Builder b("\n");
        b.Code("module top(input a, output y);").Envelope(true, "    ");
        out.push_back(body(b).Code("endmodule").Make("in_a_module"));
    }
    {
        Builder b("\n");
        b.Code("module one(input a, output y);");
        body(b).Code("endmodule").Envelope(true, "", true).Code("module two(input a, output y);").Envelope(true, "  ");
        out.push_back(body(b).Code("endmodule").Make("between_modules"));
    }
    {
        Builder b("\n");
        b.Code("module top(input a, output y);");
        out.push_back(body(b).Code("endmodule").Envelope(false).Make("open_at_the_end"));
    }
    {
        Builder b("\r\n");
        b.Code("module top(input a, output y);").Envelope(true, "  ");
        out.push_back(body(b).Code("endmodule").Make("cr_lf"));
    }
    return out;
}

}  // namespace protected_shapes

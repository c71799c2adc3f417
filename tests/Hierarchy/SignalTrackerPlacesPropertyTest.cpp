// Generated module bodies (instantiations of every shape, declarations over several lines,
// assignments, loops, comments, strings and switched-off branches that look like them, CR LF),
// in texts large enough to be read by the places of their names: every query answers from the
// places of the name as it answers reading the whole text.
#include "Hierarchy/SignalTracker.h"
#include "Hierarchy/TextScans.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

const char* const kNames[] = {"a", "b", "clk", "n1", "q", "s", "x", "data", "W", "in", "d"};

class Body {
public:
    explicit Body(unsigned seed) : m_rng(seed) {}

    // A text large enough to be read by the places of its names: a long comment before the module.
    std::string Make(int statements) {
        const bool block = Pick(2) == 0;
        std::string text = block ? "/*\n" : "";
        while (text.size() < std::size_t(TextScans::kKeptFrom))
            text += block ? " * notes on the design below, kept for its readers\n"
                          : "// notes on the design below, kept for its readers\n";
        if (block) text += " */\n";
        text += Pick(2) ? "module top (input clk, output [3:0] q);\n"
                                   : "module top #(parameter W = 1) (\n  input " + Name() + ",\n  output " +
                                         Name() + "\n);\n";
        for (int i = 0; i < statements; ++i) text += Statement();
        text += "endmodule\n";
        if (Pick(5) == 0) {
            std::string crlf;
            for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
            return crlf;
        }
        return text;
    }

private:
    int Pick(int n) { return static_cast<int>(m_rng() % static_cast<unsigned>(n)); }
    std::string Name() { return kNames[Pick(static_cast<int>(std::size(kNames)))]; }

    std::string Statement() {
        const std::string a = Name(), b = Name(), c = Name(), u = "u" + std::to_string(m_serial++);
        const std::string forms[] = {
            "  wire " + a + ", " + b + ";\n",
            "  reg [3:0] " + a + " = 0;\n",
            "  input " + a + ";\n",
            "  output reg " + a + ";\n",
            "  inout\n    " + a + ";\n",
            "  input wire [7:0]\n\n    " + a + ",\n    " + b + ";\n",
            "  parameter integer\n    " + a + " = 4;\n",
            "  localparam " + a + "=1;\n",
            "  assign " + a + " = " + b + ";\n",
            "  assign " + a + "[1:0] = " + b + ";\n",
            "  always @(posedge " + a + ") " + b + " <= " + c + ";\n",
            "  if (" + a + " == 1) " + b + " = 0;\n",
            "  sub " + u + " (.p(" + a + "), .q(" + b + "));\n",
            "  sub #(.W(" + a + ")) " + u + " (" + b + ", " + c + ");\n",
            "  BUFG " + u + " [1:0] (.I(" + a + "), .O(" + b + ")), " + u + "_b (.I(" + c + "), .O());\n",
            "  leaf " + u + " (." + a + ", .*);\n",
            "  leaf\n  #(2)\n  " + u + " // note (\n  (.p(" + a + "[3:0]),\n   .q({" + b + ", " + c + "}));\n",
            "  // sub " + u + " (.p(" + a + "));\n",
            "  /* sub " + u + " (.p(" + a + ")); */\n",
            "  initial $display(\"sub u (.p(" + a + "));\");\n",
            "`ifdef NEVER\n  sub " + u + " (.p(" + a + "));\n`endif\n",
            "  `MOD " + u + " (.p(" + a + "));\n",
            "  for (i = 0; i < 4; i = i + 1) " + a + "[i] = " + b + ";\n",
            "  \\bus[0] " + u + " (.p(" + a + "));\n",
            "  \\e;" + a + " " + u + " (.p(" + b + "));\n",
            "  function automatic " + a + " f (input " + b + "); f = " + b + "; endfunction\n",
            "  begin : lbl " + a + " (" + b + "); end\n",
            "  else if (" + a + ") " + b + " = " + c + ";\n",
            "  sub " + u + " (.p(" + a + " + f(" + b + ")), " + c + ");\n",
            "  sub " + u + " (\n    ." + a + "(" + b + "),\n    ." + c + "\n  );\n",
            "  " + a + " <= " + b + ";\n",
            "  " + a + "_r " + b + "$x " + u + " ();\n",
        };
        return forms[Pick(static_cast<int>(std::size(forms)))];
    }

    std::mt19937 m_rng;
    int m_serial = 0;
};

struct Answers {
    int Count = 0, Line = 0, Decl = 0;
    QString Dir, Ansi, Module, Role;
    bool Source = false, Input = false, Any = false, External = false;

    bool operator==(const Answers& o) const {
        return Count == o.Count && Line == o.Line && Decl == o.Decl && Dir == o.Dir && Ansi == o.Ansi &&
               Module == o.Module && Role == o.Role && Source == o.Source && Input == o.Input && Any == o.Any &&
               External == o.External;
    }
};

std::string Show(const Answers& a) {
    return "count " + std::to_string(a.Count) + " line " + std::to_string(a.Line) + " decl " + std::to_string(a.Decl) +
           " dir " + a.Dir.toStdString() + " ansi " + a.Ansi.toStdString() + " module " + a.Module.toStdString() +
           " role " + a.Role.toStdString() + " source " + std::to_string(a.Source) + " input " +
           std::to_string(a.Input) + " any " + std::to_string(a.Any) + " external " + std::to_string(a.External);
}

const SignalTracker::ModuleTexts& Children() {
    static const SignalTracker::ModuleTexts texts{
        {QStringLiteral("sub"), QStringLiteral("module sub(input p, output q);\nendmodule\n")},
        {QStringLiteral("leaf"), QStringLiteral("module leaf(p, q, a);\n  input p;\n  output q;\n  inout a;\nendmodule\n")},
    };
    return texts;
}

Answers Ask(const QString& text, const QString& sig) {
    Answers a;
    a.Count = SignalTracker::CountSignalInFile(text, sig);
    a.Dir = SignalTracker::FindSignalDirection(text, sig);
    a.Line = SignalTracker::FindSignalLine(text, sig);
    a.Decl = SignalTracker::FindDeclLine(text, sig);
    a.Source = SignalTracker::IsOutputSource(text, sig);
    a.Input = SignalTracker::IsDeclaredInput(text, sig);
    a.Any = SignalTracker::IsSignalInAnyInstPort(text, sig);
    a.External = SignalTracker::IsSignalInExternalInst(text, sig, {QStringLiteral("sub"), QStringLiteral("top")});
    a.Ansi = SignalTracker::FindPortDirectionAnsi(text, sig);
    a.Module = SignalTracker::FindModuleName(text);
    const SignalTracker::PortRole role = SignalTracker::DerivePortRoleDirection(text, sig, &Children());
    a.Role = role.Direction + (role.NameDiffers ? "+differs" : "") + (role.Mixed ? "+mixed" : "");
    return a;
}

}  // namespace

TEST(SignalTrackerPlaces, GeneratedBodiesAnswerAsTheWholeTextDoes) {
    for (unsigned seed = 1; seed <= 120; ++seed) {
        SCOPED_TRACE(seed);
        Body body(seed);
        // Now and then a body of many statements.
        const QString text = QString::fromStdString(body.Make(seed % 30 == 0 ? 900 : 2 + int(seed % 30)));
        for (const char* name : kNames) {
            const QString sig = QString::fromLatin1(name);
            TextScans::Clear();
            const Answers byPlaces = Ask(text, sig);
            TextScans::Clear();
            Answers whole;
            {
                const SignalTracker::WholeTextReading reading;
                whole = Ask(text, sig);
            }
            ASSERT_TRUE(byPlaces == whole) << name << "\nplaces: " << Show(byPlaces) << "\nwhole:  " << Show(whole)
                                           << "\n" << text.toStdString();
        }
    }
}

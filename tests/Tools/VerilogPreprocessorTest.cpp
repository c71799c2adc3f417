/*
 * Runs the preprocessor on small sources and checks both its text and the source line given for
 * each output line. Includes come from callbacks that answer from memory, so no file on disk is
 * involved. The first tests compare whole outputs in the compact form that Lines() makes, and the
 * last checks only that runaway growth is cut off.
 */
#include "Tools/VerilogPreprocessor.h"

#include <QHash>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// "line: text" for each line of the result that holds more than blanks, its blanks made single;
// the files named in `files` are read as includes.
QStringList Lines(const QString& text, const QHash<QString, QString>& files = {}, int* unread = nullptr) {
    CondCompContext context;
    context.File = "/p/top.sv";
    // The callback holds `files` by reference, which is fine because Run is called before this
    // function returns. An empty optional means the include was not found.
    context.ReadInclude = [&files](const QString& name, const QString&) -> std::optional<CondCompInclude> {
        if (!files.contains(name)) return std::nullopt;
        return CondCompInclude{"/p/" + name, files[name]};
    };
    const PreprocessedText r = VerilogPreprocessor::Run(text, context);
    if (unread) *unread = int(r.UnreadIncludes.size());
    QStringList out;
    const QStringList lines = r.Text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString s = lines[i].simplified();
        if (s.isEmpty()) continue;
        // An empty Lines means that output lines and source lines coincide, so the index plus one
        // is the number. Otherwise entry i holds the source line of output line i.
        out << QString::number(r.Lines.empty() ? int(i) + 1 : r.Lines[size_t(i)]) + ": " + s;
    }
    return out;
}

}  // namespace

TEST(VerilogPreprocessor, MacroUsesBecomeTheirBodiesOnTheLineOfTheUse) {
    struct Row {
        const char* name;
        const char* text;
        QStringList expected;
    } rows[] = {
        {"arguments with commas inside brackets, defaults, pasting and quoting",
         "`define A(x, y = 2) (x + y)\n`define P(n) n``_q\n`define S(n) `\"n`\"\n"
         "assign w = `A(a, (b, c)) + `A(d) + `P(v);\ninitial $display(`S(hi));\n",
         {"1: `define A(x, y = 2) (x + y)", "2: `define P(n) n``_q", "3: `define S(n) `\"n`\"",
          "4: assign w = (a + (b, c)) + (d + 2) + v_q ;", "5: initial $display(\"hi\" );"}},
        {"a body over continued lines, its comments gone; a use over two lines keeps the next line's",
         "`define DFF(q, d) \\\n  always @(posedge clk) /* flop */ \\\n  q <= d; // next\n"
         "`DFF(a,\n     b) wire z;\nwire after;\n",
         {"1: `define DFF(q, d) \\", "2: always @(posedge clk) /* flop */ \\", "3: q <= d; // next",
          "4: always @(posedge clk) a <= b;", "5: wire z;", "6: wire after;"}},
        {"conditionals in a body, a body that uses itself, and an unknown macro",
         "`define ON\n`define C(x) `ifdef ON x `else -x `endif\n`define R `R + 1\n"
         "assign y = `C(e) + `R + `UNKNOWN(f);\n",
         {"1: `define ON", "2: `define C(x) `ifdef ON x `else -x `endif", "3: `define R `R + 1",
          "4: assign y = e + `R + 1 + `UNKNOWN(f);"}},
        {"uses in comments, strings and branches not taken stay as they are",
         "`define M 1\n// `M\ninitial $display(\"`M\");\n`ifdef NOPE\nwire w = `M;\n`endif\nwire v = `M;\n",
         {"1: `define M 1", "2: // `M", "3: initial $display(\"`M\");", "4: `ifdef NOPE", "6: `endif",
          "7: wire v = 1 ;"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Lines(QString::fromUtf8(row.text)), row.expected);
    }
}

TEST(VerilogPreprocessor, IncludesFoundAreReadInAtTheirLine) {
    // The second include of a guarded header adds nothing; a macro the header defines is known after
    // it; an include not found stays as written and is listed.
    const QHash<QString, QString> files = {
        {"defs.vh", "`ifndef DEFS_VH\n`define DEFS_VH\n`define ONE 1\ntask t;\n  x = `ONE;\nendtask\n`endif\n"}};
    // Lines from a header carry the number of the `include that brought them in, so the first
    // defs.vh is all 2 and the main text goes on unshifted at 3.
    int unread = 0;
    EXPECT_EQ(Lines("module m;\n`include \"defs.vh\"\n`include \"defs.vh\"\n`include \"gone.vh\"\nwire w = `ONE;\nendmodule\n",
                    files, &unread),
              (QStringList{"1: module m;", "2: `include \"defs.vh\"", "2: `ifndef DEFS_VH", "2: `define DEFS_VH",
                           "2: `define ONE 1", "2: task t;", "2: x = 1 ;", "2: endtask", "2: `endif",
                           "3: `include \"defs.vh\"", "3: `ifndef DEFS_VH", "3: `endif", "4: `include \"gone.vh\"",
                           "5: wire w = 1 ;", "6: endmodule"}));
    EXPECT_EQ(unread, 1);
}

TEST(VerilogPreprocessor, BodiesAndIncludesThatMultiplyStop) {
    // Each macro doubles the one before; each file includes the next twice.
    QString text = "`define M0 x\n";
    // Fully expanded, `M40 would be 2 to the power of 40 copies of x.
    for (int i = 1; i <= 40; ++i) text += QString("`define M%1 `M%2 `M%2\n").arg(i).arg(i - 1);
    text += "assign y = `M40;\n`include \"f0.vh\"\n";
    CondCompContext context;
    context.ReadInclude = [](const QString& name, const QString&) -> std::optional<CondCompInclude> {
        // "f7.vh" gives 7, and the answer includes f8.vh twice. Each request is answered, so the
        // nesting would have no end by itself.
        const int n = name.mid(1).section('.', 0, 0).toInt();
        return CondCompInclude{name, QString("wire w%1;\n`include \"f%2.vh\"\n`include \"f%2.vh\"\n").arg(n).arg(n + 1)};
    };
    const PreprocessedText r = VerilogPreprocessor::Run(text, context);
    // The limit is 16777216 characters, for the macro and the includes together.
    EXPECT_LT(r.Text.size(), 1 << 24);
    // The callback finds every name, so an entry here comes from an include the preprocessor
    // declined to follow.
    EXPECT_FALSE(r.UnreadIncludes.empty());
}

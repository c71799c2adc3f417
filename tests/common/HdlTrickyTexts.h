/*
 * Supplies two tables of Verilog snippets, one for comments and strings and one for conditionals,
 * with the words a reader should find in each role. The first letter of a marker word tells its
 * role: c and t are code, k is in a comment, s in a string and d in a dropped branch.
 */
#pragma once

// Texts every reader of HDL comments, strings and conditionals must read alike. Each names the
// words it holds by where they stand: code that is read, words inside comments and strings, words
// of branches not taken.
#include <QString>
#include <QStringList>

#include <vector>

// The rows fill these fields by position, and the four lists share one type, so a swapped pair or
// a field added in between still compiles but changes what the rows mean.
struct HdlTrickyText {
    const char* Name;
    QString Text;
    QStringList Code;       // read as code
    QStringList Comments;   // inside a comment
    QStringList Strings;    // inside a string
    QStringList Dropped;    // in a branch not taken
};

// In the escaped quote row, \" does not end the string, so the // after it and s2 are still string
// text and only k1 is a comment. The table is built on the first call and shared after that.
inline const std::vector<HdlTrickyText>& HdlCommentTexts() {
    static const std::vector<HdlTrickyText> texts = {
        {"line comment inside a string",
         "module c1;\n  initial $display(\"s1 // s2 /* s3\"); wire c2;\nendmodule\n",
         {"c1", "c2"}, {}, {"s1", "s2", "s3"}, {}},
        {"block opener inside a line comment",
         "module c1; // k1 /* k2\n  wire c2; // k3 */ k4\nendmodule\n",
         {"c1", "c2"}, {"k1", "k2", "k3", "k4"}, {}, {}},
        {"escaped quote before a line comment mark",
         "module c1;\n  initial $display(\"s1 \\\" // s2\"); wire c2; // k1\nendmodule\n",
         {"c1", "c2"}, {"k1"}, {"s1", "s2"}, {}},
        {"line comment mark inside a block comment",
         "module c1; /* k1 // k2 */ wire c2;\n/* k3\n \"k4\" */ wire c3;\nendmodule\n",
         {"c1", "c2", "c3"}, {"k1", "k2", "k3", "k4"}, {}, {}},
        {"CR LF line ends",
         "module c1;\r\n// k1\r\nwire c2; /* k2\r\n k3 */ wire c3; \"s1\"\r\nendmodule\r\n",
         {"c1", "c2", "c3"}, {"k1", "k2", "k3"}, {"s1"}, {}},
        {"a slash of a directive",
         "`timescale 1ns/1ps\nmodule c1; wire c2; // k1\nendmodule\n",
         {"c1", "c2"}, {"k1"}, {}, {}},
    };
    return texts;
}

// In the nested row A is defined while B and C are not: the inner elsif takes t1, the outer elsif
// and else are dropped because the ifdef was taken, and ifndef B takes t2.
inline const std::vector<HdlTrickyText>& HdlConditionalTexts() {
    static const std::vector<HdlTrickyText> texts = {
        {"nested ifdef, elsif and else",
         "`define A\nmodule m;\n`ifdef A\n `ifdef B\n  wire d1;\n `elsif A\n  wire t1;\n `else\n  wire d2;\n"
         " `endif\n`elsif C\n  wire d3;\n`else\n  wire d4;\n`endif\n`ifndef B\n  wire t2;\n`endif\nendmodule\n",
         {"t1", "t2"}, {}, {}, {"d1", "d2", "d3", "d4"}},
        {"a macro body over lines keeps its directives",
         "`define A\nmodule m;\n`ifdef A\n`define M \\\n  `else \\\n  `endif\n  wire t1;\n`else\n  wire d1;\n"
         "`endif\n  wire t2;\nendmodule\n",
         {"t1", "t2"}, {}, {}, {"d1"}},
        {"a comment hides a directive",
         "module m;\n// `ifdef A\n/* `else */\n  wire t1;\n`ifdef B /* `else */\n  wire d1;\n`endif\nendmodule\n",
         {"t1"}, {}, {}, {"d1"}},
        {"a conditional inside an expression",
         "`define A\nmodule m;\n  assign t1 = t2 `ifdef A & t3 `endif ; wire t4;\nendmodule\n",
         {"t1", "t2", "t3", "t4"}, {}, {}, {}},
    };
    return texts;
}

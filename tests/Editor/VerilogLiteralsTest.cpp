// Verilog literals in a real editor under the C-family lexer: the styles of the characters as
// they are drawn.
#include "Editor/VerilogLiterals.h"

#include "Editor/HighlightConfig.h"
#include "Editor/Sci.h"
#include "Editor/SciResources.h"
#include "common/ShownEditor.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

using SB = QsciScintillaBase;

std::unique_ptr<Sci> VerilogEditor() {
    auto ed = TestEditors::Shown(900, 400);
    ed->SetLexer(SciRes::LexerCFamily);
    HighlightConfig::SetupVerilogKeywords(ed.get());
    return ed;
}

// The styles of the whole text after it is drawn.
QByteArray DrawnStyles(Sci* ed, const QByteArray& text) {
    ed->SetTextBytes(text);
    ed->viewport()->repaint();
    QByteArray styles(text.size(), '\0');
    for (int i = 0; i < text.size(); ++i) styles[i] = char(ed->DF(SB::SCI_GETSTYLEAT, uintptr_t(i)));
    return styles;
}

// One letter per style, for readable tables.
std::string Letters(const QByteArray& styles) {
    std::string out;
    for (char c : styles) {
        switch (c) {
        case 0: out += ' '; break;
        case 1: out += 'b'; break;
        case 2: out += 'c'; break;
        case 4: out += 'n'; break;
        case 5: out += 'k'; break;
        case 6: out += 's'; break;
        case 10: out += 'o'; break;
        case 11: out += 'i'; break;
        case 16: out += 'd'; break;
        case 19: out += 't'; break;
        default: out += '#'; break;  // any other style: character, open string, suffix
        }
    }
    return out;
}

}  // namespace

// Every base, signed and unknown digits, underscores, a blank before the apostrophe, unsized
// literals and fills, casts and patterns, in a line and inside a multi-line `define.
TEST(VerilogLiterals, DrawnStylesOfLiterals) {
    auto ed = VerilogEditor();
    const struct {
        const char* text;
        const char* styles;
    } rows[] = {
        {"assign c = 32'd49_999_999;",
         "kkkkkk i o nnnnnnnnnnnnnno"},
        {"x = 8'b1010_1010 + 12'o7_7;",
         "i o nnnnnnnnnnnn o nnnnnnno"},
        {"x = 16'hDEAD_BEEF ^ 4'sb1_0;",
         "i o nnnnnnnnnnnnn o nnnnnnno"},
        {"x = 8'shF_F | 4'bx_z?1 | 8'hz_Z;",
         "i o nnnnnnn o nnnnnnnn o nnnnnno"},
        {"x = 8 'hFF + 'h1_F - 'sd5 * 'b1_0;",
         "i o n nnnn o nnnnn o nnnn o nnnnno"},
        {"x = 8'h FF;",
         "i o nnn nno"},
        {"x = 1_000 + 3.5e-2;",
         "i o nnnnn o nnnnnno"},
        {"r <= '0; q <= '1; z = 'x | 'z | 'X | 'Z;",
         "i oo nno i oo nno i o nn o nn o nn o nno"},
        {"y = int'(x) + '{a, b}; // '0 stays a comment",
         "i o iiiooio o ooio ioo ccccccccccccccccccccc"},
        {"wire [7:0] w = '0, v = 8'hFF; \"it's\" // x",
         "tttt onono i o nno i o nnnnno ssssss cccc"},
        {"`define CLR(r) \\\n  r <= '0; \\\n  r <= 32'd49_999_999\nassign x = '1;",
         " iiiiii iiioio     i oo nno     i oo nnnnnnnnnnnnnn kkkkkk i o nno"},
        {"`define ONES {8{1'b1}} \\\n  | 'h0_f /* a '1 */ | '0\nreg r;",
         " iiiiii iiii ononnnnoo     o nnnnn bbbbbbbbbb o nn ttt io"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(Letters(DrawnStyles(ed.get(), row.text)), row.styles);
    }
}

// A literal is drawn as a number of its length, and nothing around it changes: each line with
// literals is styled as the same line with every literal written as plain zeros and every cast
// or pattern apostrophe as an operator.
TEST(VerilogLiterals, LiteralsAreStyledAsPlainNumbersPropertyTest) {
    auto ed = VerilogEditor();
    std::mt19937 rng(73);
    const auto pick = [&rng](std::initializer_list<const char*> words) {
        return std::string(*(words.begin() + rng() % words.size()));
    };
    const QRegularExpression literal(QStringLiteral(R"((?<![\w'])(?:\d[\d_]*[ \t]*)?'[sS]?[bBoOdDhH][ \t]*[\da-fA-FxXzZ?_]+|(?<![\w'])'[01xXzZ](?!\w))"));
    for (int round = 0; round < 300; ++round) {
        std::string text;
        const int lines = 1 + int(rng() % 4);
        const bool define = rng() % 2;
        if (define) text += "`define M(a) \\\n";
        for (int l = 0; l < lines; ++l) {
            const int tokens = 2 + int(rng() % 8);
            for (int t = 0; t < tokens; ++t) {
                text += pick({"assign", "x", "r_q", "wire", "input", " ", "  ", "= ", "<= ", "+ ", "| ", "( ", ") ",
                              "; ", "8'hFF", "32'd49_999_999", "'0", "'1", "'x", "'z", "4'b1_0", "'hA_B", "12 'o7",
                              "'sd3", "int'(", "'{", "} ", "1_000", "42", "\"s\" ", "/* c */ ", "4'bx_z?1", "8'h FF", "4'b??", "8 'h F"});
                text += ' ';
            }
            if (rng() % 5 == 0) text += "// 'note";
            text += define && l + 1 < lines ? " \\\n" : "\n";
        }
        SCOPED_TRACE(text);
        QString plain = QString::fromStdString(text);
        for (auto it = literal.globalMatch(plain); it.hasNext();) {
            const auto m = it.next();
            for (qsizetype i = m.capturedStart(); i < m.capturedEnd(); ++i)
                if (plain[i] != u' ' && plain[i] != u'\t') plain[i] = u'0';
        }
        // Apostrophes left outside comments are casts and patterns.
        QString comment;
        for (qsizetype i = 0; i < plain.size(); ++i) {
            if (plain.mid(i, 2) == u"//") while (i < plain.size() && plain[i] != u'\n') ++i;
            else if (plain[i] == u'\'') plain[i] = u'+';
        }
        const QByteArray want = DrawnStyles(ed.get(), plain.toUtf8());
        ASSERT_EQ(Letters(DrawnStyles(ed.get(), QByteArray::fromStdString(text))), Letters(want));
    }
}

// What the restyling writes after a misread apostrophe is what the lexer writes for a line without
// one: generated lines of words, numbers, operators, strings and comments.
TEST(VerilogLiterals, RestyledTextMatchesTheLexerPropertyTest) {
    auto ed = VerilogEditor();
    std::mt19937 rng(74);
    const char* const pieces[] = {"assign", "always", "input", "reg", "logic", "begin", "end", "foo", "$display",
                                  "a_1", "x9", "12", "3.5e-3", "1_0", "0x1F", "(", ")", "[", "]", "{", "}",
                                  ";", ",", ".", "+", "-", "*", "<=", "==", "!", "~", "&", "|", "^", "?", ":",
                                  "@(", "#", "`", "\\", "\"str\"", "\"e\\\"q\"", "/* b */", "/* open", "// c",
                                  "\"open", " ", "\t", "中", "u", "L", "u8", "/", "++", "--", "[a/]", "e", "_"};
    for (int round = 0; round < 400; ++round) {
        std::string line = "x ";
        const int n = 1 + int(rng() % 10);
        for (int k = 0; k < n; ++k) {
            line += pieces[rng() % std::size(pieces)];
            if (rng() % 2) line += ' ';
        }
        line += "\n";
        SCOPED_TRACE(line);
        const QByteArray bytes = QByteArray::fromStdString(line);
        // A number's underscore is no suffix in Verilog: that much of the lexer is mended anyway.
        const QByteArray lexer =
            DrawnStyles(ed.get(), bytes + "y;\n").left(bytes.size()).replace(char(VerilogLiterals::kUserLiteral), '\x04');
        QByteArray ours(bytes.size(), '\0');
        VerilogLiterals::StyleFrom(bytes, ours, 0, &HighlightConfig::VerilogWordStyle);
        ASSERT_EQ(Letters(ours), Letters(lexer));
    }
}

// A C or C++ document keeps the lexer's character literals.
TEST(VerilogLiterals, OnlyVerilogIsRestyled) {
    auto ed = TestEditors::Shown();
    HighlightConfig::SetupCKeywords(ed.get(), true);
    const QByteArray styles = DrawnStyles(ed.get(), "char c = '0';\n");
    EXPECT_EQ(styles[9], char(VerilogLiterals::kCharacter));
}

// A paint of only some lines restyles those: the empty last line alone, and a middle line alone,
// whose literal is then drawn as a number.
TEST(VerilogLiterals, APaintOfSomeLinesRestylesThem) {
    auto ed = VerilogEditor();
    const QByteArray text = "module m;\n  wire [3:0] a = 4'h3;\n  wire b = 1'b0;\nendmodule\n";
    ed->SetTextBytes(text);
    EXPECT_FALSE(ed->StyleVerilogLines(4, 4));  // the empty line after the last line end
    const int line = 2;
    const int at = int(ed->DF(SB::SCI_POSITIONFROMLINE, uintptr_t(line))) + int(QByteArray("  wire b = 1").size());
    const int height = int(ed->DF(SB::SCI_TEXTHEIGHT, 0));
    ed->viewport()->repaint(QRect(0, line * height, ed->viewport()->width(), height));
    EXPECT_EQ(ed->DF(SB::SCI_GETSTYLEAT, uintptr_t(at)), 4) << "the apostrophe of 1'b0 is part of a number";
}

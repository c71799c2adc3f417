/*
 * Runs the VHDL and JSON highlighters on a shown editor and compares the style stored at each byte
 * with a string of expected digits. The fixture makes a new editor per test; StyleDigits sets the
 * text, calls the highlighter and reads the styles back relative to the language's first style, so
 * one table form serves both languages. Further tests read colours back after InitStyles and call
 * Classify with no editor at all.
 */
#include "Editor/JsonHighlighter.h"
#include "Editor/Sci.h"
#include "common/ShownEditor.h"
#include "Editor/VhdlHighlighter.h"
#include "Base/ColorTheme.h"

#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

class StyledEditor : public ::testing::Test {
protected:
    void SetUp() override {
        sci = TestEditors::Shown(600, 300);
    }

    // Styles the text and reads back one digit per byte: the style minus base.
    std::string StyleDigits(const char* utf8, const std::function<void(Sci*)>& highlight, int base) {
        sci->SetText(QString::fromUtf8(utf8));
        highlight(sci.get());
        std::string s;
        // Positions are UTF-8 bytes, not characters, so a three-byte Chinese character gives three
        // digits and an emoji four.
        for (int p = 0; p < sci->TextLength(); ++p) {
            const int st = int(sci->DF(Sci::SCI_GETSTYLEAT, uintptr_t(p))) - base;
            // A style outside base to base + 9 becomes '?', so a style of another language fails
            // the comparison visibly.
            s += st >= 0 && st <= 9 ? char('0' + st) : '?';
        }
        return s;
    }

    std::unique_ptr<Sci> sci;
};

struct Row {
    const char* text;
    const char* styles;
};

}  // namespace

// VHDL digits: 0 default, 1 comment, 2 number, 3 string, 4 keyword, 5 port mode, 6 type, 7 built-in,
// 8 operator.
TEST_F(StyledEditor, VhdlStylesEveryByte) {
    // The digit strings are split at token borders and joined by the compiler. In "a'range range"
    // the first eight bytes stay 0, because a name after a tick is an attribute, while the same
    // word alone is a type (66666). An unclosed string ends at the line break: "s := \"ab" gives
    // 333 for its last three bytes and the next line starts afresh with 444.
    const Row rows[] = {
        {"if clk'event", "440000000000"},
        {"a'range range", "0000000066666"},
        {"x <= '0';", "00000" "333" "0"},
        {"x\"FF\" B\"1010\"", "33333" "0" "3333333"},
        {"16#FF# 2#1010_1010#e3", "222222" "0" "22222222222222"},
        {"10ns .5 1.0e-3", "2200" "0" "22" "0" "222222"},
        {"ENTITY Entity", "444444" "0" "444444"},
        {"\"a--b\" -- c", "333333" "0" "1111"},
        {"\"a\"\"b\" x", "333333" "00"},
        {"s := \"ab\nend", "00000" "333" "0" "444"},
        {"\xE4\xB8\xAD in", "000" "0" "55"},
        {"\xF0\x9F\x98\x80 in", "0000" "0" "55"},  // a surrogate pair
        {"rising_edge and signal", "77777777777" "0" "888" "0" "666666"},
        {"my_sig2 end_x", "0000000" "0" "00000"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(StyleDigits(r.text, VhdlHighlighter::Highlight, VhdlHighlighter::kDefault), r.styles);
    }
}

// JSON digits: 0 default, 1 string, 2 key, 3 number, 4 literal, 5 brace, 6 colon/comma, 7 web address.
TEST_F(StyledEditor, JsonStylesEveryByte) {
    // A string is a key only if a colon follows it, blanks allowed: "a" : gives 222, but "12:30"
    // stays 1 since its colon is inside the quotes. A web address gets 7 only outside strings.
    // Unlike in VHDL, a line break does not end a string, so "a, break, b" is 11111.
    const Row rows[] = {
        {"{\"url\": \"http://a.b\"}", "5" "22222" "6" "0" "111111111111" "5"},
        {"x http://a.b/c y", "00" "777777777777" "00"},
        {"{\"t\": \"12:30\"}", "5" "222" "6" "0" "1111111" "5"},
        {"\"a\" : [1, -1.5e3]", "222" "0" "6" "0" "5" "3" "6" "0" "333333" "5"},
        {"[true,false,null]", "5" "4444" "6" "44444" "6" "4444" "5"},
        {"{\"\xE9\x94\xAE\": 1}", "5" "22222" "6" "0" "3" "5"},
        {"{\"\xF0\x9F\x98\x80\": 1}", "5" "222222" "6" "0" "3" "5"},
        {"[\"a\nb\", 2]", "5" "11111" "6" "0" "3" "5"},
        {"\"\xE4\xB8\xAD\" x: 7", "11111" "0" "0" "6" "0" "3"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(StyleDigits(r.text, JsonHighlighter::Highlight, JsonHighlighter::kDefault), r.styles);
    }
}

TEST_F(StyledEditor, EmptyDocumentIsLeftAlone) {
    sci->SetText("");
    VhdlHighlighter::Highlight(sci.get());
    JsonHighlighter::Highlight(sci.get());
    EXPECT_EQ(sci->TextLength(), 0);
    EXPECT_TRUE(VhdlHighlighter::Styles(QString()).isEmpty());
}

TEST_F(StyledEditor, JsonPaletteFollowsBackgroundBrightness) {
    auto fore = [&](int style) { return Sci::FromColorref(sci->DF(Sci::SCI_STYLEGETFORE, uintptr_t(style))); };
    // The same editor is initialised twice, dark and then light, so the second call must overwrite
    // the colours of the first.
    JsonHighlighter::InitStyles(sci.get(), QColor(30, 30, 30));
    EXPECT_EQ(fore(JsonHighlighter::kString), QColor(206, 145, 120));
    EXPECT_EQ(fore(JsonHighlighter::kKey), QColor(156, 220, 254));
    JsonHighlighter::InitStyles(sci.get(), QColor(250, 250, 250));
    EXPECT_EQ(fore(JsonHighlighter::kString), QColor(163, 21, 21));
    EXPECT_EQ(fore(JsonHighlighter::kBrace), QColor(150, 100, 0));
    EXPECT_EQ(Sci::FromColorref(sci->DF(Sci::SCI_STYLEGETBACK, uintptr_t(JsonHighlighter::kUrl))),
              QColor(250, 250, 250));
}

TEST_F(StyledEditor, VhdlStylesTakeTheThemeColours) {
    const auto& t = Theme::ColorTheme::Current();
    VhdlHighlighter::InitStyles(sci.get(), QColor(1, 2, 3));
    auto fore = [&](int style) { return Sci::FromColorref(sci->DF(Sci::SCI_STYLEGETFORE, uintptr_t(style))); };
    EXPECT_EQ(fore(VhdlHighlighter::kKeyword), t.VerilogKeyword);
    // Strings and operators borrow theme colours named for other word classes; a change to those
    // in the theme recolours VHDL too.
    EXPECT_EQ(fore(VhdlHighlighter::kString), t.VerilogKeywordType);
    EXPECT_EQ(fore(VhdlHighlighter::kOperator), t.VerilogKeywordPrim);
    EXPECT_EQ(Sci::FromColorref(sci->DF(Sci::SCI_STYLEGETBACK, uintptr_t(VhdlHighlighter::kDefault))), QColor(1, 2, 3));
}

TEST(VhdlClassify, WordClassesIgnoreCase) {
    EXPECT_EQ(VhdlHighlighter::Classify("PROCESS"), VhdlHighlighter::kKeyword);
    EXPECT_EQ(VhdlHighlighter::Classify("Buffer"), VhdlHighlighter::kPortMode);
    EXPECT_EQ(VhdlHighlighter::Classify("std_logic_vector"), VhdlHighlighter::kType);
    EXPECT_EQ(VhdlHighlighter::Classify("now"), VhdlHighlighter::kBuiltin);
    EXPECT_EQ(VhdlHighlighter::Classify("XNOR"), VhdlHighlighter::kOperator);
    // A word in none of the classes gives plain 0.
    EXPECT_EQ(VhdlHighlighter::Classify("clk"), 0);
    EXPECT_TRUE(VhdlHighlighter::IsHex('f') && VhdlHighlighter::IsHex('F') && VhdlHighlighter::IsHex('9'));
    EXPECT_FALSE(VhdlHighlighter::IsHex('g'));
}

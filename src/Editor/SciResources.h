#pragma once

#include <cstddef>

// The one program-wide allocation of the editing component's numbered resources. Every part that
// colours, marks or shades editor text takes its numbers from here; no part uses a number that
// another one owns. The table at the end is checked for overlaps when the program is compiled.
namespace SciRes {

// ---- lexers (the component's numbers)
inline constexpr int LexerContainer = 0;  // VHDL, JSON, constraint text, output and report tabs
inline constexpr int LexerPython = 2;
inline constexpr int LexerCFamily = 3;    // Verilog and SystemVerilog, C and C++

// ---- keyword sets of the C-family lexer (Verilog uses 0, 1, 3; 2 and 4 stay empty)
inline constexpr int KeywordsPrimary = 0;
inline constexpr int KeywordsSecondary = 1;
inline constexpr int KeywordsDocComment = 2;
inline constexpr int KeywordsGlobalClass = 3;
inline constexpr int KeywordsPreprocessor = 4;

// ---- styles
inline constexpr int StyleLast = 127;        // styles 0..127 all take the base colours
inline constexpr int StyleDefault = 32;
inline constexpr int StyleLineNumber = 33;

// C-family lexer roles (the component's style meanings).
inline constexpr int CComment = 1;
inline constexpr int CCommentLine = 2;
inline constexpr int CCommentDoc = 3;
inline constexpr int CNumber = 4;
inline constexpr int CWord = 5;              // keyword set 0
inline constexpr int CString = 6;
inline constexpr int CCharacter = 7;
inline constexpr int CPreprocessor = 9;
inline constexpr int COperator = 10;
inline constexpr int CIdentifier = 11;
inline constexpr int CWord2 = 16;            // keyword set 1
inline constexpr int CGlobalClass = 19;      // keyword set 3

// Python lexer roles.
inline constexpr int PyDefault = 0;
inline constexpr int PyComment = 1;
inline constexpr int PyNumber = 2;
inline constexpr int PyString = 3;
inline constexpr int PyCharacter = 4;
inline constexpr int PyWord = 5;
inline constexpr int PyTriple = 6;
inline constexpr int PyTripleDouble = 7;
inline constexpr int PyClassName = 8;
inline constexpr int PyDefName = 9;
inline constexpr int PyOperator = 10;
inline constexpr int PyWord2 = 14;           // keyword set 1
inline constexpr int PyDecorator = 15;
inline constexpr int PyLast = 15;

// Output-pane report colouring (container lexer).
inline constexpr int StyleLintFirst = 22;
inline constexpr int StyleLintLast = 25;
inline constexpr int StyleDeviceCheckFirst = 26;
inline constexpr int StyleDeviceCheckLast = 29;
inline constexpr int StyleLintMoreFirst = 30;
inline constexpr int StyleLintMoreLast = 31;
inline constexpr int StyleLintExtraFirst = 40;
inline constexpr int StyleLintExtraLast = 42;

// Container style ranges.
inline constexpr int StyleXdcBase = 64;      // constraint text: engine style code + 64
inline constexpr int StyleXdcLast = 74;
inline constexpr int StyleXdcComment = 65;   // also takes the comment font
inline constexpr int StyleJsonFirst = 76;
inline constexpr int StyleJsonLast = 83;
inline constexpr int StyleVhdlFirst = 84;
inline constexpr int StyleVhdlLast = 92;

// ---- indicators
inline constexpr int IndicDiffA = 0;             // difference ranges
inline constexpr int IndicDiffB = 1;
inline constexpr int IndicSignal = 2;            // tracked-signal occurrences
inline constexpr int IndicPairMatched = 3;       // begin/end pair
inline constexpr int IndicPairUnmatched = 4;
inline constexpr int IndicRadixFirst = 5;        // calculator radix display in the output pane
inline constexpr int IndicRadixLast = 11;
inline constexpr int IndicJumpTarget = 12;       // defined when the editor is created
inline constexpr int IndicPreprocDead = 13;      // inactive conditional-compilation lines
inline constexpr int IndicPreprocDirective = 14; // directive words

// ---- markers
inline constexpr int MarkerDiffChanged = 10;     // "!"
inline constexpr int MarkerDiffRemoved = 11;     // "-"
inline constexpr int MarkerDiffAdded = 12;       // "+"
inline constexpr int MarkerDiffLine = 13;        // difference line background
inline constexpr int MarkerGoTo = 14;            // target-line background on the left editor

// ---- margins
inline constexpr int MarginLineNumbers = 0;
inline constexpr int MarginDiff = 1;
inline constexpr unsigned MarginDiffMask =
    (1u << MarkerDiffChanged) | (1u << MarkerDiffRemoved) | (1u << MarkerDiffAdded);
static_assert(MarginDiffMask == 0x1C00);

// ---- the allocation table
enum class Space { Lexer, Style, CFamilyStyle, PythonStyle, Indicator, Marker, Margin };

struct Slot {
    Space space;
    int first;
    int last;
    const char* owner;
};

inline constexpr Slot kAllocation[] = {
    {Space::Lexer, LexerContainer, LexerContainer, "container"},
    {Space::Lexer, LexerPython, LexerPython, "Python"},
    {Space::Lexer, LexerCFamily, LexerCFamily, "C family"},

    {Space::CFamilyStyle, CComment, CCharacter, "C-family comments, numbers, words, strings"},
    {Space::CFamilyStyle, CPreprocessor, CIdentifier, "C-family preprocessor, operators, identifiers"},
    {Space::CFamilyStyle, CWord2, CWord2, "C-family keyword set 1"},
    {Space::CFamilyStyle, CGlobalClass, CGlobalClass, "C-family keyword set 3"},
    {Space::PythonStyle, PyDefault, PyLast, "Python roles"},

    {Space::Style, StyleLintFirst, StyleLintLast, "lint report"},
    {Space::Style, StyleDeviceCheckFirst, StyleDeviceCheckLast, "device-check report"},
    {Space::Style, StyleLintMoreFirst, StyleLintMoreLast, "lint report"},
    {Space::Style, StyleDefault, StyleDefault, "default style"},
    {Space::Style, StyleLineNumber, StyleLineNumber, "line numbers"},
    {Space::Style, StyleLintExtraFirst, StyleLintExtraLast, "lint report"},
    {Space::Style, StyleXdcBase, StyleXdcLast, "constraint text"},
    {Space::Style, StyleJsonFirst, StyleJsonLast, "JSON"},
    {Space::Style, StyleVhdlFirst, StyleVhdlLast, "VHDL"},

    {Space::Indicator, IndicDiffA, IndicDiffB, "difference ranges"},
    {Space::Indicator, IndicSignal, IndicSignal, "tracked signal"},
    {Space::Indicator, IndicPairMatched, IndicPairUnmatched, "begin/end matching"},
    {Space::Indicator, IndicRadixFirst, IndicRadixLast, "calculator radix display"},
    {Space::Indicator, IndicJumpTarget, IndicJumpTarget, "jump target"},
    {Space::Indicator, IndicPreprocDead, IndicPreprocDirective, "preprocessor shading"},

    {Space::Marker, MarkerDiffChanged, MarkerDiffAdded, "difference marks"},
    {Space::Marker, MarkerDiffLine, MarkerDiffLine, "difference line"},
    {Space::Marker, MarkerGoTo, MarkerGoTo, "go-to target line"},

    {Space::Margin, MarginLineNumbers, MarginLineNumbers, "line numbers"},
    {Space::Margin, MarginDiff, MarginDiff, "difference marks"},
};

// Two spaces compete for numbers when they are the same, or when a lexer's own style meanings
// meet the program's style ranges (both are painted through the same style numbers). The two
// lexers' roles never meet: an editor runs one lexer at a time.
constexpr bool Competes(Space a, Space b) {
    if (a == b) return true;
    const auto lexerStyle = [](Space s) { return s == Space::CFamilyStyle || s == Space::PythonStyle; };
    return (a == Space::Style && lexerStyle(b)) || (b == Space::Style && lexerStyle(a));
}

template <std::size_t N>
constexpr bool NoOverlap(const Slot (&table)[N]) {
    for (std::size_t i = 0; i < N; ++i) {
        if (table[i].first > table[i].last) return false;
        for (std::size_t j = i + 1; j < N; ++j) {
            if (!Competes(table[i].space, table[j].space)) continue;
            if (table[i].first <= table[j].last && table[j].first <= table[i].last) return false;
        }
    }
    return true;
}

static_assert(NoOverlap(kAllocation), "two owners share an editor resource number");
static_assert(StyleVhdlLast <= StyleLast && IndicPreprocDirective <= 14);

}  // namespace SciRes

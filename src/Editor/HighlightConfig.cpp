/*
 * Gives Scintilla editors their keyword lists, style colours, indicators and difference markers.
 * ApplyDarkTheme and ApplyLightTheme recolour the editors handed to the constructor through
 * ConfigureTheme and then ApplyCommentFont, while ApplyEditorTheme prepares the one editor it is
 * passed. Both ways take their colours from CurrentScheme, which asks the host whether the scheme
 * is dark, so that choice is not stored here. Flat colours over the whole style range come first
 * and role colours after, since the later setting of a style wins.
 */
#include "Editor/HighlightConfig.h"

#include "Editor/JsonHighlighter.h"
#include "Editor/PreprocShading.h"
#include "Editor/Sci.h"
#include "Editor/SciResources.h"
#include "Editor/VhdlHighlighter.h"
#include "Editor/XdcHighlighter.h"
#include "Base/ColorTheme.h"

#include <QSet>

#include <array>
#include <iterator>
#include <utility>

using namespace SciRes;
using Theme::ColorTheme;

namespace {

// The Verilog lists feed both the lexer and VerilogWordStyle, so a word added here changes both.
// Words are parted by exactly one space, because VerilogWordStyle splits on it and a double space
// would put an empty word in its set.
const char* const kVerilogWords0 =
    "module endmodule begin end if else for while case endcase casex casez default repeat forever always initial "
    "posedge negedge or generate endgenerate function endfunction task endtask specify endspecify assign "
    "always_ff always_comb always_latch enum struct union typedef class endclass virtual interface endinterface "
    "modport package endpackage and nand nor xor xnor not buf bufif0 bufif1 notif0 notif1";
const char* const kVerilogWords1 = "input output inout";
const char* const kVerilogWords3 =
    "wire reg logic integer real time signed unsigned supply0 supply1 tri tri0 tri1 triand trior trireg wand wor "
    "parameter localparam defparam genvar";

const char* const kCWords0 =
    "int char float double void long short unsigned signed struct union enum typedef const volatile static extern "
    "auto register if else for while do switch case break continue return goto sizeof default";
const char* const kCWords1 = "include define ifdef ifndef endif pragma";
// Used as the secondary set beside kCWords0, so it holds what C++ adds, plus the directive names
// that kCWords1 supplies for C.
const char* const kCppWords1 =
    "class namespace template typename virtual public private protected new delete this friend operator override "
    "final bool true false nullptr using catch throw try include define ifdef ifndef endif pragma";

const char* const kPythonWords0 =
    "False None True and as assert async await break class continue def del elif else except finally for from "
    "global if import in is lambda nonlocal not or pass raise return try while with yield";
const char* const kPythonWords1 =
    "print range len int str float list dict set tuple bool type self super open file input raw_input enumerate zip "
    "map filter sorted reversed abs all any bin chr dir divmod eval exec format getattr hasattr hash hex id "
    "isinstance issubclass iter max min next oct ord pow repr round slice sum vars IOError ValueError TypeError "
    "KeyError Exception StopIteration object property staticmethod classmethod";

const QColor kWhite(255, 255, 255);
const QColor kBlack(0, 0, 0);
const QColor kLightLineNumberBg(240, 240, 240);
const QColor kLightComment(0, 180, 0);

void SetKeywords(Sci* editor, int set, const char* words) {
    editor->SendMessage(Sci::SCI_SETKEYWORDS, uintptr_t(set), words);
}

void SetItalic(Sci* editor, int style, bool italic) { editor->DF(Sci::SCI_STYLESETITALIC, uintptr_t(style), italic); }

void Recolour(Sci* editor) {
    // The range 0 to -1 runs the lexer over the whole document, so the cost grows with its length.
    // update() only queues a paint; repaint() shows the new colours at once and is kept for an
    // editor that is created and visible.
    editor->DF(Sci::SCI_COLOURISE, 0, -1);
    editor->viewport()->update();
    if (editor->IsHandleCreated() && editor->isVisible()) editor->viewport()->repaint();
}

}  // namespace

HighlightConfig::HighlightConfig(std::vector<Sci*> editors, Host host)
    : m_editors(std::move(editors)), m_host(std::move(host)) {}

// ---- keyword sets

void HighlightConfig::SetupVerilogKeywords(Sci* editor) {
    if (!editor) return;
    SetKeywords(editor, KeywordsPrimary, kVerilogWords0);
    SetKeywords(editor, KeywordsSecondary, kVerilogWords1);
    SetKeywords(editor, KeywordsDocComment, "");
    SetKeywords(editor, KeywordsGlobalClass, kVerilogWords3);
    SetKeywords(editor, KeywordsPreprocessor, "");
    editor->SetVerilogLiterals(&VerilogWordStyle);
}

int HighlightConfig::VerilogWordStyle(QByteArrayView word) {
    // Built on the first call and shared afterwards. Index 2 holds kVerilogWords3, the
    // global-class set.
    static const auto sets = [] {
        std::array<QSet<QByteArray>, 3> s;
        const char* const lists[] = {kVerilogWords0, kVerilogWords1, kVerilogWords3};
        for (int i = 0; i < 3; ++i)
            for (const QByteArray& w : QByteArray(lists[i]).split(' ')) s[i].insert(w);
        return s;
    }();
    const QByteArray w = word.toByteArray();
    // The first set that holds the word wins and case counts: module gives CWord, input CWord2,
    // wire CGlobalClass, and Wire falls through to CIdentifier.
    if (sets[0].contains(w)) return CWord;
    if (sets[1].contains(w)) return CWord2;
    if (sets[2].contains(w)) return CGlobalClass;
    return CIdentifier;
}

void HighlightConfig::SetupCKeywords(Sci* editor, bool cpp) {
    if (!editor) return;
    // The lexer goes first, because Scintilla hands keyword lists to the lexer in force at that
    // moment.
    editor->SetLexer(LexerCFamily);
    SetKeywords(editor, KeywordsPrimary, kCWords0);
    SetKeywords(editor, KeywordsSecondary, cpp ? kCppWords1 : kCWords1);
}

void HighlightConfig::SetupPythonKeywords(Sci* editor, bool dark, bool commentItalic) {
    if (!editor) return;
    editor->SetLexer(LexerPython);
    SetKeywords(editor, 0, kPythonWords0);
    SetKeywords(editor, 1, kPythonWords1);
    struct Role {
        int style;
        QColor colour;
    };
    const QColor str(206, 145, 120);
    const Role roles[] = {
        {PyDefault, QColor(220, 220, 220)}, {PyComment, dark ? QColor(0, 255, 0) : kLightComment},
        {PyNumber, QColor(181, 206, 168)},  {PyString, str},
        {PyCharacter, str},                 {PyTriple, str},
        {PyTripleDouble, str},              {PyWord, QColor(255, 102, 0)},
        {PyClassName, QColor(78, 201, 176)}, {PyDefName, QColor(220, 220, 170)},
        {PyOperator, QColor(180, 180, 180)}, {PyWord2, QColor(86, 156, 214)},
        {PyDecorator, QColor(197, 134, 192)},
    };
    for (const Role& r : roles) editor->SetStyleFore(r.style, r.colour);
    SetItalic(editor, PyComment, commentItalic);
}

void HighlightConfig::SetupPythonKeywords(Sci* editor) { SetupPythonKeywords(editor, Dark(), Italic()); }

void HighlightConfig::DefineDiffMarkers(Sci* editor) {
    if (!editor) return;
    const QColor fore(255, 255, 0), back(50, 50, 50);
    const std::pair<int, char> marks[] = {{MarkerDiffChanged, '!'}, {MarkerDiffRemoved, '-'}, {MarkerDiffAdded, '+'}};
    for (const auto& [marker, ch] : marks) {
        // SC_MARK_CHARACTER is an offset: adding a character code makes the marker draw that
        // character, so '!' (33) gives 10033.
        editor->Markers(marker).SetSymbol(Sci::SC_MARK_CHARACTER + ch);
        editor->Markers(marker).SetForeColor(fore);
        editor->Markers(marker).SetBackColor(back);
    }
    editor->Markers(MarkerDiffLine).SetSymbol(Sci::SC_MARK_BACKGROUND);
    editor->Markers(MarkerDiffLine).SetBackColor(QColor(60, 60, 0));
    // Width 0 keeps the margin hidden until something widens it; its type and mask are ready by
    // then.
    editor->Margins(MarginDiff).SetWidth(0);
    editor->Margins(MarginDiff).SetType(Sci::SC_MARGIN_SYMBOL);
    editor->Margins(MarginDiff).SetMask(MarginDiffMask);
}

// ---- schemes

HighlightConfig::Scheme HighlightConfig::CurrentScheme() const {
    const ColorTheme& t = ColorTheme::Current();
    // Both initialisers fill Scheme by position, so a new or moved field must be changed in each.
    // The dark selection is drawn translucent at alpha 180 of 255, the light one opaque.
    if (Dark())
        return {true,          t.VerilogComment, t.VerilogNumber, t.VerilogKeyword, t.VerilogKeywordDir,
                t.VerilogKeywordType, t.CaretLineBg, t.SelectionBg, t.SelectionFg, t.LineNumFg, 180};
    const QColor purple(175, 0, 219);
    return {false,  kLightComment,       QColor(9, 134, 88),   purple, purple, purple, QColor(232, 242, 255),
            QColor(55, 75, 105), QColor(212, 212, 212), QColor(200, 200, 200), Sci::SC_ALPHA_NOALPHA};
}

// The C-family roles, whatever lexer the editor runs.
void HighlightConfig::ColourRoles(Sci* editor, const Scheme& s, const QColor& fg) {
    // Several roles share one scheme colour: strings and characters take the type colour,
    // preprocessor lines the keyword colour. Only foregrounds are set, so the background given
    // before stays.
    const std::pair<int, QColor> roles[] = {
        {CComment, s.comment}, {CCommentLine, s.comment}, {CCommentDoc, s.comment}, {CNumber, s.number},
        {CWord, s.keyword},    {CString, s.type},         {CCharacter, s.type},     {CPreprocessor, s.keyword},
        {COperator, fg},       {CIdentifier, fg},         {CWord2, s.direction},    {CGlobalClass, s.type},
    };
    for (const auto& [style, colour] : roles) editor->SetStyleFore(style, colour);
}

// INDIC_TEXTFORE recolours the text itself over its lexer style, so dead branches and directives
// change colour without their styles being rewritten. These two stand apart from DefineIndicators
// because ApplyEditorTheme sets them alone.
void HighlightConfig::DefinePreprocIndicators(Sci* editor) {
    const ColorTheme& t = ColorTheme::Current();
    editor->Indicators(IndicPreprocDead).SetStyle(Sci::INDIC_TEXTFORE);
    editor->Indicators(IndicPreprocDead).SetForeColor(t.PreprocDeadClr);
    editor->Indicators(IndicPreprocDirective).SetStyle(Sci::INDIC_TEXTFORE);
    editor->Indicators(IndicPreprocDirective).SetForeColor(t.PreprocColor);
}

void HighlightConfig::DefineIndicators(Sci* editor) {
    const ColorTheme& t = ColorTheme::Current();
    struct Box {
        int indicator, alpha;
        QColor fore;
    };
    // Alpha sets how strongly a box is filled over the text, from 0 for clear to 255 for solid:
    // unmatched pairs at 170 stand out most, differences at 60 least.
    const Box boxes[] = {
        {IndicDiffA, 60, QColor(255, 255, 0)},  {IndicDiffB, 60, QColor(255, 255, 0)},
        {IndicSignal, 120, t.SignalHighlight},  {IndicPairMatched, 100, t.MatchHighlight},
        {IndicPairUnmatched, 170, QColor(255, 40, 40)},
    };
    for (const Box& b : boxes) {
        editor->Indicators(b.indicator).SetStyle(Sci::INDIC_STRAIGHTBOX);
        editor->Indicators(b.indicator).SetAlpha(b.alpha);
        editor->Indicators(b.indicator).SetForeColor(b.fore);
    }
    const QColor radix[] = {QColor(140, 140, 140), QColor(100, 220, 120), QColor(120, 200, 255), QColor(255, 180, 100),
                            QColor(220, 200, 140), QColor(240, 240, 240), QColor(120, 220, 220)};
    // The table is indexed by i - IndicRadixFirst, so it needs one colour per indicator number;
    // the build stops if the range and the table drift apart.
    static_assert(std::size(radix) == IndicRadixLast - IndicRadixFirst + 1);
    for (int i = IndicRadixFirst; i <= IndicRadixLast; ++i) {
        editor->Indicators(i).SetStyle(Sci::INDIC_TEXTFORE);
        editor->Indicators(i).SetForeColor(radix[i - IndicRadixFirst]);
    }
    DefinePreprocIndicators(editor);
}

void HighlightConfig::ApplyDarkTheme() {
    // The host is told first, because ConfigureTheme and ApplyCommentFont read the choice back
    // through Dark().
    if (m_host.SetDark) m_host.SetDark(true);
    const ColorTheme& t = ColorTheme::Current();
    ConfigureTheme(t.EditorBg, t.EditorFg, t.CaretColor, t.EffectiveLineNumBg());
    // Must follow ConfigureTheme, whose flat pass would overwrite the comment colours set here.
    ApplyCommentFont();
}

void HighlightConfig::ApplyLightTheme() {
    if (m_host.SetDark) m_host.SetDark(false);
    ConfigureTheme(kWhite, kBlack, kBlack, kLightLineNumberBg);
    ApplyCommentFont();
}

// The whole theme is applied again because the C-family comment italics are set inside
// ConfigureTheme, which reads the host's current choice.
void HighlightConfig::ApplyCommentItalic() {
    if (Dark())
        ApplyDarkTheme();
    else
        ApplyLightTheme();
}

void HighlightConfig::ConfigureTheme(const QColor& bg, const QColor& fg, const QColor& caret,
                                     const QColor& lineNumberBg) {
    const Scheme s = CurrentScheme();
    const bool italic = Italic();
    for (Sci* ed : m_editors) {
        if (!ed) continue;
        // The flat pass covers style numbers whatever lexer uses them, so a style that no role
        // claims still gets the theme's colours. The line-number style is left out, as its own
        // pair of colours is set at the end of the loop. Fonts and sizes are not touched.
        for (int style = 0; style <= StyleLast; ++style) {
            if (style == StyleLineNumber) continue;
            ed->SetStyleBack(style, bg);
            ed->SetStyleFore(style, fg);
        }
        ColourRoles(ed, s, fg);
        for (int style : {CComment, CCommentLine, CCommentDoc}) SetItalic(ed, style, italic);

        ed->DF(Sci::SCI_SETCARETFORE, uintptr_t(Sci::ToColorref(caret)));
        ed->SetCaretLineBackColor(s.caretLine);
        ed->SetSelectionBackColor(s.selectionBg);
        ed->SetSelectionForeColor(s.selectionFg);
        ed->DF(Sci::SCI_SETSELALPHA, uintptr_t(s.selectionAlpha));
        ed->ApplyScrollBarTheme(s.dark);

        // Margin 0 takes the line-number style's background.
        ed->SetStyleBack(StyleLineNumber, lineNumberBg);
        ed->SetStyleFore(StyleLineNumber, s.lineNumberFg);
    }
    // The XDC and VHDL styles need passes after the flat one, which would otherwise wipe their
    // colours. Recolour can paint at once, so it waits until the styles are complete.
    for (Sci* ed : m_editors)
        if (ed) XdcHighlighter::InitStyles(ed, bg);
    for (Sci* ed : m_editors)
        if (ed) VhdlHighlighter::InitStyles(ed, bg);
    for (Sci* ed : m_editors)
        if (ed) Recolour(ed);
    for (Sci* ed : m_editors)
        if (ed) DefineIndicators(ed);
}

void HighlightConfig::ApplyEditorTheme(Sci* editor) {
    if (!editor) return;
    const Scheme s = CurrentScheme();
    const ColorTheme& t = ColorTheme::Current();
    const QColor bg = s.dark ? t.EditorBg : kWhite;
    const QColor fg = s.dark ? t.EditorFg : kBlack;

    // StyleClearAll copies the default style, font and size included, to the other styles, so the
    // default must be right before it and the individual colours can only follow it.
    editor->SetStyleBack(StyleDefault, bg);
    editor->SetStyleFore(StyleDefault, fg);
    editor->StyleClearAll();
    for (int style = 0; style <= StyleLast; ++style) {
        editor->SetStyleBack(style, bg);
        editor->SetStyleFore(style, fg);
    }
    ColourRoles(editor, s, fg);
    // The loop above also painted the line-number style, so its own colours are put back here.
    editor->SetStyleBack(StyleLineNumber, s.dark ? t.EffectiveLineNumBg() : kLightLineNumberBg);
    editor->SetStyleFore(StyleLineNumber, s.lineNumberFg);
    editor->DF(Sci::SCI_COLOURISE, 0, -1);

    editor->SetCaretLineVisible(true);
    editor->SetCaretLineBackColor(s.caretLine);
    editor->SetSelectionBackColor(s.selectionBg);
    editor->SetSelectionForeColor(s.selectionFg);
    editor->DF(Sci::SCI_SETSELALPHA, uintptr_t(s.selectionAlpha));
    editor->ApplyScrollBarTheme(s.dark);
    DefinePreprocIndicators(editor);

    if (editor->TextLength() > 0 && editor->Lexer() == LexerCFamily) RefreshPreproc(editor);
}

void HighlightConfig::ApplyCommentFont() {
    // The first editor's default size is used for all, so the panes stay equal; with no first
    // editor nothing is changed.
    if (m_editors.empty() || !m_editors.front()) return;
    const int size = int(m_editors.front()->DF(Sci::SCI_STYLEGETSIZE, StyleDefault));
    const QColor colour = Dark() ? ColorTheme::Current().VerilogComment : kLightComment;
    const QString font = m_host.CommentFont ? m_host.CommentFont() : QString();
    for (Sci* ed : m_editors) {
        if (!ed) continue;
        for (int style : {CComment, CCommentLine, CCommentDoc, StyleXdcComment}) {
            if (!font.isEmpty()) ed->SetStyleFont(style, font);
            ed->DF(Sci::SCI_STYLESETSIZE, uintptr_t(style), size);
            ed->SetStyleFore(style, colour);
        }
        ed->DF(Sci::SCI_COLOURISE, 0, -1);
    }
}

void HighlightConfig::SetupJsonStyling(Sci* editor) {
    if (!editor) return;
    // With the container lexer Scintilla styles nothing by itself, so the styles that Highlight
    // writes are not overwritten.
    editor->SetLexer(LexerContainer);
    // InitStyles picks its palette from the lightness of this colour: black (0) gives the dark
    // one, white (1) the light one.
    const QColor bg = Dark() ? kBlack : kWhite;
    editor->SetStyleBack(StyleDefault, bg);
    for (int style = 0; style <= StyleLast; ++style)
        if (style != StyleLineNumber) editor->SetStyleBack(style, bg);
    JsonHighlighter::InitStyles(editor, bg);
    JsonHighlighter::Highlight(editor);
    if (m_host.MarkJsonMode) m_host.MarkJsonMode();
}

void HighlightConfig::RefreshPreproc(Sci* editor, const QString& text) { PreprocShading::RefreshPreproc(editor, text); }

void HighlightConfig::RefreshPreproc(Sci* editor) { PreprocShading::RefreshPreproc(editor); }

// Static because the cached analysis is kept by PreprocShading, not by this object.
void HighlightConfig::Invalidate(Sci* editor) { PreprocShading::Invalidate(editor); }

void HighlightConfig::OnScrolled(Sci* editor) { PreprocShading::OnScrolled(editor); }

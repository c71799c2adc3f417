/*
 * Checks HighlightConfig by reading styles, colours, indicators and markers back from live Sci
 * editors. The host callbacks tie it to the fixture's dark, italic, commentFont and jsonMode, so a
 * test can change what it is told and see what it reports. Tests of lexing set lexer and keywords
 * first, then call Show to have the text styled, and look up the style under a word. The dark
 * scheme is mostly compared with the current ColorTheme, the light one with fixed colours. That
 * theme is shared by the whole program, so the fixture fills it before each test and reloads it
 * afterwards.
 */
#include "Editor/HighlightConfig.h"
#include "Editor/FontResolver.h"
#include "Editor/Sci.h"
#include "Editor/SciResources.h"
#include "Base/ColorTheme.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using Theme::ColorTheme;

namespace {

// Two real editors, left and right, under one set-up with host flags the test controls.
class Highlight : public ::testing::Test {
protected:
    void SetUp() override {
        // A theme whose role colours all differ, so a wrong role shows.
        ColorTheme::Current().CopyColorsFrom(ColorTheme::CreateVscodeTheme());
        left = std::make_unique<Sci>();
        right = std::make_unique<Sci>();
        left->resize(400, 300);
        left->show();
        HighlightConfig::Host host;
        // IsDark and SetDark work on the same flag: applying a scheme through hc changes what
        // later calls are told, and a test can switch the scheme by setting dark alone.
        host.IsDark = [this] { return dark; };
        host.CommentItalic = [this] { return italic; };
        host.CommentFont = [this] { return commentFont; };
        host.SetDark = [this](bool d) { dark = d; };
        host.MarkJsonMode = [this] { jsonMode = true; };
        // The order counts: ApplyCommentFont takes the comment size for both editors from the
        // first one.
        hc = std::make_unique<HighlightConfig>(std::vector<Sci*>{left.get(), right.get()}, host);
    }
    // hc goes before the editors because it was given plain pointers to them. The reload undoes
    // what a test wrote into the shared theme, such as the changed EditorBg in the last test.
    void TearDown() override {
        hc.reset();
        left.reset();
        right.reset();
        ColorTheme::Reload();
    }

    static int StyleAt(Sci* ed, const QString& text, const QString& word) {
        // Searches in UTF-8 because Scintilla positions are byte offsets. The first occurrence
        // counts, so a row asks for "m;" where "m" alone would hit "module".
        const int at = int(text.toUtf8().indexOf(word.toUtf8()));
        EXPECT_GE(at, 0) << word.toStdString();
        return int(ed->DF(Sci::SCI_GETSTYLEAT, uintptr_t(at)));
    }
    static void Show(Sci* ed, const QString& text) {
        ed->SetText(text);
        // Styles the whole text at once, -1 meaning its end. Scintilla otherwise styles as it
        // paints, and the right editor is not put on screen.
        ed->DF(Sci::SCI_COLOURISE, 0, -1);
    }
    static QString Hex(const QColor& c) { return ColorTheme::ToHex(c); }
    static QColor Caretline(Sci* ed) { return Sci::FromColorref(ed->DF(Sci::SCI_GETCARETLINEBACK)); }

    bool dark = true;
    bool italic = false;
    bool jsonMode = false;
    QString commentFont = "Courier New";
    std::unique_ptr<Sci> left, right;
    std::unique_ptr<HighlightConfig> hc;
};

}  // namespace

TEST_F(Highlight, VerilogThroughTheCFamilyLexerInTheThemeColours) {
    const ColorTheme& t = ColorTheme::Current();
    for (Sci* ed : {left.get(), right.get()}) {
        ed->SetLexer(SciRes::LexerCFamily);
        HighlightConfig::SetupVerilogKeywords(ed);
    }
    hc->ApplyDarkTheme();
    const QString text = "module m; input a; wire w; // c\n42\n";
    struct Row {
        const char* word;
        int style;
        QColor colour;
    };
    // These are the style numbers of Scintilla's C-family lexer: 5, 16 and 19 are three separate
    // keyword classes, 2 is a line comment, 4 a number and 11 a plain identifier. Verilog words
    // are sorted into the three classes, each with its own theme colour.
    const Row rows[] = {
        {"module", 5, t.VerilogKeyword}, {"input", 16, t.VerilogKeywordDir}, {"wire", 19, t.VerilogKeywordType},
        {"// c", 2, t.VerilogComment},   {"42", 4, t.VerilogNumber},         {"m;", 11, t.EditorFg},
    };
    for (Sci* ed : {left.get(), right.get()}) {
        Show(ed, text);
        for (const Row& r : rows) {
            const int style = StyleAt(ed, text, r.word);
            EXPECT_EQ(style, r.style) << r.word;
            EXPECT_EQ(Hex(ed->Styles(style).ForeColor()), Hex(r.colour)) << r.word;
            EXPECT_EQ(Hex(ed->Styles(style).BackColor()), Hex(t.EditorBg)) << r.word;
        }
    }
    EXPECT_TRUE(dark);
    EXPECT_EQ(Hex(Caretline(left.get())), Hex(t.CaretLineBg));
    EXPECT_EQ(Hex(left->Styles(SciRes::StyleLineNumber).BackColor()), Hex(t.EffectiveLineNumBg()));
    EXPECT_EQ(Hex(left->Styles(SciRes::StyleLineNumber).ForeColor()), Hex(t.LineNumFg));
    EXPECT_EQ(left->DF(Sci::SCI_GETSELALPHA), 180);

    // Inactive #if code keeps ordinary styles: 64 and up belong to the program's own ranges.
    const QString inactive = "`ifdef X\nwire q;\n`endif\n#if 0\nwire z;\n#endif\n";
    Show(left.get(), inactive);
    // The lexer can mark inactive code by adding 64 to the style, so wire under "#if 0" would
    // become 83 instead of 19. The text is plain ASCII, so its character count is also its byte
    // count.
    for (int pos = 0; pos < inactive.size(); ++pos)
        EXPECT_LT(left->DF(Sci::SCI_GETSTYLEAT, uintptr_t(pos)), 64) << pos;
}

TEST_F(Highlight, CAndCppKeywordSets) {
    const QString text = "class x; include y;\n";
    // With true the C++ words are included, so "class" gets keyword style 16. With false it falls
    // back to identifier style 11, while "include" stays a keyword in both. The text is shown
    // again after the switch so that it is styled with the new list.
    HighlightConfig::SetupCKeywords(left.get(), true);
    EXPECT_EQ(left->Lexer(), SciRes::LexerCFamily);
    Show(left.get(), text);
    EXPECT_EQ(StyleAt(left.get(), text, "class"), 16);
    EXPECT_EQ(StyleAt(left.get(), text, "include"), 16);
    HighlightConfig::SetupCKeywords(left.get(), false);
    Show(left.get(), text);
    EXPECT_EQ(StyleAt(left.get(), text, "class"), 11);
    EXPECT_EQ(StyleAt(left.get(), text, "include"), 16);
}

TEST_F(Highlight, PythonSetUp) {
    // Besides the lexer and the word lists, the set-up applies colours that suit the scheme the
    // host reports.
    hc->SetupPythonKeywords(left.get());
    EXPECT_EQ(left->Lexer(), SciRes::LexerPython);
    const QString text = "def f(): return len(x)  # note\n";
    Show(left.get(), text);
    EXPECT_EQ(StyleAt(left.get(), text, "return"), SciRes::PyWord);
    EXPECT_EQ(StyleAt(left.get(), text, "len"), SciRes::PyWord2);
    EXPECT_EQ(StyleAt(left.get(), text, "# note"), SciRes::PyComment);
    EXPECT_EQ(Hex(left->Styles(SciRes::PyComment).ForeColor()), "#00FF00");
    EXPECT_EQ(Hex(left->Styles(SciRes::PyWord).ForeColor()), "#FF6600");
    // Only the flag changes here; calling the set-up again is what brings the light comment
    // colour.
    dark = false;
    hc->SetupPythonKeywords(left.get());
    EXPECT_EQ(Hex(left->Styles(SciRes::PyComment).ForeColor()), "#00B400");
}

TEST_F(Highlight, LightSchemeUsesFixedColours) {
    left->SetLexer(SciRes::LexerCFamily);
    HighlightConfig::SetupVerilogKeywords(left.get());
    hc->ApplyLightTheme();
    EXPECT_FALSE(dark);
    struct Row {
        int style;
        const char* fore;
    };
    // Comments 1 to 3 share one green, and keywords 5, 16 and 19 share one purple with strings 6
    // and 7. Default text and identifiers are black.
    for (const Row& r : {Row{1, "#00B400"}, Row{2, "#00B400"}, Row{3, "#00B400"}, Row{4, "#098658"}, Row{5, "#AF00DB"},
                         Row{16, "#AF00DB"}, Row{19, "#AF00DB"}, Row{6, "#AF00DB"}, Row{7, "#AF00DB"}, Row{0, "#000000"},
                         Row{11, "#000000"}}) {
        for (Sci* ed : {left.get(), right.get()}) {
            EXPECT_EQ(Hex(ed->Styles(r.style).ForeColor()), r.fore) << r.style;
            EXPECT_EQ(Hex(ed->Styles(r.style).BackColor()), "#FFFFFF") << r.style;
        }
    }
    for (Sci* ed : {left.get(), right.get()}) {
        EXPECT_EQ(Hex(Caretline(ed)), "#E8F2FF");
        EXPECT_EQ(Hex(ed->Styles(SciRes::StyleLineNumber).ForeColor()), "#C8C8C8");
        EXPECT_EQ(Hex(ed->Styles(SciRes::StyleLineNumber).BackColor()), "#F0F0F0");
        // No alpha means an opaque selection, where the dark scheme uses 180.
        EXPECT_EQ(ed->DF(Sci::SCI_GETSELALPHA), Sci::SC_ALPHA_NOALPHA);
    }

    // A newly built editor follows the scheme in force.
    Sci fresh;
    hc->ApplyEditorTheme(&fresh);
    EXPECT_EQ(Hex(fresh.Styles(32).BackColor()), "#FFFFFF");
    EXPECT_EQ(Hex(fresh.Styles(5).ForeColor()), "#AF00DB");
    EXPECT_EQ(Hex(fresh.Styles(SciRes::StyleLineNumber).BackColor()), "#F0F0F0");
    EXPECT_EQ(fresh.DF(Sci::SCI_GETCARETLINEVISIBLE), 1);
    // No scheme is applied to the other editors here: ApplyEditorTheme asks the host, finds dark
    // and must replace the light colours already set.
    dark = true;
    hc->ApplyEditorTheme(&fresh);
    EXPECT_EQ(Hex(fresh.Styles(32).BackColor()), Hex(ColorTheme::Current().EditorBg));
    EXPECT_EQ(Hex(fresh.Styles(5).ForeColor()), Hex(ColorTheme::Current().VerilogKeyword));
}

TEST_F(Highlight, CommentItalicAndCommentFont) {
    // On, off and on again shows that switching off clears the italics and that they can come
    // back.
    for (bool on : {true, false, true}) {
        italic = on;
        hc->ApplyCommentItalic();
        for (Sci* ed : {left.get(), right.get()})
            for (int style : {1, 2, 3}) EXPECT_EQ(ed->DF(Sci::SCI_STYLEGETITALIC, uintptr_t(style)) != 0, on) << style;
    }

    // The sizes differ on purpose: both editors must end with comments of size 14, which shows
    // that the right one takes it from the left and not from its own 9.
    left->Styles(SciRes::StyleDefault).SetSize(14);
    right->Styles(SciRes::StyleDefault).SetSize(9);
    commentFont = "Some Font That Is Not Installed";
    const int leftNumberSize = left->Styles(4).Size();
    hc->ApplyCommentFont();
    // The font is not installed, so the expected family is whatever FontResolver settles on, not
    // the name that was asked for.
    const QByteArray family = FontResolver::EditorFamily(commentFont).toUtf8();
    for (Sci* ed : {left.get(), right.get()}) {
        // 65 is a style of the program's own that is treated as a comment along with the lexer's 1
        // to 3.
        for (int style : {1, 2, 3, 65}) {
            EXPECT_EQ(ed->Styles(style).Size(), 14) << style;
            EXPECT_EQ(Hex(ed->Styles(style).ForeColor()), Hex(ColorTheme::Current().VerilogComment)) << style;
            // Scintilla writes the name into this buffer; comparing through constData() stops at
            // the first zero and so drops the unused rest.
            QByteArray buf(128, '\0');
            ed->DF(Sci::SCI_STYLEGETFONT, uintptr_t(style), reinterpret_cast<intptr_t>(buf.data()));
            EXPECT_EQ(QByteArray(buf.constData()), family) << style;
        }
        EXPECT_EQ(ed->Styles(4).Size(), leftNumberSize);  // other styles untouched
    }
    dark = false;
    hc->ApplyCommentFont();
    EXPECT_EQ(Hex(right->Styles(65).ForeColor()), "#00B400");
}

TEST_F(Highlight, JsonIsOnBlackInTheDarkScheme) {
    // Guards the test itself: if the theme's background were black, the checks for black would
    // pass without any JSON styling.
    ASSERT_NE(Hex(ColorTheme::Current().EditorBg), "#000000");
    hc->SetupJsonStyling(right.get());
    EXPECT_TRUE(jsonMode);
    // With the container lexer Scintilla leaves the styling to the program.
    EXPECT_EQ(right->Lexer(), SciRes::LexerContainer);
    for (int style : {0, 32, SciRes::StyleJsonFirst}) EXPECT_EQ(Hex(right->Styles(style).BackColor()), "#000000");
    dark = false;
    hc->SetupJsonStyling(right.get());
    EXPECT_EQ(Hex(right->Styles(32).BackColor()), "#FFFFFF");
}

TEST_F(Highlight, IndicatorsAndMarkersFollowTheTables) {
    hc->ApplyDarkTheme();
    const ColorTheme& t = ColorTheme::Current();
    struct Indic {
        int n, style, alpha;  // alpha -1: not set
        QColor fore;
    };
    // Style 8 draws a translucent box behind the text, so its alpha matters. Style 17 recolours
    // the text itself, so there is no alpha to compare. Entries with a theme member must follow
    // the theme; the others are fixed colours.
    const Indic table[] = {
        {0, 8, 60, QColor(255, 255, 0)},   {1, 8, 60, QColor(255, 255, 0)}, {2, 8, 120, t.SignalHighlight},
        {3, 8, 100, t.MatchHighlight},     {4, 8, 170, QColor(255, 40, 40)}, {5, 17, -1, QColor(140, 140, 140)},
        {6, 17, -1, QColor(100, 220, 120)}, {7, 17, -1, QColor(120, 200, 255)}, {8, 17, -1, QColor(255, 180, 100)},
        {9, 17, -1, QColor(220, 200, 140)}, {10, 17, -1, QColor(240, 240, 240)}, {11, 17, -1, QColor(120, 220, 220)},
        {12, 8, 140, t.JumpHighlight},     {13, 17, -1, t.PreprocDeadClr},  {14, 17, -1, t.PreprocColor},
    };
    for (Sci* ed : {left.get(), right.get()}) {
        for (const Indic& i : table) {
            EXPECT_EQ(ed->DF(Sci::SCI_INDICGETSTYLE, uintptr_t(i.n)), i.style) << i.n;
            EXPECT_EQ(Hex(Sci::FromColorref(ed->DF(Sci::SCI_INDICGETFORE, uintptr_t(i.n)))), Hex(i.fore)) << i.n;
            if (i.alpha >= 0) EXPECT_EQ(ed->DF(Sci::SCI_INDICGETALPHA, uintptr_t(i.n)), i.alpha) << i.n;
        }
    }

    HighlightConfig::DefineDiffMarkers(right.get());
    struct Mark {
        int n, symbol;
    };
    // Markers 10 to 12 each show the character added to SC_MARK_CHARACTER; 13 colours the
    // background of the line.
    for (const Mark& m : {Mark{10, Sci::SC_MARK_CHARACTER + '!'}, Mark{11, Sci::SC_MARK_CHARACTER + '-'},
                          Mark{12, Sci::SC_MARK_CHARACTER + '+'}, Mark{13, Sci::SC_MARK_BACKGROUND}})
        EXPECT_EQ(right->DF(Sci::SCI_MARKERSYMBOLDEFINED, uintptr_t(m.n)), m.symbol) << m.n;
    // 0x1C00 has bits 10, 11 and 12 set, so the margin shows the three character markers. Marker
    // 13 would be bit 13, 0x2000; left out of the mask, it colours the line instead. The width of
    // 0 keeps the margin hidden until something widens it.
    EXPECT_EQ(right->DF(Sci::SCI_GETMARGINMASKN, 1), 0x1C00);
    EXPECT_EQ(right->DF(Sci::SCI_GETMARGINWIDTHN, 1), 0);
    EXPECT_EQ(right->DF(Sci::SCI_GETMARGINTYPEN, 1), Sci::SC_MARGIN_SYMBOL);
}

TEST_F(Highlight, ThemeChangesReachTheEditorsOnTheNextApply) {
    // Writes straight into the shared theme. ApplyDarkTheme must read it afresh and reach lexer
    // styles, the default style 32 and also 127, far above the numbers the lexer uses here.
    ColorTheme::Current().EditorBg = QColor(0x10, 0x20, 0x30);
    hc->ApplyDarkTheme();
    for (Sci* ed : {left.get(), right.get()})
        for (int style : {0, 5, 32, 127}) EXPECT_EQ(Hex(ed->Styles(style).BackColor()), "#102030") << style;
}

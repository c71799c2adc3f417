#include "Editor/SciResources.h"
#include "Base/ColorTheme.h"
#include "Shell/MainForm.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

using Theme::ColorTheme;

namespace {

void Write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

}  // namespace

// A hand-edited theme.json reaches both panes of a freshly started window, and Verilog typed into
// either pane is coloured by the C-family lexer in the theme's colours.
TEST(HighlightMainWindow, BothPanesFollowTheThemeFile) {
    Write(ColorTheme::ConfigPath(), R"({"version":1,"custom":{"EditorBg":"#102030"}})");
    Write(ColorTheme::ActivePath(), "默认主题");
    ColorTheme::Reload();
    {
        MainForm window;
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QTest::qWait(50);  // the first-show steps run from the event loop
        const ColorTheme& t = ColorTheme::Current();
        for (Sci* ed : {window.LeftEditor(), window.RightEditor()}) {
            ASSERT_NE(ed, nullptr);
            EXPECT_EQ(ColorTheme::ToHex(ed->Styles(SciRes::StyleDefault).BackColor()), "#102030");
            EXPECT_EQ(ed->Lexer(), SciRes::LexerCFamily);
            ed->SetText("module m; // note");
            ed->DF(Sci::SCI_COLOURISE, 0, -1);
            EXPECT_EQ(ed->DF(Sci::SCI_GETSTYLEAT, 0), SciRes::CWord);
            EXPECT_EQ(ed->DF(Sci::SCI_GETSTYLEAT, 10), SciRes::CCommentLine);
            EXPECT_EQ(ed->Styles(SciRes::CWord).ForeColor(), t.VerilogKeyword);
            EXPECT_EQ(ed->Styles(SciRes::CCommentLine).ForeColor(), t.VerilogComment);
            EXPECT_EQ(ed->Styles(SciRes::CWord).BackColor(), QColor(0x10, 0x20, 0x30));
        }
    }
    QFile::remove(ColorTheme::ConfigPath());
    QFile::remove(ColorTheme::ActivePath());
    ColorTheme::Reload();
}

// A file opened from disk is coloured as typed text is, and keeps a history of what is typed into it.
TEST(HighlightMainWindow, AnOpenedFileIsColouredAndKeepsAHistory) {
    const QString path = QDir::temp().filePath("tarvik_opened_colours.v");
    Write(path, "module m; // note\nendmodule\n");
    {
        MainForm window;
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QTest::qWait(50);
        window.OpenOrSwitchFile(path);
        Sci* ed = window.LeftEditor();
        ASSERT_EQ(ed->TextBytes(), "module m; // note\nendmodule\n");
        EXPECT_EQ(ed->Lexer(), SciRes::LexerCFamily);
        ed->DF(Sci::SCI_COLOURISE, 0, -1);
        EXPECT_EQ(ed->DF(Sci::SCI_GETSTYLEAT, 0), SciRes::CWord);
        EXPECT_EQ(ed->DF(Sci::SCI_GETSTYLEAT, 10), SciRes::CCommentLine);
        EXPECT_EQ(ed->DF(Sci::SCI_CANUNDO), 0);
        ed->setFocus();
        QTest::keyClicks(ed, "x");
        EXPECT_EQ(ed->TextBytes(), "xmodule m; // note\nendmodule\n");
        ed->DF(Sci::SCI_UNDO);
        EXPECT_EQ(ed->TextBytes(), "module m; // note\nendmodule\n");
    }
    QFile::remove(path);
}

// Jumps between the files of a small project in the real window: clicks, keys and the right-click menu.
#include "ProjectFixture.h"

#include "Editor/EditorActionMap.h"
#include "Editor/SciResources.h"
#include "Editor/TabManager.h"
#include "Hierarchy/DesignSourcesPanel.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>

#include <array>
#include <cctype>

namespace {

using panes_test::SB;
using Runs = std::vector<std::pair<int, int>>;

// StatusIn searches the label's style sheet for the colour's name, here #00b400, so these values
// must equal the window's own exactly; a near shade fails.
const QColor kGreen(0, 180, 0);
const QColor kAmber(255, 200, 80);
const QColor kGrey(150, 150, 150);
const QColor kRed(255, 90, 90);
const QColor kOrange(255, 160, 0);

// Copies a small Verilog design into the project folder, loads it through its file list and starts
// each test with mid.v active. The helpers turn a piece of text into a byte position, the position
// into a point, and the point into real mouse events. Results are then read from the caret, the
// status label, the active path and the runs of the jump box. Lines are 1-based in the tests and
// 0-based in the editor, so CaretToLine, CaretLine and WordOnLine convert between them.
class JumpNavigation : public project_test::ProjectFixture {
protected:
    void SetUp() override {
        ProjectFixture::SetUp();
        Open();
        const QDir src(QStringLiteral(TARVIK_SOURCE_DIR "/tests/Shell/tracking_fixture"));
        // Tests rewrite child.v and delete parent.v, so they work on copies and leave the source
        // tree as it is. A failed copy ends SetUp, and the test body is then not run.
        for (const QString& name : src.entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(src.filePath(name), proj.filePath(name)));
        parent = proj.filePath("parent.v");
        mid = proj.filePath("mid.v");
        child = proj.filePath("child.v");
        w->OnFilelistDropped({proj.filePath("tracking.f")});
        WaitIdle();
        w->OpenOrSwitchFile(mid);
        ASSERT_EQ(w->GetActiveFilePath().value_or(QString()), mid);
        w->activateWindow();
        // A widget reports hasFocus() only in the active window, and a later test checks just
        // that.
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    }
    // Fetched on every call, because a jump can change the file shown and a kept pointer could
    // then belong to another tab.
    Sci* Ed() const { return w->LeftEditor(); }
    // Byte position of the n-th (from 0) occurrence of the needle plus an offset.
    int At(const char* needle, int offset = 0, int nth = 0) const {
        const QByteArray text = Ed()->TextBytes();
        // nth counts down from here: 0 keeps this first hit, and each further step searches from
        // one byte past the last.
        qsizetype pos = text.indexOf(needle);
        while (nth-- > 0 && pos >= 0) pos = text.indexOf(needle, pos + 1);
        // An ASSERT needs a function returning void, so a missing needle is recorded here and the
        // test runs on.
        EXPECT_GE(pos, 0) << needle;
        return static_cast<int>(pos) + offset;
    }
    QPoint PointAt(int pos) const {
        const int x = static_cast<int>(Ed()->DF(SB::SCI_POINTXFROMPOSITION, 0, pos));
        const int y = static_cast<int>(Ed()->DF(SB::SCI_POINTYFROMPOSITION, 0, pos));
        // Two pixels right and half a line down lands inside the character, not on its edge. The
        // line must be in view for the point to lie in the viewport.
        return {x + 2, y + static_cast<int>(Ed()->DF(SB::SCI_TEXTHEIGHT, 0)) / 2};
    }
    void CaretToLine(int line) {
        // GOTOPOS also drops the selection and scrolls the caret into view; the wait lets queued
        // events run before the next step.
        Ed()->DF(SB::SCI_GOTOPOS, static_cast<uintptr_t>(Ed()->PositionFromLine(line - 1)));
        QTest::qWait(0);
    }
    // A left click with the modifiers on the byte position; the posted jumps run before it returns.
    void Click(int pos, Qt::KeyboardModifiers mods, QPoint releaseShift = {}) {
        const QPoint p = PointAt(pos);
        panes_test::SendMouse(Ed(), QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton, mods);
        // The shift moves the release alone, which is how a test makes a drag. No button is passed
        // as held, since Qt leaves the released one out of that set.
        panes_test::SendMouse(Ed(), QEvent::MouseButtonRelease, p + releaseShift, Qt::LeftButton, Qt::NoButton, mods);
        QTest::qWait(5);
    }
    // Sends no context menu event, so the action map can be asked or run for the pressed word with
    // no menu open.
    void RightPress(int pos) {
        const QPoint p = PointAt(pos);
        panes_test::SendMouse(Ed(), QEvent::MouseButtonPress, p, Qt::RightButton, Qt::RightButton);
        panes_test::SendMouse(Ed(), QEvent::MouseButtonRelease, p, Qt::RightButton, Qt::NoButton);
    }
    // The right-click menu opened on the byte position by its real event: whether its definition,
    // parent, child and horizontal items are enabled.
    std::array<bool, 4> MenuItems(int pos) {
        RightPress(pos);
        const QPoint p = PointAt(pos);
        QContextMenuEvent e(QContextMenuEvent::Mouse, p, Ed()->viewport()->mapToGlobal(p));
        QApplication::sendEvent(Ed()->viewport(), &e);
        std::array<bool, 4> out{};
        // sendEvent has to return while the menu is still open, so this relies on a menu shown
        // without blocking.
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        EXPECT_NE(menu, nullptr);
        if (!menu) return out;
        // The index is the place in the result: 0 definition, 1 parent (nav_forward), 2 child
        // (nav_back), 3 horizontal. An item absent from the menu reads false, just like a disabled
        // one.
        const char* const items[] = {"go_to_definition", "nav_forward", "nav_back", "nav_horizontal"};
        for (QAction* a : menu->actions())
            for (int i = 0; i < 4; ++i)
                if (a->data().toString() == QLatin1String(items[i])) out[i] = a->isEnabled();
        // Left open, this menu could be taken for the popup of the next call.
        menu->hide();
        return out;
    }
    // The first occurrence of the needle replaced, as one change of the document.
    void Replace(const char* needle, const char* with) {
        const int at = At(needle);
        Ed()->DF(SB::SCI_SETTARGETRANGE, static_cast<uintptr_t>(at), at + static_cast<int>(qstrlen(needle)));
        // The length -1 tells Scintilla that the text ends at its null byte, so it may be longer
        // or shorter than the needle.
        Ed()->DF(SB::SCI_REPLACETARGET, static_cast<uintptr_t>(-1), reinterpret_cast<intptr_t>(with));
        QTest::qWait(0);
    }
    int CaretLine() const { return Ed()->LineFromPosition(Ed()->CurrentPosition()) + 1; }
    QString Status() const { return w->StatusLabel(MainForm::StatusSlot::Main)->text(); }
    bool StatusIn(const QColor& c) const {
        return w->StatusLabel(MainForm::StatusSlot::Main)->styleSheet().contains(c.name());
    }
    // The runs of the jump box.
    Runs Boxes() const { return panes_test::IndicatorRuns(Ed(), SciRes::IndicJumpTarget); }
    // The run of the first whole word on a 1-based line.
    Runs WordOnLine(int line, const char* word) const {
        const QByteArray text = Ed()->TextBytes();
        const auto ident = [&](qsizetype i) {
            // The neighbours may lie at -1 or at the end of the text, hence the range check. The
            // cast keeps bytes above 127 from reaching isalnum as negative values.
            return i >= 0 && i < text.size() && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '_');
        };
        const qsizetype len = static_cast<qsizetype>(qstrlen(word));
        // The search starts at the line but does not end with it, so the word must really be
        // there. Looking for clk passes over clk_in, because the underscore counts as part of a
        // word.
        qsizetype at = text.indexOf(word, Ed()->PositionFromLine(line - 1));
        while (at >= 0 && (ident(at - 1) || ident(at + len))) at = text.indexOf(word, at + 1);
        return {{static_cast<int>(at), static_cast<int>(at + len)}};
    }
    QString Active() const { return w->GetActiveFilePath().value_or(QString()); }

    QString parent, mid, child;
};

struct JumpRow {
    const char* what;
    const char* file;    // "parent", "mid" or "child"
    const char* needle;  // the word is at the needle plus offset
    // In "input        clk" an offset of 13 passes five letters and eight spaces and lands on the
    // c.
    int offset;
    int caretLine;
    bool forward;        // Ctrl+click; else Alt+click
    const char* target;  // file after the jump
    int line;            // caret line after it; 0: unchanged
    const char* box;     // word boxed on that line; null: none
    const char* message;
    QColor colour;
};

}  // namespace

TEST_F(JumpNavigation, ClicksFollowTheHierarchy) {
    const JumpRow rows[] = {
        {"port use stops at its declaration", "mid", "(clk)", 1, 1, true, "mid", 2, "clk",
         "→ 边界：端口声明 :2（再次 Ctrl+点击 跳父文件）", kAmber},
        {"on the declaration goes up", "mid", "input        clk", 13, 2, true, "parent", 8, "clk",
         "→ ↑ 父 parent.v:8", kGreen},
        {"internal wire goes to its declaration", "mid", "= cnt", 2, 1, true, "mid", 6, "cnt",
         "⚠️ 已跳至声明处：6（快捷键仅在端口声明处/例化括号处使用）", kGrey},
        {"a top's port has no parent", "parent", "sys_clk", 0, 1, true, "parent", 0, nullptr,
         "⚠️ 无父文件（'sys_clk' 未被任何文件例化）", kRed},
        {"connected signal stops at the connection", "mid", "input        clk", 13, 2, false, "mid", 9, "clk",
         "→ 边界：例化括号 :9（再次 Alt+点击 跳子文件）", kAmber},
        {"on the connection goes down", "mid", "(clk)", 1, 9, false, "child", 2, "clk_in", "→ ↓ 子 child.v:2",
         kGreen},
        {"a module name opens its definition", "mid", "child u_child", 0, 1, false, "child", 1, "child",
         "→ ↓ module child @ child.v:1", kGreen},
        {"positional connection lands on the module line", "mid", "spare)", 0, 13, false, "child", 1, nullptr,
         "→ ↓ 子 child.v:1", kGreen},
        {"a signal of no instance goes to its declaration", "child", "(!rst_n)", 2, 1, false, "child", 3, "rst_n",
         "⚠️ 已跳至声明处：3（快捷键仅在端口声明处/例化括号处使用）", kGrey},
    };
    const QHash<QString, QString> files{{"parent", parent}, {"mid", mid}, {"child", child}};
    for (const JumpRow& row : rows) {
        SCOPED_TRACE(row.what);
        w->OpenOrSwitchFile(files[row.file]);
        CaretToLine(row.caretLine);
        // Taken after the caret is placed and before the click, for the rows whose jump must fail.
        const int before = Ed()->CurrentPosition();
        Click(At(row.needle, row.offset), row.forward ? Qt::ControlModifier : Qt::AltModifier);
        EXPECT_EQ(Status(), QString::fromUtf8(row.message));
        EXPECT_TRUE(StatusIn(row.colour)) << w->StatusLabel(MainForm::StatusSlot::Main)->styleSheet().toStdString();
        EXPECT_EQ(Active(), files[row.target]);
        if (row.line == 0) {
            // Neither the jump nor the click on sys_clk may move the caret; the box is not checked
            // for such a row.
            EXPECT_EQ(Ed()->CurrentPosition(), before);
            continue;
        }
        EXPECT_EQ(Ed()->CurrentPosition(), Ed()->PositionFromLine(row.line - 1)) << "caret at the line's start";
        EXPECT_EQ(Ed()->SelectionStart(), Ed()->SelectionEnd());
        // A null box demands no run at all. The positional row follows one that boxed child on the
        // same line of child.v, so that older box must be gone.
        EXPECT_EQ(Boxes(), row.box ? WordOnLine(row.line, row.box) : Runs{});
    }
}

TEST_F(JumpNavigation, TwoCtrlClicksReachTheParentsConnection) {
    Click(At("(clk)", 1), Qt::ControlModifier);
    ASSERT_EQ(CaretLine(), 2);
    Click(At("input        clk", 13), Qt::ControlModifier);
    ASSERT_EQ(Active(), parent);
    EXPECT_EQ(Ed()->CurrentPosition(), Ed()->PositionFromLine(7));
    EXPECT_EQ(Boxes(), WordOnLine(8, "clk"));
    EXPECT_TRUE(Ed()->hasFocus());
    // The box stays through the caret moves of the jump and goes with the next press.
    QTest::qWait(10);
    EXPECT_FALSE(Boxes().empty());
    Click(At("dout"), Qt::NoModifier);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(JumpNavigation, AltClickInAnInstancesConnectionsWorksFromThatInstance) {
    // clk is connected by u_child (line 9) and, positionally, by u_pos (line 13).
    CaretToLine(1);
    Click(At("(clk,", 1), Qt::AltModifier);
    EXPECT_EQ(Status(), QStringLiteral("→ ↓ 子 child.v:1"));
    EXPECT_EQ(Active(), child);
    EXPECT_EQ(CaretLine(), 1);

    // Below the second instance the first that connects the word is the boundary.
    w->OpenOrSwitchFile(mid);
    Click(At("= cnt ^", 2), Qt::AltModifier);
    EXPECT_EQ(Status(), QStringLiteral("→ 边界：例化括号 :11（再次 Alt+点击 跳子文件）"));
    EXPECT_EQ(CaretLine(), 11);
    Click(At("(cnt)", 1), Qt::AltModifier);
    EXPECT_EQ(Status(), QStringLiteral("→ ↓ 子 child.v:4"));
    EXPECT_EQ(Active(), child);
}

TEST_F(JumpNavigation, AltReleaseFarFromThePressIsADrag) {
    CaretToLine(9);
    Click(At("(clk)", 1), Qt::AltModifier, QPoint(8, 0));
    EXPECT_EQ(Active(), mid);
    Click(At("(clk)", 1), Qt::AltModifier, QPoint(0, 8));
    EXPECT_EQ(Active(), mid);
    CaretToLine(9);
    // Eight pixels along one axis made a drag above, yet 7 and 7 together are still a click: the
    // axes are measured apart, not as a sum or a distance.
    Click(At("(clk)", 1), Qt::AltModifier, QPoint(7, 7));
    EXPECT_EQ(Active(), child);
}

TEST_F(JumpNavigation, NoWordNoJump) {
    // Scintilla ignores changes to a read-only document, so the new text would not arrive.
    Ed()->SetReadOnly(false);
    Ed()->SetText("module mid(input clk);\n  // clk in a comment\n  wire a = 8'h0;\n  assign x = clk;\nendmodule\n");
    // A word in a comment, the one-letter name a, a number and a keyword: none of them gives a
    // word to jump from.
    for (int pos : {At("clk in", 1), At("a ="), At("8'h0"), At("assign", 2)}) {
        CaretToLine(1);
        SCOPED_TRACE(pos);
        QString word;
        int start = 0;
        EXPECT_FALSE(w->ExtractWordAt(Ed(), pos, word, start));
        // A marker text: if it is still there after the click, no message was written, not even a
        // warning.
        w->SetMainLabel(QStringLiteral("before"));
        Click(pos, Qt::ControlModifier);
        EXPECT_EQ(Status(), QStringLiteral("before"));
        EXPECT_EQ(CaretLine(), 1);
    }
}

TEST_F(JumpNavigation, JumpIntoAnOpenTabKeepsTheTargetView) {
    QByteArray big = "module big(input clk);\n";
    for (int i = 0; i < 400; ++i) big += "  wire w" + QByteArray::number(i) + ";\n";
    big += "endmodule\n";
    const QString path = Write("big.v", big);
    w->OpenOrSwitchFile(path);
    // Gives the tab an old view at its top, which must not come back when the jump shows the tab
    // again.
    Ed()->SetFirstVisibleLine(0);
    w->OpenOrSwitchFile(mid);
    ASSERT_TRUE(w->JumpToFile(path, 250, QStringLiteral("w248")));
    QTest::qWait(20);
    EXPECT_EQ(Active(), path);
    EXPECT_EQ(Ed()->FirstVisibleLine(), 244);
    EXPECT_EQ(CaretLine(), 250);
    EXPECT_EQ(Boxes(), WordOnLine(250, "w248"));
}

TEST_F(JumpNavigation, AMissingTargetFileMovesNothing) {
    // Removed after the design was read, so the hierarchy still leads to a file that no longer
    // opens.
    ASSERT_TRUE(QFile::remove(parent));
    CaretToLine(2);
    const int before = Ed()->CurrentPosition();
    Click(At("input        clk", 13), Qt::ControlModifier);
    EXPECT_EQ(Active(), mid);
    EXPECT_EQ(Ed()->CurrentPosition(), before);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_TRUE(Status().startsWith(QStringLiteral("❌ 打开失败"))) << Status().toStdString();
}

TEST_F(JumpNavigation, HighlightBoxesOnlyWholeWords) {
    Ed()->SetReadOnly(false);
    Ed()->SetText("wire a_b, b;\nassign a_b = b; // B\n");
    w->HighlightWordInLine(Ed(), 2, QStringLiteral("b"));
    const int line = Ed()->PositionFromLine(1);
    EXPECT_EQ(Boxes(), (Runs{{line + 13, line + 14}, {line + 19, line + 20}}));
    w->HighlightWordInLine(Ed(), 4, QStringLiteral("b"));  // beyond the text: nothing changes
    EXPECT_EQ(Boxes().size(), 2u);
}

TEST_F(JumpNavigation, StepsThroughTheWord) {
    // clk: line 2, 9 and 13 of mid.v.
    const int decl = At("input        clk", 13), conn = At("(clk)", 1), pos = At("(clk,", 1);
    Ed()->setFocus();
    Ed()->DF(SB::SCI_GOTOPOS, static_cast<uintptr_t>(decl));
    // false steps down, as F4 does below; F3 steps up.
    w->JumpSignalFind(false);
    EXPECT_EQ(Ed()->CurrentPosition(), conn);
    EXPECT_EQ(Status(), QStringLiteral("[H] ↓ clk 2/3 @ :9"));
    EXPECT_TRUE(StatusIn(kAmber));
    EXPECT_EQ(Boxes(), WordOnLine(9, "clk"));
    QTest::keyClick(Ed(), Qt::Key_F4);
    EXPECT_EQ(Ed()->CurrentPosition(), pos);
    QTest::keyClick(Ed(), Qt::Key_F4);
    EXPECT_EQ(Status(), QStringLiteral("[H] ↓ clk 1/3 @ :2")) << "wraps to the first";
    EXPECT_EQ(Ed()->CurrentPosition(), decl);
    QTest::keyClick(Ed(), Qt::Key_F3);
    EXPECT_EQ(Status(), QStringLiteral("[H] ↑ clk 3/3 @ :13"));
    EXPECT_EQ(Ed()->CurrentPosition(), pos);

    // Shift+click steps down from the clicked occurrence.
    Click(decl, Qt::ShiftModifier);
    EXPECT_EQ(Ed()->CurrentPosition(), conn);
    // Shift+click extends the selection in a plain editor, so none may be left behind.
    EXPECT_EQ(Ed()->SelectionStart(), Ed()->SelectionEnd());

    Ed()->DF(SB::SCI_GOTOPOS, static_cast<uintptr_t>(At("u_pos", 2)));
    QTest::keyClick(Ed(), Qt::Key_F4);
    EXPECT_EQ(Status(), QStringLiteral("[WARN] u_pos 本文件仅 1 处，无需查找"));
    EXPECT_TRUE(StatusIn(kOrange));
    // Between the bracket and the semicolon, where no word touches the caret.
    Ed()->DF(SB::SCI_GOTOPOS, static_cast<uintptr_t>(At(");") + 1));
    QTest::keyClick(Ed(), Qt::Key_F4);
    EXPECT_EQ(Status(), QStringLiteral("[WARN] 光标处无信号词，无法查找"));
}

TEST_F(JumpNavigation, RightClickActionsAndEnablers) {
    EditorActionMap* map = w->ActionMap(Ed());
    ASSERT_NE(map, nullptr);
    struct Row {
        const char* needle;
        int offset;
        // Parent comes first here and definition last, unlike the order of MenuItems. Horizontal
        // needs a second occurrence in the file, which u_pos lacks and the module name child has.
        bool parent, child, horizontal, definition;
    } rows[] = {
        {"input        clk", 13, true, true, true, true},  // port, connected down
        {"= cnt", 2, false, true, true, true},             // wire connected down only
        {"u_pos", 0, false, false, false, false},          // instance name
        {"child u_child", 0, false, false, true, false},   // module name: no signal of this module
        {"spare;", 0, false, true, true, true},            // positional connection
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.needle);
        RightPress(At(r.needle, r.offset));
        EXPECT_EQ(map->HasParentForCurrent(), r.parent);
        EXPECT_EQ(map->HasChildForCurrent(), r.child);
        EXPECT_EQ(map->HorizontalAvailable(), r.horizontal);
        EXPECT_EQ(map->DefinitionAvailable(), r.definition);
    }

    RightPress(At("(clk)", 1));
    CaretToLine(9);
    ASSERT_TRUE(map->Run("go_to_definition"));
    EXPECT_EQ(CaretLine(), 2);
    EXPECT_EQ(Status(), QStringLiteral("→ 声明 :2"));
    ASSERT_TRUE(map->Run("nav_forward"));  // the caret is on the declaration now
    EXPECT_EQ(Active(), parent);
    EXPECT_EQ(CaretLine(), 8);

    w->OpenOrSwitchFile(mid);
    RightPress(At("(clk)", 1));
    CaretToLine(9);
    ASSERT_TRUE(map->Run("nav_back"));
    EXPECT_EQ(Active(), child);
    EXPECT_EQ(CaretLine(), 2);

    w->OpenOrSwitchFile(mid);
    CaretToLine(1);
    RightPress(At("(clk)", 1));
    ASSERT_TRUE(map->Run("nav_horizontal"));
    EXPECT_EQ(Status(), QStringLiteral("[H] ↓ clk 1/3 @ :2"));

    RightPress(At("u_pos"));
    // Run returns true although DefinitionAvailable was false for this word, so its result does
    // not mean that a declaration was found.
    ASSERT_TRUE(map->Run("go_to_definition"));
    EXPECT_EQ(Status(), QStringLiteral("⚠️ 未找到 'u_pos' 的声明"));
}

TEST_F(JumpNavigation, TheMenusJumpItemsFollowEachChangeOfTheText) {
    using Items = std::array<bool, 4>;  // definition, parent, child, horizontal
    EXPECT_EQ(MenuItems(At("input        clk", 13)), (Items{true, true, true, true}));
    EXPECT_EQ(MenuItems(At("spare;")), (Items{true, false, true, true}));
    EXPECT_EQ(MenuItems(At("u_pos")), (Items{false, false, false, false}));
    // The design's tree is not read again here: its connections stay as they were read.
    Replace("input        clk", "wire         clk");
    EXPECT_EQ(MenuItems(At("wire         clk", 13)), (Items{true, false, true, true}));
    // The text no longer connects spare, yet its child item stays on, because that answer comes
    // from the tree.
    Replace("spare)", "cnt)");
    EXPECT_EQ(MenuItems(At("spare;")), (Items{true, false, true, true}));
    // spore is declared, but it occurs once and the tree does not know it. What is left of spare
    // has lost its declaration and keeps its child.
    Replace("wire [7:0] spare;", "wire [7:0] spore;");
    EXPECT_EQ(MenuItems(At("spore;")), (Items{true, false, false, false}));
    EXPECT_EQ(MenuItems(At("spare")), (Items{false, false, true, false}));
    // A comment opened before it hides the word.
    Replace("    wire [7:0] cnt;", "/*  wire [7:0] cnt;");
    Replace("    child u_child", "*/  child u_child");
    EXPECT_EQ(MenuItems(At("spore;")), (Items{false, false, false, false}));
}

TEST_F(JumpNavigation, TrackingMarksTheFixturesTree) {
    CaretToLine(1);
    Ed()->DF(SB::SCI_GOTOPOS, static_cast<uintptr_t>(At("input        clk", 14)));
    w->TrackSignal(Ed());
    DesignSourcesPanel* panel = w->DesignSources();
    EXPECT_EQ(panel->TrackedSignal(), "clk");
    for (const QString& f : {parent, mid, child}) EXPECT_NE(panel->TrackedResultFor(f), nullptr) << f.toStdString();
    EXPECT_TRUE(w->StatusLabel(MainForm::StatusSlot::CrossFile)->text().startsWith(QStringLiteral("| 3个文件 ")));
}

// A jump into a file a tab shows lands where the editor has the line, unsaved edits included and
// whatever another program wrote since; into a file no tab shows, where the disk has it now. The
// first row is the jump as it always held.
TEST_F(JumpNavigation, JumpsReadAnOpenFileAsTheEditorHoldsIt) {
    enum class Child { NotOpen, NotOpenChanged, OpenEdited, SavedThenChangedOutside, ReloadDeclined };
    struct Row {
        const char* what;
        Child how;
        int portLine;    // of clk_in after Alt+click on the connection
        int moduleLine;  // after Alt+click on the module name
    };
    const Row rows[] = {
        {"not open", Child::NotOpen, 2, 1},
        {"not open, changed on disk", Child::NotOpenChanged, 5, 4},
        {"open with unsaved lines", Child::OpenEdited, 7, 6},
        {"saved, then changed outside", Child::SavedThenChangedOutside, 7, 6},
        {"after a declined reload", Child::ReloadDeclined, 7, 6},
    };
    const QByteArray original = TestFiles::Read(child);
    const QByteArray five = "// 1\n// 2\n// 3\n// 4\n// 5\n";
    const QByteArray three = "// a\n// b\n// c\n";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Puts the disk back for each row; the tab was closed at the end of the row before.
        Write("child.v", original);
        const auto editChild = [&] {
            w->OpenOrSwitchFile(child);
            ASSERT_EQ(Active(), child);
            Ed()->InsertText(0, QString::fromUtf8(five));
        };
        switch (row.how) {
        case Child::NotOpen: break;
        case Child::NotOpenChanged: Write("child.v", three + original); break;
        case Child::OpenEdited: editChild(); break;
        case Child::SavedThenChangedOutside:
            editChild();
            w->SaveFile();
            ASSERT_EQ(TestFiles::Read(child), five + original);
            Write("child.v", three + five + original);
            prompt.ExpectAnswer(Prompt::Answer::No);  // asked when the jump shows the tab
            break;
        case Child::ReloadDeclined:
            editChild();
            w->OpenOrSwitchFile(mid);
            Write("child.v", three + original);
            // The answer is queued before the switch that raises the question. The reload is
            // declined here, ahead of the jumps.
            prompt.ExpectAnswer(Prompt::Answer::No);
            w->OpenOrSwitchFile(child);
            break;
        }
        // The second pass finds the tab already open, so the rows that begin without one also
        // cover a jump into an open file.
        for (const bool module : {false, true}) {
            w->OpenOrSwitchFile(mid);
            ASSERT_EQ(Active(), mid);
            CaretToLine(module ? 1 : 9);
            Click(module ? At("child u_child") : At("(clk)", 1), Qt::AltModifier);
            ASSERT_EQ(Active(), child) << Status().toStdString();
            const int line = module ? row.moduleLine : row.portLine;
            EXPECT_EQ(CaretLine(), line) << (module ? "module" : "port");
            EXPECT_EQ(Boxes(), WordOnLine(line, module ? "child" : "clk_in"));
        }
        if (const int i = w->LeftTabs()->FindTabByPath(child); i >= 0) {
            // Closing a modified tab asks about saving; No drops the edits, so they reach neither
            // the disk nor the next row.
            if (w->LeftTabs()->IsModified(i)) prompt.ExpectAnswer(Prompt::Answer::No);
            ASSERT_TRUE(w->LeftTabs()->CloseTab(i));
        }
    }
    EXPECT_TRUE(prompt.Done());
    Write("child.v", original);

    // Up into a parent with unsaved lines above its instance: at the connection as shown.
    w->OpenOrSwitchFile(parent);
    Ed()->InsertText(0, QString::fromUtf8(five));
    w->OpenOrSwitchFile(mid);
    CaretToLine(2);
    Click(At("input        clk", 13), Qt::ControlModifier);
    ASSERT_EQ(Active(), parent);
    EXPECT_EQ(CaretLine(), 13);
    EXPECT_EQ(Status(), QStringLiteral("→ ↑ 父 parent.v:13"));
}

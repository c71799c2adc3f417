/*
 * Drives the main window through its public methods and synthetic Qt events, then reads the
 * outcome back from Scintilla messages, splitter positions, window state and the status label. The
 * splitter arithmetic and the caption text need no window and are checked directly. Window tests
 * share a fixture that writes a 300-line file to a temporary folder and hands out a form that has
 * finished its first show. That form turns the settings write and the exit question into counters,
 * so closing needs no dialog. A derived fixture swaps the process starter for a recorder, so
 * asking for a new window starts nothing.
 */
#include "Shell/MainForm.h"
#include "Shell/MainLayout.h"

#include "common/TestEnv.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

using SB = QsciScintillaBase;

// Counts the settings writes and answers the exit question as told.
class CountingForm : public MainForm {
public:
    using MainForm::MainForm;
    // Doesn't call the base version, so a save requested by the form ends here as a count. Tests
    // compare the count before and after an action.
    void SaveConfig() override { ++saves; }
    bool ConfirmExit() override {
        ++confirms;
        return allowExit;
    }
    int saves = 0;
    int confirms = 0;
    // Becomes the answer to the exit question and so decides whether close() goes through.
    bool allowExit = true;
};

long Send(EditorControl* ed, unsigned int msg, unsigned long w = 0, long l = 0) {
    return ed->SendScintilla(msg, w, l);
}
int CaretLine(EditorControl* ed) {
    return static_cast<int>(Send(ed, SB::SCI_LINEFROMPOSITION, Send(ed, SB::SCI_GETCURRENTPOS)));
}
int FirstVisible(EditorControl* ed) { return static_cast<int>(Send(ed, SB::SCI_GETFIRSTVISIBLELINE)); }
// SCI_MARKERGET returns a mask with one bit per marker number, so other markers on the same line
// don't disturb the answer.
bool HasMark(EditorControl* ed, int line) {
    return Send(ed, SB::SCI_MARKERGET, static_cast<unsigned long>(line)) & (1 << MainForm::kGoToMarker);
}
int FontSize(EditorControl* ed) { return static_cast<int>(Send(ed, SB::SCI_STYLEGETSIZE, SB::STYLE_DEFAULT)); }

// Returns an empty string when the file can't be opened, which SetUp turns into a failed
// assertion. The QFile closes on return, so the content is complete before a form reads it.
QString WriteLines(const QString& path, int lines) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return {};
    // No newline after the last line: the editor counts exactly `lines` lines.
    for (int i = 1; i <= lines; ++i)
        f.write((i > 1 ? "\n" : "") + QByteArray("assign w") + QByteArray::number(i) + " = 1'b0;");
    return path;
}

class MainWindowTest : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test runs without its folder
    // and file.
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_file = WriteLines(m_dir.filePath("top.v"), 300);
        ASSERT_FALSE(m_file.isEmpty());
    }
    // show() returns before the event loop has run, so this spins the loop until the form reports
    // its first show as done, for at most 5 seconds. ASSERT needs a function returning void, hence
    // EXPECT: after a timeout the test goes on with a recorded failure.
    std::unique_ptr<CountingForm> Shown(const QString& path = {}, int line = 0) {
        auto w = std::make_unique<CountingForm>(path, line);
        w->show();
        EXPECT_TRUE(QTest::qWaitFor([&] { return w->FirstShowDone(); }, 5000));
        return w;
    }
    // Goes to the viewport, the widget that receives wheel input in a Qt scroll area. Qt counts
    // angle deltas in eighths of a degree and a usual notch is 15 degrees, so 120 is one notch and
    // 60 is half of one. sendEvent delivers before it returns, so results can be checked at once.
    void Wheel(EditorControl* ed, int delta, Qt::KeyboardModifiers mods) {
        const QPointF at(10, 10);
        QWheelEvent ev(at, ed->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, mods,
                       Qt::NoScrollPhase, false);
        QApplication::sendEvent(ed->viewport(), &ev);
    }

    // Removed with its files when the base fixture is destroyed, which is after the test's local
    // form and the derived fixture's m_w are gone.
    QTemporaryDir m_dir;
    QString m_file;
};

// With the tree open the split lies halfway between the tree's edge and the window's: (1900 + 320)
// / 2 = 1110. With it shut, b doesn't count: 1900 / 2 = 950. A closed right pane or a width of
// zero or less gives no position. At width 100, (100 + 320) / 2 = 210 exceeds 100 - 25 - 4 = 71,
// so 71 is used. At width 10 that upper bound is -19, and the first minimum of 25 wins.
TEST(MainLayout, EqualEditorsPosition) {
    const struct {
        int w;
        bool rightClosed, tree;
        int b, min1, min2, handle;
        std::optional<int> want;
    } cases[] = {
        {1900, false, true, 320, 25, 25, 4, 1110},
        {1900, false, false, 320, 25, 25, 4, 950},
        {1900, true, true, 320, 25, 25, 4, std::nullopt},
        {0, false, true, 320, 25, 25, 4, std::nullopt},
        {-5, false, false, 0, 25, 25, 4, std::nullopt},
        {100, false, true, 320, 25, 25, 4, 71},  // held inside the second panel's minimum
        {10, false, false, 0, 25, 25, 4, 25},    // never below the first panel's minimum
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MainLayout::EqualEditorsPosition(c.w, c.rightClosed, c.tree, c.b, c.min1, c.min2, c.handle),
                  c.want)
            << c.w << " " << c.rightClosed << " " << c.tree;
    }
}

// The first argument is shown as given, be it a full path or a tab title; the dirty mark goes
// between it and the dash.
TEST(MainWindowCaption, PathTitleAndDirtyMark) {
    EXPECT_EQ(MainForm::Caption("/p/a.v", false), "/p/a.v — tarvik V1.42");
    EXPECT_EQ(MainForm::Caption("/p/a.v", true), "/p/a.v ● — tarvik V1.42");
    EXPECT_EQ(MainForm::Caption("new 1", true), "new 1 ● — tarvik V1.42");
}

// Without a file, both the tree and the right pane start folded, and the left editor must be
// writable so that typing can begin at once.
TEST_F(MainWindowTest, StartsMaximisedWithTopBarAndLeftPaneOnly) {
    auto w = Shown();
    EXPECT_TRUE(w->windowState() & Qt::WindowMaximized);
    EXPECT_FALSE(w->TreeVisible());
    EXPECT_TRUE(MainForm::FirstPanelCollapsed(w->TreeSplit()));
    EXPECT_TRUE(MainForm::SecondPanelCollapsed(w->MainSplit()));
    EXPECT_TRUE(w->LeftEditor()->isVisible());
    EXPECT_EQ(w->LeftEditor()->SendScintilla(SB::SCI_GETREADONLY), 0);
    EXPECT_EQ(w->CollapseLabel()->text(), "△");
    // Measured from the right edge, so the label has to be placed after the window has taken its
    // maximised width.
    EXPECT_EQ(w->CollapseLabel()->pos(), QPoint(w->width() - 20, 2));

    // The label folds the menu and tool bars, and brings them back.
    QTest::mouseClick(w->CollapseLabel(), Qt::LeftButton);
    EXPECT_TRUE(w->TopBarCollapsed());
    EXPECT_EQ(w->CollapseLabel()->text(), "▽");
    QTest::mouseClick(w->CollapseLabel(), Qt::LeftButton);
    EXPECT_FALSE(w->TopBarCollapsed());
    EXPECT_EQ(w->CollapseLabel()->text(), "△");
}

TEST_F(MainWindowTest, OpensStartFileAtItsLine) {
    auto w = Shown(m_file, 120);
    EditorControl* ed = w->LeftEditor();
    EXPECT_EQ(Send(ed, SB::SCI_GETLINECOUNT), 300);
    EXPECT_EQ(Send(ed, SB::SCI_GETCURRENTPOS), Send(ed, SB::SCI_POSITIONFROMLINE, 119));
    EXPECT_EQ(FirstVisible(ed), 114);
    EXPECT_TRUE(HasMark(ed, 119));
    EXPECT_EQ(w->GoToMarkLine(), 119);
}

TEST_F(MainWindowTest, ReceivingMovesCaretViewAndMark) {
    auto w = Shown();
    EditorControl* ed = w->LeftEditor();

    ASSERT_TRUE(w->ReceiveHandOver(MainForm::kHandOverCode, m_file + "|3"));
    EXPECT_EQ(CaretLine(ed), 2);
    EXPECT_EQ(FirstVisible(ed), 0);

    ASSERT_TRUE(w->ReceiveHandOver(MainForm::kHandOverCode, m_file + "|120"));
    EXPECT_EQ(Send(ed, SB::SCI_GETCURRENTPOS), Send(ed, SB::SCI_POSITIONFROMLINE, 119));
    EXPECT_EQ(FirstVisible(ed), 114);
    EXPECT_TRUE(HasMark(ed, 119));
    // The mark moves instead of piling up: the line of the previous hand-over must lose it.
    EXPECT_FALSE(HasMark(ed, 2));

    ASSERT_TRUE(w->ReceiveHandOver(MainForm::kHandOverCode, m_file + "|200"));
    EXPECT_TRUE(HasMark(ed, 199));
    EXPECT_FALSE(HasMark(ed, 119));
    EXPECT_EQ(w->GoToMarkLine(), 199);
}

// 301 is one past the end of the 300-line file. The hand-over still succeeds, but sets no mark,
// which GoToMarkLine reports as -1. The caret is read after the open, because that is the position
// it has to keep.
TEST_F(MainWindowTest, ReceivingALineBeyondTheFileLeavesTheCaretWhereTheOpenPutIt) {
    auto w = Shown();
    EditorControl* ed = w->LeftEditor();
    w->OpenOrSwitchFile(m_file);
    const long caret = Send(ed, SB::SCI_GETCURRENTPOS);
    ASSERT_TRUE(w->ReceiveHandOver(MainForm::kHandOverCode, m_file + "|301"));
    EXPECT_EQ(Send(ed, SB::SCI_GETCURRENTPOS), caret);
    EXPECT_EQ(w->GoToMarkLine(), -1);
}

// Another code is refused with false. For the missing file and the folder the return value isn't
// checked; what counts is an empty editor, no mark and the title taken before the first call.
TEST_F(MainWindowTest, ReceivingAMissingFileOrAnotherCodeChangesNothing) {
    auto w = Shown();
    EditorControl* ed = w->LeftEditor();
    const QString title = w->windowTitle();
    w->ReceiveHandOver(MainForm::kHandOverCode, m_dir.filePath("missing.v") + "|5");
    EXPECT_FALSE(w->ReceiveHandOver(0xA002, m_file + "|120"));
    w->ReceiveHandOver(MainForm::kHandOverCode, m_dir.path() + "|5");  // a folder
    EXPECT_EQ(Send(ed, SB::SCI_GETLENGTH), 0);
    EXPECT_EQ(w->GoToMarkLine(), -1);
    EXPECT_EQ(w->windowTitle(), title);
}

TEST_F(MainWindowTest, ReceivingRestoresAMinimisedWindow) {
    auto w = Shown();
    w->showMinimized();
    // Minimising goes through the window system and may take effect late. Without this wait the
    // hand-over could meet a window that isn't minimised yet, and the test would show nothing.
    QTRY_VERIFY(w->isMinimized());
    w->ReceiveHandOver(MainForm::kHandOverCode, m_file + "|10");
    EXPECT_FALSE(w->isMinimized());
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(CaretLine(w->LeftEditor()), 9);
}

TEST_F(MainWindowTest, TreeKeepsItsWidthOverHideShowAndMainSplitterDrags) {
    auto w = Shown();
    // A desktop-sized window: the offscreen screen is smaller than the panes' minimum widths need.
    w->setWindowState(Qt::WindowNoState);
    w->resize(1910, 900);
    QTest::qWait(20);
    // The expected positions below are worked out from this width, so the test stops here if the
    // resize didn't take.
    ASSERT_EQ(w->width(), 1910);
    w->EnsureRightPanelOpen();
    ASSERT_FALSE(MainForm::SecondPanelCollapsed(w->MainSplit()));

    w->ToggleDesignSources();
    ASSERT_TRUE(w->TreeVisible());
    EXPECT_EQ(MainForm::SplitterPosition(w->TreeSplit()), 320);

    // At width 1910, hiding the tree should put the main splitter at 1910 / 2 = 955, and showing
    // it again at (1910 + 320) / 2 = 1115. Dereferencing the optional is valid because the right
    // pane is open and the width is positive.
    w->ToggleDesignSources();
    EXPECT_FALSE(w->TreeVisible());
    EXPECT_TRUE(MainForm::FirstPanelCollapsed(w->TreeSplit()));
    // Without the tree the editors share the width.
    EXPECT_EQ(MainForm::SplitterPosition(w->MainSplit()),
              *MainLayout::EqualEditorsPosition(w->width(), false, false, 0, 25, 25, 4));

    w->ToggleDesignSources();
    EXPECT_TRUE(w->TreeVisible());
    EXPECT_EQ(MainForm::SplitterPosition(w->TreeSplit()), 320);
    EXPECT_EQ(MainForm::SplitterPosition(w->MainSplit()),
              *MainLayout::EqualEditorsPosition(w->width(), false, true, 320, 25, 25, 4));

    // Drag the main splitter's handle left and right: the tree stays as it is.
    QSplitterHandle* handle = w->MainSplit()->handle(1);
    const QPoint mid(handle->width() / 2, handle->height() / 2);
    // The mouse points are local to the handle, so the test asks for a changed position and not
    // for an exact one. The form must also remember where each drag ended.
    for (int dx : {-60, 90}) {
        const int before = MainForm::SplitterPosition(w->MainSplit());
        QTest::mousePress(handle, Qt::LeftButton, {}, mid);
        QTest::mouseMove(handle, mid + QPoint(dx / 2, 0));
        QTest::mouseMove(handle, mid + QPoint(dx, 0));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, mid + QPoint(dx, 0));
        EXPECT_NE(MainForm::SplitterPosition(w->MainSplit()), before) << dx;
        EXPECT_EQ(MainForm::SplitterPosition(w->TreeSplit()), 320) << dx;
        EXPECT_EQ(w->KeptMainPosition(), MainForm::SplitterPosition(w->MainSplit()));
    }
}

// Matches the missing result of EqualEditorsPosition for a closed right pane: no sizes change and
// no position is remembered.
TEST_F(MainWindowTest, BalancingDoesNothingWithTheRightPaneClosed) {
    auto w = Shown();
    const QList<int> before = w->MainSplit()->sizes();
    w->AdjustSplitterForEqualEditors();
    EXPECT_EQ(w->MainSplit()->sizes(), before);
    EXPECT_EQ(w->KeptMainPosition(), 0);
}

TEST_F(MainWindowTest, CtrlWheelStepsFontSizeWithinBoundsOnBothEditors) {
    auto w = Shown();
    EditorControl* left = w->LeftEditor();
    EditorControl* right = w->RightEditor();
    // The sizes are set past the form, so the wheel step has to start from what the editor holds
    // now. From 47, a notch up gives 48, the next is held at 48, and a notch down gives 47. The
    // held step still counts as a save.
    for (EditorControl* ed : {left, right}) Send(ed, SB::SCI_STYLESETSIZE, SB::STYLE_DEFAULT, 47);

    const struct {
        int delta;
        int want;
    } steps[] = {{120, 48}, {120, 48}, {-120, 47}};
    int saves = 0;
    for (const auto& s : steps) {
        Wheel(left, s.delta, Qt::ControlModifier);
        ++saves;
        EXPECT_EQ(FontSize(left), s.want);
        EXPECT_EQ(FontSize(right), s.want);
        EXPECT_EQ(Send(left, SB::SCI_STYLEGETSIZE, 5), s.want);  // every style follows
        EXPECT_EQ(w->saves, saves);
    }

    // 6 is the lower bound: a notch down over the right editor leaves both at 6, yet saves once
    // more. The zoom must stay 0, because Scintilla's own zoom would change the visible size on
    // top of the style sizes.
    for (EditorControl* ed : {left, right}) Send(ed, SB::SCI_STYLESETSIZE, SB::STYLE_DEFAULT, 6);
    Wheel(right, -120, Qt::ControlModifier);
    EXPECT_EQ(FontSize(left), 6);
    EXPECT_EQ(FontSize(right), 6);
    EXPECT_EQ(w->saves, saves + 1);
    EXPECT_EQ(Send(left, SB::SCI_GETZOOM), 0);
    EXPECT_EQ(Send(right, SB::SCI_GETZOOM), 0);

    // Half notches add up to one step; a plain wheel changes nothing here.
    Wheel(left, 60, Qt::ControlModifier);
    // Half a notch is gathered but causes no step and no save. The second 60 completes 120, so the
    // size goes from 6 to 7 with a single save.
    EXPECT_EQ(FontSize(left), 6);
    Wheel(left, 60, Qt::ControlModifier);
    EXPECT_EQ(FontSize(left), 7);
    EXPECT_EQ(w->saves, saves + 2);
    Wheel(left, 120, Qt::NoModifier);
    EXPECT_EQ(FontSize(left), 7);
    EXPECT_EQ(w->saves, saves + 2);
}

// The refused close asks once, writes nothing and leaves the window up; the accepted one writes
// once.
TEST_F(MainWindowTest, CloseAsksAndSavesSettingsOnlyWhenAllowed) {
    auto w = Shown();
    w->allowExit = false;
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->confirms, 1);
    EXPECT_EQ(w->saves, 0);

    w->allowExit = true;
    EXPECT_TRUE(w->close());
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->saves, 1);
}

class OpenInNewWindowTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        m_w = Shown();
        // Records the call even when told to fail, then reports failure by a text in *error and a
        // false return. Set failWith before OpenInNewWindow to take that path.
        m_w->SetProcessStarter([this](const QString& program, const QStringList& args, QString* error) {
            starts.push_back({program, args});
            if (!failWith.isEmpty()) *error = failWith;
            return failWith.isEmpty();
        });
    }
    struct Start {
        QString program;
        QStringList args;
    };
    std::unique_ptr<CountingForm> m_w;
    std::vector<Start> starts;
    QString failWith;
};

// The marker text keeps an unreadable file from passing as an empty one in a comparison.
QString ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<unreadable>");
}

// Equal titles and no path: each tab goes to a file named "new 1", so the two need separate
// folders. The tabs are updated in place, with the new path, SavedText equal to Text and the dirty
// flag dropped. The folder must be closed to group and others, as the temp directory may be shared
// with other accounts.
TEST_F(OpenInNewWindowTest, UntitledTabsWithTheSameTitleGetFilesOfTheirOwn) {
    TabInfo a{.Title = "new 1", .Text = "module a; endmodule\n", .Dirty = true};
    TabInfo b{.Title = "new 1", .Text = "module b; endmodule\n", .Dirty = true};
    ASSERT_TRUE(m_w->OpenInNewWindow(a));
    ASSERT_TRUE(m_w->OpenInNewWindow(b));

    EXPECT_NE(a.FilePath, b.FilePath);
    for (const TabInfo* t : {&a, &b}) {
        EXPECT_EQ(QFileInfo(t->FilePath).fileName(), "new 1");
        EXPECT_TRUE(t->FilePath.startsWith(QDir::tempPath() + "/"));
        EXPECT_EQ(ReadAll(t->FilePath), t->Text);
        EXPECT_FALSE(t->Dirty);
        EXPECT_EQ(t->SavedText, t->Text);
        const QFileInfo folder(QFileInfo(t->FilePath).absolutePath());
        EXPECT_EQ(folder.permissions() & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                          QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther),
                  0);
    }
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[1].args, QStringList({"--new-window", b.FilePath}));
    EXPECT_EQ(m_w->MainLabelText(), "🪟 new 1");
}

// The file doesn't exist beforehand, so reading the new text back shows that this call wrote it.
TEST_F(OpenInNewWindowTest, UnsavedChangesAreWrittenToTheTabsOwnPath) {
    const QString path = m_dir.filePath("edited.v");
    TabInfo t{.Title = "edited.v", .FilePath = path, .Text = "new text\n", .SavedText = "old\n", .Dirty = true};
    ASSERT_TRUE(m_w->OpenInNewWindow(t));
    EXPECT_EQ(ReadAll(path), "new text\n");
    EXPECT_FALSE(t.Dirty);
    EXPECT_EQ(t.SavedText, "new text\n");
    EXPECT_EQ(t.FilePath, path);
}

TEST_F(OpenInNewWindowTest, StartGetsExactlyTheFlagAndThePath) {
    // Spaces, quotes and $HOME must arrive unchanged. The arguments travel as a list, so nothing
    // splits or expands them as a shell would.
    const QString path = m_dir.filePath("my \"odd\" $HOME file.v");
    WriteLines(path, 2);
    const QString onDisk = ReadAll(path);
    // Text equals SavedText although Dirty is set, so the flag alone must not cause a write. The
    // file holds two assign lines, which writing "same" would replace.
    TabInfo t{.Title = "x", .FilePath = path, .Text = "same", .SavedText = "same", .Dirty = true};
    ASSERT_TRUE(m_w->OpenInNewWindow(t));
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].program, QCoreApplication::applicationFilePath());
    EXPECT_EQ(starts[0].args, QStringList({"--new-window", path}));
    EXPECT_EQ(ReadAll(path), onDisk);  // clean tab: not rewritten
}

TEST_F(OpenInNewWindowTest, FailingStartIsReported) {
    failWith = "no such program";
    // Text and SavedText are both empty, so there is nothing to write and the failure comes from
    // the starter.
    TabInfo t{.Title = "a.v", .FilePath = m_file};
    EXPECT_FALSE(m_w->OpenInNewWindow(t));
    EXPECT_EQ(m_w->MainLabelText(), "❌ no such program");
}

TEST_F(OpenInNewWindowTest, FailingWriteIsReportedAndNothingStarts) {
    // The parent folders don't exist, so the write fails. Starting anyway would open a window
    // without the edits, and the tab must stay dirty because its text is still unsaved.
    TabInfo t{.Title = "x.v", .FilePath = m_dir.filePath("no/such/folder/x.v"), .Text = "a", .Dirty = true};
    EXPECT_FALSE(m_w->OpenInNewWindow(t));
    EXPECT_TRUE(starts.empty());
    EXPECT_TRUE(m_w->MainLabelText().startsWith("❌ "));
    EXPECT_TRUE(t.Dirty);
}

}  // namespace

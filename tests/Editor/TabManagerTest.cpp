/*
 * Drives a TabManager through a real Sci editor and a tab strip, and checks what users and hosts
 * can observe: titles, prompts, files on disk, undo history, scroll state and modified marks.
 * Edits reach the manager through the editor's TextChanged signal, and its questions are answered
 * by a script that has to be used up by the end of each test. Most scenarios add tabs, switch
 * between them and compare the shown editor with the hidden records. Restoring the scroll position
 * is posted to the event loop, so tests that depend on it must let the loop run after a switch.
 */
#include "common/TestFiles.h"
#include "Editor/TabManager.h"
#include "Editor/TabStrip.h"
#include "Text/FileUtil.h"
#include "Text/PathUtil.h"
#include "Platform/Prompt.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include "Editor/Sci.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <random>

namespace {

using SB = QsciScintillaBase;

// One pane: a real offscreen editor, a strip and a manager wired as the window wires it.
class TabManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<QWidget>();
        window->resize(800, 600);
        auto* layout = new QVBoxLayout(window.get());
        strip = new QScrollArea;
        strip->setFixedHeight(24);
        editor = new Sci;
        layout->addWidget(strip);
        layout->addWidget(editor);
        manager = std::make_unique<TabManager>(editor, strip);
        // With reuse off, AddTab cannot take over an empty untitled tab, so the indexes in the
        // tests follow directly from the order of the calls. The test about reuse turns it back
        // on.
        manager->DisableTabReuse = true;
        manager->ActiveTabChanged = [this] {
            ++activeChanges;
            QPointer<TabManager> m(manager.get());
            // The restore runs from the event loop, after the switch has returned. With the
            // manager as the timer's context the step is dropped if the manager is destroyed
            // first, and the QPointer checks the same thing again inside the callback.
            QTimer::singleShot(0, manager.get(), [m] {
                if (m) m->ApplyDeferredFirstVisibleLine();
            });
        };
        manager->FreezeRequested = [this](bool f) { editor->setUpdatesEnabled(!f); };
        // Every text change reports true, even one that brings the saved text back. The manager
        // itself has to find out that the tab is clean again, and several tests below depend on
        // that.
        QObject::connect(editor, &Sci::TextChanged, [this] { manager->SetActiveDirty(true); });
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        prompt.Install();
    }
    // The manager goes first because it works on the editor and the strip, which are children of
    // the window and are deleted with it. A scripted answer nobody asked for fails the test here.
    void TearDown() override {
        EXPECT_TRUE(prompt.Done()) << "scripted answers left over";
        manager.reset();
        window.reset();
    }

    QString EditorText() const { return editor->Text(); }
    bool EditorReadOnly() const { return editor->SendScintilla(SB::SCI_GETREADONLY) != 0; }
    // The text goes in at the caret, which is at the start of a newly added tab, so typing "z"
    // into "a" gives "za". keyClick takes a plain char, so characters outside ASCII are sent as
    // key events that carry their text.
    void Type(const QString& s) {
        editor->setFocus();
        for (const QChar c : s) {
            if (c.unicode() < 0x80)
                QTest::keyClick(editor, c.toLatin1());
            else
                QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
    QString Write(const QString& name, const QByteArray& bytes) { return TestFiles::Write(dir, name, bytes); }
    static QByteArray Read(const QString& p) { return TestFiles::Read(p); }
    QStringList Titles() const {
        QStringList t;
        for (int i = 0; i < manager->Count(); ++i) t << manager->GetTabDataNoSave(i)->Title;
        return t;
    }
    // Counts the yes/no/cancel questions alone; path dialogs and messages are logged under other
    // kinds.
    int Asked() const {
        int n = 0;
        for (const auto& s : prompt.Log()) n += s.kind == "ask";
        return n;
    }

    QTemporaryDir dir;
    std::unique_ptr<QWidget> window;
    // The strip and the editor are plain pointers because the window's layout makes them children
    // of the window, which deletes them.
    QScrollArea* strip = nullptr;
    Sci* editor = nullptr;
    std::unique_ptr<TabManager> manager;
    ScriptedPrompt prompt;
    int activeChanges = 0;
};

}  // namespace

// Closes a modified tab once for each combination of answer, known path and path dialog. A tab may
// close only if its text was saved or given up on purpose: Yes followed by a cancelled dialog
// keeps it open, just as Cancel does.
TEST_F(TabManagerTest, CloseMatrix) {
    using A = Prompt::Answer;
    struct Row {
        const char* name;
        A answer;
        bool withPath;
        const char* dialog;  // null: no dialog expected; "": cancelled
        bool closed;
        bool written;
    } rows[] = {
        {"yes with path", A::Yes, true, nullptr, true, true},
        {"yes untitled, dialog cancelled", A::Yes, false, "", false, false},
        {"yes untitled, saved", A::Yes, false, "chosen.v", true, true},
        {"no", A::No, true, nullptr, true, false},
        {"cancel", A::Cancel, true, nullptr, false, false},
    };
    int n = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Each row gets a file of its own, m0.v, m1.v and so on, so a write made by one row cannot
        // satisfy the check of another.
        const QString path = Write(QString("m%1.v").arg(n++), "old\n");
        manager->AddTab("keep", "k", QString(), false);
        const int idx = manager->AddTab("doc", "old\n", r.withPath ? path : QString(), false);
        // One character outside ASCII and one inside, typed before the old text, turn "old\n" into
        // "中xold\n". The file comparison below thereby also covers the UTF-8 encoding.
        Type(QString::fromUtf8("中x"));
        prompt.ExpectAnswer(r.answer);
        const QString chosen = r.dialog && *r.dialog ? dir.filePath(r.dialog) : QString(r.dialog ? "" : "");
        if (r.dialog) prompt.ExpectPath(chosen);
        const int before = manager->Count();

        EXPECT_EQ(manager->CloseTab(idx), r.closed);
        EXPECT_EQ(manager->Count(), r.closed ? before - 1 : before);
        // The log must end with the path dialog or, where none is expected, with the question
        // itself. A failure message after either of them would be the last entry instead.
        EXPECT_EQ(prompt.Log().back().kind, r.dialog ? "save" : "ask");
        const QString target = r.dialog && *r.dialog ? chosen : path;
        const QByteArray expect = r.written ? QString::fromUtf8("中xold\n").toUtf8() : QByteArray("old\n");
        // A row without a path that was not written has no file to look at. With a path, the file
        // is read even when nothing was saved, to prove it still holds "old\n".
        if (r.withPath || r.written) EXPECT_EQ(Read(target), expect);
        EXPECT_TRUE(prompt.Done());
        // The rows that refuse to close leave a modified tab behind. No answer is scripted for
        // this cleanup, so it uses the silent removal rather than CloseTab.
        manager->RemoveTabSilent(manager->Count() - 1);
        while (manager->Count() > 0) manager->RemoveTabSilent(0);
    }
    // The question and its wording.
    const auto& ask = prompt.Log().front();
    EXPECT_EQ(ask.caption, "MyTarvik");
    EXPECT_EQ(ask.text, QString::fromUtf8("保存对 \"doc\" 的更改？"));
}

TEST_F(TabManagerTest, UntitledSaveProposesModuleName) {
    // The hook receives the text of the tab and returns a module name, or an empty string if it
    // finds none. Here "module top;" gives "top", which is proposed as "top.v".
    manager->ModuleNameOf = [](const QString& text) { return text.contains("module top") ? QString("top") : QString(); };
    manager->AddTab("new 1", "", QString(), false);
    Type("module top;");
    const QString chosen = dir.filePath("top.v");
    prompt.ExpectAnswer(Prompt::Answer::Yes).ExpectPath(chosen);
    EXPECT_TRUE(manager->CloseTab(0));
    // The scripted path is returned whatever was proposed, so the proposal has to be checked in
    // the log and the saved file separately.
    EXPECT_EQ(prompt.Log().back().text, "top.v");
    EXPECT_EQ(Read(chosen), "module top;");
}

TEST_F(TabManagerTest, FailedWriteKeepsTabOpenAndStopsCloseAll) {
    // The folders do not exist, so the write fails after the user has answered Yes. That must
    // count as a refusal, or the typed text would be lost with the tab.
    const QString path = dir.filePath("no/such/folder/x.v");
    manager->AddTab("x", "a", path, false);
    manager->AddTab("y", "b", QString(), false);
    manager->SwitchTo(0, true, false);
    Type("z");
    prompt.ExpectAnswer(Prompt::Answer::Yes);
    manager->CloseAll();
    // The failure stops the whole run: "y" is unmodified and could close without a question, yet
    // it stays as well.
    EXPECT_EQ(manager->Count(), 2);
    ASSERT_EQ(prompt.Log().back().kind, "message");
    EXPECT_TRUE(prompt.Log().back().text.startsWith(QString::fromUtf8("❌ ") + path)) << prompt.Log().back().text.toStdString();
    EXPECT_EQ(manager->ActiveText(), "za");
}

TEST_F(TabManagerTest, CloseFamiliesStopOrGoOnAtRefusal) {
    for (int i = 0; i < 4; ++i) manager->AddTab(QString("t%1").arg(i), "x", QString(), false);
    // The tab is hidden, so the change is made in its record instead of by typing. It is the one
    // modified tab of the four, hence each step below that reaches it scripts exactly one Cancel.
    manager->GetTabDataNoSave(1)->Dirty = true;  // t1 modified in the record
    manager->GetTabDataNoSave(1)->Text = "changed";
    manager->SwitchTo(3, true, false);

    prompt.ExpectAnswer(Prompt::Answer::Cancel);
    manager->CloseAll();  // t0 closes, t1 refused: stop
    EXPECT_EQ(Titles(), QStringList({"t1", "t2", "t3"}));

    prompt.ExpectAnswer(Prompt::Answer::Cancel);
    // Index 2 is t3, the tab to keep. Unlike CloseAll, a refusal does not end the run: t1 stays
    // and t2 still closes.
    manager->CloseOthers(2);  // t1 refused, the others go on
    EXPECT_EQ(Titles(), QStringList({"t1", "t3"}));

    manager->AddTab("t4", "x", QString(), false);
    prompt.ExpectAnswer(Prompt::Answer::Cancel);
    manager->CloseLeft(2);  // t3 closes, t1 refused
    EXPECT_EQ(Titles(), QStringList({"t1", "t4"}));
    // t4 is unmodified and closes without a question, so no answer is scripted for this call.
    manager->CloseRight(0);
    EXPECT_EQ(Titles(), QStringList({"t1"}));
}

TEST_F(TabManagerTest, EdgeCasesOfTabs) {
    const QString base = dir.path();
    manager->AddTab("a", "A", base + "/a.v", false);
    manager->AddTab("b", "B", base + "/b.v", false);
    manager->AddTab("c", "C", base + "/c.v", false);
    manager->SwitchTo(0, true, false);

    // Closing a tab that is not active activates the one that took its place.
    ASSERT_TRUE(manager->CloseTab(1));
    // The tabs were a, b, c with a active. Closing b moves c to index 1, and c is shown although a
    // was neither closed nor moved.
    EXPECT_EQ(manager->ActiveIndex(), 1);
    EXPECT_EQ(manager->ActiveTitle(), "c");
    EXPECT_EQ(EditorText(), "C");

    // Paths compare exactly; a trailing separator still matches.
    EXPECT_EQ(manager->FindTabByPath(base + "/c.v/"), 1);
    // A doubled separator is reduced before comparing, while upper and lower case stay distinct,
    // so C.v does not find c.v.
    EXPECT_EQ(manager->FindTabByPath(base + "//a.v"), 0);
    EXPECT_EQ(manager->FindTabByPath(base + "/C.v"), -1);
    // An empty path matches nothing, otherwise a lookup without a path could land on an untitled
    // tab.
    EXPECT_EQ(manager->FindTabByPath(""), -1);
    manager->AddTab("Foo", "", base + "/Foo.v", false);
    manager->AddTab("foo", "", base + "/foo.v", false);
    // Two files that differ only in case are two tabs, and each is found under its own index.
    EXPECT_EQ(manager->FindTabByPath(base + "/foo.v"), 3);
    EXPECT_EQ(manager->FindTabByPath(base + "/Foo.v"), 2);

    // SwitchPrev on the first of several activates the last.
    manager->SwitchTo(0, true, false);
    manager->SwitchPrev();
    EXPECT_EQ(manager->ActiveIndex(), 3);
    manager->SwitchNext();
    EXPECT_EQ(manager->ActiveIndex(), 0);

    while (manager->Count() > 1) manager->CloseTab(1);
    // With one tab left, going on wraps around to the same tab instead of leaving the valid range.
    manager->SwitchNext();
    EXPECT_EQ(manager->ActiveIndex(), 0);

    // Closing the last tab leaves an empty editor, read-only until something is typed into it:
    // the first change opens an untitled tab, so the text belongs to a document.
    editor->SetReadOnly(true);
    // Scintilla refuses text changes in a read-only document. Emptying the pane has to succeed
    // although the flag was set just before, and the flag must still be on afterwards.
    ASSERT_TRUE(manager->CloseTab(0));
    EXPECT_EQ(manager->ActiveIndex(), -1);
    EXPECT_EQ(manager->ActiveText(), "");
    EXPECT_TRUE(manager->ActiveFile().isNull());
    EXPECT_EQ(EditorText(), "");
    EXPECT_TRUE(EditorReadOnly());
    // Without tabs, index 0 is out of range: closing returns false, the record is null and the
    // scroll position is -1.
    EXPECT_FALSE(manager->CloseTab(0));
    EXPECT_EQ(manager->GetTabData(0), nullptr);
    EXPECT_EQ(manager->GetScrollPosNoSave(0), -1);
}

TEST_F(TabManagerTest, ChangesToAnEmptyPaneOpenAnUntitledTab) {
    manager->AddTab("a.v", "module a;", "/tmp/a.v", false);
    ASSERT_TRUE(manager->CloseTab(0));
    int activations = 0;
    // This replaces the fixture's handler, so activations are counted here and no scroll restore
    // is posted.
    manager->ActiveTabChanged = [&] { ++activations; };
    Type("ab");
    ASSERT_EQ(manager->Count(), 1);
    // Two characters were typed but only one activation is expected: "a" opens the tab and "b" is
    // an ordinary edit in it.
    EXPECT_EQ(activations, 1);
    EXPECT_TRUE(manager->ActiveTitle().startsWith(QStringLiteral("new ")));
    EXPECT_EQ(EditorText(), "ab");
    EXPECT_EQ(manager->ActiveText(), "ab");
    // A paste or a host's insertion is a change too.
    ASSERT_TRUE(manager->RemoveTabSilent(0));
    ASSERT_EQ(manager->Count(), 0);
    editor->InsertText(0, QStringLiteral("pasted"));
    ASSERT_EQ(manager->Count(), 1);
    EXPECT_EQ(manager->ActiveText(), "pasted");
    // Another tab added later keeps the typed one.
    manager->AddTab("b.v", "module b;", "/tmp/b.v", false);
    // "b.v" is now the shown tab, so the pasted text has to come from the record of the hidden
    // one.
    EXPECT_EQ(manager->GetTabData(0)->Text, "pasted");
}

TEST_F(TabManagerTest, FixedAndReadOnlyTabsNeverTurnDirty) {
    manager->FixedTabTest = [](int i) { return i == 0; };
    int dirtyEvents = 0;
    manager->DirtyChanged = [&] { ++dirtyEvents; };
    manager->AddTab(QString::fromUtf8("📋 输出"), "", QString(), false);
    Type("abc");
    EXPECT_FALSE(manager->GetTabDataNoSave(0)->Dirty);
    manager->AddReadOnlyTab("log", "text", true);
    // Keys cannot change a read-only tab, so the dirty request is made directly, as a host could
    // make it. It must neither set the flag nor raise DirtyChanged.
    manager->SetActiveDirty(true);
    EXPECT_FALSE(manager->GetTabDataNoSave(1)->Dirty);
    EXPECT_EQ(dirtyEvents, 0);
    manager->AddTab("doc", "", QString(), false);
    Type("x");
    EXPECT_TRUE(manager->ActiveDirty());
    EXPECT_GT(dirtyEvents, 0);
    // Typing the change away makes the tab clean again.
    QTest::keyClick(editor, Qt::Key_Backspace);
    // The backspace is a change too and reports true through the fixture's connection. The clean
    // result therefore has to come from a comparison with the saved state, not from the reported
    // flag.
    EXPECT_FALSE(manager->ActiveDirty());
}

TEST_F(TabManagerTest, ScrollWidthFollowsLongestLine) {
    // The limit is 300 units per line. 301 characters switch Scintilla's width tracking on, and so
    // do 300 followed by a lone CR; 300 followed by a line feed keep the fixed width of 3000.
    manager->AddTab("long", QString(301, 'x') + "\nshort", QString(), false);
    EXPECT_EQ(editor->SendScintilla(SB::SCI_GETSCROLLWIDTHTRACKING), 1);
    manager->AddTab("fits", QString(300, 'x') + "\r", QString(), false);  // the CR counts
    EXPECT_EQ(editor->SendScintilla(SB::SCI_GETSCROLLWIDTHTRACKING), 1);
    manager->AddTab("fits", QString(300, 'x') + "\nshort", QString(), false);
    EXPECT_EQ(editor->SendScintilla(SB::SCI_GETSCROLLWIDTHTRACKING), 0);
    EXPECT_EQ(editor->SendScintilla(SB::SCI_GETSCROLLWIDTH), 3000);
    // A read-only tab added with true gets width 600 without tracking, even though its line of 400
    // characters is over the limit.
    manager->AddReadOnlyTab("out", QString(400, 'y'), true);
    EXPECT_EQ(editor->SendScintilla(SB::SCI_GETSCROLLWIDTHTRACKING), 0);
    EXPECT_EQ(editor->SendScintilla(SB::SCI_GETSCROLLWIDTH), 600);
    EXPECT_TRUE(EditorReadOnly());
    manager->SwitchTo(0, true, false);
    EXPECT_FALSE(EditorReadOnly());
}

TEST_F(TabManagerTest, TabFromAFileIsLikeOneFromText) {
    // The text combines what a load could get wrong: multi-byte characters, CRLF line ends and a
    // line of 301 characters, which must turn tracking on just as it does for AddTab.
    const QString text = QString::fromUtf8("// 中文\r\nmodule m;\r\n") + QString(301, 'x') + "\r\n";
    const QByteArray utf8 = text.toUtf8();
    manager->AddTab("a", "module a;\n", QString(), false);
    const int b = manager->AddTabFromFile("b", TestFiles::Write(dir, "b.v", utf8));
    const TabInfo* r = manager->GetTabDataNoSave(b);
    ASSERT_EQ(manager->ActiveIndex(), b);
    EXPECT_EQ(editor->TextBytes(), utf8);
    // The document holds the text; the record keeps no copy of it beside.
    EXPECT_EQ(r->Text.BoundEditor(), editor);
    // The saved state is held as a digest, which is enough to tell whether the text still equals
    // what was saved.
    EXPECT_TRUE(r->SavedText == TextDigest(utf8));
    EXPECT_EQ(r->LineEnd, "\r\n");
    EXPECT_EQ(r->FilePath, PathUtil::NormPath(dir.filePath("b.v")));
    EXPECT_EQ(editor->SendScintilla(SB::SCI_GETSCROLLWIDTHTRACKING), 1);
    // Loading is not an undo step, otherwise a first undo in a freshly opened file would empty it.
    EXPECT_EQ(editor->SendScintilla(SB::SCI_CANUNDO), 0);
    EXPECT_FALSE(manager->IsModified(b));
    // With the caret at the end, the typed letters follow the file's text, which is why utf8 + "z"
    // is expected further down.
    editor->DF(SB::SCI_DOCUMENTEND);
    Type("q");
    EXPECT_TRUE(manager->ActiveDirty());
    editor->DF(SB::SCI_UNDO);
    EXPECT_FALSE(manager->ActiveDirty());
    Type("z");
    manager->SwitchTo(0, true, false);
    EXPECT_TRUE(manager->IsModified(b));
    manager->SwitchTo(b, true, false);
    EXPECT_EQ(editor->TextBytes(), utf8 + "z");
    // The undo comes after a switch away and back, so it works only if the history stayed with the
    // tab's document.
    editor->DF(SB::SCI_UNDO);
    EXPECT_EQ(editor->TextBytes(), utf8);
    EXPECT_FALSE(manager->IsModified(b));
}

TEST_F(TabManagerTest, AFileTakesTheEmptyFirstTabAndKeepsAHistoryFromThere) {
    manager->DisableTabReuse = false;
    manager->AddUntitledTab();
    const QByteArray utf8 = "module m;\nendmodule\n";
    const QString path = Write("m.v", utf8);
    // A file that cannot be read changes no tab.
    EXPECT_THROW(manager->AddTabFromFile("x", dir.filePath("missing.v")), FileError);
    // A directory exists but cannot be read as a file, so it throws like the missing one. The
    // untitled tab must survive both failures, since it is the tab that would have been taken
    // over.
    EXPECT_THROW(manager->AddTabFromFile("x", dir.path()), FileError);
    ASSERT_EQ(manager->Count(), 1);
    // The returned index is 0 and the count stays 1: the file was loaded into the empty untitled
    // tab instead of a new one.
    EXPECT_EQ(manager->AddTabFromFile("m", path), 0);
    ASSERT_EQ(manager->Count(), 1);
    EXPECT_EQ(manager->ActiveFile(), PathUtil::NormPath(path));
    EXPECT_EQ(editor->TextBytes(), utf8);
    EXPECT_EQ(editor->SendScintilla(SB::SCI_CANUNDO), 0);
    EXPECT_FALSE(manager->IsModified(0));
    Type("ab");
    EXPECT_TRUE(manager->IsModified(0));
    editor->DF(SB::SCI_UNDO);
    EXPECT_EQ(editor->TextBytes(), utf8);
    EXPECT_FALSE(manager->IsModified(0));
    // The undo before took back "ab". This one must find nothing left, otherwise it would go back
    // past the load to the empty untitled tab.
    editor->DF(SB::SCI_UNDO);
    EXPECT_EQ(editor->TextBytes(), utf8);
}

TEST(TabManagerLines, LongLinesOfUtf8BytesCountUtf16Units) {
    // Pieces of one, two and three UTF-8 bytes for one unit, four bytes for two, and breaks.
    const QString pieces[] = {"x", QString::fromUtf8("é"), QString::fromUtf8("中"), QString::fromUtf8("😀"), "\n", "\r"};
    // Also read in two parts split anywhere, inside a character too, as a document's gap splits it.
    const auto same = [](const QString& s, int limit) {
        SCOPED_TRACE(s.toStdString());
        // The QString version is the reference, and the UTF-8 versions must agree with it for the
        // whole text and for a split at every byte offset, both ends included.
        const bool want = TabManager::HasLongLine(s, limit);
        const QByteArray utf8 = s.toUtf8();
        EXPECT_EQ(TabManager::HasLongLineUtf8(utf8, limit), want) << limit;
        for (qsizetype at = 0; at <= utf8.size(); ++at)
            ASSERT_EQ(TabManager::HasLongLineUtf8(QByteArrayView(utf8).first(at), QByteArrayView(utf8).sliced(at), limit), want)
                << limit << " split at " << at;
    };
    same(QString(301, 'x'), 300);
    same(QString(300, 'x') + "\r", 300);
    same(QString(300, 'x') + "\nshort", 300);
    // 150 of these characters take 450 bytes but only 150 units, so a count of bytes would wrongly
    // call the line long.
    same(QString(150, QChar(0x4E2D)), 300);
    same(QString(301, QChar(0x4E2D)), 300);
    // Each of these characters is two UTF-16 units: 150 of them make exactly 300 and still fit,
    // while 151 make 302 and do not.
    same(QString::fromUtf8("😀").repeated(150) + "\n", 300);
    same(QString::fromUtf8("😀").repeated(151), 300);
    same(QString(), 0);
    // The fixed seed gives the same sequence on each run, so a failure can be repeated. The loop
    // ends at the first failure, because ASSERT_EQ inside the lambda leaves only the lambda.
    std::mt19937 rng(64);
    for (int n = 0; n < 5000 && !::testing::Test::HasFailure(); ++n) {
        QString s;
        const int len = int(rng() % 16);
        for (int i = 0; i < len; ++i) s += pieces[rng() % std::size(pieces)];
        // Limits from 0 to 7 against texts of up to 15 pieces bring up both long and fitting
        // lines, and many lengths right at the limit.
        same(s, int(rng() % 8));
    }
}

TEST_F(TabManagerTest, CaretAndScrollComeBackAfterRoundTrip) {
    QString big;
    for (int i = 0; i < 500; ++i) big += QString("line %1\n").arg(i);
    manager->AddTab("big", big, QString(), false);
    manager->AddTab("other", "x\n", QString(), false);
    manager->SwitchTo(0, true, false);
    QTest::qWait(0);
    const int caret = static_cast<int>(editor->SendScintilla(SB::SCI_POSITIONFROMLINE, 300ul)) + 3;
    editor->SendScintilla(SB::SCI_GOTOPOS, static_cast<unsigned long>(caret));
    editor->SendScintilla(SB::SCI_SETFIRSTVISIBLELINE, 280ul);
    ASSERT_EQ(editor->FirstVisibleLine(), 280);

    manager->SwitchTo(1, true, false);
    QTest::qWait(0);
    EXPECT_EQ(editor->FirstVisibleLine(), 0);
    manager->SwitchTo(0, true, false);
    // Until the posted step has run, a store keeps the recorded line.
    EXPECT_TRUE(manager->KeepFirstVisibleLine);
    // Scrolling to the top imitates a view whose restore is still outstanding. Storing the tab now
    // must not replace the recorded 280 with this passing 0.
    editor->SendScintilla(SB::SCI_SETFIRSTVISIBLELINE, 0ul);
    manager->SaveCurrent();
    EXPECT_EQ(manager->GetScrollPosNoSave(0), 280);
    QTest::qWait(0);
    EXPECT_FALSE(manager->KeepFirstVisibleLine);
    // Once the posted step has run nothing is pending, marked by -1, and later stores take the
    // line from the view again.
    EXPECT_EQ(manager->PendingFirstVisibleLine, -1);
    EXPECT_EQ(editor->FirstVisibleLine(), 280);
    EXPECT_EQ(editor->CurrentPosition(), caret);
    EXPECT_EQ(editor->SendScintilla(SB::SCI_GETANCHOR), caret);
    EXPECT_EQ(editor->SendScintilla(SB::SCI_CANUNDO), 0);
}

TEST_F(TabManagerTest, EditJustBeforeCloseIsJudgedAndKept) {
    const QString path = Write("edit.v", "base\n");
    manager->AddTab("first", "one\n", QString(), false);
    manager->AddTab("edit", "base\n", path, false);
    Type("typed ");
    // The record was never stored by the host: closing must still see the edit.
    prompt.ExpectAnswer(Prompt::Answer::Yes);
    ASSERT_TRUE(manager->CloseTab(1));
    EXPECT_EQ(Read(path), "typed base\n");

    // An edit to the active tab survives closing the tab before it.
    manager->AddTab("second", "two\n", QString(), false);
    Type("more ");
    // "second" moves from index 1 to 0 while it is active. Its typed text, so far only in the
    // editor, must neither be lost nor be credited to the closed tab.
    ASSERT_TRUE(manager->CloseTab(0));
    EXPECT_EQ(manager->ActiveTitle(), "second");
    EXPECT_EQ(EditorText(), "more two\n");
    EXPECT_EQ(manager->ActiveText(), "more two\n");
    EXPECT_TRUE(manager->ActiveDirty());
    // One question for the whole test: the modified file asked, while the unmodified "first"
    // closed without asking.
    EXPECT_EQ(Asked(), 1);
}

TEST_F(TabManagerTest, ReplacingTextOfReadOnlyTabShowsIt) {
    manager->AddTab("doc", "d", QString(), false);
    manager->AddReadOnlyTab(QString::fromUtf8("📋 输出"), "first", true);
    ASSERT_TRUE(EditorReadOnly());
    // The tab is read-only for the user, not for the host. The new text must go in, and the flag
    // must be set again afterwards.
    manager->SwitchAndSetText(1, "again");  // while it is shown
    EXPECT_EQ(EditorText(), "again");
    EXPECT_TRUE(EditorReadOnly());
    manager->SwitchTo(0, true, false);
    manager->SwitchAndSetText(1, "second");
    EXPECT_EQ(EditorText(), "second");
    EXPECT_TRUE(EditorReadOnly());
    manager->SwitchAndSetText(1, "third");
    EXPECT_EQ(EditorText(), "third");
    EXPECT_EQ(manager->ActiveText(), "third");
    EXPECT_EQ(manager->GetTabDataNoSave(0)->Text, "d");
}

TEST_F(TabManagerTest, LabelsShowTitlesAndModifiedMark) {
    manager->AddTab("a", "", QString(), false);
    manager->AddTab("b", "", QString(), false);
    Type("q");
    // Per tab a title and a close mark, then the "＋" mark.
    ASSERT_EQ(strip->widget()->findChildren<QLabel*>().size(), 5);
    TabStrip* view = manager->StripView();
    EXPECT_EQ(view->TitleLabel(0)->text(), " a ");
    EXPECT_EQ(view->TitleLabel(1)->text(), QString::fromUtf8(" b ● "));
    QTest::qWait(0);
    QTest::mouseClick(view->TitleLabel(0), Qt::LeftButton);
    EXPECT_EQ(manager->ActiveIndex(), 0);
    EXPECT_EQ(TabManager::LastActive(), manager.get());
    // The point lies near the right edge of the strip, beyond the two short labels. A double click
    // on that free area opens an untitled tab.
    QTest::mouseDClick(strip->viewport(), Qt::LeftButton, {}, QPoint(strip->viewport()->width() - 3, 5));
    EXPECT_EQ(manager->ActiveTitle(), "new 1");
}

TEST_F(TabManagerTest, EachTabKeepsItsOwnHistoryAndDocumentSettings) {
    manager->AddTab("a", QString::fromUtf8("alpha 中\n"), QString(), false);
    manager->AddTab("b", "beta\r\n", QString(), false);
    manager->AddReadOnlyTab("ro", "fixed\n", false);
    const auto show = [&](int i) {
        manager->SwitchTo(i, true, false);
        QTest::qWait(0);
    };
    show(0);
    Type("1");
    // Scintilla keeps the tab width in the document, so after a switch the other document would
    // show its own value unless the setting is carried over.
    editor->SetTabWidth(8);
    show(1);
    Type("2");
    // What the component keeps per document follows the tab shown.
    EXPECT_EQ(editor->SendScintilla(SB::SCI_GETTABWIDTH), 8);
    EXPECT_EQ(editor->SendScintilla(SB::SCI_GETCODEPAGE), SB::SC_CP_UTF8);
    // The line end mode follows each tab's text: "beta\r\n" gives CRLF, "alpha 中\n" gives LF once
    // that tab is shown again.
    EXPECT_EQ(editor->SendScintilla(SB::SCI_GETEOLMODE), SB::SC_EOL_CRLF);
    EXPECT_FALSE(EditorReadOnly());
    show(2);
    EXPECT_TRUE(EditorReadOnly());
    EXPECT_EQ(editor->SendScintilla(SB::SCI_CANUNDO), 0);
    show(0);
    EXPECT_FALSE(EditorReadOnly());
    EXPECT_EQ(editor->SendScintilla(SB::SCI_GETEOLMODE), SB::SC_EOL_LF);
    EXPECT_EQ(EditorText(), QString::fromUtf8("1alpha 中\n"));
    editor->Undo();
    EXPECT_EQ(EditorText(), QString::fromUtf8("alpha 中\n"));
    // Nothing is left after one undo, so neither the initial text nor the typing in the other tab
    // got into this history.
    EXPECT_EQ(editor->SendScintilla(SB::SCI_CANUNDO), 0);
    show(1);
    EXPECT_EQ(EditorText(), "2beta\r\n");
    editor->Undo();
    EXPECT_EQ(EditorText(), "beta\r\n");

    // A text put into a hidden record is what its tab shows next, without the history of the old one.
    Type("3");
    show(0);
    // Assigning to the record while its tab is hidden must win over the document, which still
    // holds the text with the typed "3".
    manager->GetTabDataNoSave(1)->Text = QStringLiteral("gamma\n");
    show(1);
    EXPECT_EQ(EditorText(), "gamma\n");
    EXPECT_EQ(editor->SendScintilla(SB::SCI_CANUNDO), 0);

    // Closing every tab leaves an empty editor with no history of theirs.
    prompt.ExpectAnswer(Prompt::Answer::No);  // b's changed text is not saved
    // Only "b" asks. The first tab was undone back to its saved text and the third is read-only,
    // so one scripted answer is enough.
    manager->CloseAll();
    EXPECT_EQ(manager->Count(), 0);
    EXPECT_EQ(EditorText(), "");
    EXPECT_EQ(editor->SendScintilla(SB::SCI_CANUNDO), 0);
}

TEST_F(TabManagerTest, ReplacedTextIsOneUndoStepOnlyWhenAsked) {
    const struct {
        bool undoable;
        bool active;  // replaced while shown, else from another tab
    } rows[] = {{false, true}, {true, true}, {false, false}, {true, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << "undoable " << row.undoable << ", active " << row.active);
        while (manager->Count() > 0) manager->RemoveTabSilent(0);
        manager->AddTab("doc", "old\n", QString(), false);
        manager->AddTab("other", "other\n", QString(), false);
        manager->SwitchTo(0, true, false);
        Type("x");
        if (!row.active) manager->SwitchTo(1, true, false);
        // The call also shows the tab. If undoable, one undo gives back "xold\n", including the
        // typed x; if not, the old history is gone and undo leaves "new\n" in place.
        manager->SwitchAndSetText(0, "new\n", row.undoable);
        EXPECT_EQ(manager->ActiveIndex(), 0);
        EXPECT_EQ(EditorText(), "new\n");
        EXPECT_EQ(manager->GetTabDataNoSave(1)->Text, "other\n");
        editor->Undo();
        EXPECT_EQ(EditorText(), row.undoable ? "xold\n" : "new\n");
    }
}

// A tab that is not shown is read from its own document when asked: nothing copies its text out
// when it is hidden, shown again or its label is drawn.
TEST_F(TabManagerTest, HiddenTabIsReadFromItsDocumentWithoutACopy) {
    QString text = QString::fromUtf8("// 中文 😀\n");
    for (int i = 0; i < 200; ++i) text += QString("wire w%1;\n").arg(i);
    manager->AddTab("m", text, Write("m.v", text.toUtf8()), false);
    Type("x");
    const QString edited = "x" + text;
    manager->AddTab("s", "small\n", QString(), false);
    const TabInfo* m = manager->GetTabDataNoSave(0);
    // Both counters are taken after the setup, so the differences below come only from switching,
    // drawing labels and asking for the modified state.
    const std::uint64_t copies = editor->WholeTextCopies();
    const std::uint64_t reads = editor->DocumentsRead();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        manager->SwitchTo(0, true, false);
        EXPECT_EQ(editor->SendScintilla(SB::SCI_GETSCROLLWIDTHTRACKING), 0);
        manager->SwitchTo(1, true, false);
        manager->UpdateTabLabels();
        EXPECT_TRUE(manager->IsModified(0));
        EXPECT_FALSE(m->Text.isEmpty());
        EXPECT_TRUE(m->Text.InDocument());
    }
    EXPECT_EQ(manager->StripView()->TitleLabel(0)->text(), QString::fromUtf8(" m ● "));
    EXPECT_EQ(editor->WholeTextCopies(), copies);
    // Three rounds of switching add a single read: the typed "x" made the earlier line measurement
    // stale, and the new result serves the later rounds.
    EXPECT_EQ(editor->DocumentsRead(), reads + 1);  // the edited text's lines measured once

    // Read when asked, the shown tab left as it is.
    const int caret = editor->CurrentPosition();
    EXPECT_EQ(m->Text.ToString(), edited);
    EXPECT_EQ(m->Text.toUtf8(), edited.toUtf8());
    EXPECT_EQ(m->Text.Head(4).left(4), edited.left(4));
    // A copied record gives the same text even though the original's text lies in a hidden
    // document.
    EXPECT_EQ(TabInfo(*m).Text, edited);
    EXPECT_EQ(EditorText(), "small\n");
    // Reading a hidden document must not disturb the view, so the shown text and the caret are
    // compared with their values before the reads.
    EXPECT_EQ(editor->CurrentPosition(), caret);

    // The history came along: undone, the tab is clean, shown and hidden.
    manager->SwitchTo(0, true, false);
    EXPECT_EQ(EditorText(), edited);
    editor->Undo();
    EXPECT_EQ(EditorText(), text);
    manager->SwitchTo(1, true, false);
    EXPECT_FALSE(manager->IsModified(0));
    EXPECT_EQ(m->Text, text);
}

TEST_F(TabManagerTest, HiddenTabKeepsItsModifiedState) {
    const struct Row {
        const char* name;
        std::function<void()> shown;   // done while the tab is shown
        // Acts on the record of a tab whose document is not in the editor; most rows leave it
        // empty.
        std::function<void()> hidden;  // then while it is not
        bool modified;
        const char* text;
    } rows[] = {
        {"untouched", [] {}, [] {}, false, "base\n"},
        {"typed", [&] { Type("ab"); }, [] {}, true, "abbase\n"},
        {"typed and erased", [&] { Type("a"); QTest::keyClick(editor, Qt::Key_Backspace); }, [] {}, false, "base\n"},
        {"saved", [&] { Type("a"); manager->MarkClean(); }, [] {}, false, "abase\n"},
        {"typed after a save", [&] { Type("a"); manager->MarkClean(); Type("b"); }, [] {}, true, "abbase\n"},
        {"given the old saved text", [&] { Type("a"); manager->MarkClean(); },
         [&] { manager->RestoreSavedState(0, TextDigest(QString("base\n")), true); }, true, "abase\n"},
        {"given its own text as saved", [&] { Type("a"); },
         [&] { manager->RestoreSavedState(0, TextDigest(QString("abase\n")), true); }, false, "abase\n"},
    };
    // The last two rows pass the same true to RestoreSavedState but end differently. "abase\n"
    // against a digest of "base\n" is modified, against a digest of "abase\n" it is not, so the
    // digest decides.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        while (manager->Count() > 0) manager->RemoveTabSilent(0);
        manager->AddTab("doc", "base\n", QString(), false);
        manager->AddTab("other", "other\n", QString(), false);
        manager->SwitchTo(0, true, false);
        row.shown();
        manager->SwitchTo(1, true, false);
        row.hidden();
        const TabInfo* t = manager->GetTabDataNoSave(0);
        EXPECT_EQ(manager->IsModified(0), row.modified);
        // The manager, the record and the label each report the state, and all three must agree
        // while the tab is hidden.
        EXPECT_EQ(t->IsModified(), row.modified);
        EXPECT_EQ(manager->StripView()->TitleLabel(0)->text(), row.modified ? QString::fromUtf8(" doc ● ") : " doc ");
        EXPECT_EQ(t->Text.ToString(), row.text);
        manager->SwitchTo(0, true, false);
        EXPECT_EQ(manager->ActiveDirty(), row.modified);
        EXPECT_EQ(EditorText(), row.text);
    }
}

// Whether a tab's lines need the measured scroll width is known again after edits made while it
// was shown, also where the document's gap splits a line.
TEST_F(TabManagerTest, ScrollWidthFollowsEditsOfAHiddenTab) {
    const QString longLine(301, 'x'), fits(300, 'x');
    const struct {
        const char* name;
        QString text;
        int at;         // where the edit starts
        int erase;      // bytes removed there
        QString insert; // then inserted there
        int tracking;
    } rows[] = {
        {"long line kept", longLine + "\nshort", 0, 0, "", 1},
        {"long line shortened", longLine + "\nshort", 150, 1, "", 0},
        {"line made long", "a\n" + fits, 150, 0, "y", 1},
        {"lines joined", "ab\n" + fits, 2, 1, "", 1},
        {"long line split", "q\n" + longLine, 150, 0, "\n", 0},
    };
    // Each edit crosses or keeps the limit of 300. Removing one of 301 gives 300, adding one to
    // 300 gives 301, and joining "ab" with 300 gives 302. A break at offset 150 falls behind
    // "q\n", so it cuts 301 into 148 and 153.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        while (manager->Count() > 0) manager->RemoveTabSilent(0);
        manager->AddTab("doc", row.text, QString(), false);
        manager->AddTab("other", "other\n", QString(), false);
        manager->SwitchTo(0, true, false);
        // Offsets and lengths are bytes; the texts are pure ASCII, so they equal character counts.
        if (row.erase) editor->DF(SB::SCI_DELETERANGE, uintptr_t(row.at), row.erase);
        if (!row.insert.isEmpty()) editor->InsertText(row.at, row.insert);
        // The first round has to measure the edited text anew, the second must give the same
        // answer with no edit in between.
        for (int round = 0; round < 2; ++round) {
            manager->SwitchTo(1, true, false);
            EXPECT_EQ(editor->SendScintilla(SB::SCI_GETSCROLLWIDTHTRACKING), 0);
            manager->SwitchTo(0, true, false);
            EXPECT_EQ(editor->SendScintilla(SB::SCI_GETSCROLLWIDTHTRACKING), row.tracking) << round;
        }
    }
}

// Moved to another pane, given a new text while hidden, copied, and left behind by its editor:
// each time the text read is the one the tab holds, and the history goes with the document.
TEST_F(TabManagerTest, HiddenTabTextAcrossPanesReplacementsAndCopies) {
    auto otherPane = std::make_unique<QWidget>();
    // The editor belongs to the pane, so resetting the pane at the end of the test destroys it
    // while the second manager lives on.
    auto* otherEditor = new Sci(otherPane.get());
    otherPane->show();
    TabManager other(otherEditor, nullptr);
    other.DisableTabReuse = true;
    QObject::connect(otherEditor, &Sci::TextChanged, &other, [&] { other.SetActiveDirty(true); });
    manager->AddTab("a", "alpha\n", QString(), false);
    Type("1");
    manager->AddTab("b", "beta\n", QString(), false);

    // The hand-over the window makes: a copy of the hidden record with its document.
    const TabInfo moved = *manager->GetTabDataNoSave(0);
    EXPECT_EQ(moved.Text, "1alpha\n");
    // The document is handed over only if the text really lies in it. Otherwise the new tab has to
    // be built from the text alone, and a null document says so.
    other.AddTab(moved.Title, moved.Text, moved.FilePath, false, moved.Text.InDocument() ? moved.Document : nullptr);
    // AddTab is not given the saved state, so it is set afterwards. Without it the moved tab could
    // pass for unmodified, although "1alpha\n" differs from the saved "alpha\n".
    other.GetTabDataNoSave(0)->SavedText = moved.SavedText;
    other.GetTabDataNoSave(0)->Dirty = moved.Dirty;
    // The source drops its record only after the other pane has the document, so the text and the
    // history outlast the removal.
    manager->RemoveTabSilent(0);
    other.AddTab("c", "gamma\n", QString(), false);
    const TabInfo* a = other.GetTabDataNoSave(0);
    EXPECT_EQ(a->Text, "1alpha\n");
    EXPECT_TRUE(other.IsModified(0));
    EXPECT_EQ(manager->GetTabDataNoSave(0)->Text, "beta\n");
    other.SwitchTo(0, true, false);
    otherEditor->Undo();
    EXPECT_EQ(otherEditor->Text(), "alpha\n");
    // Redo puts the "1" back, because the steps below count on "1alpha\n" as the text before the
    // replacement.
    otherEditor->Redo();

    // A new text for the hidden tab, one step of its history.
    other.SwitchTo(1, true, false);
    other.SwitchAndSetText(0, "delta\n", true);
    // The replacement brought its tab to the front. Switching away again makes the next check read
    // a hidden document.
    other.SwitchTo(1, true, false);
    EXPECT_EQ(a->Text, "delta\n");
    other.SwitchTo(0, true, false);
    otherEditor->Undo();
    EXPECT_EQ(otherEditor->Text(), "1alpha\n");

    // A copy holds the text it was made with.
    other.SwitchTo(1, true, false);
    // The snapshot is taken while the tab is hidden and its text still lies in the document. The
    // later "z" must reach the record but not this copy.
    const TabInfo snapshot = *a;
    other.SwitchTo(0, true, false);
    otherEditor->InsertText(0, "z");
    other.SwitchTo(1, true, false);
    EXPECT_EQ(snapshot.Text, "1alpha\n");
    EXPECT_EQ(a->Text, "z1alpha\n");

    // Without their editor, gone with its window, the records still hold their texts.
    otherPane.reset();
    EXPECT_EQ(a->Text, "z1alpha\n");
    EXPECT_EQ(other.GetTabDataNoSave(1)->Text, "gamma\n");
    // With the editor gone the document pointer is null, so the texts compared above are held by
    // the records themselves.
    EXPECT_EQ(other.GetTabDataNoSave(1)->Document, nullptr);
}

// Bytes put into a hidden tab's document replace what was known of its old text.
TEST_F(TabManagerTest, HiddenTabReplacedFromBytesIsJudgedAnew) {
    // The first line has 301 characters, so the tab starts with tracking on. A result kept from
    // this text would be wrong for "short\n".
    const QString base = QString(301, 'x') + "\nbase\n";
    const struct {
        const char* name;
        bool undoable;
        QByteArray to;
        int tracking;
        bool modified;
    } rows[] = {
        {"shorter, one step", true, "short\n", 0, true},
        {"shorter, loaded", false, "short\n", 0, true},
        {"the same text", true, base.toUtf8(), 1, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        while (manager->Count() > 0) manager->RemoveTabSilent(0);
        manager->AddTab("doc", base, QString(), false);
        manager->AddTab("other", "other\n", QString(), false);
        manager->SwitchTo(0, true, false);
        // Showing and hiding the tab once more lets the manager settle what it keeps about the old
        // text before that text is replaced.
        manager->SwitchTo(1, true, false);
        manager->SwitchAndSetTextUtf8(0, row.to, row.undoable);
        manager->SwitchTo(1, true, false);
        // Replacing the text does not count as saving it. Even the row without an undo step is
        // modified, while putting the same bytes back leaves the tab clean.
        EXPECT_EQ(manager->IsModified(0), row.modified);
        EXPECT_EQ(manager->GetTabDataNoSave(0)->Text.toUtf8(), row.to);
        manager->SwitchTo(0, true, false);
        EXPECT_EQ(editor->SendScintilla(SB::SCI_GETSCROLLWIDTHTRACKING), row.tracking);
        EXPECT_EQ(editor->TextBytes(), row.to);
    }
}

/*
 * Gives the pane tests a real main window to drive, helpers that send it keys, mouse events and
 * menu picks, and helpers that read back selections, indicators and margins. SetUp installs the
 * scripted prompt before it builds the window and returns once the first show is done; TearDown
 * checks that the scripted answers were used up and then destroys the window. Files live in a
 * temporary directory of the fixture, and the helpers set their modification times explicitly, so
 * a test of outside changes doesn't depend on how fast it runs.
 */
#pragma once

#include "common/TestFiles.h"
#include "Editor/TabManager.h"
#include "Editor/TabStrip.h"
#include "Platform/Prompt.h"
#include "Shell/MainForm.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace panes_test {

using SB = QsciScintillaBase;

// The real window, without writing settings or asking at exit.
class Window : public MainForm {
public:
    using MainForm::MainForm;
    void SaveConfig() override {}
    // A test that wants the real question calls w->MainForm::ConfirmExit(); the qualified name
    // bypasses this override.
    bool ConfirmExit() override { return true; }
};

// A mouse event on the editor's text area, with the buttons held after it.
inline void SendMouse(Sci* ed, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held,
                      Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWidget* vp = ed->viewport();
    QMouseEvent e(type, QPointF(at), vp->mapToGlobal(QPointF(at)), button, held, mods);
    // sendEvent delivers before it returns and takes no ownership, so the event can live on the
    // stack.
    QApplication::sendEvent(vp, &e);
}

// The (start, end) byte runs an indicator covers.
inline std::vector<std::pair<int, int>> IndicatorRuns(Sci* ed, int indicator) {
    std::vector<std::pair<int, int>> runs;
    const int len = static_cast<int>(ed->DF(SB::SCI_GETLENGTH));
    for (int pos = 0; pos < len;) {
        // The end is that of the run holding pos, marked or not, so the loop hops from run to run.
        // With bytes 2 to 5 marked in a text of 10, the ends are 2, 5 and 10, and only (2, 5) is
        // kept.
        const int end = static_cast<int>(ed->DF(SB::SCI_INDICATOREND, static_cast<uintptr_t>(indicator), pos));
        if (ed->DF(SB::SCI_INDICATORVALUEAT, static_cast<uintptr_t>(indicator), pos)) runs.emplace_back(pos, end);
        // An end that doesn't pass pos would keep the loop here forever.
        if (end <= pos) break;
        pos = end;
    }
    return runs;
}

// Sets the text of `ed` from `marked`: "|" marks carets (several make several selections), "[" the
// anchor of the next caret. The undo history starts empty.
inline void LoadMarked(Sci* ed, const QString& marked) {
    // Both lists run in parallel and hold byte positions in the text without its marks: "a[bc|d"
    // gives the text "abcd" with caret 3 and anchor 1.
    std::vector<int> carets;
    std::vector<int> anchors;
    int anchor = -1;
    QByteArray bytes;
    for (const QChar c : marked) {
        if (c == QLatin1Char('|')) {
            carets.push_back(static_cast<int>(bytes.size()));
            anchors.push_back(anchor >= 0 ? anchor : static_cast<int>(bytes.size()));
            // The anchor serves one caret; a later "|" without its own "[" gets an empty
            // selection.
            anchor = -1;
        } else if (c == QLatin1Char('[')) {
            anchor = static_cast<int>(bytes.size());
        } else {
            // Scintilla counts positions in UTF-8 bytes, so an "é" moves the carets after it by
            // two.
            bytes += QString(c).toUtf8();
        }
    }
    ed->SetText(QString::fromUtf8(bytes));
    ed->EmptyUndoBuffer();
    // Text without any "|" gets a plain caret at its start.
    if (carets.empty()) {
        carets.push_back(0);
        anchors.push_back(0);
    }
    // SCI_SETSELECTION drops every other selection, so it has to come before the ones added below.
    ed->DF(SB::SCI_SETSELECTION, static_cast<uintptr_t>(carets[0]), anchors[0]);
    for (size_t i = 1; i < carets.size(); ++i)
        ed->DF(SB::SCI_ADDSELECTION, static_cast<uintptr_t>(carets[i]), anchors[i]);
}

// The text of `ed` with "|" at every caret.
inline std::string MarkedText(Sci* ed) {
    QByteArray bytes = ed->TextBytes();
    std::vector<int> carets;
    const int n = static_cast<int>(ed->DF(SB::SCI_GETSELECTIONS));
    for (int i = 0; i < n; ++i) carets.push_back(static_cast<int>(ed->DF(SB::SCI_GETSELECTIONNCARET, i)));
    // Inserting from the last caret to the first keeps the remaining positions valid: for carets 1
    // and 3 in "abcd", "abc|d" comes first and then "a|bc|d".
    std::sort(carets.rbegin(), carets.rend());
    for (int c : carets) bytes.insert(c, '|');
    return bytes.toStdString();
}

class PanesFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed ASSERT in SetUp skips the test body, but TearDown still runs.
        ASSERT_TRUE(dir.isValid());
        prompt.Install();
        w = std::make_unique<Window>();
        w->show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return w->FirstShowDone(); }, 5000));
        QTest::qWait(0);
    }
    void TearDown() override {
        EXPECT_TRUE(prompt.Done()) << "scripted answers left over";
        w.reset();
    }

    TabManager* Left() const { return w->LeftTabs(); }
    TabManager* Right() const { return w->RightTabs(); }
    Sci* LeftEd() const { return w->LeftEditor(); }
    Sci* RightEd() const { return w->RightEditor(); }
    static int MarginWidth(Sci* ed) { return static_cast<int>(ed->SendScintilla(SB::SCI_GETMARGINWIDTHN, 0ul)); }
    // SCI_MARKERGET returns a bit mask of the line's markers, one bit for each marker number.
    static bool HasGoToMark(Sci* ed, int line) {
        return ed->SendScintilla(SB::SCI_MARKERGET, static_cast<unsigned long>(line)) & (1 << MainForm::kGoToMarker);
    }
    static int CaretLine(Sci* ed) { return ed->LineFromPosition(ed->CurrentPosition()); }

    // Nothing moves the caret first: the text goes in where it stands, or replaces the selection.
    static void Type(Sci* ed, const QString& s) {
        ed->setFocus();
        for (const QChar c : s) {
            if (c == QLatin1Char('\n'))
                QTest::keyClick(ed, Qt::Key_Return);
            else if (c.unicode() < 0x80)
                QTest::keyClick(ed, c.toLatin1());
            else
                QTest::sendKeyEvent(QTest::Click, ed, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
    static void Mouse(Sci* ed, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held,
                      Qt::KeyboardModifiers mods = Qt::NoModifier) {
        SendMouse(ed, type, at, button, held, mods);
    }
    QString Write(const QString& name, const QByteArray& bytes) { return TestFiles::Write(dir, name, bytes); }
    static QByteArray Read(const QString& p) { return TestFiles::Read(p); }

    static void Settle() { QTest::qWait(20); }
    static void SetTime(const QString& path, const QDateTime& t) {
        // ReadWrite opens the file without truncating it. A failed ASSERT leaves only this helper;
        // the calling test goes on.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(t, QFileDevice::FileModificationTime));
    }
    // A file written an hour ago, opened in the left pane.
    QString OpenOld(const QString& name, const QByteArray& text) {
        const QString path = Write(name, text);
        // Dated back before the file is opened, so a later ChangeOnDisk differs by an hour,
        // however coarse the file system's times are.
        SetTime(path, QDateTime::currentDateTimeUtc().addSecs(-3600));
        w->OpenOrSwitchFile(path);
        Settle();
        return path;
    }
    // Another program writes the file now.
    void ChangeOnDisk(const QString& path, const QByteArray& text) {
        // Only the file name is used, so path has to lie directly in the fixture's directory.
        Write(QFileInfo(path).fileName(), text);
        SetTime(path, QDateTime::currentDateTimeUtc());
    }
    // Picks an item of the window's menu bar.
    void TriggerMenu(const QString& text) {
        // Looks only at the direct items of each top menu, not in submenus, and takes the first
        // whose text matches exactly, emoji included.
        for (QAction* top : w->MenuBar()->actions())
            for (QAction* a : top->menu() ? top->menu()->actions() : QList<QAction*>())
                if (a->text() == text) {
                    a->trigger();
                    Settle();
                    return;
                }
        ADD_FAILURE() << "no menu item " << text.toStdString();
    }
    // Picks an item of a tab's menu; the pick runs after the menu's click.
    void RunTabMenuItem(TabManager* mgr, int index, const QString& text) {
        // The menu is owned here and outlives Settle, so a pick that runs late still finds it.
        std::unique_ptr<QMenu> menu(mgr->StripView()->BuildTabMenu(index));
        for (QAction* a : menu->actions())
            if (a->text() == text) {
                a->trigger();
                Settle();
                return;
            }
        ADD_FAILURE() << "no item " << text.toStdString();
    }

    // Members are destroyed in reverse order: the window, declared last, would go before the
    // prompt and the directory even without the reset in TearDown.
    QTemporaryDir dir;
    ScriptedPrompt prompt;
    std::unique_ptr<Window> w;
};

}  // namespace panes_test

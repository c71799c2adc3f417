#pragma once

#include "common/TestFiles.h"
#include "Editor/TabManager.h"
#include "Platform/Prompt.h"
#include "Shell/MainForm.h"

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace panes_test {

using SB = QsciScintillaBase;

// The real window, without writing settings or asking at exit.
class Window : public MainForm {
public:
    using MainForm::MainForm;
    void SaveConfig() override {}
    bool ConfirmExit() override { return true; }
};

// A mouse event on the editor's text area, with the buttons held after it.
inline void SendMouse(Sci* ed, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held,
                      Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWidget* vp = ed->viewport();
    QMouseEvent e(type, QPointF(at), vp->mapToGlobal(QPointF(at)), button, held, mods);
    QApplication::sendEvent(vp, &e);
}

// The (start, end) byte runs an indicator covers.
inline std::vector<std::pair<int, int>> IndicatorRuns(Sci* ed, int indicator) {
    std::vector<std::pair<int, int>> runs;
    const int len = static_cast<int>(ed->DF(SB::SCI_GETLENGTH));
    for (int pos = 0; pos < len;) {
        const int end = static_cast<int>(ed->DF(SB::SCI_INDICATOREND, static_cast<uintptr_t>(indicator), pos));
        if (ed->DF(SB::SCI_INDICATORVALUEAT, static_cast<uintptr_t>(indicator), pos)) runs.emplace_back(pos, end);
        if (end <= pos) break;
        pos = end;
    }
    return runs;
}

class PanesFixture : public ::testing::Test {
protected:
    void SetUp() override {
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
    static bool HasGoToMark(Sci* ed, int line) {
        return ed->SendScintilla(SB::SCI_MARKERGET, static_cast<unsigned long>(line)) & (1 << MainForm::kGoToMarker);
    }
    static int CaretLine(Sci* ed) { return ed->LineFromPosition(ed->CurrentPosition()); }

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

    QTemporaryDir dir;
    ScriptedPrompt prompt;
    std::unique_ptr<Window> w;
};

}  // namespace panes_test

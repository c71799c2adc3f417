// The window's questions in real message boxes, answered by their buttons and by Escape: what the
// answer leaves is what the next step sees, and the keyboard is back in the editor afterwards.
#include "PanesFixture.h"

#include "Editor/TabManager.h"
#include "Platform/Prompt.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>

namespace {

using panes_test::SB;
using Button = QMessageBox::StandardButton;
constexpr Button kEscape = QMessageBox::NoButton;  // the answer given by the Escape key

const QString kOverwrite = QStringLiteral("」文件已被其他程序修改。\n保存将覆盖其他程序的修改，是否覆盖？");
const QString kReloadEdited =
    QStringLiteral("」文件已被其他程序修改，且本标签有未保存的修改。\n重新加载将丢弃这些修改，是否重新加载？");

class QuestionBoxes : public panes_test::PanesFixture {
protected:
    void SetUp() override {
        PanesFixture::SetUp();
        Prompt::SetCurrent(nullptr);  // the real message boxes
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        m_answering.setInterval(10);
        QObject::connect(&m_answering, &QTimer::timeout, [this] { AnswerOpenBox(); });
        m_answering.start();
    }
    void TearDown() override {
        m_answering.stop();
        EXPECT_TRUE(m_answers.empty()) << "answers left over";
        Prompt::SetCurrent(&prompt);
        PanesFixture::TearDown();
    }
    // The next box that opens gets this answer.
    void Answer(Button b) { m_answers.push_back(b); }

    // A key as the keyboard sends it: to the widget that has the focus.
    static void KeyToFocus(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr) << "the keyboard goes nowhere";
        QTest::keyClick(target, key, mods);
    }
    // Typing reaches the editor: a letter through the window goes to the widget with the focus.
    void ExpectKeyboardIn(Sci* ed) {
        Settle();
        EXPECT_EQ(QApplication::focusWidget(), ed) << "the keyboard is not in the editor";
        const QString before = ed->Text();
        QTest::keyClick(w->windowHandle(), Qt::Key_Q);
        EXPECT_EQ(ed->Text().size(), before.size() + 1) << "a typed key reached no editor";
        ed->Undo();
    }
    // A click in the editor at the start of its text.
    static void ClickIn(Sci* ed) {
        const QPoint at(int(ed->DF(SB::SCI_POINTXFROMPOSITION, 0, 0)) + 2,
                        int(ed->DF(SB::SCI_POINTYFROMPOSITION, 0, 0)) + 2);
        panes_test::SendMouse(ed, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        panes_test::SendMouse(ed, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    }
    bool WaitAsked(qsizetype n) {
        const bool reached = QTest::qWaitFor([&] { return asked.size() >= n; }, 3000);
        Settle();
        return reached;
    }

    QStringList asked;  // the texts of the boxes, in the order they opened

private:
    void AnswerOpenBox() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || box == m_answered) return;
        m_answered = box;
        asked.append(box->text());
        if (m_answers.empty()) {
            ADD_FAILURE() << "unexpected box: " << box->text().toStdString();
            QTest::keyClick(box, Qt::Key_Escape);
            return;
        }
        const Button b = m_answers.front();
        m_answers.pop_front();
        if (b == kEscape)
            QTest::keyClick(box, Qt::Key_Escape);
        else
            QTest::mouseClick(box->button(b), Qt::LeftButton);
    }

    QTimer m_answering;
    std::deque<Button> m_answers;
    QPointer<QMessageBox> m_answered;
};

}  // namespace

// Each No to the overwrite question is followed by the reload question at the next check, also
// when a check was already queued as the question opened.
TEST_F(QuestionBoxes, AfterEachDeclinedOverwriteTheNextCheckOffersTheReload) {
    const QString path = OpenOld(QStringLiteral("race.v"), "a\n");
    LeftEd()->setFocus();
    KeyToFocus(Qt::Key_X);
    ChangeOnDisk(path, "theirs\n");
    const QString overwrite = QStringLiteral("「race.v") + kOverwrite;
    const QString reload = QStringLiteral("「race.v") + kReloadEdited;
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE("round " + std::to_string(i));
        const qsizetype before = asked.size();
        Answer(i % 2 ? QMessageBox::No : kEscape);  // the overwrite question
        Answer(i % 2 ? kEscape : QMessageBox::No);  // the reload question: keep the edit
        // Every third round a click has queued a check that is still waiting as Ctrl+S asks.
        if (i % 3 == 0) ClickIn(LeftEd());
        LeftEd()->setFocus();
        KeyToFocus(Qt::Key_S, Qt::ControlModifier);
        ClickIn(LeftEd());
        ASSERT_TRUE(WaitAsked(before + 2));
        EXPECT_EQ(asked.mid(before), (QStringList{overwrite, reload}));
        EXPECT_EQ(Read(path), "theirs\n");
        EXPECT_EQ(LeftEd()->Text(), "xa\n");
        EXPECT_TRUE(Left()->ActiveDirty());
    }
    // Answered No, the reload question is not asked again for the same change.
    const qsizetype before = asked.size();
    ClickIn(LeftEd());
    Settle();
    EXPECT_EQ(asked.size(), before);
}

// After every question, and after the failed save's error box, the keyboard is in the editor it was
// in before.
TEST_F(QuestionBoxes, TheKeyboardComesBackToTheEditorAfterEveryBox) {
    QDir(dir.path()).mkpath("sub");
    const QString failing = Write("sub/fails.v", "module f;\n");
    w->OpenOrSwitchFile(failing);
    LeftEd()->setFocus();
    KeyToFocus(Qt::Key_X);
    // A file where the folder was: the write fails, for root too.
    ASSERT_TRUE(QDir(dir.filePath("sub")).removeRecursively());
    Write("sub", "x");
    const QString title = QStringLiteral("\"fails.v\"");
    const struct {
        const char* name;
        std::vector<Button> answers;
        std::function<void()> act;
        std::function<Sci*()> editor;
    } rows[] = {
        {"Ctrl+W, Yes, the write fails", {QMessageBox::Yes, QMessageBox::Ok},
         [] { KeyToFocus(Qt::Key_W, Qt::ControlModifier); }, [this] { return LeftEd(); }},
        {"exit prompt, Yes, the write fails", {QMessageBox::Yes}, [this] { EXPECT_FALSE(w->MainForm::ConfirmExit()); },
         [this] { return LeftEd(); }},
        {"Ctrl+W, Escape", {kEscape}, [] { KeyToFocus(Qt::Key_W, Qt::ControlModifier); }, [this] { return LeftEd(); }},
        {"exit prompt, Cancel", {QMessageBox::Cancel}, [this] { EXPECT_FALSE(w->MainForm::ConfirmExit()); },
         [this] { return LeftEd(); }},
        {"moved right, Ctrl+W there, Cancel", {QMessageBox::Cancel},
         [this, failing] {
             RunTabMenuItem(Left(), Left()->FindTabByPath(failing), QStringLiteral("📤 移到另一窗口"));
             KeyToFocus(Qt::Key_W, Qt::ControlModifier);
         },
         [this] { return RightEd(); }},
        {"exit prompt from the right pane, Cancel", {QMessageBox::Cancel},
         [this] { EXPECT_FALSE(w->MainForm::ConfirmExit()); }, [this] { return LeftEd(); }},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const qsizetype before = asked.size();
        for (Button b : r.answers) Answer(b);
        r.act();
        ASSERT_TRUE(WaitAsked(before + qsizetype(r.answers.size())));
        EXPECT_TRUE(asked[before].contains(title) || asked[before].contains(QStringLiteral("fails.v")))
            << asked[before].toStdString();
        ExpectKeyboardIn(r.editor());
    }
    // The reload question and the overwrite question.
    const QString path = OpenOld(QStringLiteral("other.v"), "b\n");
    LeftEd()->setFocus();
    ChangeOnDisk(path, "theirs\n");
    qsizetype before = asked.size();
    Answer(QMessageBox::No);
    ClickIn(LeftEd());
    ASSERT_TRUE(WaitAsked(before + 1));
    ExpectKeyboardIn(LeftEd());
    // No to the overwrite question, then Yes to the reload offered again.
    before = asked.size();
    KeyToFocus(Qt::Key_X);
    Answer(QMessageBox::No);
    Answer(QMessageBox::Yes);
    KeyToFocus(Qt::Key_S, Qt::ControlModifier);
    ClickIn(LeftEd());
    ASSERT_TRUE(WaitAsked(before + 2));
    EXPECT_EQ(LeftEd()->Text(), "theirs\n");
    ExpectKeyboardIn(LeftEd());
}

// The modified mark of the source pane against the rule "the text differs from the saved text",
// through the real window, its editor and real keys.
#include "PanesFixture.h"

#include "Editor/TabStrip.h"

#include <QLabel>

#include <functional>

namespace {

using panes_test::SB;

// Takes one tab through typing, undo, saving, pasting and reloading, and after each step compares
// its modified mark with a byte comparison of editor and file. The expected state is computed from
// the two texts, not listed per step. The test then switches tabs to check that the mark and the
// unsaved text survive.
class DirtyState : public panes_test::PanesFixture {
protected:
    bool Marked(int index) const { return Left()->StripView()->TitleLabel(index)->text().contains(QString::fromUtf8("●")); }
    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        LeftEd()->setFocus();
        QTest::keyClick(LeftEd(), Qt::Key(key), mods);
    }
};

TEST_F(DirtyState, TheMarkFollowsTheSavedTextRule) {
    const QByteArray original = "module a;\n  wire w;\nendmodule\n";
    const QString path = Write("a.v", original);
    w->OpenOrSwitchFile(path);
    Sci* ed = LeftEd();
    ASSERT_EQ(ed->TextBytes(), original);
    const int tab = Left()->ActiveIndex();
    QByteArray saved = original;  // what the file holds
    // Puts the caret behind the first match, which must exist. For "wire" that is byte 12 + 4 =
    // 16, so typing "x" there gives "wirex".
    const auto caretAfter = [&](const char* needle) {
        ed->DF(SB::SCI_GOTOPOS, static_cast<uintptr_t>(ed->TextBytes().indexOf(needle) + qstrlen(needle)));
    };

    struct Step {
        const char* what;
        std::function<void()> act;
    };
    // The steps build on each other, so their order matters. Typing "q" and deleting it restores
    // the text without returning to the undo save point, so a mark based on undo history alone
    // would stay on. The save step rereads the file, so later steps compare with what was really
    // written.
    const Step steps[] = {
        {"opened", [] {}},
        {"typed a character", [&] { caretAfter("wire"); Type(ed, "x"); }},
        {"undone to the save point", [&] { Key(Qt::Key_Z, Qt::ControlModifier); }},
        {"redone", [&] { Key(Qt::Key_Y, Qt::ControlModifier); }},
        {"saved", [&] { w->SaveFile(); saved = Read(path); }},
        {"typed again", [&] { Type(ed, "q"); }},
        {"deleted the same character", [&] { Key(Qt::Key_Backspace); }},
        {"typed over the end of the file", [&] { ed->DF(SB::SCI_DOCUMENTEND); Type(ed, "\n"); }},
        {"deleted it again", [&] { Key(Qt::Key_Backspace); }},
        {"copied a selection", [&] { ed->SetSelection(0, 9); Key(Qt::Key_C, Qt::ControlModifier); }},
        {"pasted it over itself", [&] { Key(Qt::Key_V, Qt::ControlModifier); }},
        {"replaced it with other text", [&] { ed->SetSelection(0, 6); Type(ed, "MODULE"); }},
        {"loaded another text", [&] { Left()->SwitchAndSetText(tab, "other\n"); }},
        {"loaded the saved text again", [&] { Left()->SwitchAndSetText(tab, QString::fromUtf8(saved)); }},
    };
    for (const Step& step : steps) {
        step.act();
        // Lets pending events run, so that a deferred update of the mark arrives before the
        // checks.
        QTest::qWait(0);
        const bool differs = ed->TextBytes() != saved;
        EXPECT_EQ(Marked(tab), differs) << step.what;
        EXPECT_EQ(Left()->IsModified(tab), differs) << step.what;
        EXPECT_EQ(Left()->ActiveDirty(), differs) << step.what;
    }
    EXPECT_EQ(saved, QByteArray("module a;\n  wirex w;\nendmodule\n")) << "the save wrote the redone text";

    // The tab keeps its state when another one is shown, and its text survives the switch.
    Type(ed, "z");
    const QByteArray edited = ed->TextBytes();
    const QString other = Write("b.v", "module b;\nendmodule\n");
    w->OpenOrSwitchFile(other);
    ASSERT_NE(Left()->ActiveIndex(), tab);
    EXPECT_FALSE(Marked(Left()->ActiveIndex())) << "a newly opened file";
    EXPECT_TRUE(Marked(tab));
    // The hidden tab's stored text must already hold the edit, since the editor now shows the
    // other file.
    EXPECT_EQ(Left()->GetTabDataNoSave(tab)->Text.toUtf8(), edited);
    Left()->SwitchTo(tab, true, false);
    EXPECT_EQ(ed->TextBytes(), edited);
    EXPECT_TRUE(Marked(tab));
    Key(Qt::Key_Backspace);
    QTest::qWait(0);
    // Computed rather than fixed, because what Backspace removes depends on where the caret is
    // after the switch back.
    EXPECT_EQ(Marked(tab), ed->TextBytes() != saved);
}

}  // namespace

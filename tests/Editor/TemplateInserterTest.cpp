/*
 * Checks how a template replaces the trigger typed before the caret, run against a live Sci
 * editor. Load sets text and caret from a string with a "|" in it, TemplateInserter::Insert does
 * the work, and Marked writes the result in the same notation. Hand-made templates cover the
 * rules, and templates from TemplateManager cover real bodies.
 */
#include "Editor/TemplateInserter.h"

#include "Editor/Sci.h"
#include "Editor/TemplateLibrary.h"
#include "Editor/TemplateManager.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using namespace Templates;
using SB = QsciScintillaBase;

class TemplateInserterTest : public ::testing::Test {
protected:
    void SetUp() override {
        TemplateLibrary::Unload();
        sci = std::make_unique<Sci>();
        sci->resize(600, 300);
        sci->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(sci.get()));
    }
    // "|" marks the caret.
    void Load(const QString& marked) {
        const qsizetype bar = marked.indexOf(QLatin1Char('|'));
        QString text = marked;
        text.remove(bar, 1);
        sci->SetText(text);
        sci->EmptyUndoBuffer();
        sci->DF(SB::SCI_GOTOPOS, static_cast<uintptr_t>(marked.left(bar).toUtf8().size()));
    }
    // The text with "|" at the caret.
    std::string Marked() {
        const QByteArray bytes = sci->TextBytes();
        const int caret = sci->CurrentPosition();
        return (bytes.left(caret) + "|" + bytes.mid(caret)).toStdString();
    }
    // caret counts characters from the start of the body, and -1 puts the caret at its end. In
    // "同步\n中" an offset of 3 lands just before "中".
    static TemplateDefinition Make(const QString& trigger, const QString& body, int caret) {
        TemplateDefinition t;
        t.Trigger = trigger;
        t.Body = body;
        t.CaretOffset = caret;
        return t;
    }
    std::unique_ptr<Sci> sci;
};

TEST_F(TemplateInserterTest, PrefixIndentAndCaret) {
    struct Row {
        QString before;
        TemplateDefinition t;
        std::string after;
    };
    // A typed part of the trigger is enough, in either case: "v#" and "SV#C" are replaced, while
    // "v#zz" does not begin "v#cnt" and stays.
    const Row rows[] = {
        // The typed trigger goes; lines after the first take the line's indentation, blank ones stay blank.
        {"        v#x|", Make("v#x", "a\nb\n\nc", -1), "        a\n        b\n\n        c|"},
        {"\tv#x| tail", Make("v#x", "a\nb", 0), "\t|a\n\tb tail"},
        {"v#m|", Make("v#m1", "module VVX (", 7), "module |VVX ("},
        // A menu insertion: the word before the caret is no trigger prefix and stays.
        {"wire clk|", Make("v#cnt", "X", -1), "wire clkX|"},
        {"v#|", Make("v#cnt", "X", -1), "X|"},
        {"v#zz|", Make("v#cnt", "X", -1), "v#zzX|"},
        {"SV#C|", Make("sv#cnt", "X", -1), "X|"},
        {"ab v#c|", Make("v#cnt", "同步\n中", 3), "ab 同步\n|中"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.before.toStdString());
        Load(r.before);
        TemplateInserter::Insert(sci.get(), r.t);
        EXPECT_EQ(Marked(), r.after);
    }
}

TEST_F(TemplateInserterTest, BuiltInsLandWhereTheyShould) {
    Load("        v#alw1|");
    TemplateInserter::Insert(sci.get(), *TemplateManager::Find("v#alw1"));
    const QStringList lines = sci->Text().split('\n');
    ASSERT_EQ(lines.size(), 9);
    EXPECT_EQ(lines[0].toStdString(), "        always @(posedge clk or negedge rst_n) begin");
    EXPECT_EQ(lines[1].toStdString(), "            if (!rst_n) begin");
    EXPECT_EQ(lines[8].toStdString(), "        end");

    Load("v#m1|");
    TemplateInserter::Insert(sci.get(), *TemplateManager::Find("v#m1"));
    // The caret stands right before the module name, so the next three characters are that name.
    EXPECT_EQ(sci->GetTextRange(sci->CurrentPosition(), 3).toStdString(), "VVX");

    Load("v#SRstN|");
    TemplateInserter::Insert(sci.get(), *TemplateManager::Find("v#srstn"));
    EXPECT_EQ(sci->CurrentPosition(), sci->TextLength());
}

TEST_F(TemplateInserterTest, UndoTakesBodyThenBringsTheTriggerBack) {
    Load("x |");
    sci->setFocus();
    // Typed as keys so that the trigger itself is in the undo history.
    QTest::keyClicks(sci.get(), "v#cnt");
    ASSERT_EQ(Marked(), "x v#cnt|");
    TemplateInserter::Insert(sci.get(), *TemplateManager::Find("v#cnt"));
    ASSERT_TRUE(sci->Text().startsWith("x reg [7:0] cnt;"));
    // Removing the trigger and inserting the body are separate undo steps. The first Undo leaves
    // "x ", the second restores "x v#cnt".
    sci->Undo();
    EXPECT_EQ(sci->Text().toStdString(), "x ");
    sci->Undo();
    EXPECT_EQ(sci->Text().toStdString(), "x v#cnt");
}

TEST_F(TemplateInserterTest, NullArgumentsDoNothing) {
    Load("v#cnt|");
    TemplateInserter::Insert(sci.get(), nullptr);
    // The result of Find lives until the end of this statement, so the raw pointer taken from it
    // is valid during the call.
    TemplateInserter::Insert(nullptr, TemplateManager::Find("v#cnt").operator->());
    EXPECT_EQ(Marked(), "v#cnt|");
}

}  // namespace

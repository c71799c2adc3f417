// A file's text read again from disk, after another program changed it or after its conversion to
// UTF-8: what the tab shows and keeps, and Ctrl+Z back to the text before. Real window and keys.
#include "PanesFixture.h"

#include "Editor/TabManager.h"
#include "Hierarchy/HierarchyNode.h"
#include "Platform/Prompt.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QStringEncoder>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using A = Prompt::Answer;

QByteArray Gbk(const QString& s) { return QStringEncoder("GBK").encode(s); }
QByteArray Utf16Le(const QString& s) { return QByteArray("\xFF\xFE") + QStringEncoder(QStringEncoder::Utf16LE).encode(s); }
QByteArray Utf8Bom(const QString& s) { return QByteArray("\xEF\xBB\xBF") + s.toUtf8(); }

class Reload : public panes_test::PanesFixture {
protected:
    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        LeftEd()->setFocus();
        QTest::keyClick(LeftEd(), Qt::Key(key), mods);
        Settle();
    }
    void Undo() { Key(Qt::Key_Z, Qt::ControlModifier); }
    const TabInfo* Active() const { return Left()->GetTabDataNoSave(Left()->ActiveIndex()); }
    // The tab is clean and will be written with `eol`.
    void ExpectClean(const QString& eol) {
        EXPECT_FALSE(Left()->ActiveDirty());
        EXPECT_FALSE(Left()->IsModified(Left()->ActiveIndex()));
        EXPECT_EQ(Active()->LineEnd, eol);
        EXPECT_EQ(LeftEd()->LineEnd(), eol);
    }
};

TEST_F(Reload, OutsideChangeShowsTheFileCleanWithItsLineEndsAndCtrlZGivesBackTheTextBefore) {
    const QString zh = QString::fromUtf8("// 中文注释\n");
    const struct {
        const char* name;
        QByteArray before, after;  // the file's bytes when opened and as the other program wrote them
        QString shown;             // the text the tab shows after the reload
        QString eol;
    } rows[] = {
        {"UTF-8", ("module m;\n" + zh).toUtf8(), ("module m;\n" + zh + "wire w;\n").toUtf8(),
         "module m;\n" + zh + "wire w;\n", "\n"},
        {"GBK", Gbk(zh + "module g;\n"), Gbk(zh + QString::fromUtf8("// 改\nmodule g;\n")),
         zh + QString::fromUtf8("// 改\nmodule g;\n"), "\n"},
        {"UTF-16 LE", Utf16Le(zh), Utf16Le(zh + zh), zh + zh, "\n"},
        {"UTF-8 with mark", Utf8Bom(zh), Utf8Bom("a\n" + zh), "a\n" + zh, "\n"},
        {"CR LF", "a;\r\nb;\r\n", "a;\r\nc;\r\nd;\r\n", "a;\r\nc;\r\nd;\r\n", "\r\n"},
        {"LF made CR LF", "a;\nb;\n", "a;\r\nb;\r\n", "a;\r\nb;\r\n", "\r\n"},
    };
    int n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QString path = OpenOld(QStringLiteral("r%1.v").arg(n), row.before);
        Key(Qt::Key_End, Qt::ControlModifier);
        const QString before = LeftEd()->Text();
        OpenOld(QStringLiteral("o%1.v").arg(n++), "module other;\n");
        ChangeOnDisk(path, row.after);
        // Back to the tab before by Ctrl+Shift+Tab: the question, answered Yes.
        prompt.ExpectAnswer(A::Yes);
        Key(Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);
        ASSERT_EQ(Left()->ActiveFile(), QFileInfo(path).absoluteFilePath());
        ASSERT_FALSE(prompt.Log().empty());
        EXPECT_EQ(prompt.Log().back().text,
                  QStringLiteral("「") + QFileInfo(path).fileName() + QStringLiteral("」文件已被其他程序修改，是否重新加载？"));
        EXPECT_EQ(LeftEd()->Text(), row.shown);
        EXPECT_EQ(LeftEd()->CurrentPosition(), 0);
        ExpectClean(row.eol);

        Undo();
        EXPECT_EQ(LeftEd()->Text(), before);
        EXPECT_TRUE(Left()->ActiveDirty());
        LeftEd()->Redo();
        Settle();
        EXPECT_EQ(LeftEd()->Text(), row.shown);
        EXPECT_FALSE(Left()->ActiveDirty());
    }
}

TEST_F(Reload, CtrlZAfterAConversionGivesBackTheTextBefore) {
    const QString text = QString::fromUtf8("// 甲\nmodule m;\n");
    const QString changed = QString::fromUtf8("// 甲乙\nmodule m;\n");
    const struct {
        const char* name;
        bool batch;          // the tree's batch command, else the Tools menu's for the active file
        bool typeFirst;      // an unsaved edit, saved at the conversion's question
        QByteArray written;  // what another program wrote meanwhile, unasked; empty for nothing
        QString shown;
        QString undone;      // the text one Ctrl+Z later
    } rows[] = {
        {"file changed meanwhile", false, false, Gbk(changed), changed, text},
        {"edit saved first", false, true, {}, "X" + text, text},
        {"batch, file changed meanwhile", true, false, Gbk(changed), changed, text},
    };
    int n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QString path = OpenOld(QStringLiteral("c%1.v").arg(n++), Gbk(text));
        if (row.typeFirst) Type(LeftEd(), QStringLiteral("X"));
        Key(Qt::Key_End, Qt::ControlModifier);
        const int caret = LeftEd()->CurrentPosition();
        if (!row.written.isEmpty()) ChangeOnDisk(path, row.written);
        std::unique_ptr<HierarchyNode> node;
        if (row.batch) {
            node = std::make_unique<HierarchyNode>();
            node->File = path;
            prompt.ExpectAnswer(A::Ok);
            w->BatchConvertToUtf8(node.get());
        } else {
            if (row.typeFirst) prompt.ExpectAnswer(A::Yes);
            TriggerMenu(QStringLiteral("转UTF-8无BOM"));
        }
        EXPECT_EQ(Read(path), row.shown.toUtf8());
        EXPECT_EQ(LeftEd()->Text(), row.shown);
        EXPECT_EQ(LeftEd()->CurrentPosition(), std::min(caret, LeftEd()->TextLength()));
        ExpectClean(QStringLiteral("\n"));

        Undo();
        EXPECT_EQ(LeftEd()->Text(), row.undone);
        EXPECT_TRUE(Left()->ActiveDirty());
    }
}

}  // namespace

// Jumps to a module whose head puts its name lines below "module": the tree's double-click and
// Alt+click on an instance's module name land on the name's line, the name boxed.
#include "ProjectFixture.h"

#include "Hierarchy/DesignSourcesPanel.h"

#include <QLabel>

namespace {

class ModuleHeadJump : public project_test::ProjectFixture {
protected:
    void SetUp() override {
        ProjectFixture::SetUp();
        Open();
    }
    static int CaretLine(EditorControl* ed) { return ed->LineFromPosition(ed->CurrentPosition()) + 1; }
    // The indicator of the jump's box at the name on the 1-based line.
    static bool Boxed(EditorControl* ed, int line, const QByteArray& name) {
        const qsizetype at = ed->TextBytes().indexOf(name, ed->PositionFromLine(line - 1));
        return at >= 0 && ed->DF(QsciScintillaBase::SCI_INDICATORVALUEAT, 12, static_cast<uintptr_t>(at)) != 0;
    }
};

}  // namespace

TEST_F(ModuleHeadJump, TreeAndAltClickLandOnTheName) {
    struct Row {
        const char* what;
        QByteArray child;
        int nameLine;
    } rows[] = {
        {"name on the next line", "module\nsub (input a);\nendmodule\n", 2},
        {"comments and blank lines between", "// sub\nmodule // head\n  /* the\n     name: */\n\n  sub\n  (input a);\nendmodule\n", 6},
        {"a lifetime on its own line, CR LF", "module\r\n  automatic\r\n  sub(input a);\r\nendmodule\r\n", 3},
        {"on one line", "\nmodule sub(input a);\nendmodule\n", 2},
    };
    int n = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Names of their own: each row's files join the same tree.
        const QByteArray name = "sub" + QByteArray::number(n);
        const QString top = Write(QStringLiteral("top%1.v").arg(n),
                                  "module top" + QByteArray::number(n) + "(input x);\n  wire y;\n  " + name +
                                      " u (.a(x));\nendmodule\n");
        const QString sub = Write(QString::fromLatin1(name + ".v"), QByteArray(r.child).replace("sub", name));
        ++n;
        w->AddFilesToHierarchy({top, sub});
        WaitIdle();

        // Double-click on the instance's row in the tree.
        QTreeWidgetItem* item = nullptr;
        for (QTreeWidgetItem* i : w->DesignSources()->ItemsForFile(sub))
            if (const HierarchyNode* node = DesignSourcesPanel::NodeOf(i); node && !node->Instance.isEmpty()) item = i;
        ASSERT_TRUE(item);
        QTreeWidget* tree = w->DesignSources()->Tree();
        tree->scrollToItem(item);
        const QRect rect = tree->visualItemRect(item);
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, QPoint(rect.left() + 30, rect.center().y()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return w->GetActiveFilePath().value_or(QString()) == sub; }, 3000));
        EXPECT_EQ(CaretLine(w->LeftEditor()), r.nameLine);

        // Alt+click on the module name of the instance.
        w->OpenFileAndJump(top, 1);
        EditorControl* ed = w->LeftEditor();
        const int pos = int(ed->TextBytes().indexOf(name + " u")) + 1;
        const QPoint at(int(ed->DF(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0, pos)) + 2,
                        int(ed->DF(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0, pos)) + 4);
        panes_test::SendMouse(ed, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, Qt::AltModifier);
        panes_test::SendMouse(ed, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, Qt::AltModifier);
        ASSERT_TRUE(QTest::qWaitFor([&] { return w->GetActiveFilePath().value_or(QString()) == sub; }, 3000));
        ed = w->LeftEditor();
        EXPECT_EQ(CaretLine(ed), r.nameLine);
        EXPECT_TRUE(Boxed(ed, r.nameLine, name));
        EXPECT_TRUE(w->StatusLabel(MainForm::StatusSlot::Main)->text().endsWith(QStringLiteral("%1.v:%2").arg(QString::fromLatin1(name)).arg(r.nameLine)))
            << w->StatusLabel(MainForm::StatusSlot::Main)->text().toStdString();
    }
}

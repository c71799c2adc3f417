// One file in two groups of the design-sources tree, and a tree export while a rebuild lands.
#include "ProjectFixture.h"

#include "Hierarchy/DesignSourcesPanel.h"
#include "Hierarchy/HierarchyResult.h"

#include <QLabel>

#include <utility>

namespace {

const char* const kTop =
    "module top(\n    input        clk,\n    input  [7:0] din,\n    output [7:0] dout\n);\n"
    "    fifo u_fifo (\n        .clk(clk),\n        .d(din),\n        .q(dout)\n    );\nendmodule\n";
const char* const kFifo =
    "module fifo(\n    input        clk,\n    input  [7:0] d,\n    output [7:0] q\n);\n    assign q = d;\nendmodule\n";

// A save dialog during which the window's event loop runs `during` once, as a modal dialog would.
class LoopingPrompt : public ScriptedPrompt {
public:
    std::function<void()> During;
    QString SaveFile(QWidget* parent, const QString& caption, const QString& proposal, const QString& filter,
                     const QString& defaultSuffix) override {
        if (auto during = std::exchange(During, {})) during();
        return ScriptedPrompt::SaveFile(parent, caption, proposal, filter, defaultSuffix);
    }
};

class DesignGroups : public project_test::ProjectFixture {
protected:
    void SetUp() override {
        ProjectFixture::SetUp();
        Open();
        top = Write("top.v", kTop);
        fifo = Write("fifo.v", kFifo);
        xdc = Write("pins.xdc", "set_property PACKAGE_PIN E3 [get_ports clk]\n");
        // top.v directly and through the filelist: the tree shows the filelist's group first.
        w->AddFilesToHierarchy({top});
        WaitIdle();
        w->OnFilelistDropped({Write("list.f", "top.v\nfifo.v\npins.xdc\n")});
        WaitIdle();
    }
    const FileSetGroup* Group(bool filelist) const {
        for (const FileSetGroup& g : w->DesignSources()->DisplayedGroups())
            if (g.Set.SourcePath.isEmpty() != filelist) return &g;
        return nullptr;
    }
    QString Main() const { return w->StatusLabel(MainForm::StatusSlot::Main)->text(); }
    QString top, fifo, xdc;
};

}  // namespace

TEST_F(DesignGroups, OneFileInTwoGroupsActsInTheDisplayedGroup) {
    ASSERT_NE(Group(true), nullptr);
    ASSERT_NE(Group(false), nullptr);
    QTreeWidget* tree = w->DesignSources()->Tree();
    ASSERT_GE(tree->topLevelItemCount(), 2);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("list.f"));
    EXPECT_EQ(w->CurrentResultFor(top), Group(true)->Result);

    // The Alt jump down from the connection reaches the child the displayed tree shows.
    w->OpenFileAndJump(top, 8);
    EditorControl* ed = w->LeftEditor();
    w->JumpToDefinition(QStringLiteral("din"), top, ed->CachedText(), ed, false);
    EXPECT_EQ(Main(), QStringLiteral("→ ↓ 子 fifo.v:3"));
    EXPECT_EQ(w->GetActiveFilePath().value_or(QString()), fifo);
    QTest::qWait(5);  // the jump's own caret moves are done

    // Cross-file tracking from top.v sees the child.
    w->OpenFileAndJump(top, 3);
    ed = w->LeftEditor();
    ed->SendScintilla(QsciScintillaBase::SCI_GOTOPOS,
                      static_cast<unsigned long>(ed->TextBytes().indexOf("din") + 1));
    w->TrackSignal(ed);
    EXPECT_TRUE(w->StatusLabel(MainForm::StatusSlot::CrossFile)->text().startsWith(QStringLiteral("| 2个文件")))
        << w->StatusLabel(MainForm::StatusSlot::CrossFile)->text().toStdString();
    EXPECT_NE(w->DesignSources()->TrackedResultFor(fifo), nullptr);

    // "移出文件" takes the file out of the displayed group; the direct copy stays.
    w->OnRemoveHierarchyFile(top);
    WaitIdle();
    ASSERT_EQ(w->FileSets().size(), 1);
    EXPECT_FALSE(w->FileSets().front().Files.contains(top));
    EXPECT_TRUE(w->ProjectFiles().contains(top));
}

TEST_F(DesignGroups, ExportDuringARebuildWritesWhatWasClicked) {
    struct Row {
        const char* what;
        bool constraintNode;
        const char* title;
        const char* tree;
    } rows[] = {
        {"a tree node of the group the lookup does not find", false, "# top 设计文档", "top\r\n    └── fifo (u_fifo)\r\n"},
        {"a constraint node the panel owns", true, "# pins 设计文档", nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::weak_ptr<const HierarchyResult> oldList = Group(true)->Result;
        std::weak_ptr<const HierarchyResult> oldDirect = Group(false)->Result;
        HierarchyNode* node = nullptr;
        if (row.constraintNode) {
            const QList<QTreeWidgetItem*> items = w->DesignSources()->ItemsForFile(xdc);
            ASSERT_FALSE(items.isEmpty());
            node = DesignSourcesPanel::NodeOf(items.front());
        } else {
            node = Group(false)->Result->Root();
        }
        ASSERT_NE(node, nullptr);
        const QString out = proj.filePath(QStringLiteral("doc.md"));
        LoopingPrompt dialog;
        dialog.Install();
        dialog.ExpectPath(out);
        dialog.During = [&] {
            // The files change and the rebuild lands while the dialog is open.
            Write("top.v", QByteArray(kTop).replace("u_fifo", "u_renamed"));
            w->RefreshHierarchy();
            WaitIdle();
            EXPECT_NE(Group(true)->Result, oldList.lock());
            EXPECT_NE(Group(false)->Result, oldDirect.lock());
            EXPECT_TRUE(oldList.expired() || oldDirect.expired()) << "a replaced result still shown";
        };
        w->ExportDesignDoc(node);
        EXPECT_EQ(Main(), QStringLiteral("📄 设计文档已导出：") + out);
        const QString doc = QString::fromUtf8(TestFiles::Read(out).mid(3));
        EXPECT_TRUE(doc.startsWith(QString::fromUtf8(row.title) + QStringLiteral("\r\n"))) << doc.toStdString();
        if (row.tree) EXPECT_TRUE(doc.contains(QString::fromUtf8(row.tree))) << doc.toStdString();
        EXPECT_FALSE(doc.contains(QStringLiteral("u_renamed")));
        // Nothing of the replaced trees outlives the export.
        EXPECT_TRUE(oldList.expired());
        EXPECT_TRUE(oldDirect.expired());
        EXPECT_TRUE(dialog.Done());
        Write("top.v", kTop);
        w->RefreshHierarchy();
        WaitIdle();
    }
}

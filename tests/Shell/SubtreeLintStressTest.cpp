// "Lint 所有", the design-document export and the tree's rebuild, over and over on a large
// SystemVerilog filelist, with the background build, the export's dialog and the lint's worker
// overlapping. Run it under AddressSanitizer or valgrind: every freed tree, menu and tab must stay
// untouched, and no text a user typed is lost.
#include "ProjectFixture.h"

#include "Editor/TabManager.h"
#include "Hierarchy/DesignSourcesPanel.h"
#include "Hierarchy/HierarchyRefresh.h"

#include <QEventLoop>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QTreeWidget>

namespace {

// The real dialogs run the event loop while they are open: a build may land meanwhile.
class SlowDialogPrompt : public ScriptedPrompt {
public:
    std::function<void()> whileOpen;
    QString savePath;
    QString SaveFile(QWidget*, const QString&, const QString&, const QString&, const QString&) override {
        if (whileOpen) whileOpen();
        return savePath;
    }
};

constexpr int kPackages = 6, kInterfaces = 6, kBranches = 8, kLeaves = 20;

class SubtreeLintStress : public project_test::CompilerProjectFixture {
protected:
    void SetUp() override {
        CompilerProjectFixture::SetUp();
        if (HasFatalFailure()) return;
        QByteArray list = "+incdir+inc\n+define+DW=4\n";
        Write("inc/defs.svh", "`define PASS(x) (x)\n");
        for (int p = 0; p < kPackages; ++p) {
            const QByteArray n = QByteArray::number(p);
            Write("rtl/pkg" + n + ".sv", "package pkg" + n + ";\n  typedef logic [3:0] t" + n +
                                             ";\n  localparam int K" + n + " = " + n + ";\nendpackage\n");
            list += "rtl/pkg" + n + ".sv\n";
        }
        for (int i = 0; i < kInterfaces; ++i) {
            const QByteArray n = QByteArray::number(i);
            Write("rtl/if" + n + ".sv", "interface if" + n + ";\n  logic [3:0] d;\nendinterface\n");
            list += "rtl/if" + n + ".sv\n";
        }
        QByteArray top = "module top(input logic [3:0] a, output logic [3:0] y);\n";
        for (int b = 0; b < kBranches; ++b) {
            const QByteArray bn = QByteArray::number(b);
            QByteArray branch = "`include \"defs.svh\"\nmodule mid" + bn + "(input logic [3:0] a, output logic [3:0] y);\n";
            for (int l = 0; l < kLeaves; ++l) {
                const QByteArray ln = bn + "_" + QByteArray::number(l);
                const QByteArray p = QByteArray::number((b + l) % kPackages);
                const QByteArray i = QByteArray::number(l % kInterfaces);
                Write("rtl/leaf" + ln + ".sv",
                      "module leaf" + ln + "\n  import pkg" + p + "::*;\n(input t" + p + " a, output t" + p +
                          " y);\n  if" + i + " bus();\n  assign bus.d = `PASS(a) + K" + p +
                          ";\n  assign y = bus.d;\nendmodule\n");
                list += "rtl/leaf" + ln + ".sv\n";
                branch += "  wire [3:0] w" + QByteArray::number(l) + ";\n  leaf" + ln + " u" + QByteArray::number(l) +
                          "(.a(a), .y(w" + QByteArray::number(l) + "));\n";
            }
            branch += "  assign y = w0;\nendmodule\n";
            Write("rtl/mid" + bn + ".sv", branch);
            list += "rtl/mid" + bn + ".sv\n";
            top += "  wire [3:0] m" + bn + ";\n  mid" + bn + " u_mid" + bn + "(.a(a), .y(m" + bn + "));\n";
        }
        top += "  assign y = m0;\nendmodule\n";
        topFile = Write("rtl/top.sv", top);
        list += "rtl/top.sv\n";
        w->OnFilelistDropped({Write("design.f", list)});
        WaitIdle();
        if (!w->TreeVisible()) w->ToggleDesignSources();
        slow.Install();
        slow.savePath = proj.filePath("doc.md");
    }
    void TearDown() override {
        if (w) WaitIdle();
        CompilerProjectFixture::TearDown();
    }

    QTreeWidgetItem* TopItem() const {
        for (QTreeWidgetItem* item : w->DesignSources()->ItemsForFile(topFile))
            if (const HierarchyNode* n = DesignSourcesPanel::NodeOf(item); n && n->Module == u"top") return item;
        return nullptr;
    }
    // Right-click on the top's row, then a left click on the menu's item, as the user picks it.
    bool PickFromTopMenu(const QString& caption) {
        QTreeWidgetItem* item = TopItem();
        if (!item) return false;
        QTreeWidget* tree = w->DesignSources()->Tree();
        tree->scrollToItem(item);
        const QRect r = tree->visualItemRect(item);
        QTest::mouseClick(tree->viewport(), Qt::RightButton, {}, QPoint(r.left() + 20, r.center().y()));
        QMenu* menu = w->DesignSources()->OpenMenu();
        if (!menu) return false;
        (void)QTest::qWaitForWindowExposed(menu, 1000);
        for (QAction* a : menu->actions())
            if (a->text() == caption && a->isEnabled()) {
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
                return true;
            }
        menu->close();
        return false;
    }
    QString Status() const { return w->StatusLabel(MainForm::StatusSlot::Main)->text(); }

    QString topFile;
    SlowDialogPrompt slow;
};

}  // namespace

TEST_F(SubtreeLintStress, LintAllExportAndRebuildsOverlapWithoutTouchingFreedState) {
    // A typed, unsaved edit that must survive every round.
    w->OpenOrSwitchFile(topFile);
    w->LeftEditor()->setFocus();
    QTest::keyClick(w->LeftEditor(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(w->LeftEditor(), "// kept");
    QTest::keyClick(w->LeftEditor(), Qt::Key_Escape);
    ASSERT_TRUE(w->LeftEditor()->Text().endsWith("// kept")) << w->LeftEditor()->Text().right(80).toStdString();
    HierarchyRefresh* refresh = w->HierarchyRefresher();

    // The export's dialog stays open until a build started before it has landed and replaced the tree.
    slow.whileOpen = [&] {
        w->RefreshHierarchy();
        // A dialog's own loop, as exec() runs it.
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (!refresh->Building()) loop.quit();
        });
        poll.start(5);
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        loop.exec();
    };
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        QTest::keyClick(w->LeftEditor(), Qt::Key_F10);
        QTest::keyClick(w->LeftEditor(), Qt::Key_F10);
        QTest::keyClick(w->LeftEditor(), Qt::Key_Return, Qt::ControlModifier);

        QFile::remove(slow.savePath);
        ASSERT_TRUE(PickFromTopMenu(QStringLiteral("导出设计文档")));
        EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(slow.savePath); }, 20000));

        // The lint's worker runs while builds replace the tree, twice over, and a file changes on disk.
        w->RightEditor()->SetText("");
        WaitIdle();
        ASSERT_TRUE(PickFromTopMenu(QStringLiteral("Lint 所有")));
        EXPECT_TRUE(QTest::qWaitFor([&] { return Status().startsWith("🔍"); }, 5000));
        w->RefreshHierarchy();
        WaitIdle();
        ASSERT_TRUE(PickFromTopMenu(QStringLiteral("Lint 所有")));
        EXPECT_TRUE(QTest::qWaitFor([&] { return Status().startsWith("🔍"); }, 5000));
        Write("rtl/mid0.sv", TestFiles::Read(proj.filePath("rtl/mid0.sv")));
        w->CheckHierarchyFileChanges();
        EXPECT_TRUE(QTest::qWaitFor([&] { return w->RightEditor()->Text().contains("Lint all:"); }, 60000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !Status().startsWith("🔍"); }, 60000));
        WaitIdle();
    }
    EXPECT_TRUE(w->LeftEditor()->Text().contains("// kept"));
    EXPECT_TRUE(w->LeftTabs()->ActiveDirty());
}

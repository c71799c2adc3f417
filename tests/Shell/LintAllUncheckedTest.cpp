// "Lint 所有" where the compiler gives up: a file it never reached is checked on its own, or shown
// as not checked with the reason; it is never listed as passed unchecked, and the status is no success.
#include "ProjectFixture.h"

#include "Hierarchy/DesignSourcesPanel.h"

#include <QAction>
#include <QLabel>
#include <QMenu>

namespace {

// Runs the menu command on real files and a real hierarchy, and hands the visible result back as
// one string for the test to search.
class LintAllUnchecked : public project_test::CompilerProjectFixture {
protected:
    // Drops a filelist of the files, then picks "Lint 所有" from the menu of the root `top`;
    // the status line, a line break and the report.
    QString LintAll(const QString& folder, const QList<std::pair<QString, QByteArray>>& files, const QString& top) {
        // Names are relative to the folder, where the list itself is written too. Their order
        // matters to the expected texts: the report numbers its sections the same way, so use.sv,
        // third in its list, is section 3.
        QString list;
        for (const auto& [name, text] : files) {
            Write(folder + u'/' + name, text);
            list += name + u'\n';
        }
        w->OnFilelistDropped({Write(folder + QStringLiteral("/list.f"), list.toUtf8())});
        // The hierarchy has to be finished before its roots are looked up below.
        WaitIdle();
        HierarchyNode* root = nullptr;
        // The same window serves all rows, so lists from earlier rows may still be displayed. The
        // folder in the path picks out the group of this row, and a group without a result is
        // skipped.
        for (const FileSetGroup& g : w->DesignSources()->DisplayedGroups())
            if (g.Set.SourcePath.endsWith(folder + QStringLiteral("/list.f")) && g.Result)
                for (const auto& r : g.Result->Roots)
                    if (r->Module == top) root = r.get();
        EXPECT_TRUE(root && !root->Children.empty());
        // The gtest ASSERT macros need a function that returns void, so a failed step here is an
        // EXPECT and an early return. The empty string then fails the status check in the test,
        // and the next row still runs.
        if (!root) return {};
        QTreeWidgetItem* item = nullptr;
        // A file can have several items in the tree, so the item is chosen by its node and not by
        // its file.
        for (QTreeWidgetItem* i : w->DesignSources()->ItemsForFile(root->File))
            if (DesignSourcesPanel::NodeOf(i) == root) item = i;
        EXPECT_TRUE(item);
        if (!item) return {};
        // The menu belongs to the caller and must outlive the trigger of its action; it is
        // released when the function returns.
        std::unique_ptr<QMenu> menu(w->DesignSources()->BuildNodeMenu(item));
        QAction* lintAll = nullptr;
        for (QAction* a : menu->actions())
            if (a->text() == u"Lint 所有") lintAll = a;
        EXPECT_TRUE(lintAll && lintAll->isEnabled());
        if (!lintAll) return {};
        // The wait below looks for "Lint all:" in this editor. The report of the row before has it
        // as well and would end the wait at once, with the wrong text.
        w->RightEditor()->SetText("");
        lintAll->trigger();
        EXPECT_TRUE(QTest::qWaitFor([&] { return w->RightEditor()->Text().contains("Lint all:"); }, 30000));
        // The status comes first so that the test can check it with startsWith.
        return w->StatusLabel(MainForm::StatusSlot::Main)->text() + u'\n' + w->RightEditor()->Text();
    }
};

const QByteArray kBrokenTop = "module top(input a, output w);\n  assign w = ;\n  sub u (.a(a));\nendmodule\n";

}  // namespace

// In the package row pkg.sv holds the one error and free.sv passes. The two files counted as not
// checked are the others: use.sv, which imports the broken package, and top.sv, for which use_p is
// then undefined.
TEST_F(LintAllUnchecked, AFileTheCompilerGaveUpOnIsCheckedOnItsOwnOrMarked) {
    struct Row {
        const char* what;
        QList<std::pair<QString, QByteArray>> files;
        QString top;
        QStringList holds;  // texts the status and report hold
        // A prefix, so a row can leave the counts out and fix just the kind of outcome: ❌ with
        // errors, ⚠️ when files were left unchecked and no error was found.
        QString status;     // how the status starts
    } rows[] = {
        {"a syntax error in the top; the child's own error is found on its own",
         {{"top.v", kBrokenTop}, {"sub.v", "module sub(input a);\n  wire b;\n  assign b = c;\nendmodule\n"}},
         "top",
         {"━━━ 2. sub.v ━━━ ", "  sub.v:3: error: Unable to bind wire/reg/memory `c'", "  top.v:2: error: ",
          "iverilog gave up after the errors in top.v"},
         "❌ Lint 所有："},
        {"a syntax error in the top; a clean child passes on its own",
         {{"top.v", kBrokenTop}, {"sub.v", "module sub(input a);\n  wire b;\n  assign b = a;\nendmodule\n"}},
         "top",
         {"━━━ 2. sub.v ━━━ ✅ PASSED ━━━", "  top.v:2: error: "},
         "❌ Lint 所有：2 错误"},
        {"a syntax error in a leaf; the module above it cannot be elaborated",
         {{"mid.v", "module mid(input a);\n  leaf u (.a(a));\nendmodule\n"},
          {"leaf.v", "module leaf(input a);\n  wire b\nendmodule\n"}},
         "mid",
         {"━━━ 1. mid.v ━━━ ⚠️ NOT CHECKED ━━━",
          "// ⚠️ not checked: elaboration stopped at the undefined module leaf (mid.v:2)", "  leaf.v:"},
         "❌ Lint 所有："},
        {"an undefined module: its instantiating file is not checked, its sibling is",
         {{"t.v", "module t(input a);\n  s u0 (.a(a));\n  gone u1 (.a(a));\nendmodule\n"},
          {"s.v", "module s(input a);\n  wire b;\n  assign b = zz;\nendmodule\n"}},
         "t",
         {"━━━ 1. t.v ━━━ ⚠️ NOT CHECKED ━━━", "// ⚠️ not checked: elaboration stopped at the undefined module gone",
          "  s.v:3: error: Unable to bind wire/reg/memory `zz'", "1 not checked"},
         "❌ Lint 所有：2 错误, 0 警告，1 个文件未检查"},
        {"an undefined module and nothing else: no success",
         {{"u.v", "module u(input a);\n  v x (.a(a));\n  gone g (.a(a));\nendmodule\n"},
          {"v.v", "module v(input a);\nendmodule\n"}},
         "u",
         {"━━━ 1. u.v ━━━ ⚠️ NOT CHECKED ━━━", "━━━ 2. v.v ━━━ ✅ PASSED ━━━", "|  1 files passed  |  1 not checked"},
         "⚠️ Lint 所有：1 个文件未检查"},
        {"a broken package: its importer is not checked without it, a file that does not need it passes",
         {{"pkg.sv", "package p;\n  localparam int W = ;\nendpackage\n"},
          {"top.sv", "module top(input logic a);\n  use_p u0 (.a(a));\n  free u1 (.a(a));\nendmodule\n"},
          {"use.sv", "module use_p(input logic a);\n  import p::*;\n  logic [W-1:0] y;\nendmodule\n"},
          {"free.sv", "module free(input logic a);\n  logic y;\n  assign y = a;\nendmodule\n"}},
         "top",
         {"━━━ 3. use.sv ━━━ ⚠️ NOT CHECKED ━━━", "// ⚠️ not checked: what it uses is defined in a file with errors: pkg.sv",
          "━━━ 4. free.sv ━━━ ✅ PASSED ━━━", "  pkg.sv:2: error: ", "elaboration stopped at the undefined module use_p"},
         "❌ Lint 所有：1 错误, 0 警告，2 个文件未检查"},
    };
    // Rows reuse file names such as top.v and sub.v, so each gets its own folder: p0, p1 and so
    // on.
    int folder = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const QString out = LintAll(QStringLiteral("p%1").arg(folder++), r.files, r.top);
        EXPECT_TRUE(out.startsWith(r.status)) << out.toStdString();
        for (const QString& h : r.holds) EXPECT_TRUE(out.contains(h)) << h.toStdString() << "\n" << out.toStdString();
        // No file without a finding reads as passed unless a run checked it.
        EXPECT_FALSE(out.startsWith("✅")) << out.toStdString();
    }
}

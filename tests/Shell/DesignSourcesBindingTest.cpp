// The design-sources panel's events and callbacks bound to the window.
#include "PanesFixture.h"

#include "Hierarchy/DesignSourcesPanel.h"

namespace {

// Emits the panel's signals directly, without clicks or menus, and checks what reaches the window.
// One test replaces the window's operations with recorders and compares the recorded call text.
// Another leaves the real operations in place and looks at the caret and scroll position that
// result. The last one calls the panel's callbacks for file kinds, open files and status text. All
// of them reach the panel through the pointer fetched in SetUp.
class Bindings : public panes_test::PanesFixture {
protected:
    void SetUp() override {
        PanesFixture::SetUp();
        panel = w->DesignSources();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests use panel
        // without checking it again.
        ASSERT_NE(panel, nullptr);
    }
    DesignSourcesPanel* panel = nullptr;
};

}  // namespace

TEST_F(Bindings, EachEventRunsItsOperationOnceWithItsArguments) {
    QStringList calls;
    // Taken by reference so that the assignments below replace the window's own handlers. The
    // bindings must look these members up when a signal fires; a copy taken at connect time would
    // bypass the recorders.
    auto& o = w->DesignSourcesOps();
    // Builds a recorder that accepts any argument list, so one helper fits operations of different
    // signatures. The name is copied because the inner lambda outlives this call; calls is held by
    // reference, so a recorder may run only while this test's body is active.
    const auto rec = [&calls](const QString& name) {
        return [&calls, name](const auto&... args) {
            // The fold appends the arguments in order: "i.v" and 12 are recorded as
            // "OpenFileAndJump(i.v,12)". With no arguments it leaves the list empty, which gives
            // "RefreshHierarchy()".
            QStringList parts;
            (parts << ... << QVariant::fromValue(args).toString());
            calls << name + "(" + parts.join(",") + ")";
        };
    };
    // Only the addresses of these two objects matter. The recorders compare pointers and never
    // read through them.
    HierarchyNode node;
    FileSet set;
    const QString n = QString::number(reinterpret_cast<quintptr>(&node));
    const QString s = QString::number(reinterpret_cast<quintptr>(&set));
    // Pointers are checked by identity: the expected object is recorded as its address, anything
    // else as "?", which matches no expected string.
    const auto nodeRec = [&calls, &node, n](const QString& name) {
        return [&calls, &node, n, name](HierarchyNode* p) { calls << name + "(" + (p == &node ? n : "?") + ")"; };
    };
    const auto setRec = [&calls, &set, s](const QString& name) {
        return [&calls, &set, s, name](const FileSet* p) { calls << name + "(" + (p == &set ? s : "?") + ")"; };
    };
    // Lists are joined here because QVariant turns a QStringList into text only when it has
    // exactly one entry, so two dropped files would be lost in rec.
    o.AddFilesToHierarchy = [&calls](const QStringList& p) { calls << "AddFilesToHierarchy(" + p.join(",") + ")"; };
    o.OnFilelistDropped = [&calls](const QStringList& p) { calls << "OnFilelistDropped(" + p.join(",") + ")"; };
    o.OnXdcDropped = [&calls](const QStringList& p) { calls << "OnXdcDropped(" + p.join(",") + ")"; };
    o.OnAddFilelistClick = rec("OnAddFilelistClick");
    o.OnDesignSourcesAddFiles = rec("OnDesignSourcesAddFiles");
    o.OnDesignSourcesAddFolder = rec("OnDesignSourcesAddFolder");
    o.RefreshHierarchy = rec("RefreshHierarchy");
    o.OnClearHierarchyPanel = rec("OnClearHierarchyPanel");
    o.ToggleDesignSources = rec("ToggleDesignSources");
    o.OnReloadFileSet = setRec("OnReloadFileSet");
    o.OnRemoveFileSet = setRec("OnRemoveFileSet");
    o.OpenFileKeepPosition = rec("OpenFileKeepPosition");
    o.OpenFileAndJump = rec("OpenFileAndJump");
    o.OnSetHierarchyTop = [&calls, &set, s](const FileSet* p, const QString& m) {
        calls << "OnSetHierarchyTop(" + (p == &set ? s : "?") + "," + m + ")";
    };
    o.OnRemoveHierarchyFile = rec("OnRemoveHierarchyFile");
    o.OnCloseFileFromTree = rec("OnCloseFileFromTree");
    o.RunLintFile = rec("RunLintFile");
    o.GenInst = rec("GenInst");
    o.GenTestbench = rec("GenTestbench");
    o.FormatCode = rec("FormatCode");
    o.GenXdcOrTemplate = rec("GenXdcOrTemplate");
    o.ExportPortList = rec("ExportPortList");
    o.OnRemoveHierarchyTree = nodeRec("OnRemoveHierarchyTree");
    o.OnCloseAllChildrenFromTree = nodeRec("OnCloseAllChildrenFromTree");
    o.RunLintAll = nodeRec("RunLintAll");
    o.BatchConvertToUtf8 = nodeRec("BatchConvertToUtf8");
    o.ExportDesignDoc = nodeRec("ExportDesignDoc");
    o.OnExportFilelist = nodeRec("OnExportFilelist");
    // Records the size and whether the first entry is the node. value(0) yields null for an empty
    // list, so that case is recorded as "0,?" instead of asserting.
    o.OnRemoveHierarchyMulti = [&calls, &node, n](const QList<HierarchyNode*>& list) {
        calls << "OnRemoveHierarchyMulti(" + QString::number(list.size()) + "," + (list.value(0) == &node ? n : "?") + ")";
    };

    struct Row {
        // A member of this name compiles only where Qt's lower-case keyword macros are off, which
        // is why the rows use Q_EMIT.
        std::function<void()> emit;
        QString expected;
    };
    const Row rows[] = {
        {[&] { Q_EMIT panel->FilesDropped({"a.v", "b.v"}); }, "AddFilesToHierarchy(a.v,b.v)"},
        {[&] { Q_EMIT panel->FilelistDropped({"p.f"}); }, "OnFilelistDropped(p.f)"},
        {[&] { Q_EMIT panel->AddFilelistClicked(); }, "OnAddFilelistClick()"},
        {[&] { Q_EMIT panel->XdcDropped({"c.xdc"}); }, "OnXdcDropped(c.xdc)"},
        {[&] { Q_EMIT panel->ReloadFileSetRequested(&set); }, "OnReloadFileSet(" + s + ")"},
        {[&] { Q_EMIT panel->RemoveFileSetRequested(&set); }, "OnRemoveFileSet(" + s + ")"},
        {[&] { Q_EMIT panel->NodeActivated("t.v", 3, true); }, "OpenFileKeepPosition(t.v)"},
        {[&] { Q_EMIT panel->NodeActivated("i.v", 12, false); }, "OpenFileAndJump(i.v,12)"},
        {[&] { Q_EMIT panel->AddFilesClicked(); }, "OnDesignSourcesAddFiles()"},
        {[&] { Q_EMIT panel->AddFolderClicked(); }, "OnDesignSourcesAddFolder()"},
        {[&] { Q_EMIT panel->RefreshClicked(); }, "RefreshHierarchy()"},
        {[&] { Q_EMIT panel->SetTopRequested(&set, "top"); }, "OnSetHierarchyTop(" + s + ",top)"},
        {[&] { Q_EMIT panel->RemoveFileRequested("r.v"); }, "OnRemoveHierarchyFile(r.v)"},
        {[&] { Q_EMIT panel->RemoveTreeRequested(&node); }, "OnRemoveHierarchyTree(" + n + ")"},
        {[&] { Q_EMIT panel->RemoveFilesRequested({&node}); }, "OnRemoveHierarchyMulti(1," + n + ")"},
        {[&] { Q_EMIT panel->ClearPanelRequested(); }, "OnClearHierarchyPanel()"},
        {[&] { Q_EMIT panel->CloseFileRequested("c.v"); }, "OnCloseFileFromTree(c.v)"},
        {[&] { Q_EMIT panel->CloseAllChildrenRequested(&node); }, "OnCloseAllChildrenFromTree(" + n + ")"},
        {[&] { Q_EMIT panel->ClosePanelRequested(); }, "ToggleDesignSources()"},
        {[&] { Q_EMIT panel->LintFileRequested("l.v"); }, "RunLintFile(l.v)"},
        {[&] { Q_EMIT panel->LintAllRequested(&node); }, "RunLintAll(" + n + ")"},
        {[&] { Q_EMIT panel->BatchConvertRequested(&node); }, "BatchConvertToUtf8(" + n + ")"},
        {[&] { Q_EMIT panel->GenInstRequested("g.v"); }, "GenInst(g.v)"},
        {[&] { Q_EMIT panel->GenTestbenchRequested("tb.v"); }, "GenTestbench(tb.v)"},
        {[&] { Q_EMIT panel->FormatCodeRequested("f.v"); }, "FormatCode(f.v)"},
        {[&] { Q_EMIT panel->GenXdcRequested("x.v"); }, "GenXdcOrTemplate(x.v)"},
        {[&] { Q_EMIT panel->ExportDocRequested(&node); }, "ExportDesignDoc(" + n + ")"},
        {[&] { Q_EMIT panel->ExportPortListRequested("p.v"); }, "ExportPortList(p.v)"},
        {[&] { Q_EMIT panel->ExportFilelistRequested(&node); }, "OnExportFilelist(" + n + ")"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.expected.toStdString());
        calls.clear();
        r.emit();
        // Comparing the whole list fails on a missing call, a repeated one or an extra operation.
        // No event loop runs after the emit, so the binding has to call synchronously.
        EXPECT_EQ(calls, QStringList{r.expected});
    }
}

TEST_F(Bindings, AnInstanceNodeOpensItsFileAtTheLine) {
    QByteArray text;
    // Sixty lines leave room to scroll, so the first visible line can be checked as well as the
    // caret.
    for (int i = 1; i <= 60; ++i) text += "// line " + QByteArray::number(i) + "\n";
    const QString path = Write("inst.v", text);
    Q_EMIT panel->NodeActivated(path, 12, false);
    Sci* ed = w->LeftEditor();
    EXPECT_EQ(w->LeftTabs()->ActiveFile(), path);
    // The signal counts lines from 1 and the editor from 0, so 12 becomes 11. The view then starts
    // at 6, five lines above the caret.
    EXPECT_EQ(ed->LineFromPosition(ed->CurrentPosition()), 11);
    EXPECT_EQ(ed->FirstVisibleLine(), 6);

    // The top node keeps the caret where it was.
    ed->SetSelection(ed->PositionFromLine(30), ed->PositionFromLine(30));
    Q_EMIT panel->NodeActivated(path, 1, true);
    EXPECT_EQ(ed->LineFromPosition(ed->CurrentPosition()), 30);
}

TEST_F(Bindings, FileTests) {
    struct Row {
        const char* path;
        bool verilog;
        bool python;
    };
    // Case is ignored, as "b.SV" and "a.PY" show. A .vh file does not count as Verilog here
    // although .svh does, and "py" without its dot is not Python while a bare ".py" is.
    const Row rows[] = {
        {"a.v", true, false}, {"b.SV", true, false}, {"c.svh", true, false}, {"d.vh", false, false},
        {"a.PY", false, true}, {"py", false, false}, {".py", false, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.path);
        EXPECT_EQ(panel->VerilogFileTest(r.path), r.verilog);
        EXPECT_EQ(panel->PythonFileTest(r.path), r.python);
    }

    const QString onlyRight = Write("r.v", "module r;\n");
    // Being on disk is not enough to count as open; a tab in the right pane alone is.
    EXPECT_FALSE(panel->OpenFileTest(onlyRight));
    w->EnsureRightPanelOpen();
    w->RightTabs()->AddTab("r.v", "module r;\n", onlyRight, false);
    EXPECT_TRUE(panel->OpenFileTest(onlyRight));

    panel->StatusSink("hello");
    EXPECT_EQ(w->MainLabelText(), QStringLiteral("hello"));
}

// The design-sources panel bound to the window: its operations, its signals, its file tests.
#include "Shell/MainForm.h"

#include "Editor/TabManager.h"
#include "Hierarchy/DesignSourcesPanel.h"

// Answers whether a path is open in either pane or ends like a Verilog or Python file, and ties
// the design-sources panel to the window's commands. BindDesignSourcesPanel first fills the table
// m_designSourcesOps with lambdas that call window methods, then connects the panel's signals to
// entries of that table, and last gives the panel its file tests and a status output. Control thus
// runs from a panel signal through a table entry to a window method, so replacing an entry changes
// what an event does without a new connection.
bool MainForm::IsFileOpenInTabs(const QString& path) const {
    // A null pane counts as holding no tabs. Index 0 is a hit, hence the comparison with >= 0.
    return (m_leftTabs && m_leftTabs->FindTabByPath(path) >= 0) || (m_rightTabs && m_rightTabs->FindTabByPath(path) >= 0);
}

// Looks only at the end of the string: "Top.SV" passes, while "a.vh" and "a.v.bak" do not.
bool MainForm::IsVerilogPath(const QString& path) {
    for (const char* ext : {".v", ".sv", ".svh"})
        if (path.endsWith(QLatin1String(ext), Qt::CaseInsensitive)) return true;
    return false;
}

bool MainForm::IsPythonPath(const QString& path) {
    // A bare ".py" has size 3 and passes, as does "run.PY"; "run.pyw" does not.
    return path.size() >= 3 && path.endsWith(QLatin1String(".py"), Qt::CaseInsensitive);
}

// Meant to run once per panel: a second call would connect the signals again, and each event would
// then run its entry twice.
void MainForm::BindDesignSourcesPanel() {
    DesignSourcesOperations& o = m_designSourcesOps;
    o.AddFilesToHierarchy = [this](const QStringList& p) { AddFilesToHierarchy(p); };
    o.OnFilelistDropped = [this](const QStringList& p) { OnFilelistDropped(p); };
    o.OnXdcDropped = [this](const QStringList& p) { OnXdcDropped(p); };
    o.OnAddFilelistClick = [this] { OnAddFilelistClick(); };
    o.OnDesignSourcesAddFiles = [this] { OnDesignSourcesAddFiles(); };
    o.OnDesignSourcesAddFolder = [this] { OnDesignSourcesAddFolder(); };
    o.RefreshHierarchy = [this] { RefreshHierarchy(); };
    o.OnClearHierarchyPanel = [this] { OnClearHierarchyPanel(); };
    o.ToggleDesignSources = [this] { ToggleDesignSources(); };
    o.OnReloadFileSet = [this](const FileSet* f) { OnReloadFileSet(f); };
    o.OnRemoveFileSet = [this](const FileSet* f) { OnRemoveFileSet(f); };
    o.OpenFileKeepPosition = [this](const QString& f) { OpenFileKeepPosition(f); };
    o.OpenFileAndJump = [this](const QString& f, int line) { OpenFileAtModule(f, line); };
    o.OnSetHierarchyTop = [this](const FileSet* f, const QString& m) { OnSetHierarchyTop(f, m); };
    o.OnRemoveHierarchyFile = [this](const QString& p) { OnRemoveHierarchyFile(p); };
    o.OnCloseFileFromTree = [this](const QString& p) { OnCloseFileFromTree(p); };
    o.RunLintFile = [this](const QString& p) { RunLintFile(p); };
    o.GenInst = [this](const QString& p) { GenInst(p); };
    // Fixes the second argument to false, so the entry takes just the path that the panel's signal
    // delivers.
    o.GenTestbench = [this](const QString& p) { GenTestbench(p, false); };
    o.FormatCode = [this](const QString& p) { FormatCode(p); };
    o.GenXdcOrTemplate = [this](const QString& p) { GenXdcOrTemplate(p); };
    o.ExportPortList = [this](const QString& p) { ExportPortList(p); };
    o.OnRemoveHierarchyTree = [this](HierarchyNode* n) { OnRemoveHierarchyTree(n); };
    o.OnCloseAllChildrenFromTree = [this](HierarchyNode* n) { OnCloseAllChildrenFromTree(n); };
    o.RunLintAll = [this](HierarchyNode* n) { RunLintAll(n); };
    o.BatchConvertToUtf8 = [this](HierarchyNode* n) { BatchConvertToUtf8(n); };
    o.ExportDesignDoc = [this](HierarchyNode* n) { ExportDesignDoc(n); };
    o.OnExportFilelist = [this](HierarchyNode* n) { OnExportFilelist(n); };
    o.OnRemoveHierarchyMulti = [this](const QList<HierarchyNode*>& n) { OnRemoveHierarchyMulti(n); };

    DesignSourcesPanel* p = m_designSources;
    // Without a panel there is nothing to connect, but the table above is already filled and can
    // be used.
    if (!p) return;
    // Each event runs the table's entry as it stands when the event comes.
    using D = DesignSourcesPanel;
    using O = DesignSourcesOperations;
    // Only the pointer to the table member is captured, not the function stored there; a captured
    // copy would freeze the entry as it was at binding time.
    const auto run = [this](auto member) {
        // The slot passes on the signal's arguments unchanged, so an entry must be callable with
        // just what its signal carries; a mismatch fails to compile.
        return [this, member](const auto&... args) {
            // An entry that tests false is skipped, so an unset operation makes its event do
            // nothing.
            if (m_designSourcesOps.*member) (m_designSourcesOps.*member)(args...);
        };
    };
    connect(p, &D::FilesDropped, this, run(&O::AddFilesToHierarchy));
    connect(p, &D::FilelistDropped, this, run(&O::OnFilelistDropped));
    connect(p, &D::AddFilelistClicked, this, run(&O::OnAddFilelistClick));
    connect(p, &D::XdcDropped, this, run(&O::OnXdcDropped));
    connect(p, &D::ReloadFileSetRequested, this, run(&O::OnReloadFileSet));
    connect(p, &D::RemoveFileSetRequested, this, run(&O::OnRemoveFileSet));
    // The flag picks between two entries, which run cannot do as it is tied to one. With
    // keepPosition set the line number is dropped.
    connect(p, &D::NodeActivated, this, [this](const QString& file, int line, bool keepPosition) {
        if (keepPosition) {
            if (m_designSourcesOps.OpenFileKeepPosition) m_designSourcesOps.OpenFileKeepPosition(file);
        } else if (m_designSourcesOps.OpenFileAndJump) {
            m_designSourcesOps.OpenFileAndJump(file, line);
        }
    });
    connect(p, &D::AddFilesClicked, this, run(&O::OnDesignSourcesAddFiles));
    connect(p, &D::AddFolderClicked, this, run(&O::OnDesignSourcesAddFolder));
    connect(p, &D::RefreshClicked, this, run(&O::RefreshHierarchy));
    connect(p, &D::SetTopRequested, this, run(&O::OnSetHierarchyTop));
    connect(p, &D::RemoveFileRequested, this, run(&O::OnRemoveHierarchyFile));
    connect(p, &D::RemoveTreeRequested, this, run(&O::OnRemoveHierarchyTree));
    connect(p, &D::RemoveFilesRequested, this, run(&O::OnRemoveHierarchyMulti));
    connect(p, &D::ClearPanelRequested, this, run(&O::OnClearHierarchyPanel));
    connect(p, &D::CloseFileRequested, this, run(&O::OnCloseFileFromTree));
    connect(p, &D::CloseAllChildrenRequested, this, run(&O::OnCloseAllChildrenFromTree));
    connect(p, &D::ClosePanelRequested, this, run(&O::ToggleDesignSources));
    connect(p, &D::LintFileRequested, this, run(&O::RunLintFile));
    connect(p, &D::LintAllRequested, this, run(&O::RunLintAll));
    connect(p, &D::BatchConvertRequested, this, run(&O::BatchConvertToUtf8));
    connect(p, &D::GenInstRequested, this, run(&O::GenInst));
    connect(p, &D::GenTestbenchRequested, this, run(&O::GenTestbench));
    connect(p, &D::FormatCodeRequested, this, run(&O::FormatCode));
    connect(p, &D::GenXdcRequested, this, run(&O::GenXdcOrTemplate));
    connect(p, &D::ExportDocRequested, this, run(&O::ExportDesignDoc));
    connect(p, &D::ExportPortListRequested, this, run(&O::ExportPortList));
    connect(p, &D::ExportFilelistRequested, this, run(&O::OnExportFilelist));

    // The panel needs an answer from these tests, so they are plain callables and not signals.
    // This one needs the window for its two tab managers; the two extension tests below read only
    // the path and capture nothing.
    p->OpenFileTest = [this](const QString& path) { return IsFileOpenInTabs(path); };
    p->VerilogFileTest = [](const QString& path) { return IsVerilogPath(path); };
    p->PythonFileTest = [](const QString& path) { return IsPythonPath(path); };
    p->StatusSink = [this](const QString& t) { SetMainLabel(t); };
}

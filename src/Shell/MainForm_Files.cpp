// Files: open, save, exit prompt, conversion, settings load and save.
#include "Shell/MainForm.h"

#include "Editor/DocumentWriter.h"
#include "Editor/FileLoad.h"
#include "Text/FileUtil.h"
#include "Editor/JumpStyling.h"
#include "Base/MenuPick.h"
#include "Text/PathUtil.h"
#include "Editor/TabManager.h"
#include "Hierarchy/DesignSourcesPanel.h"
#include "Platform/AppPaths.h"
#include "Platform/FileKindTable.h"
#include "Platform/FreedMemory.h"
#include "Platform/Prompt.h"
#include "Shell/AppConfig.h"
#include "Shell/BinReader.h"
#include "Shell/ExcelReader.h"
#include "Shell/FileService.h"
#include "Shell/JsonContext.h"
#include "Tools/IverilogRunner.h"
#include "Tools/LintService.h"
#include "Tools/PythonLinter.h"
#include "Tools/PythonRunner.h"
#include "Tools/XdcGenerator.h"
#include "Tools/XilinxDeviceChecker.h"

#include <string_view>

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QSplitter>

#include <algorithm>
#include <exception>

namespace {
using SB = QsciScintillaBase;

// Shared by the save dialogs of Save As, Save All and the exit prompt, so they offer the same
// types and default suffix.
const QString kVerilogFilter = QStringLiteral("Verilog (*.v);;All (*)");
const QString kVerilogSuffix = QStringLiteral("v");
const QColor kLossyColour(180, 150, 40);

QString FileName(const QString& path) { return QFileInfo(path).fileName(); }

bool HasUnsavedChanges(const TabInfo* t) { return t && t->IsModified(); }

// Blank untitled documents are not worth a question at exit.
bool WorthAsking(const TabInfo* t) {
    // An untitled tab holding just spaces and newlines is passed over, while a named file whose
    // text was emptied still counts, because saving it would change the file.
    return HasUnsavedChanges(t) && (!t->FilePath.isEmpty() || !t->Text.trimmed().isEmpty());
}

int CaretOf(EditorControl* ed) { return static_cast<int>(ed->SendScintilla(SB::SCI_GETCURRENTPOS)); }

void CollapseSelection(EditorControl* ed) {
    if (!ed) return;
    // An empty selection at the caret drops the highlight without scrolling, unlike SCI_GOTOPOS,
    // which brings the caret into view.
    ed->SendScintilla(SB::SCI_SETEMPTYSELECTION, static_cast<unsigned long>(CaretOf(ed)));
}

// The themed editor control resolves a missing font to an installed one and remembers the name;
// the bare component takes the name as it stands.
template <class Ed>
void SetDefaultFont(Ed* ed, const QString& name) {
    // Decided at compile time by whether the type has both methods; the branch not taken is not
    // instantiated, so a bare component needs neither of them.
    if constexpr (requires { ed->SetStyleFont(0, name); ed->BroadcastDefaultStyle(); }) {
        ed->SetStyleFont(SB::STYLE_DEFAULT, name);
        ed->BroadcastDefaultStyle();
    } else {
        // Held in a variable so that the bytes behind constData() outlive the loop. The loop
        // includes STYLE_MAX itself, so the last style is set too.
        const QByteArray family = name.toUtf8();
        for (unsigned long s = 0; s <= SB::STYLE_MAX; ++s) ed->SendScintilla(SB::SCI_STYLESETFONT, s, family.constData());
    }
}

// Matches by the visible text of an item, so renaming an item in such a menu also changes what the
// predicate is asked.
void CheckMenu(QMenu* menu, const std::function<bool(const QString&)>& checked) {
    if (!menu) return;
    for (QAction* a : menu->actions()) {
        if (a->isSeparator()) continue;
        a->setCheckable(true);
        a->setChecked(checked(a->text()));
    }
}
}  // namespace

// ----------------------------------------------------------------------------------------------
// File service and opening

TabManager* MainForm::FilesLeftTabs() const { return m_leftTabs; }
TabManager* MainForm::FilesRightTabs() const { return m_rightTabs; }

FileService& MainForm::Files() {
    // Made on first use so that it exists however the window was built.
    if (!m_files) {
        // The pane managers and the menu are passed as getters, looked up when the service asks
        // for them, so the service can be made before the panes are.
        m_files = std::make_shared<FileService>(
            [this] { return FilesLeftTabs(); }, [this] { return FilesRightTabs(); },
            [this](const QString& text) { SetMainLabel(text); }, [this] { SaveConfig(); },
            [this](const QString& path) { OpenOrSwitchFile(path); }, [this] { return m_filesUi.recent; },
            m_recentFiles);
    }
    return *m_files;
}

void MainForm::RebuildRecentFilesMenu() { Files().RefreshRecentMenu(); }

void MainForm::NewFile() {
    Files().NewFile();
    // What is typed next goes into the new tab, wherever the focus was.
    if (m_leftEditor) m_leftEditor->setFocus();
}

void MainForm::OpenFile() {
    // A Program row passes the filter only if its language is Python; filelist rows and the .json
    // extension are dropped whatever else they say. The user can still reach those files through
    // the "All" entry.
    const QString path = Prompt::Current().OpenFile(
        this, QStringLiteral("打开"), QString(),
        QStringLiteral("FPGA文件 (") + FileKindTable::Patterns([](const FileKindRow& row) {
            // Everything the program edits or views, but filelists, JSON and C.
            const bool program = row.Role == FileRole::Program && std::string_view(row.Language) != "Python";
            return row.Role != FileRole::Filelist && !program && std::string_view(row.Extension) != ".json";
        }) + QStringLiteral(");;All (*)"));
    if (!path.isEmpty()) OpenOrSwitchFile(path);
}

namespace {

// Files above this size hand the memory of their reading back to the system.
constexpr qint64 kTrimAfterBytes = 4 << 20;

}  // namespace

// Shows a file with at most one new tab: a left tab holding it is used first, then a right one,
// and otherwise a tab is added on the left. Folders and empty paths end the call early. Failures
// to read are caught here and shown, so callers such as the drop loop carry on with their next
// path.
void MainForm::OpenOrSwitchFile(const QString& path) {
    if (path.isEmpty()) return;
    TabManager* left = FilesLeftTabs();
    TabManager* right = FilesRightTabs();
    if (!left) return;
    const QFileInfo info(path);
    if (info.isDir()) {
        SetMainLabel(QStringLiteral("⚠️ 这是文件夹：请拖入文件树，或使用 文件树右键→添加文件夹"));
        return;
    }
    // Tabs are searched and created under the normalised path, so two spellings of one path lead
    // to the same tab.
    const QString full = PathUtil::NormPath(path);
    try {
        if (const int i = left->FindTabByPath(full); i >= 0) {
            left->SwitchTo(i, true, false);
        } else if (const int j = right ? right->FindTabByPath(full) : -1; j >= 0) {
            right->SwitchTo(j, true, false);
            // Switching the tab is not enough when the right pane is missing or collapsed: the
            // file would be active but out of sight.
            if (!m_mainSplit || SecondPanelCollapsed(m_mainSplit)) ToggleRightPanel();
        } else {
            const QString name = info.fileName();
            // Filled for ordinary files only. Excel and hex views leave it at its default, which
            // is why the stamp is recorded further down just for tabs with a path that are not
            // read-only.
            FileService::FileStamp written;
            if (ExcelReader::IsExcelFile(full)) {
                const QString table = ExcelReader::ReadAsTable(full);
                // Checked before a tab is added, so an empty table leaves the open tabs and the
                // recent list as they were.
                if (table.isEmpty()) {
                    SetMainLabel(QStringLiteral("⚠️ Excel 读取为空: ") + name);
                    return;
                }
                left->AddReadOnlyTab(name + QStringLiteral(" (Excel)"), table, false);
            } else if (BinReader::IsBinFile(full)) {
                left->AddReadOnlyTab(name + QStringLiteral(" (Hex)"), BinReader::ReadAsHexDump(full), true);
            } else {
                // The time is taken before the read: a change while reading is then asked about later.
                written = FileService::StampOf(full);
                left->AddTabFromFile(name, full);
                if (info.size() > kTrimAfterBytes) {
                    // The decoded copies of a large file are gone: their pages go back to the system,
                    // now and once the work the load started has settled.
                    FreedMemory::ReturnNow();
                    FreedMemory::ReturnWhenIdle();
                }
            }
            // Loading text into the editor is not an edit by the user, so the new tab is put back
            // to clean.
            left->SetActiveDirty(false);
            if (TabInfo* t = left->GetTabDataNoSave(left->ActiveIndex()); t && !t->FilePath.isEmpty() && !t->ReadOnly)
                FileService::RecordStamp(*t, written);
            if (FileUtil::IsLossyDecode(full)) SetTimedStatus(QStringLiteral("⚠️ 含无法解码的字节"), kLossyColour);
        }
        // Reached after a switch as well as after a fresh load, so both count as recent use. An
        // exception or an early return skips it.
        Files().AddRecent(full);
        // The keys go to the pane that shows the file now.
        if (EditorControl* ed = EditorShowingPath(full)) ed->setFocus();
    } catch (const FileError& e) {
        // FileError has its own handler ahead of the general one because it carries a ready
        // message as a QString, while what() has to be converted from UTF-8.
        SetMainLabel(QStringLiteral("❌ 打开失败: ") + e.Message());
        Prompt::Current().Message(this, QStringLiteral("错误详情"), e.Message(), Prompt::Icon::Error);
    } catch (const std::exception& e) {
        const QString what = QString::fromUtf8(e.what());
        SetMainLabel(QStringLiteral("❌ 打开失败: ") + what);
        Prompt::Current().Message(this, QStringLiteral("错误详情"), what, Prompt::Icon::Error);
    }
}

void MainForm::OpenFileKeepPosition(const QString& path) {
    if (path.isEmpty() || !QFileInfo(path).isFile()) return;
    // Done before the open, while the editor still shows the place the jump started from.
    ClearJumpSourceSelection();
    OpenOrSwitchFile(path);
    TabManager* right = FilesRightTabs();
    CollapseSelection(right && right->FindTabByPath(path) >= 0 ? m_rightEditor : m_leftEditor);
}

// Lines count from 1 here and from 0 in Scintilla, hence the line - 1 below. A line outside the
// document leaves the file open without a jump.
void MainForm::OpenFileAndJump(const QString& path, int line) {
    if (path.isEmpty() || !QFileInfo(path).isFile()) return;
    OpenFileKeepPosition(path);
    TabManager* right = FilesRightTabs();
    EditorControl* ed = right && right->FindTabByPath(path) >= 0 ? m_rightEditor : m_leftEditor;
    if (!ed) return;
    const int lines = static_cast<int>(ed->SendScintilla(SB::SCI_GETLINECOUNT));
    // The count is taken after the open, so the bound belongs to the document now shown. In a file
    // of 80 lines, 0 and 81 are both refused.
    if (line < 1 || line > lines) return;
    const long pos = ed->SendScintilla(SB::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line - 1));
    JumpStyling::BeforeJump(ed, line - 1);
    ed->SendScintilla(SB::SCI_GOTOPOS, static_cast<unsigned long>(pos));
    ed->SendScintilla(SB::SCI_SCROLLCARET);
    ed->SendScintilla(SB::SCI_SETFIRSTVISIBLELINE, static_cast<unsigned long>(std::max(0, line - 6)));
}

void MainForm::UpdateSaveButtonColors() {
    Files().UpdateSaveButtonColors(m_filesUi.saveButton, m_filesUi.saveAllButton);
}

// ----------------------------------------------------------------------------------------------
// Saving

void MainForm::ShowSaveFailure(const QString& message) { SetMainLabel(QStringLiteral("❌ 保存失败: ") + message); }

void MainForm::SaveFile() { SaveActiveOf(ActiveTabMgr()); }

// Save of one pane's active document; false when nothing was written.
bool MainForm::SaveActiveOf(TabManager* mgr) {
    EndComparison();
    if (!mgr || mgr->ActiveIndex() < 0) return false;
    const QString path = mgr->ActiveFile();
    if (path.isEmpty()) {
        // An untitled document needs a name first. The result stays false whatever comes of the
        // dialog, so a caller must not read it as a refusal by the user.
        SaveFileAs();
        return false;
    }
    // The record reads its text from the editor, and keeps the editor's view, as for any read.
    mgr->SaveCurrent();
    const int index = mgr->ActiveIndex();
    TabInfo* tab = mgr->GetTabDataNoSave(index);
    if (!tab) return false;
    // Told before the write, which leaves the file UTF-8: the status says the encoding changed. A
    // file read or written here as UTF-8 is not read again for it.
    bool wasGbk = false;
    // The answer only words the status line, so a failed detection is swallowed and the save goes
    // on. The checks run from cheap to costly, and a path not yet on disk is not examined.
    try {
        wasGbk = !FileUtil::IsKnownUtf8(path) && QFileInfo::exists(path) &&
                 FileUtil::DetectEncodingSmart(path) == TextEncoding::Gbk;
    } catch (const std::exception&) {
    }
    const DocumentWriter::Result written = DocumentWriter::Write(*tab, path, DocumentWriter::Why::Save, this);
    if (written.Failed()) {
        // Nothing was replaced: the document keeps its unsaved changes.
        ShowSaveFailure(written.error);
        return false;
    }
    // The third outcome: nothing written and no error to show. The tab keeps its unsaved state and
    // the status line is left alone.
    if (!written) return false;
    // From here the file is on disk. An exception in the follow-up work changes the status line,
    // but the result stays true.
    try {
        mgr->RestoreSavedState(index, tab->SavedText, false);
        // A save can also change the encoding, as from GBK to UTF-8, so the panel is told in the
        // same way as after a conversion.
        if (m_designSources) m_designSources->NotifyFilesConverted({path});
        SetMainLabel((wasGbk ? QStringLiteral("已保存为 UTF-8（原为 GBK）: ") : QStringLiteral("已保存: ")) + FileName(path));
        UpdateTitle();
        SchedulePreprocRefresh(mgr->Editor());
        if (FileService::IsVerilogFile(path)) LintAfterSave(path, mgr->Editor());
    } catch (const std::exception& e) {
        ShowSaveFailure(QString::fromUtf8(e.what()));
    }
    return true;
}

// Looks for another tab that already holds the target and asks before its text is replaced.
// Returns true without asking when there is none, with holderMgr null and holder -1. The left pane
// is searched first and the first match wins.
bool MainForm::ConfirmReplaceHolder(const TabInfo* source, const QString& target, TabManager*& holderMgr,
                                    int& holder) {
    holderMgr = nullptr;
    holder = -1;
    for (TabManager* m : {FilesLeftTabs(), FilesRightTabs()}) {
        const int at = m ? m->FindTabByPath(target) : -1;
        // Compared by address, so the document being saved does not count as its own obstacle.
        if (at >= 0 && m->GetTabDataNoSave(at) != source) {
            holderMgr = m;
            holder = at;
            break;
        }
    }
    if (!holderMgr) return true;
    const QString title = holderMgr->GetTabDataNoSave(holder)->Title;
    const bool modified = holderMgr->IsModified(holder);
    const QString question =
        modified ? QStringLiteral("「") + title +
                       QStringLiteral("」已在另一个标签中打开，且有未保存的修改。\n替换它的内容将丢失这些修改，是否替换？")
                 : QStringLiteral("「") + title + QStringLiteral("」已在另一个标签中打开。\n是否用当前文档替换它的内容？");
    // No is the default answer, so confirming without reading does not discard the other tab's
    // text.
    return Prompt::Current().Ask(this, QStringLiteral("另存为"), question, Prompt::Buttons::YesNo,
                                 modified ? Prompt::Icon::Warning : Prompt::Icon::Question,
                                 Prompt::Answer::No) == Prompt::Answer::Yes;
}

void MainForm::SaveFileAs() {
    EndComparison();
    TabManager* mgr = ActiveTabMgr();
    if (!mgr || mgr->ActiveIndex() < 0) return;
    // The editor's text has to be in the record before it is used: the name proposal and the write
    // both read active->Text.
    mgr->SaveCurrent();
    TabInfo* active = mgr->GetTabDataNoSave(mgr->ActiveIndex());
    if (!active) return;
    const QString current = active->FilePath;
    // An untitled document gets a name worked out from its text; a named one starts from its
    // present path.
    const QString proposal =
        current.isEmpty() ? FileService::AutoModuleFileName(QString(), active->Text, current) : current;
    const QString chosen =
        Prompt::Current().SaveFile(this, QStringLiteral("另存为"), proposal, kVerilogFilter, kVerilogSuffix);
    if (chosen.isEmpty()) return;
    // Normalised before the comparisons, since the same path then serves the search for a holder,
    // the write and the new tab.
    const QString target = PathUtil::NormPath(chosen);
    const QString name = FileName(target);
    // Onto the document's own file: a save of it.
    if (!current.isEmpty() && PathUtil::SameFile(current, target)) {
        SaveActiveOf(mgr);
        return;
    }
    // One file, one tab: a tab that holds the target takes the saved text, once the user agreed
    // to lose what it holds; the document Save As started from stays as it was.
    TabManager* holderMgr = nullptr;
    int holder = -1;
    if (!ConfirmReplaceHolder(active, target, holderMgr, holder)) return;
    // Written before a tab is added or replaced, so a failure leaves both panes untouched.
    const DocumentWriter::Result written = DocumentWriter::Write(*active, target, DocumentWriter::Why::SaveAs, this);
    if (written.Failed()) {
        // The documents are as they were; no tab for a file that was not written.
        ShowSaveFailure(written.error);
        return;
    }
    if (!written) return;
    // Copied out because adding or switching tabs below can change the records; nothing after this
    // reads through active.
    const QString text = active->Text;
    const QString lineEnd = active->LineEnd;
    TabManager* shown = mgr;
    bool reused = false;
    // Covers the case of a target already open elsewhere. If that tab was closed in the meantime
    // the search gives -1, reused stays false and a new tab is added as usual.
    if (holderMgr) {
        // Found again: the question may have let other events run.
        holder = holderMgr->FindTabByPath(target);
        if (holder >= 0) {
            holderMgr->SwitchTo(holder, true, false);
            // One step of that tab's history: Ctrl+Z there brings its text back.
            holderMgr->SwitchAndSetText(holder, text, true);
            shown = holderMgr;
            reused = true;
        }
    }
    if (!reused) mgr->AddTab(name, text, target, false);
    // Both ways lead here with the target's tab active in shown: SwitchTo selected it, or AddTab
    // did. The steps that follow therefore need no distinction between them.
    const int at = shown->ActiveIndex();
    if (TabInfo* made = shown->GetTabDataNoSave(at)) {
        made->LineEnd = lineEnd;
        if (shown->Editor()) shown->Editor()->SetLineEnd(lineEnd);
        // The tab notices later outside changes like any opened file.
        DocumentWriter::RecordStamp(*made, written.stamp);
    }
    // The baseline becomes the digest of the text just written, so the tab counts as clean and a
    // later edit is measured against it.
    shown->RestoreSavedState(at, TextDigest(text), false);
    TabManager::SetLastActive(shown);
    if (shown->Editor()) shown->Editor()->setFocus();
    SetMainLabel(QStringLiteral("已保存: ") + name);
    UpdateTitle();
    SchedulePreprocRefresh(shown->Editor());
    if (FileService::IsVerilogFile(target)) LintAfterSave(target, shown->Editor());
}

// Skips a tab that is not dirty, equals its saved text or is read-only. False covers skipped,
// cancelled and not written; a failed write is thrown instead, so TrySave can count it.
bool MainForm::SaveTabData(TabInfo* tab, TabManager* mgr, int index) {
    if (!tab || !tab->Dirty || tab->Text == tab->SavedText || tab->ReadOnly) return false;
    QString path = tab->FilePath;
    if (path.isEmpty()) {
        // Show which document the dialog is about.
        if (mgr) mgr->SwitchTo(index, true, false);
        const QString chosen =
            Prompt::Current().SaveFile(this, QStringLiteral("保存"), tab->Title, kVerilogFilter, kVerilogSuffix);
        if (chosen.isEmpty()) return false;
        path = PathUtil::NormPath(chosen);
    }
    // The record takes the chosen name only once the file holds the text.
    const DocumentWriter::Result written = DocumentWriter::Write(*tab, path, DocumentWriter::Why::SaveAll, this);
    // Carries the path tried, which for an untitled tab is the name just chosen and is not in the
    // record yet. TrySave takes the name for its list from it.
    if (written.Failed()) throw FileError(path, written.reason);
    return static_cast<bool>(written);
}

// False alone does not mean failure: a tab with nothing to save gives it too. Failures are told
// apart by the failed counter and the list of names.
bool MainForm::TrySave(TabInfo* tab, TabManager* mgr, int index, int& saved, int& failed, QStringList& failedNames) {
    try {
        if (!SaveTabData(tab, mgr, index)) return false;
        ++saved;
        return true;
    } catch (const FileError& e) {
        ++failed;
        const QString name = FileName(e.Path());
        // An empty name becomes "?", so the joined list has an entry for each failure counted.
        failedNames << (name.isEmpty() ? QStringLiteral("?") : name);
    } catch (const std::exception&) {
        ++failed;
        const QString name = tab ? FileName(tab->FilePath) : QString();
        failedNames << (name.isEmpty() ? QStringLiteral("?") : name);
    }
    return false;
}

// Goes through both panes and carries on after a failure, so one unwritable file does not hold
// back the rest. The status line reports failures ahead of successes: three saved and one failed
// gives both numbers and the failed name.
void MainForm::SaveAll() {
    EndComparison();
    int saved = 0;
    int failed = 0;
    QStringList failedNames;
    std::vector<const TabInfo*> written;
    for (TabManager* mgr : {FilesLeftTabs(), FilesRightTabs()}) {
        if (!mgr) continue;
        for (int i = 0; i < mgr->Count(); ++i) {
            // GetTabData, unlike GetTabDataNoSave, first stores the editor's text in the record;
            // with the other call the latest typing in the shown tab could be missed.
            TabInfo* tab = mgr->GetTabData(i);
            if (TrySave(tab, mgr, i, saved, failed, failedNames)) written.push_back(tab);
        }
        mgr->UpdateTabLabels();
    }
    if (failed > 0) {
        SetMainLabel(QStringLiteral("⚠️ 已保存 ") + QString::number(saved) + QStringLiteral(" 个，") +
                     QString::number(failed) + QStringLiteral(" 个失败: ") + failedNames.join(QStringLiteral(", ")));
    } else if (saved > 0) {
        if (TabManager* left = FilesLeftTabs()) {
            const TabInfo* active = left->GetTabDataNoSave(left->ActiveIndex());
            // The left editor is marked clean only if its shown tab was among those written. If
            // the user cancelled the name dialog for it, it stays unsaved.
            if (active && std::find(written.begin(), written.end(), active) != written.end()) left->MarkClean();
        }
        SetMainLabel(QStringLiteral("💾 已保存 ") + QString::number(saved) + QStringLiteral(" 个文件"));
    } else {
        SetMainLabel(QStringLiteral("没有需要保存的文件"));
    }
    if (saved > 0 && m_designSources && m_designSources->isVisible()) {
        // The files are already saved, so a failing refresh of the tree is dropped and the success
        // message stands.
        try {
            RefreshHierarchy();
        } catch (const std::exception&) {
        }
    }
    UpdateTitle();
    UpdateSaveButtonColors();
}

// ----------------------------------------------------------------------------------------------
// Exit prompt

bool MainForm::ConfirmExit() {
    // Returns whether the window may close. Right-pane tabs are first gathered on the left, then
    // the unsaved ones are put in one question, and false at any stage keeps the window open.
    EndComparison();
    TabManager* left = FilesLeftTabs();
    TabManager* right = FilesRightTabs();
    if (!left) return true;
    if (right && right->Count() > 1) {
        // The right editor's text-change handler does not store the text; take it before the move.
        right->GetTabData(right->ActiveIndex());
        // Runs from the end so that a removal does not shift the tabs still to come: with four
        // tabs the order is 3, 2, 1. Index 0 stays where it is.
        for (int i = right->Count() - 1; i >= 1; --i) {
            const TabInfo* from = right->GetTabDataNoSave(i);
            if (!from) continue;
            // A copy, because the record belongs to the right pane and the move works on both
            // panes before it is removed.
            const TabInfo copy = *from;
            AddMovedTab(left, copy, copy.IsOutput);
            right->RemoveTabSilent(i);
        }
        left->UpdateTabLabels();
    }
    std::vector<TabInfo*> unsaved;
    for (int i = 0; i < left->Count(); ++i) {
        // Stores the editor's text first, so the test below judges what is on screen and not an
        // older copy.
        TabInfo* t = left->GetTabData(i);
        if (WorthAsking(t)) unsaved.push_back(t);
    }
    if (unsaved.empty()) return true;
    const QString caption = QStringLiteral("tarvik — 退出确认");
    const QString text = unsaved.size() == 1
                             ? QStringLiteral("保存对 \"") + unsaved.front()->Title + QStringLiteral("\" 的更改？")
                             : QStringLiteral("有 ") + QString::number(unsaved.size()) +
                                   QStringLiteral(" 个文件未保存，是否全部保存？");
    const auto answer = Prompt::Current().Ask(this, caption, text, Prompt::Buttons::YesNoCancel, Prompt::Icon::Question);
    if (answer == Prompt::Answer::Cancel) return false;
    // No closes the window and gives up the edits. The check after it treats an answer other than
    // Yes as a reason to stay.
    if (answer == Prompt::Answer::No) return true;
    if (answer != Prompt::Answer::Yes) return false;
    for (TabInfo* t : unsaved) {
        // Stops at the first save that is cancelled or fails. Tabs written before it remain
        // written, and the window stays open with the rest.
        const bool ok = SaveSingleTab(t);
        left->UpdateTabLabels();
        if (!ok) return false;
    }
    return true;
}

void MainForm::AddMovedTab(TabManager* mgr, const TabInfo& from, bool isOutput) {
    // The document goes along with its undo history when it holds the moved text.
    mgr->AddTab(from.Title, from.Text, from.FilePath, isOutput, from.Text.InDocument() ? from.Document : nullptr);
    // A new tab starts clean: the moved document keeps its unsaved state and its file's time.
    if (TabInfo* to = mgr->GetTabDataNoSave(mgr->ActiveIndex())) {
        // The baseline and the flag move together; with Dirty alone, the tab would be compared
        // against the wrong saved text later.
        to->SavedText = from.SavedText;
        to->Dirty = from.Dirty;
        to->ReadOnly = from.ReadOnly;
        // The stamp of the file as read and the stamp already asked about both move, so an outside
        // change is still noticed, and one the user has declined is not asked about again.
        to->LastWriteTime = from.LastWriteTime;
        to->LastWriteSize = from.LastWriteSize;
        to->ReloadAskedTime = from.ReloadAskedTime;
        to->ReloadAskedSize = from.ReloadAskedSize;
        to->LineEnd = from.LineEnd;
        // The caret goes along with the document.
        to->SelectionStart = from.SelectionStart;
        to->SelectionEnd = from.SelectionEnd;
        // AddTab has already shown the tab with its own defaults, so what was put in the record is
        // now applied to the live editor too. The selection comes after the text is in place.
        if (mgr->Editor()) {
            mgr->Editor()->SetReadOnly(to->ReadOnly);
            mgr->Editor()->SetLineEnd(to->LineEnd);
            mgr->Editor()->SetSelection(to->SelectionStart, to->SelectionEnd);
        }
    }
    mgr->UpdateTabLabels();
    UpdateSaveButtonColors();
    // The pane that shows the moved tab is the active one, as after a click on its label: the
    // commands, the caption and the keys act on it.
    TabManager::SetLastActive(mgr);
    if (mgr->Editor()) mgr->Editor()->setFocus();
    // The caption was drawn from the new tab before it took the moved tab's unsaved state.
    UpdateTitle();
}

// The save used at exit. Unlike SaveTabData it does not test whether the tab needs saving, since
// ConfirmExit has picked the tabs, and it reports a failure on the status line instead of
// throwing.
bool MainForm::SaveSingleTab(TabInfo* tab) {
    if (!tab) return false;
    QString path = tab->FilePath;
    if (path.isEmpty()) {
        const QString chosen =
            Prompt::Current().SaveFile(this, QStringLiteral("保存"), QString(), kVerilogFilter, kVerilogSuffix);
        // Cancelling the name dialog counts as not saved, which makes ConfirmExit keep the window
        // open.
        if (chosen.isEmpty()) return false;
        path = PathUtil::NormPath(chosen);
    }
    const DocumentWriter::Result written = DocumentWriter::Write(*tab, path, DocumentWriter::Why::Exit, this);
    // The window stays open; say why.
    if (written.Failed()) ShowSaveFailure(written.error);
    return static_cast<bool>(written);
}

// ----------------------------------------------------------------------------------------------
// UTF-8 conversion

bool MainForm::IsInConvertSet(const QString& path) const {
    try {
        // UTF-8 with a byte order mark is in the set, because the target is UTF-8 without one.
        // Plain UTF-8 falls to the default, and so does a file whose encoding cannot be read, so
        // neither is offered for conversion.
        switch (FileUtil::DetectEncodingSmart(path)) {
        case TextEncoding::Utf8Bom:
        case TextEncoding::Utf16Le:
        case TextEncoding::Utf16Be:
        case TextEncoding::Gbk:
            return true;
        default:
            return false;
        }
    } catch (const std::exception&) {
        return false;
    }
}

// What each tab showing one of the files last read of it, taken before a conversion rewrites them.
std::vector<MainForm::ConvertedTab> MainForm::TabsReading(const QStringList& paths) {
    std::vector<ConvertedTab> out;
    for (TabManager* mgr : {FilesLeftTabs(), FilesRightTabs()}) {
        if (!mgr) continue;
        for (int i = 0; i < mgr->Count(); ++i) {
            TabInfo* t = mgr->GetTabDataNoSave(i);
            if (!t || t->FilePath.isEmpty()) continue;
            const QString norm = PathUtil::NormPath(t->FilePath);
            // Both sides are normalised, so a tab is found even if the list spells its path
            // differently.
            const bool listed =
                std::any_of(paths.begin(), paths.end(), [&](const QString& p) { return PathUtil::NormPath(p) == norm; });
            if (listed) out.push_back({mgr, t, FileService::StampOf(t->FilePath)});
        }
    }
    return out;
}

// A conversion is the program's own write and keeps the text: a tab that had read the file as it
// was takes the new stamp, so the next check does not ask about it. A tab that had not (an outside
// change declined or not yet seen) keeps the stamp it read, so that its save still asks; a change
// it was already asked about is not asked about again.
void MainForm::RecordConvertedStamps(const std::vector<ConvertedTab>& tabs) {
    for (const ConvertedTab& c : tabs) {
        if (!c.mgr) continue;
        bool live = false;
        // The tab may have closed since it was noted. Its pointer is first compared only by
        // address with the tabs still open, and used after a match.
        for (int i = 0; i < c.mgr->Count() && !live; ++i) live = c.mgr->GetTabDataNoSave(i) == c.tab;
        if (!live) continue;
        const FileService::FileStamp now = FileService::StampOf(c.tab->FilePath);
        // Compares the stamp the tab recorded with the one on disk just before the conversion; no
        // difference means the tab had read the latest content.
        if (!DocumentWriter::Differs(*c.tab, c.before)) {
            FileService::RecordStamp(*c.tab, now);
        } else if (c.tab->ReloadAskedTime == c.before.Time && c.tab->ReloadAskedSize == c.before.Size) {
            // Worked case: the tab read stamp A, the file changed outside to B and the user
            // declined the reload, then the conversion produced C. The asked-about stamp moves
            // from B to C, while the read stamp stays A.
            c.tab->ReloadAskedTime = now.Time;
            c.tab->ReloadAskedSize = now.Size;
        }
    }
}

// Step 4 of the single conversion: the file's text into the editor as one step of its history,
// caret and scroll kept, clean.
void MainForm::ReloadActiveFromDisk(TabManager* mgr, EditorControl* editor) {
    // The editor has to be the one of this manager, and unsaved edits must have been dealt with by
    // the caller, because the text is replaced outright.
    const int index = mgr->ActiveIndex();
    const QString path = mgr->ActiveFile();
    const int caret = CaretOf(editor);
    const int first = static_cast<int>(editor->SendScintilla(SB::SCI_GETFIRSTVISIBLELINE));
    // Taken before the read, so a change that lands during the read leaves an older stamp and is
    // still noticed. The read itself comes before the record is touched: if it throws, the tab is
    // as it was.
    const FileService::FileStamp read = FileService::StampOf(path);
    const QByteArray utf8 = FileLoad::ReadDecoded(path);
    if (TabInfo* t = mgr->GetTabDataNoSave(index)) {
        t->LineEnd = FileUtil::LineEndOfUtf8(utf8);
        // The text the tab now holds is the file's: its stamp with it.
        FileService::RecordStamp(*t, read);
    }
    mgr->SwitchAndSetTextUtf8(index, utf8, true);
    const int length = static_cast<int>(editor->SendScintilla(SB::SCI_GETLENGTH));
    // The new text may be shorter: a caret at 500 in a text now 480 bytes long goes to 480.
    editor->SendScintilla(SB::SCI_GOTOPOS, static_cast<unsigned long>(std::min(caret, length)));
    // After SCI_GOTOPOS, which scrolls to show the caret and would otherwise undo the restored
    // view.
    editor->SendScintilla(SB::SCI_SETFIRSTVISIBLELINE, static_cast<unsigned long>(first));
    // Makes the replaced text the editor's unmodified point; the digest below does the same for
    // the tab's record.
    editor->SendScintilla(SB::SCI_SETSAVEPOINT);
    mgr->RestoreSavedState(index, TextDigest(utf8), false);
}

// Works on the left pane's shown file. The conversion rewrites the file on disk, so the unsaved
// edits in the editor are settled first: saved, left aside, or the command is cancelled.
void MainForm::ConvertCurrentFileToUtf8() {
    EndComparison();
    TabManager* left = FilesLeftTabs();
    const QString path = left ? left->ActiveFile() : QString();
    if (path.isEmpty() || !QFileInfo::exists(path) || !m_leftEditor) {
        SetMainLabel(QStringLiteral("⚠️ 请先打开一个文件"));
        return;
    }
    bool keepEdits = false;
    if (left->ActiveDirty()) {
        const auto answer =
            Prompt::Current().Ask(this, QStringLiteral("转UTF-8无BOM"), QStringLiteral("当前文件有未保存的修改，是否先保存再转码？"),
                                  Prompt::Buttons::YesNoCancel, Prompt::Icon::Question);
        if (answer == Prompt::Answer::Cancel) return;
        if (answer == Prompt::Answer::Yes) {
            // A failed save ends the command with the edits in place.
            if (!SaveActiveOf(left) || left->ActiveDirty()) return;
        } else {
            // Converting the file must not take the unsaved edits away: they stay, still unsaved.
            keepEdits = true;
        }
    }
    try {
        // The order matters: the stamps are noted while the file is still in its old form, then it
        // is converted, then the tabs get the new stamp. Noting them afterwards would make a tab
        // that had read the old file look outdated.
        const std::vector<ConvertedTab> reading = TabsReading({path});
        const QString status = FileUtil::ConvertToUtf8NoBom(path);
        RecordConvertedStamps(reading);
        // With edits kept, the editor is left alone and its text stays unsaved; the next save
        // writes it over the converted file.
        if (!keepEdits) {
            ReloadActiveFromDisk(left, m_leftEditor);
            UpdateTitle();
        }
        SetMainLabel(QStringLiteral("🔤 ") + status);
    } catch (const FileError& e) {
        SetMainLabel(QStringLiteral("❌ 转码失败: ") + e.Message());
    } catch (const std::exception& e) {
        SetMainLabel(QStringLiteral("❌ 转码失败: ") + QString::fromUtf8(e.what()));
    }
}

void MainForm::BatchConvertToUtf8(HierarchyNode* node) {
    // Called without a node, the command takes the one selected in the tree.
    if (!node && m_designSources) node = m_designSources->SelectedNode();
    if (!node) {
        SetMainLabel(QStringLiteral("⚠️ 请先在文件树选择要转码的节点"));
        return;
    }
    QStringList files;
    DesignSourcesPanel::CollectFiles(node, files);
    QStringList todo;
    for (const QString& f : files)
        if (IsInConvertSet(f)) todo << f;
    if (todo.isEmpty()) {
        SetMainLabel(QStringLiteral("✅ 所选范围没有需要转码的文件"));
        return;
    }
    const QString question = QStringLiteral("将转码 ") + QString::number(todo.size()) +
                             QStringLiteral(" 个非 UTF-8 文件为 UTF-8（无 BOM）？\n仅改变文件编码，内容不变，不可回退。");
    if (Prompt::Current().Ask(this, QStringLiteral("批量转码"), question, Prompt::Buttons::OkCancel,
                              Prompt::Icon::Question) != Prompt::Answer::Ok)
        return;
    // Noted for the whole list before the first file is rewritten, since the batch changes them in
    // one call.
    const std::vector<ConvertedTab> reading = TabsReading(todo);
    const FileUtil::BatchResult result = FileUtil::ConvertBatch(todo);
    QStringList converted;
    // Files that failed were not converted, so they are left out of the new stamps, the reloads
    // and the notice to the panel.
    for (const QString& f : todo)
        if (!result.Failed.contains(f)) converted << f;
    std::vector<ConvertedTab> rewritten;
    for (const ConvertedTab& c : reading)
        if (std::any_of(converted.begin(), converted.end(),
                        [&](const QString& f) { return PathUtil::NormPath(f) == PathUtil::NormPath(c.tab->FilePath); }))
            rewritten.push_back(c);
    RecordConvertedStamps(rewritten);
    // Just the shown tab of each pane is read again. Tabs in the background keep their text, as
    // the conversion does not alter it, and have their stamps already.
    ReloadActiveTabOf(converted, FilesLeftTabs(), m_leftEditor);
    ReloadActiveTabOf(converted, FilesRightTabs(), m_rightEditor);
    if (m_designSources) m_designSources->NotifyFilesConverted(converted);
    if (!result.Failed.isEmpty()) {
        QStringList names;
        // At most three names fit the status line, while the count is complete: five failures show
        // the number 5 and three names.
        for (const QString& f : result.Failed.mid(0, 3)) names << FileName(f);
        SetMainLabel(QStringLiteral("⚠️ 转码 ") + QString::number(result.Converted) + QStringLiteral(" 成功，") +
                     QString::number(result.Failed.size()) + QStringLiteral(" 失败：") + names.join(QStringLiteral("；")));
    } else {
        SetMainLabel(QStringLiteral("✅ 批量转码完成：") + QString::number(result.Converted) +
                     QStringLiteral(" 个文件已转 UTF-8"));
    }
}

// Does nothing for a pane that is missing, shows no file or shows one not in the list. A failed
// read is passed over without a message, and the tab keeps its text.
void MainForm::ReloadActiveTabOf(const QStringList& paths, TabManager* mgr, EditorControl* editor) {
    if (!mgr || !editor) return;
    const QString active = mgr->ActiveFile();
    if (active.isEmpty()) return;
    const QString norm = PathUtil::NormPath(active);
    const bool listed = std::any_of(paths.begin(), paths.end(), [&](const QString& p) { return PathUtil::NormPath(p) == norm; });
    if (!listed) return;
    // Unsaved edits stay: the conversion did not change the text they were made on.
    if (mgr->ActiveDirty()) return;
    try {
        ReloadActiveFromDisk(mgr, editor);
    } catch (const std::exception&) {
    }
}

// ----------------------------------------------------------------------------------------------
// Settings

QString MainForm::ConfigIverilogPath() const { return m_iverilogPath; }

bool MainForm::ConfigImplicitNetCheck() const { return m_implicitNetCheck; }

void MainForm::InvalidateEncodingCache(const QString& path) { FileUtil::InvalidateEncodingCache(path); }

// Applies the settings one by one, each only if the file has it, so a missing key leaves the
// current value. The menus and template lists after the try block are built in either case, also
// when there is no settings file or reading it fails.
void MainForm::LoadConfig() {
    const QString path = AppConfig::FilePath();
    try {
        if (QFileInfo(path).isFile()) {
            const QString text = FileUtil::DecodeText(FileUtil::ReadAllBytes(path));
            if (const auto map = JsonContext::Default().ReadMap(text)) {
                const AppConfigLoad l = AppConfigLoad::FromMap(*map);
                if (l.template_path) m_templatePath = *l.template_path;
                if (l.template_path_right) m_templatePathRight = *l.template_path_right;
                if (l.font_name) SetFont(*l.font_name);
                if (l.font_size) {
                    for (EditorControl* ed : {m_rightEditor, m_leftEditor})
                        if (ed)
                            ed->SendScintilla(SB::SCI_STYLESETSIZE, static_cast<unsigned long>(SB::STYLE_DEFAULT),
                                              static_cast<long>(*l.font_size));
                }
                if (l.comment_italic) m_commentItalic = *l.comment_italic;
                if (l.comment_font) m_commentFont = *l.comment_font;
                if (l.xdc_vendor) XdcGenerator::SetCurrentVendor(static_cast<XdcVendor>(*l.xdc_vendor));
                if (l.fpga_device) XilinxDeviceChecker::SetCurrentDevice(*l.fpga_device);
                if (l.iverilog_path) m_iverilogPath = *l.iverilog_path;
                if (l.python_path) {
                    m_pythonPath = *l.python_path;
                    // An empty stored path means the default, so the runner is left as it is and
                    // not given an empty command. The flake8 path below follows the same rule.
                    if (!m_pythonPath.isEmpty()) PythonRunner::SetPythonPath(m_pythonPath);
                }
                if (l.flake8_path) {
                    m_flake8Path = *l.flake8_path;
                    if (!m_flake8Path.isEmpty()) PythonLinter::SetFlake8Path(m_flake8Path);
                }
                if (l.implicit_net_check) m_implicitNetCheck = *l.implicit_net_check;
                if (l.scroll_lines) m_scrollLines = *l.scroll_lines;
                if (l.recent_files) m_recentFiles = *l.recent_files;
            }
        }
    } catch (const std::exception&) {
        // A damaged settings file leaves what was applied so far and the defaults.
    }
    RefreshTemplatePathMenu(m_filesUi.menuTemplatePath);
    RefreshRightTemplatePathMenu(m_filesUi.rightTemplatePath);
    // The two menus have different limits, 20 files here and 5 for the right-click menu. An unset
    // right-hand path is passed on as an empty string.
    m_menuTemplateFiles = LoadTemplateFilesFromPath(m_templatePath, 20);
    m_rightClickTemplateFiles = LoadTemplateFilesFromPath(m_templatePathRight.value_or(QString()), 5);
    RefreshIverilogPathMenu();
    RefreshPythonPathMenu();
    RefreshFlake8PathMenu();
    UpdateVendorChecks();
}

void MainForm::ApplySettingsToEditors() {
    for (EditorControl* ed : {m_leftEditor, m_rightEditor}) {
        if (!ed) continue;
        ed->SetWheelLines(m_scrollLines);
        ed->SetWrapMode(m_wordWrap ? 1 : 0);
        ed->SetIndentationGuides(m_indentGuides ? 3 : 0);
        ed->SetViewWhitespace(m_whitespaceShown ? 1 : 0);
    }
}

// Builds a fresh AppConfig from the live state and writes it whole, so a new setting has to be
// added here as well as in LoadConfig or it is lost at the next save.
void MainForm::SaveConfig() {
    try {
        QDir().mkpath(AppPaths::KorrinDir());
        AppConfig c;
        c.template_path = m_templatePath;
        c.template_path_right = m_templatePathRight;
        c.font_name = m_editorFontName;
        // The size is not kept in a member but read back from the left editor's default style;
        // without that editor the field keeps its initial value.
        if (m_leftEditor)
            c.font_size = static_cast<int>(
                m_leftEditor->SendScintilla(SB::SCI_STYLEGETSIZE, static_cast<unsigned long>(SB::STYLE_DEFAULT)));
        c.comment_italic = m_commentItalic;
        c.comment_font = m_commentFont;
        c.xdc_vendor = AppConfig::VendorText(static_cast<int>(XdcGenerator::CurrentVendor()));
        c.fpga_device = XilinxDeviceChecker::CurrentDevice();
        c.iverilog_path = m_iverilogPath;
        c.python_path = m_pythonPath;
        c.flake8_path = m_flake8Path;
        c.implicit_net_check = m_implicitNetCheck;
        c.scroll_lines = m_scrollLines;
        c.recent_files = m_recentFiles;
        FileUtil::WriteText(AppConfig::FilePath(), QString::fromStdString(JsonContext::Default().Serialize(c)));
    } catch (const std::exception&) {
        // A settings file that cannot be written is ignored; the live settings stay.
    }
}

// Does not save the settings. LoadConfig calls it halfway through, and a save at that moment would
// write the values not yet loaded over the stored ones.
void MainForm::SetFont(const QString& name) {
    m_editorFontName = name;
    for (EditorControl* ed : {m_leftEditor, m_rightEditor})
        if (ed) SetDefaultFont(ed, name);
    // Last, because setting the default font also reaches the other styles and would leave the
    // comments in the editor font.
    ApplyCommentFont();
}

void MainForm::SetFontSize(int size) {
    for (EditorControl* ed : {m_leftEditor, m_rightEditor}) {
        if (!ed) continue;
        // Each style has a size of its own, so changing the default alone would leave text that is
        // already styled at the old size.
        for (unsigned long s = 0; s <= SB::STYLE_MAX; ++s) ed->SendScintilla(SB::SCI_STYLESETSIZE, s, static_cast<long>(size));
    }
    ApplyCommentFont();
    UpdateFontChecks();
    SaveConfig();
}

void MainForm::UpdateFontChecks() {
    CheckMenu(m_filesUi.editorFont, [this](const QString& t) { return t.compare(m_editorFontName, Qt::CaseInsensitive) == 0; });
    CheckMenu(m_filesUi.commentFont, [this](const QString& t) { return t.compare(m_commentFont, Qt::CaseInsensitive) == 0; });
    // The size is compared as text, so a menu item has to be the bare number, such as "12".
    // Without a left editor the text is empty and no numbered item is checked.
    const QString size = m_leftEditor ? QString::number(m_leftEditor->SendScintilla(
                                            SB::SCI_STYLEGETSIZE, static_cast<unsigned long>(SB::STYLE_DEFAULT)))
                                      : QString();
    CheckMenu(m_filesUi.fontSize, [&size](const QString& t) { return t == size; });
}

void MainForm::UpdateVendorChecks() {
    if (!m_filesUi.vendor) return;
    const int current = static_cast<int>(XdcGenerator::CurrentVendor());
    for (QAction* a : m_filesUi.vendor->actions()) {
        if (a->isSeparator()) continue;
        a->setCheckable(true);
        // The vendor is held in the item's data, not in its text; an item without data is left
        // unchecked.
        a->setChecked(a->data().isValid() && a->data().toInt() == current);
    }
    // A device is kept for Xilinx only. Because LoadConfig ends with this method, a stored device
    // is also dropped at start when the stored vendor is another one.
    if (current != static_cast<int>(XdcVendor::Xilinx) && m_filesUi.device) {
        XilinxDeviceChecker::SetCurrentDevice(std::nullopt);
        m_filesUi.device->setTitle(QStringLiteral("FPGA器件（未设置）"));
    }
}

namespace {
// The texts of one path menu: setCaption is its title when a path is stored, emptyCaption and
// emptyItem serve when none is, and resetItem is used only where a reset handler is given.
struct ToolMenu {
    QString setCaption, emptyCaption, emptyItem, resetItem;
};

// After the click: each handler rebuilds the menu, which deletes the item still being triggered.
void AddItem(QMenu* menu, const QString& text, const std::function<void()>& run) { MenuPick::Add(menu, text, menu, run); }

// Rebuilds the menu from the stored path, so it has to run again after each change. Without a path
// there is one item to choose it; with one, the path itself, an item to change it and possibly a
// reset.
void FillToolMenu(QMenu* menu, const QString& path, const ToolMenu& m, const std::function<void()>& choose,
                  const std::function<void()>& reset) {
    if (!menu) return;
    menu->clear();
    if (path.isEmpty()) {
        menu->setTitle(m.emptyCaption);
        AddItem(menu, m.emptyItem, choose);
        return;
    }
    menu->setTitle(m.setCaption);
    // Disabled because it only displays the path.
    menu->addAction(path)->setEnabled(false);
    menu->addSeparator();
    AddItem(menu, QStringLiteral("更改路径..."), choose);
    if (reset) AddItem(menu, m.resetItem, reset);
}
}  // namespace

void MainForm::BuildTemplateSubMenu(QMenu* item, const QString& folder, const QString& caption,
                                    const std::function<void()>& chooser) {
    // The empty reset text goes with the empty handler at the end, so these menus get no reset
    // item.
    FillToolMenu(item, folder, {caption, caption + QStringLiteral("..."), QStringLiteral("点击设置路径"), {}}, chooser, {});
}

void MainForm::RefreshIverilogPathMenu() {
    FillToolMenu(m_filesUi.iverilogPath, m_iverilogPath,
                 {QStringLiteral("iverilog 路径"), QStringLiteral("iverilog 路径..."), QStringLiteral("点击设置路径"), {}},
                 [this] { SetIverilogPath(); }, {});
}

void MainForm::RefreshPythonPathMenu() {
    FillToolMenu(m_filesUi.pythonPath, m_pythonPath,
                 {QStringLiteral("Python 路径"), QStringLiteral("Python 路径 (默认: python)..."),
                  QStringLiteral("点击设置路径（留空则使用系统 PATH 中的 python）"), QStringLiteral("恢复默认 (python)")},
                 [this] { SetPythonPath(); }, [this] { ResetPythonPath(); });
}

void MainForm::RefreshFlake8PathMenu() {
    FillToolMenu(m_filesUi.flake8Path, m_flake8Path,
                 {QStringLiteral("flake8 路径"), QStringLiteral("flake8 路径 (默认: flake8)..."),
                  QStringLiteral("点击设置路径（留空则使用系统 PATH 中的 flake8）"), QStringLiteral("恢复默认 (flake8)")},
                 [this] { SetFlake8Path(); }, [this] { ResetFlake8Path(); });
}

// The order counts: the member is set first, because the menu refresh and SaveConfig both read it.
// The handler in apply runs before the call returns, so it may capture the caller's locals by
// reference.
void MainForm::StoreToolPath(QString& stored, const QString& path, const std::function<void()>& apply,
                             const QString& status, void (MainForm::*refreshMenu)()) {
    stored = path;
    apply();
    SetMainLabel(status);
    (this->*refreshMenu)();
    SaveConfig();
}

void MainForm::SetIverilogPath() {
    const QString p = Prompt::Current().OpenFile(this, QStringLiteral("选择 iverilog.exe"), m_iverilogPath,
                                                 QStringLiteral("iverilog (iverilog);;所有文件 (*)"));
    // A cancelled dialog gives an empty path and must stop here: storing it would have the effect
    // of a reset.
    if (p.isEmpty()) return;
    // The lint service may not exist yet; the path is then only stored, shown and saved.
    StoreToolPath(m_iverilogPath, p, [&] { if (m_lint) m_lint->Runner().SetIverilogPath(p); },
                  QStringLiteral("🔧 iverilog: ") + p, &MainForm::RefreshIverilogPathMenu);
}

void MainForm::SetPythonPath() {
    const QString p = Prompt::Current().OpenFile(this, QStringLiteral("选择 python.exe"), m_pythonPath,
                                                 QStringLiteral("python (python3 python);;所有文件 (*)"));
    if (p.isEmpty()) return;
    StoreToolPath(m_pythonPath, p, [&] { PythonRunner::SetPythonPath(p); }, QStringLiteral("🐍 Python: ") + p,
                  &MainForm::RefreshPythonPathMenu);
}

void MainForm::SetFlake8Path() {
    const QString p = Prompt::Current().OpenFile(this, QStringLiteral("选择 flake8.exe"), m_flake8Path,
                                                 QStringLiteral("flake8 (flake8);;所有文件 (*)"));
    if (p.isEmpty()) return;
    StoreToolPath(m_flake8Path, p, [&] { PythonLinter::SetFlake8Path(p); }, QStringLiteral("🔍 flake8: ") + p,
                  &MainForm::RefreshFlake8PathMenu);
}

void MainForm::ResetPythonPath() {
    // Resetting stores an empty path, which the menu shows as the default caption, and which
    // LoadConfig does not pass to the runner at the next start.
    StoreToolPath(m_pythonPath, {}, [] { PythonRunner::ResetPythonPath(); },
                  QStringLiteral("🐍 Python: 已恢复默认 (python)"), &MainForm::RefreshPythonPathMenu);
}

void MainForm::ResetFlake8Path() {
    // Same course as for Python: the empty path is what marks the default, in the menu as well as
    // in the settings file.
    StoreToolPath(m_flake8Path, {}, [] { PythonLinter::ResetFlake8Path(); }, QStringLiteral("🔍 flake8: 已恢复默认"),
                  &MainForm::RefreshFlake8PathMenu);
}

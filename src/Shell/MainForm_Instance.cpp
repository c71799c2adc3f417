// The receiving side of the single-instance hand-over, and a second window for one document.
#include "Shell/MainForm.h"

#include "Editor/DocumentWriter.h"
#include "Editor/JumpStyling.h"
#include "Shell/StartupArgs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <exception>

// An empty starter installs the default one, which launches a detached process, so m_startProcess
// holds something callable after either branch and OpenInNewWindow can call it without a check.
void MainForm::SetProcessStarter(ProcessStarter starter) {
    if (starter) {
        m_startProcess = std::move(starter);
        return;
    }
    m_startProcess = [](const QString& program, const QStringList& args, QString* error) {
        QProcess process;
        process.setProgram(program);
        process.setArguments(args);
        if (process.startDetached()) return true;
        // The caller may pass no error string. When one is given it is never left blank, because
        // OpenInNewWindow shows it as the whole status message.
        if (error) {
            *error = process.errorString();
            if (error->isEmpty()) *error = QStringLiteral("无法启动 ") + program;
        }
        return false;
    };
}

// The result tells whether the code belonged to this hand-over, not whether a file was opened: a
// missing file, an absent editor and an exception all still return true.
bool MainForm::ReceiveHandOver(std::uint32_t code, const QString& text) {
    if (code != kHandOverCode) return false;
    try {
        const HandOverText::Parsed msg = HandOverText::Parse(text);
        // Tested before BringForward, so a path that is no longer a file does not pull the window
        // to the front.
        if (!QFileInfo(msg.Path).isFile()) return true;
        BringForward();
        ClearJumpSourceSelection();
        OpenOrSwitchFile(msg.Path);
        EditorControl* editor = EditorShowingPath(msg.Path);
        if (!editor) return true;
        // Collapses any selection to the caret first, because GoToLine returns without touching
        // the editor when the line is out of range.
        const long caret = editor->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
        editor->SendScintilla(QsciScintillaBase::SCI_SETEMPTYSELECTION, caret);
        GoToLine(editor, msg.Line, true);
    } catch (const std::exception& e) {
        SetMainLabel(QStringLiteral("❌ 打开文件异常: ") + QString::fromUtf8(e.what()));
    }
    return true;
}

void MainForm::BringForward() {
    if (isMinimized()) showNormal();
    show();
    raise();
    activateWindow();
}

// Lines count from 1 here and from 0 in Scintilla. A line outside 1 to the line count changes
// nothing, neither the caret nor the marker.
void MainForm::GoToLine(EditorControl* editor, int line, bool removePreviousMark) {
    if (!editor) return;
    const int count = static_cast<int>(editor->SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT));
    if (line < 1 || line > count) return;
    const int t = line - 1;
    const long pos = editor->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(t));
    editor->SendScintilla(QsciScintillaBase::SCI_SETEMPTYSELECTION, pos);
    JumpStyling::BeforeJump(editor, t);
    editor->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, pos);
    editor->SendScintilla(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE, static_cast<unsigned long>(std::max(t - 5, 0)));
    if (editor != m_leftEditor) return;
    // The remembered line is checked against the present line count, since the document may have
    // become shorter since the marker was set.
    if (removePreviousMark && m_goToMarkLine >= 0 && m_goToMarkLine < count)
        editor->SendScintilla(QsciScintillaBase::SCI_MARKERDELETE, static_cast<unsigned long>(m_goToMarkLine),
                              static_cast<long>(kGoToMarker));
    editor->SendScintilla(QsciScintillaBase::SCI_MARKERADD, static_cast<unsigned long>(t),
                          static_cast<long>(kGoToMarker));
    m_goToMarkLine = t;
}

// The second window reads the document from disk, so text that differs from the saved text is
// written first. A tab flagged dirty whose text equals SavedText is not written.
bool MainForm::OpenInNewWindow(TabInfo& tab) {
    QString path = tab.FilePath;
    if (path.isEmpty() || (tab.Dirty && tab.Text != tab.SavedText)) {
        if (path.isEmpty()) {
            // Titles repeat ("new 1" in each pane, again after closes): each hand-off gets an
            // owner-only folder of its own, kept for the second window, so none overwrites another.
            QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/tarvik-window-XXXXXX"));
            if (!dir.isValid()) {
                SetErrorStatus(dir.errorString());
                return false;
            }
            dir.setAutoRemove(false);
            QString name = tab.Title;
            // A slash would split the title into folders, so "a/b" becomes "a_b"; "." and ".."
            // would name a folder instead of a file.
            name.replace('/', '_');
            if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) name = QStringLiteral("untitled");
            path = QDir(dir.path()).filePath(name);
        }
        // Asked as for Ctrl+S: an outside change of the file is not written over unasked.
        const DocumentWriter::Result written = DocumentWriter::Write(tab, path, DocumentWriter::Why::NewWindow, this);
        if (!written) {
            // A result that is false without having failed ends the command with no message.
            if (written.Failed()) SetErrorStatus(written.error);
            // QDir::rmdir removes a folder only when it is empty, so anything already written into
            // it stays.
            if (tab.FilePath.isEmpty()) QDir().rmdir(QFileInfo(path).absolutePath());
            return false;
        }
    }
    QString error;
    if (!m_startProcess(QCoreApplication::applicationFilePath(), {QStringLiteral("--new-window"), path}, &error)) {
        SetErrorStatus(error);
        return false;
    }
    SetMainLabel(QStringLiteral("🪟 ") + QFileInfo(path).fileName());
    return true;
}

// Lint commands of the window: F5, the lint after a save, project lint and the report's colours.
#include "Shell/MainForm.h"

#include "Base/ColorTheme.h"
#include "Text/PreprocAnalysis.h"
#include "Editor/SciResources.h"
#include "Editor/TabManager.h"
#include "Hierarchy/DesignSourcesPanel.h"
#include "Hierarchy/DesignUnits.h"
#include "Hierarchy/FileSetReading.h"
#include "Hierarchy/HierarchyNode.h"
#include "Shell/FileService.h"
#include "Shell/MainForm_ToolsSupport.h"
#include "Tools/LintOutputFormatter.h"
#include "Tools/LintRuleTable.h"
#include "Tools/LintService.h"
#include "Tools/ProjectLint.h"
#include "Tools/PythonLinter.h"

#include <QHash>
#include <QRegularExpression>

using SB = QsciScintillaBase;
using namespace ToolSupport;

namespace {

// For a lint that gave no report: the message takes the place of the report in the output pane and
// is repeated in the status line.
void ShowLintFailure(MainForm& w, const QString& message) {
    w.SetOutput(QStringLiteral("// ❌ iverilog invocation error:\n// ") + message, 0);
    w.SetTimedStatus(QStringLiteral("❌ ") + message, kFailure);
}

void ShowLintReport(MainForm& w, const LintResult& r, const QString& shownName,
                    const MainForm::ReportDocument& document) {
    w.EnsureRightPanelOpen();
    // The output must be in place before ApplyLintHighlighting, which styles whatever text the
    // right editor holds when it is called.
    w.SetOutput(LintOutputFormatter::FormatSingle(r, shownName), 0);
    w.SetReportDocument(document);
    // The header takes the colour of the worst outcome: a failure is one of the errors.
    w.ApplyLintHighlighting(!r.Errors.isEmpty() || r.Error.has_value(), !r.Warnings.isEmpty() || r.TimedOut);
    const auto [text, colour] = MainForm::FullLintStatus(r);
    w.SetTimedStatus(text, colour);
}

// Runs `lint` on a worker; on the user-interface thread, while it is still the window's latest
// full lint, `show` gets its result, or the failure's message goes into the output pane.
template <typename Lint, typename Show>
void RunLintJob(MainForm& window, Lint lint, Show show) {
    // Taken before the worker starts, so a later lint makes this ticket outdated and a slow result
    // cannot overwrite a newer report. RunPythonLint draws from the same counter, so the two kinds
    // of lint replace each other as well.
    const int ticket = window.NextFullLintTicket();
    RunOnWorker(window, std::move(lint), [ticket, show = std::move(show)](MainForm& w, const auto& result,
                                                                         const QString& failure) {
        if (!w.IsLatestFullLint(ticket)) return;
        try {
            // A job without a result is turned back into an exception, so that its message and an
            // error thrown by show end in the same handler.
            if (!result) throw std::runtime_error(failure.toStdString());
            show(w, *result);
        } catch (const std::exception& e) {
            ShowLintFailure(w, QString::fromUtf8(e.what()));
        }
    });
}

// The plural starts at 2: "1 error", "3 errors". QuickLintStatusText calls it only for counts
// above 0.
QString Counted(int n, const char* noun) {
    return QString::number(n) + u' ' + QLatin1StringView(noun) + (n >= 2 ? QStringLiteral("s") : QString());
}

const QString kConfigureIverilog = QStringLiteral("⚠️ 请先在 设置 → iverilog 路径 中配置 iverilog.exe");

const QString kLintNotForVhdl = QStringLiteral("⚠️ Lint 仅适用于 Verilog、Python 与约束文件");

// The include folders, defines and files of the group's set when a filelist made it; none otherwise.
IverilogOptions SetOptions(const FileSetGroup* group) {
    // Stays at its defaults for a null group and for a set without a source path.
    IverilogOptions options;
    if (group && !group->Set.SourcePath.isEmpty()) {
        options.IncludeDirs = group->Set.IncludeDirs;
        options.SetFiles = group->Set.Files;
        // Each define becomes one name=value entry: WIDTH with the value 8 gives "WIDTH=8", and an
        // empty value still leaves the equals sign.
        for (const auto& [name, value] : group->Set.Defines) options.Defines << name + u'=' + value;
    }
    return options;
}

// SetOptions of the design panel's set that holds the file.
IverilogOptions FileSetOptions(const DesignSourcesPanel* panel, const QString& path) {
    // A missing panel or an empty path, as for an untitled document, leads to a null group and so
    // to default options.
    return SetOptions(panel && !path.isEmpty() ? panel->FindGroupForFile(path) : nullptr);
}

// The status of a project lint in its colour.
std::pair<QString, QColor> LintAllStatus(const LintResult& r, qsizetype files) {
    const auto [text, kind] = ProjectLint::Status(r, files);
    using O = ProjectLint::Outcome;
    // Only a failed and a doubtful outcome have colours of their own; any other outcome is shown
    // as success.
    return {text, kind == O::Failed ? kFailure : kind == O::Doubtful ? kWarning : kSuccess};
}

}  // namespace

// The kind of document is settled in a fixed order: Python, VHDL, constraints, then Verilog. Each
// earlier kind returns, so what reaches the compiler below is none of them.
void MainForm::RunLint() {
    // Python and constraint documents take routes of their own.
    if (IsActivePython()) {
        RunPythonLint();
        return;
    }
    // An untitled document gives an empty path, which matches no file type by name, so the checks
    // below must cope with it.
    const QString activePath = GetActiveFilePath().value_or(QString());
    if (IsVhdlPath(activePath)) {
        SetTimedStatus(kLintNotForVhdl, kWarning);
        return;
    }
    // A Verilog file name settles the matter. The text is examined for constraints only under
    // other names, which includes untitled documents.
    if (!FileService::IsVerilogFile(activePath) &&
        (IsConstraintFile(activePath) || LooksLikeConstraint(GetActiveSource()))) {
        CheckFpgaDevice(ActiveTabMgr());
        return;
    }
    const QString text = GetActiveSource();
    if (text.trimmed().isEmpty()) {
        SetMainLabel(QStringLiteral("⚠️ Source file is empty"));
        return;
    }
    if (!m_lint) return;
    const std::optional<QString> file = GetActiveFilePath();
    const TabInfo* tab = ActiveTabInfo();
    const QString shown = file ? QFileInfo(*file).fileName()
                               : (tab && !tab->Title.isEmpty() ? tab->Title : QStringLiteral("未保存"));
    // Taken now, because the user may have switched tabs by the time the report arrives.
    const ReportDocument document = ActiveReportDocument();
    // The compiler reads the text on screen: a document that is untitled or not saved as shown goes
    // into a copy, whose includes are still found beside the document.
    std::shared_ptr<TempSourceFile> temp;
    QString path;
    IverilogOptions options = FileSetOptions(m_designSources, file.value_or(QString()));
    try {
        temp = ScreenCopy(file, ActiveTabMgr()->ActiveDirty(), "fpga_lint_", ".v", text);
        // No copy means the file on disk can be compiled as it is. An untitled document must get a
        // copy, since file is empty then and must not be dereferenced.
        path = temp ? temp->Path() : *file;
        if (temp && file) {
            options.Folder = QFileInfo(*file).absolutePath();
            // Put in front of the set's include folders, so that the document's own folder is
            // searched first, though the compiled copy lies elsewhere.
            options.IncludeDirs.prepend(options.Folder);
        }
    } catch (const std::exception& e) {
        ShowLintFailure(*this, QString::fromUtf8(e.what()));
        return;
    }
    // Shown until the report replaces it: a large document takes a while.
    SetTimedStatus(QStringLiteral("🔍 Lint 中..."));
    // The worker's closure also holds temp, though it does not read it: the shared pointer keeps
    // the copy on disk until the compiler has finished with it. The text, path and options are
    // copies, so later edits do not reach the worker.
    RunLintJob(
        *this,
        [service = m_lint, text, path, options, temp] { return service->RunFullLint(text, path, options); },
        [shown, document](MainForm& w, const LintResult& r) { ShowLintReport(w, r, shown, document); });
}

void MainForm::LintAfterSave(const QString& path, Sci* editor) {
    if (!editor) return;
    // The limit is in bytes and still belongs to the quick lint; only a larger text skips it.
    if (editor->TextLength() <= kQuickLintMaxBytes) {
        RunAsyncLint(path, editor->TextBytes());
        return;
    }
    // A lint of a text this large costs many times its save: F5 runs it when asked. The counts
    // of an earlier save no longer belong to the file.
    if (m_quickLintCancel) m_quickLintCancel->request_stop();
    m_quickLintCancel.reset();
    ClearStatusIf(m_quickLintStatus);
    m_quickLintStatus.clear();
    // Shifting by 20 turns bytes into megabytes of 1048576 bytes: 2097152 gives 2.
    SetMainLabel(MainLabelText() + QStringLiteral(" — 文件大于 %1 MB，保存后未做快速 Lint（F5 完整检查）")
                                       .arg(kQuickLintMaxBytes >> 20));
}

// Each save replaces the quick lint of the one before. The text arrives as bytes and is decoded on
// the worker, which keeps that work off the user-interface thread.
void MainForm::RunAsyncLint(const QString& path, const QByteArray& utf8) {
    if (!m_lint) return;
    if (m_quickLintCancel) m_quickLintCancel->request_stop();
    // A fresh stop source for this run. The earlier worker holds its own copy, which shares the
    // old stop state, so its request survives this replacement.
    m_quickLintCancel.emplace();
    QPointer<MainForm> self(this);
    // Looked up here, because the panel belongs to the user-interface thread; the worker gets only
    // the finished options.
    const IverilogOptions options = FileSetOptions(m_designSources, path);
    (void)QtConcurrent::run([self, service = m_lint, path, utf8, options, source = *m_quickLintCancel] {
        // A run can wait in the thread pool until a later save has already stopped it. The token
        // covers the lint itself, and the check before the status is shown covers the time after
        // it.
        if (source.stop_requested()) return;
        std::pair<int, int> counts;
        try {
            const QString text = QString::fromUtf8(utf8);
            counts = service->RunQuickLint(text, path, source.get_token(), options);
        } catch (...) {
            // A quick lint that fails stays silent and leaves the status as it was, since nobody
            // asked for it directly.
            return;
        }
        // Posted to the application object rather than the window, which may be gone by then. The
        // QPointer is examined only in the posted call, on the thread where the window lives.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, source, counts] {
                MainForm* w = self.data();
                if (!w || source.stop_requested()) return;
                const QString status = QuickLintStatusText(counts.first, counts.second);
                if (status.isEmpty()) {
                    // A clean run takes back the counts an earlier one put up.
                    w->ClearStatusIf(w->m_quickLintStatus);
                } else {
                    w->SetTimedStatus(status, counts.first > 0 ? kFailure : kWarning);
                }
                // Remembered even when empty, so that the next clean run or an oversized save
                // knows which text is the quick lint's own.
                w->m_quickLintStatus = status;
            },
            Qt::QueuedConnection);
    });
}

// Two errors and one warning give "2 errors, 1 warning" with the F5 hint. With neither the result
// is empty, which RunAsyncLint takes as the sign to clear the earlier counts.
QString MainForm::QuickLintStatusText(int errors, int warnings) {
    const QString tail = QStringLiteral(" — F5 查看详情");
    if (errors > 0)
        return QStringLiteral("❌ ") + Counted(errors, "error") +
               (warnings > 0 ? QStringLiteral(", ") + Counted(warnings, "warning") : QString()) + tail;
    if (warnings > 0) return QStringLiteral("⚠ ") + Counted(warnings, "warning") + tail;
    return {};
}

// The first matching case wins, from worst to best: errors, a failed compiler, a time-out,
// warnings, a pass. A run that timed out after three warnings is therefore shown as a time-out and
// not as "3 warnings".
std::pair<QString, QColor> MainForm::FullLintStatus(const LintResult& r) {
    const qsizetype e = r.Errors.size();
    const qsizetype w = r.Warnings.size();
    if (e >= 1) return {QStringLiteral("❌ %1 错误, %2 警告").arg(e).arg(w), kFailure};
    // A compiler that failed or was stopped has checked nothing: never a pass.
    if (r.Error) return {QStringLiteral("❌ ") + *r.Error, kFailure};
    if (r.TimedOut) return {QStringLiteral("⚠️ iverilog 超时 (15s)"), kWarning};
    if (w >= 1) return {QStringLiteral("⚠ %1 警告").arg(w), kWarning};
    return {QStringLiteral("✅ Lint 通过"), kSuccess};
}

void MainForm::RunPythonLint() {
    EnsureRightPanelOpen();
    const QString text = GetActiveSource();
    if (text.trimmed().isEmpty()) {
        // An empty document also clears the pane, so an earlier report is not taken for this
        // one's.
        SetOutput(QString(), 0);
        SetTimedStatus(kEmptySource);
        return;
    }
    const std::optional<QString> file = GetActiveFilePath();
    const ReportDocument document = ActiveReportDocument();
    std::shared_ptr<TempSourceFile> temp;
    try {
        temp = ScreenCopy(file, ActiveTabMgr()->ActiveDirty(), "MyTarvik_py_", ".py", text);
    } catch (const std::exception& e) {
        SetOutput(QStringLiteral("# ❌ ") + Message(e), 0);
        SetTimedStatus(QStringLiteral("❌ Python 语法错误"), kFailure);
        return;
    }
    // As in RunLint, a null copy means the saved file can be read directly, which needs a file
    // path.
    const QString path = temp ? temp->Path() : *file;
    // A copy sits in a temporary folder: no configuration from around it.
    PythonLinter::Options options;
    options.Isolated = temp != nullptr;
    const int ticket = NextFullLintTicket();
    SetTimedStatus(QStringLiteral("🔍 Python Lint 中..."));
    QPointer<MainForm> self(this);
    (void)QtConcurrent::run([self, path, options, temp = std::move(temp), ticket, document]() mutable {
        const QString report = PythonLinter::Lint(path, options);
        const QString name = QFileInfo(path).fileName();
        // The copy was moved into this closure, so this drops the worker's hold on it once the
        // lint is done, without waiting for the closure to be destroyed.
        temp.reset();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, report, name, ticket, document] {
                MainForm* w = self.data();
                if (!w || !w->IsLatestFullLint(ticket)) return;
                w->EnsureRightPanelOpen();
                w->SetOutput(report, 0);
                w->SetReportDocument(document);
                w->LintFileMap()->insert(name, QString());  // the report's lines lead to its document
                const PythonLinter::Tally found = PythonLinter::CountFindings(report);
                w->ApplyLintHighlighting(found.Errors > 0, found.Warnings > 0);
                const bool pass = report.contains(QLatin1StringView("No syntax errors")) ||
                                  report.contains(QLatin1StringView("No issues found"));
                // The report's own pass phrases decide first, and the tally comes after them. A
                // report with neither a pass phrase nor a counted finding is shown as an error,
                // not as a pass.
                if (pass)
                    w->SetTimedStatus(QStringLiteral("✅ Python 语法检查通过"), kSuccess);
                else if (found.Errors == 0 && found.Warnings > 0)
                    w->SetTimedStatus(QStringLiteral("⚠ Python 语法检查通过, %1 警告").arg(found.Warnings), kWarning);
                else
                    w->SetTimedStatus(QStringLiteral("❌ Python 语法错误"), kFailure);
            },
            Qt::QueuedConnection);
    });
}

// Lints the file as it is on disk, even when a tab holds newer text, so no temporary copy is
// needed. An empty path and a path that is not a file end here with a status.
void MainForm::RunLintFile(const QString& path) {
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        SetTimedStatus(kNoFile, kWarning);
        return;
    }
    if (IsVhdlPath(path)) {
        SetTimedStatus(kLintNotForVhdl, kWarning);
        return;
    }
    // Asked before the file is read, so a missing compiler is reported as a setting to fill in and
    // not as a failed run.
    if (!m_lint || !m_lint->Runner().IsAvailable()) {
        SetTimedStatus(kConfigureIverilog, kWarning);
        return;
    }
    QString text;
    try {
        text = ReadUtf8(path);
    } catch (const std::exception& e) {
        ShowLintFailure(*this, Message(e));
        return;
    }
    const QString shown = QFileInfo(path).fileName();
    const ReportDocument document{path, nullptr, nullptr};
    const IverilogOptions options = FileSetOptions(m_designSources, path);
    RunLintJob(
        *this, [service = m_lint, text, path, options] { return service->RunFullLint(text, path, options); },
        [shown, document](MainForm& w, const LintResult& r) { ShowLintReport(w, r, shown, document); });
}

// Needs a node with children. The subtree's files are gathered first and reduced to the Verilog
// ones; only those make up the part to be checked.
void MainForm::RunLintAll(HierarchyNode* node) {
    if (!node || node->Children.empty()) {
        SetTimedStatus(QStringLiteral("⚠️ 无子文件"), kWarning);
        return;
    }
    if (!m_lint || !m_lint->Runner().IsAvailable()) {
        SetTimedStatus(kConfigureIverilog, kWarning);
        return;
    }
    QStringList all;
    DesignSourcesPanel::CollectFiles(node, all);
    QStringList part;
    for (const QString& f : all)
        if (FileService::IsVerilogFile(f)) part << f;
    if (part.isEmpty()) {
        SetTimedStatus(QStringLiteral("⚠️ 无 Verilog 文件"), kWarning);
        return;
    }
    // The node's own set, else the set of its first file.
    const FileSetGroup* group = m_designSources ? m_designSources->GroupHoldingNode(node) : nullptr;
    if (!group && m_designSources) group = m_designSources->FindGroupForFile(part.first());
    const IverilogOptions options = SetOptions(group);
    // Copies only: the worker never sees the panel's groups, which a rebuild replaces.
    // A set's Verilog headers are compiled too when they hold what the subtree uses (macros).
    const auto header = [](const QString& f) {
        return f.endsWith(QLatin1String(".vh"), Qt::CaseInsensitive) ||
               f.endsWith(QLatin1String(".svh"), Qt::CaseInsensitive);
    };
    QStringList setFiles;
    if (group)
        for (const QString& f : group->Set.Files)
            if (FileService::IsVerilogFile(f) || header(f)) setFiles << f;
    // The shared pointer keeps the hierarchy result alive for the worker even if the panel lets go
    // of it in the meantime.
    const std::shared_ptr<const HierarchyResult> built = group ? group->Result : nullptr;
    SetTimedStatus(QStringLiteral("🔍 Lint 所有：%1 个文件...").arg(part.size()));
    // The list that is compiled can differ from the selected part, so it travels with the result:
    // the report and the status must speak of the files that were really read.
    struct Run {
        QStringList files;
        LintResult result;
    };
    RunLintJob(
        *this,
        [service = m_lint, part, setFiles, built, options] {
            // The packages and interfaces the subtree uses come first, as the set's own compile
            // reads them.
            const FileSetReading* reading = built ? &built->Reading : nullptr;
            Run run;
            // Each file read once: its compiled text for the units, as written for its macros (the
            // compiled text has no directive lines).
            QHash<QString, std::optional<QString>> written;
            const auto source = [&written](const QString& path) -> std::optional<QString> {
                auto it = written.constFind(path);
                // A file that could not be read is stored as an empty optional, so it is also
                // found here and not tried again.
                if (it != written.cend()) return *it;
                std::optional<QString> t;
                try {
                    t = FileService::ReadTextFile(path);
                } catch (...) {
                }
                return *written.insert(path, t);
            };
            const DesignUnits::TextOf compiled = [reading, &source](const QString& path) -> std::optional<QString> {
                const std::optional<QString> t = source(path);
                // Works on the cached text, so the compiled form and the written form of a file
                // come from the same read. An unreadable file gives no text in either.
                return t ? std::optional<QString>(FileSetReading::Compiled(reading, path, *t)) : std::nullopt;
            };
            run.files = DesignUnits::ForPart(setFiles, part, compiled, source);
            // Both closures refer to locals of this worker function, so they may be used only
            // until it returns.
            run.result = ProjectLint::Run(service->Runner(), run.files, options, compiled, source);
            return run;
        },
        [](MainForm& w, const Run& run) {
            const LintResult& r = run.result;
            w.EnsureRightPanelOpen();
            w.SetOutput(LintOutputFormatter::FormatMulti(r, run.files, w.LintFileMap()), 0);
            w.ApplyLintHighlighting(!r.Errors.isEmpty(), !r.Warnings.isEmpty());
            const auto [text, colour] = LintAllStatus(r, run.files.size());
            w.SetTimedStatus(text, colour);
        });
}

bool MainForm::TryParseLintNav(const QString& lineText, QString& file, int& line) const {
    // The three report line forms: "file:line: error:", a lint line about the left document, and a
    // device-check line about the left pane's constraint document.
    static const QRegularExpression fileLine(QStringLiteral("^\\s*(.+?):(\\d+):\\s*(error|warning):"));
    static const QRegularExpression leftLine(QStringLiteral("^(error|warning):\\.v_(\\d+): "));
    static const QRegularExpression xdcLine(QStringLiteral("\\(line (\\d+)\\)"));
    const auto take = [&](const QString& name, const QString& digits) {
        // The pattern admits digits only, so the conversion fails just for a number too large for
        // an int.
        bool ok = false;
        const int n = digits.toInt(&ok, 10);
        if (!ok) return false;
        file = name;
        line = n;
        return true;
    };
    // The name is matched as short as possible but must be followed by a colon, digits and a
    // colon, so "C:/a.v:3: error:" yields "C:/a.v" and is not cut at the drive letter.
    if (const auto m = fileLine.match(lineText); m.hasMatch()) return take(m.captured(1).trimmed(), m.captured(2));
    if (const auto m = leftLine.match(lineText); m.hasMatch()) return take(QString(), m.captured(2));
    if (const auto m = xdcLine.match(lineText); m.hasMatch()) return take(QStringLiteral("XDC"), m.captured(1));
    return false;
}

void MainForm::ApplyLintHighlighting(bool hasErrors, bool hasWarnings) {
    Sci* ed = m_rightEditor;
    if (!ed) return;
    // Keeps the colouring with its two flags, so it can be repeated later without the lint result.
    m_outputColouring = [this, hasErrors, hasWarnings] { ApplyLintHighlighting(hasErrors, hasWarnings); };
    // The container lexer leaves all styling to the application, so the styles set below are not
    // recomputed by a language lexer.
    ed->SetLexer(SciRes::LexerContainer);
    ed->DF(SB::SCI_CLEARDOCUMENTSTYLE);

    // The numbers avoid 32 to 39, which Scintilla reserves for its predefined styles such as the
    // default text and the line numbers.
    constexpr int kErrorPrefix = 22, kRest = 23, kWarningPrefix = 24, kRedTag = 25;
    constexpr int kWarningTag = 30, kBlockingTag = 31, kTitleClean = 40, kTitleWarnings = 41, kTitleErrors = 42;
    // A hotspot style reacts to clicks. Only the leading part of a finding gets one, not the
    // message after it.
    ed->DF(SB::SCI_STYLESETHOTSPOT, kErrorPrefix, 1);
    ed->DF(SB::SCI_STYLESETHOTSPOT, kWarningPrefix, 1);
    const QColor base = ed->Styles(SciRes::StyleDefault).BackColor();
    // A channel sum below 384 means an average below 128, a dark background: 30, 30, 30 sums to 90
    // and gives yellow, while white sums to 765 and gives pink.
    const QColor warning =
        base.red() + base.green() + base.blue() < 384 ? QColor(255, 255, 0) : QColor(255, 179, 255);
    ed->Styles(kErrorPrefix).SetForeColor(QColor(240, 80, 130));
    ed->Styles(kRest).SetForeColor(ed->Styles(SciRes::StyleDefault).ForeColor());
    ed->Styles(kWarningPrefix).SetForeColor(warning);
    ed->Styles(kRedTag).SetForeColor(QColor(255, 60, 60));
    ed->Styles(kWarningTag).SetForeColor(warning);
    ed->Styles(kBlockingTag).SetForeColor(QColor(180, 120, 255));
    ed->Styles(kTitleClean).SetForeColor(QColor(0, 200, 0));
    ed->Styles(kTitleWarnings).SetForeColor(warning);
    ed->Styles(kTitleErrors).SetForeColor(QColor(255, 80, 80));

    static const QRegularExpression header(QStringLiteral("^═+\\s+(.*?)\\s+═+$"));
    // Nearly the pattern TryParseLintNav uses, with a space required after the last colon. A
    // change to the report's line form has to be made in both places, or coloured lines and lines
    // that can be followed no longer agree.
    static const QRegularExpression fileFinding(QStringLiteral("^\\s*(.+?):(\\d+):\\s*(error|warning): "));
    static const QRegularExpression docFinding(QStringLiteral("^(error|warning):\\.v_(\\d+): "));
    // Only lower-case letters and hyphens are allowed between the brackets, so a bit range such as
    // "[7:0]" in a message is not taken for a tag.
    static const QRegularExpression tag(QStringLiteral("\\[([a-z-]+)\\]"));

    const int titleStyle = hasErrors ? kTitleErrors : hasWarnings ? kTitleWarnings : kTitleClean;
    // Start and length are in bytes. Empty stretches are skipped, for example a finding with no
    // text after its prefix.
    const auto style = [ed](int from, int length, int s) {
        if (length <= 0) return;
        ed->DF(SB::SCI_STARTSTYLING, from);
        ed->DF(SB::SCI_SETSTYLING, length, s);
    };
    const QString text = ed->Text();
    int lineStart = 0;  // UTF-8 offset of the line in the document
    // The bound includes the text's size so that a last line without a line feed, or an empty
    // text, still gets its turn. For "a\nb" the values of from are 0 and 2; then end is 3, from
    // becomes 4 and the loop ends.
    for (qsizetype from = 0; from <= text.size();) {
        qsizetype end = text.indexOf(u'\n', from);
        if (end < 0) end = text.size();
        QStringView line = QStringView(text).mid(from, end - from);
        // Measured before the CR is cut off, because the CR still takes a byte in the document and
        // the next line's offset must count it.
        const int lineBytes = Utf8Length(line);
        while (line.endsWith(u'\r')) line.chop(1);
        // Turns an index in the line into a byte position. Each "═" of a title takes three bytes
        // in UTF-8, so after "══ " the index is 3 but the offset within the line is 7.
        const auto bytesTo = [&](qsizetype i) { return lineStart + Utf8Length(line.left(i)); };

        if (const auto title = header.match(line); title.hasMatch()) {
            style(bytesTo(title.capturedStart(1)), Utf8Length(title.capturedView(1)), titleStyle);
        } else {
            QRegularExpressionMatch m = fileFinding.match(line);
            // The number of the capture group that holds "error" or "warning": the third in a
            // finding with a file name, the first in one about the left document.
            int severity = 3;
            if (!m.hasMatch()) {
                m = docFinding.match(line);
                severity = 1;
            }
            if (m.hasMatch()) {
                const int prefix = m.captured(severity) == QLatin1StringView("error") ? kErrorPrefix : kWarningPrefix;
                const int restAt = bytesTo(m.capturedEnd(0));
                style(lineStart, restAt - lineStart, prefix);
                style(restAt, bytesTo(line.size()) - restAt, kRest);
            }
        }
        // Runs after the finding was styled, so the tag's colour replaces that of the rest of the
        // line. Only the first bracketed word of a line is looked at.
        if (const auto m = tag.match(line); m.hasMatch()) {
            const LintTag t = LintTagOf(m.capturedView(1));
            const int s = t == LintTag::Red        ? kRedTag
                          : t == LintTag::Warning  ? kWarningTag
                          : t == LintTag::Blocking ? kBlockingTag
                                                   : -1;
            // A bracketed word that is none of the three kinds has the style -1 and keeps the
            // colour it already has.
            if (s >= 0) style(bytesTo(m.capturedStart(0)), Utf8Length(m.capturedView(0)), s);
        }
        // The added byte is the line feed, which lineBytes does not include.
        lineStart += lineBytes + 1;
        from = end + 1;
    }

    const Theme::ColorTheme& theme = Theme::ColorTheme::Current();
    ed->Styles(SciRes::StyleLineNumber).SetBackColor(theme.EffectiveLineNumBg());
    // A dark theme uses its own line number colour; otherwise a fixed light grey is set.
    ed->Styles(SciRes::StyleLineNumber).SetForeColor(DarkFlag() ? theme.LineNumFg : QColor(200, 200, 200));
}

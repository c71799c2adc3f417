// HDL tool commands and the calculator commands of the window.
#include "Shell/MainForm.h"

#include "Calc/CalcForm.h"
#include "Calc/Korrins.h"
#include "Editor/DocType.h"
#include "Editor/FileUtil.h"
#include "Editor/PathUtil.h"
#include "Editor/PreprocAnalysis.h"
#include "Editor/SciResources.h"
#include "Editor/TabManager.h"
#include "Platform/Prompt.h"
#include "Hierarchy/DesignSourcesPanel.h"
#include "Tools/DocumentIncludes.h"
#include "Hierarchy/DesignUnits.h"
#include "Hierarchy/FileSetReading.h"
#include "Hierarchy/HierarchyNode.h"
#include "Base/ColorTheme.h"
#include "Shell/FileService.h"
#include "Shell/TempSourceFile.h"
#include "Tools/CharCounter.h"
#include "Tools/DiffService.h"
#include "Tools/FormatService.h"
#include "Tools/LintOutputFormatter.h"
#include "Tools/LintRuleTable.h"
#include "Tools/LintService.h"
#include "Tools/PinoutLoaderFactory.h"
#include "Tools/ProjectLint.h"
#include "Tools/XilinxPinoutLoader.h"
#include "Tools/PortCheckStatus.h"
#include "Tools/PortExtractorFactory.h"
#include "Tools/PythonLinter.h"
#include "Tools/PythonRunner.h"
#include "Tools/TbGenerator.h"
#include "Tools/VerilogParser.h"
#include "Tools/VerilogXdcChecker.h"
#include "Tools/XdcGenerator.h"
#include "Tools/XdcTemplateGenerator.h"
#include "Tools/XilinxDeviceChecker.h"

#include <QHash>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QWidgetAction>
#include <QtConcurrent/QtConcurrentRun>

using SB = QsciScintillaBase;

namespace {

void ShowFormatFailure(MainForm& w, const QString& message) {
    w.SetOutput(QStringLiteral("# Format error: ") + message, 0);
    w.SetTimedStatus(QStringLiteral("❌ ") + message);
}

void ShowFormatCount(MainForm& w, const QString& message, bool equal) {
    QLabel* label = w.StatusLabel(MainForm::StatusSlot::Format);
    if (!label) return;
    label->setText(message);
    const QColor colour = equal ? QColor(0, 180, 0) : QColor(255, 100, 100);
    label->setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(colour.name()));
}

const QColor kSuccess(0, 128, 0);
const QColor kWarning(180, 150, 40);
const QColor kFailure(255, 90, 90);

QString Message(const std::exception& e) { return QString::fromUtf8(e.what()); }

bool HasVerilogExtension(const QString& path) {
    for (const char* ext : {".v", ".sv", ".svh"})
        if (path.endsWith(QLatin1String(ext), Qt::CaseInsensitive)) return true;
    return false;
}

// F9 takes a path with a Verilog extension, or text with a port keyword, as a module.
bool IsVerilogSource(const QString& path, const QString& text) {
    static const QRegularExpression keyword(QStringLiteral("\\b(module|input|output|inout)\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    return HasVerilogExtension(path) || keyword.match(text).hasMatch();
}

QString ReadUtf8(const QString& path) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    return decoder.decode(FileUtil::ReadAllBytes(path));
}

// The files that a document's `include directives name: beside it, and in the include folders
// and files of the design panel's set that holds it.
VerilogParser::IncludeSource IncludesOf(const DesignSourcesPanel* panel, const std::optional<QString>& file) {
    const FileSetGroup* g = panel && file && !file->isEmpty() ? panel->FindGroupForFile(*file) : nullptr;
    return DocumentIncludes::For(file, g ? g->Set.IncludeDirs : QStringList(), g ? g->Set.Files : QStringList());
}

// Runs the step when Enter reaches the watched widget, before the menu sees the key.
class EnterKeyFilter : public QObject {
public:
    EnterKeyFilter(std::function<void()> onEnter, QObject* parent) : QObject(parent), m_onEnter(std::move(onEnter)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                m_onEnter();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onEnter;
};

void ShowLintFailure(MainForm& w, const QString& message) {
    w.SetOutput(QStringLiteral("// ❌ iverilog invocation error:\n// ") + message, 0);
    w.SetTimedStatus(QStringLiteral("❌ ") + message, kFailure);
}

void ShowLintReport(MainForm& w, const LintResult& r, const QString& shownName,
                    const MainForm::ReportDocument& document) {
    w.EnsureRightPanelOpen();
    w.SetOutput(LintOutputFormatter::FormatSingle(r, shownName), 0);
    w.SetReportDocument(document);
    // The header takes the colour of the worst outcome: a failure is one of the errors.
    w.ApplyLintHighlighting(!r.Errors.isEmpty() || r.Error.has_value(), !r.Warnings.isEmpty() || r.TimedOut);
    const auto [text, colour] = MainForm::FullLintStatus(r);
    w.SetTimedStatus(text, colour);
}

// Runs `job` on a worker and hands its result, or none and the message of what it threw, to
// `deliver` on the user-interface thread while the window is still there.
template <typename Job, typename Deliver>
void RunOnWorker(MainForm& window, Job job, Deliver deliver) {
    QPointer<MainForm> self(&window);
    (void)QtConcurrent::run([self, job = std::move(job), deliver = std::move(deliver)]() mutable {
        std::optional<decltype(job())> result;
        QString failure;
        try {
            auto run = std::move(job);  // goes, with what it holds (a temporary file), when it ends
            result = run();
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
        } catch (...) {
            failure = QStringLiteral("unknown failure");
        }
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, result = std::move(result), failure, deliver] {
                if (MainForm* w = self.data()) deliver(*w, result, failure);
            },
            Qt::QueuedConnection);
    });
}

// Runs `lint` on a worker; on the user-interface thread, while it is still the window's latest
// full lint, `show` gets its result, or the failure's message goes into the output pane.
template <typename Lint, typename Show>
void RunLintJob(MainForm& window, Lint lint, Show show) {
    const int ticket = window.NextFullLintTicket();
    RunOnWorker(window, std::move(lint), [ticket, show = std::move(show)](MainForm& w, const auto& result,
                                                                         const QString& failure) {
        if (!w.IsLatestFullLint(ticket)) return;
        try {
            if (!result) throw std::runtime_error(failure.toStdString());
            show(w, *result);
        } catch (const std::exception& e) {
            ShowLintFailure(w, QString::fromUtf8(e.what()));
        }
    });
}

QString Counted(int n, const char* noun) {
    return QString::number(n) + u' ' + QLatin1StringView(noun) + (n >= 2 ? QStringLiteral("s") : QString());
}

const QString kConfigureIverilog = QStringLiteral("⚠️ 请先在 设置 → iverilog 路径 中配置 iverilog.exe");
const QString kNoFile = QStringLiteral("⚠️ 文件不存在");
const QString kEmptySource = QStringLiteral("⚠️ Source file is empty");

// VHDL has neither a lint nor a formatter here: F5 and F8 leave such a file as it is.
bool IsVhdlPath(const QString& path) { return DocType::DetectByExtension(path) == u"VHDL"; }
const QString kLintNotForVhdl = QStringLiteral("⚠️ Lint 仅适用于 Verilog、Python 与约束文件");
const QString kFormatNotForVhdl = QStringLiteral("⚠️ 格式化仅适用于 Verilog、Python 与约束文件");

// A constraint text without one Xilinx pin constraint (a Quartus or Tcl file, say): the device
// check has nothing to check there, and says so rather than pass it.
const QString kNoXilinxPins =
    QStringLiteral("⚠️ 未找到 Xilinx 引脚约束（PACKAGE_PIN … [get_ports …]），没有可检查的引脚");
bool NothingToCheck(const FpgaCheckResult& r) { return r.ConstrainedPins == 0 && r.Issues.isEmpty(); }

// The text on screen as a file of its own, for a tool that reads files: an untitled document's
// under a new name, a modified document's under its own name; null for a document as saved.
std::shared_ptr<TempSourceFile> ScreenCopy(const std::optional<QString>& file, bool modified, const char* prefix,
                                           const char* suffix, const QString& text) {
    if (!file) return std::make_shared<TempSourceFile>(QLatin1StringView(prefix), QLatin1StringView(suffix), text);
    if (modified) return std::make_shared<TempSourceFile>(QFileInfo(*file).fileName(), text);
    return nullptr;
}

// Shows a generator's failure: the parser's own after "// 错误: ", any other after "// Error: ".
template <typename F>
void WithGeneratorFailures(MainForm& w, F&& body) {
    try {
        body();
    } catch (const VerilogParser::HdlError& e) {
        w.SetErrorOutput(e.Message(), QStringLiteral("// 错误: "));
    } catch (const std::exception& e) {
        w.SetErrorOutput(QString::fromUtf8(e.what()), QStringLiteral("// Error: "));
    }
}

// The include folders, defines and files of the group's set when a filelist made it; none otherwise.
IverilogOptions SetOptions(const FileSetGroup* group) {
    IverilogOptions options;
    if (group && !group->Set.SourcePath.isEmpty()) {
        options.IncludeDirs = group->Set.IncludeDirs;
        options.SetFiles = group->Set.Files;
        for (const auto& [name, value] : group->Set.Defines) options.Defines << name + u'=' + value;
    }
    return options;
}

// SetOptions of the design panel's set that holds the file.
IverilogOptions FileSetOptions(const DesignSourcesPanel* panel, const QString& path) {
    return SetOptions(panel && !path.isEmpty() ? panel->FindGroupForFile(path) : nullptr);
}

// The status of a project lint in its colour.
std::pair<QString, QColor> LintAllStatus(const LintResult& r, qsizetype files) {
    const auto [text, kind] = ProjectLint::Status(r, files);
    using O = ProjectLint::Outcome;
    return {text, kind == O::Failed ? kFailure : kind == O::Doubtful ? kWarning : kSuccess};
}

}  // namespace

void MainForm::RunLint() {
    // Python and constraint documents take routes of their own.
    if (IsActivePython()) {
        RunPythonLint();
        return;
    }
    const QString activePath = GetActiveFilePath().value_or(QString());
    if (IsVhdlPath(activePath)) {
        SetTimedStatus(kLintNotForVhdl, kWarning);
        return;
    }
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
    const ReportDocument document = ActiveReportDocument();
    // The compiler reads the text on screen: a document that is untitled or not saved as shown goes
    // into a copy, whose includes are still found beside the document.
    std::shared_ptr<TempSourceFile> temp;
    QString path;
    IverilogOptions options = FileSetOptions(m_designSources, file.value_or(QString()));
    try {
        temp = ScreenCopy(file, ActiveTabMgr()->ActiveDirty(), "fpga_lint_", ".v", text);
        path = temp ? temp->Path() : *file;
        if (temp && file) {
            options.Folder = QFileInfo(*file).absolutePath();
            options.IncludeDirs.prepend(options.Folder);
        }
    } catch (const std::exception& e) {
        ShowLintFailure(*this, QString::fromUtf8(e.what()));
        return;
    }
    // Shown until the report replaces it: a large document takes a while.
    SetTimedStatus(QStringLiteral("🔍 Lint 中..."));
    RunLintJob(
        *this,
        [service = m_lint, text, path, options, temp] { return service->RunFullLint(text, path, options); },
        [shown, document](MainForm& w, const LintResult& r) { ShowLintReport(w, r, shown, document); });
}

void MainForm::LintAfterSave(const QString& path, Sci* editor) {
    if (!editor) return;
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
    SetMainLabel(MainLabelText() + QStringLiteral(" — 文件大于 %1 MB，保存后未做快速 Lint（F5 完整检查）")
                                       .arg(kQuickLintMaxBytes >> 20));
}

void MainForm::RunAsyncLint(const QString& path, const QByteArray& utf8) {
    if (!m_lint) return;
    if (m_quickLintCancel) m_quickLintCancel->request_stop();
    m_quickLintCancel.emplace();
    QPointer<MainForm> self(this);
    const IverilogOptions options = FileSetOptions(m_designSources, path);
    (void)QtConcurrent::run([self, service = m_lint, path, utf8, options, source = *m_quickLintCancel] {
        if (source.stop_requested()) return;
        std::pair<int, int> counts;
        try {
            const QString text = QString::fromUtf8(utf8);
            counts = service->RunQuickLint(text, path, source.get_token(), options);
        } catch (...) {
            return;
        }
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
                w->m_quickLintStatus = status;
            },
            Qt::QueuedConnection);
    });
}

QString MainForm::QuickLintStatusText(int errors, int warnings) {
    const QString tail = QStringLiteral(" — F5 查看详情");
    if (errors > 0)
        return QStringLiteral("❌ ") + Counted(errors, "error") +
               (warnings > 0 ? QStringLiteral(", ") + Counted(warnings, "warning") : QString()) + tail;
    if (warnings > 0) return QStringLiteral("⚠ ") + Counted(warnings, "warning") + tail;
    return {};
}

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
    const QString path = temp ? temp->Path() : *file;
    // A copy sits in a temporary folder: no configuration from around it.
    PythonLinter::Options options;
    options.Isolated = temp != nullptr;
    const int ticket = NextFullLintTicket();
    SetTimedStatus(QStringLiteral("🔍 Python Lint 中..."));
    QPointer<MainForm> self(this);
    (void)QtConcurrent::run([self, path, options, temp = std::move(temp), ticket, document]() mutable {
        const QString report = PythonLinter::Lint(path, options);
        temp.reset();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, report, ticket, document] {
                MainForm* w = self.data();
                if (!w || !w->IsLatestFullLint(ticket)) return;
                w->EnsureRightPanelOpen();
                w->SetOutput(report, 0);
                w->SetReportDocument(document);
                w->ApplyLintHighlighting(report.contains(QLatin1StringView("\nerror:.v_")) ||
                                             report.startsWith(QLatin1StringView("error:.v_")),
                                         report.contains(QLatin1StringView("\nwarning:.v_")));
                const bool pass = report.contains(QLatin1StringView("No syntax errors")) ||
                                  report.contains(QLatin1StringView("No issues found"));
                if (pass)
                    w->SetTimedStatus(QStringLiteral("✅ Python 语法检查通过"), kSuccess);
                else
                    w->SetTimedStatus(QStringLiteral("❌ Python 语法错误"), kFailure);
            },
            Qt::QueuedConnection);
    });
}

void MainForm::RunLintFile(const QString& path) {
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        SetTimedStatus(kNoFile, kWarning);
        return;
    }
    if (IsVhdlPath(path)) {
        SetTimedStatus(kLintNotForVhdl, kWarning);
        return;
    }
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
    const std::shared_ptr<const HierarchyResult> built = group ? group->Result : nullptr;
    SetTimedStatus(QStringLiteral("🔍 Lint 所有：%1 个文件...").arg(part.size()));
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
                if (it != written.cend()) return *it;
                std::optional<QString> t;
                try {
                    t = FileService::ReadTextFile(path);
                } catch (...) {
                }
                return *written.insert(path, t);
            };
            run.files = DesignUnits::ForPart(
                setFiles, part,
                [reading, &source](const QString& path) -> std::optional<QString> {
                    const std::optional<QString> t = source(path);
                    return t ? std::optional<QString>(FileSetReading::Compiled(reading, path, *t)) : std::nullopt;
                },
                source);
            run.result = ProjectLint::Run(service->Runner(), run.files, options);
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
        bool ok = false;
        const int n = digits.toInt(&ok, 10);
        if (!ok) return false;
        file = name;
        line = n;
        return true;
    };
    if (const auto m = fileLine.match(lineText); m.hasMatch()) return take(m.captured(1).trimmed(), m.captured(2));
    if (const auto m = leftLine.match(lineText); m.hasMatch()) return take(QString(), m.captured(2));
    if (const auto m = xdcLine.match(lineText); m.hasMatch()) return take(QStringLiteral("XDC"), m.captured(1));
    return false;
}

void MainForm::ApplyLintHighlighting(bool hasErrors, bool hasWarnings) {
    Sci* ed = m_rightEditor;
    if (!ed) return;
    m_outputColouring = [this, hasErrors, hasWarnings] { ApplyLintHighlighting(hasErrors, hasWarnings); };
    ed->SetLexer(SciRes::LexerContainer);
    ed->DF(SB::SCI_CLEARDOCUMENTSTYLE);

    constexpr int kErrorPrefix = 22, kRest = 23, kWarningPrefix = 24, kRedTag = 25;
    constexpr int kWarningTag = 30, kBlockingTag = 31, kTitleClean = 40, kTitleWarnings = 41, kTitleErrors = 42;
    ed->DF(SB::SCI_STYLESETHOTSPOT, kErrorPrefix, 1);
    ed->DF(SB::SCI_STYLESETHOTSPOT, kWarningPrefix, 1);
    const QColor base = ed->Styles(SciRes::StyleDefault).BackColor();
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
    static const QRegularExpression fileFinding(QStringLiteral("^\\s*(.+?):(\\d+):\\s*(error|warning): "));
    static const QRegularExpression docFinding(QStringLiteral("^(error|warning):\\.v_(\\d+): "));
    static const QRegularExpression tag(QStringLiteral("\\[([a-z-]+)\\]"));

    const int titleStyle = hasErrors ? kTitleErrors : hasWarnings ? kTitleWarnings : kTitleClean;
    const auto style = [ed](int from, int length, int s) {
        if (length <= 0) return;
        ed->DF(SB::SCI_STARTSTYLING, from);
        ed->DF(SB::SCI_SETSTYLING, length, s);
    };
    const QString text = ed->Text();
    int lineStart = 0;  // UTF-8 offset of the line in the document
    for (qsizetype from = 0; from <= text.size();) {
        qsizetype end = text.indexOf(u'\n', from);
        if (end < 0) end = text.size();
        QStringView line = QStringView(text).mid(from, end - from);
        const int lineBytes = Utf8Length(line);
        while (line.endsWith(u'\r')) line.chop(1);
        const auto bytesTo = [&](qsizetype i) { return lineStart + Utf8Length(line.left(i)); };

        if (const auto title = header.match(line); title.hasMatch()) {
            style(bytesTo(title.capturedStart(1)), Utf8Length(title.capturedView(1)), titleStyle);
        } else {
            QRegularExpressionMatch m = fileFinding.match(line);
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
        if (const auto m = tag.match(line); m.hasMatch()) {
            const LintTag t = LintTagOf(m.capturedView(1));
            const int s = t == LintTag::Red        ? kRedTag
                          : t == LintTag::Warning  ? kWarningTag
                          : t == LintTag::Blocking ? kBlockingTag
                                                   : -1;
            if (s >= 0) style(bytesTo(m.capturedStart(0)), Utf8Length(m.capturedView(0)), s);
        }
        lineStart += lineBytes + 1;
        from = end + 1;
    }

    const Theme::ColorTheme& theme = Theme::ColorTheme::Current();
    ed->Styles(SciRes::StyleLineNumber).SetBackColor(theme.EffectiveLineNumBg());
    ed->Styles(SciRes::StyleLineNumber).SetForeColor(DarkFlag() ? theme.LineNumFg : QColor(200, 200, 200));
}
void MainForm::ApplyDeviceCheckHighlighting() {
    Sci* ed = m_rightEditor;
    if (!ed) return;
    m_outputColouring = [this] { ApplyDeviceCheckHighlighting(); };
    ed->SetLexer(SciRes::LexerContainer);
    ed->DF(SB::SCI_CLEARDOCUMENTSTYLE);
    constexpr int kError = SciRes::StyleDeviceCheckFirst;
    constexpr int kWarningLine = kError + 1;
    constexpr int kComment = kError + 2;
    constexpr int kLineMark = SciRes::StyleDeviceCheckLast;
    static_assert(kLineMark == kError + 3);
    ed->SetStyleFore(kError, QColor(255, 60, 60));
    ed->SetStyleFore(kWarningLine, QColor(255, 255, 0));
    ed->SetStyleFore(kComment, QColor(170, 170, 170));
    ed->SetStyleFore(kLineMark, QColor(100, 180, 255));
    ed->DF(SB::SCI_STYLESETHOTSPOT, kLineMark, 1);
    ed->DF(SB::SCI_SETHOTSPOTACTIVEFORE, 0, 0);

    static const QRegularExpression lineMark(QStringLiteral("\\(line (\\d+)\\)"));
    const auto paint = [ed](qsizetype start, qsizetype length, int style) {
        ed->DF(SB::SCI_STARTSTYLING, static_cast<uintptr_t>(start), 0);
        ed->DF(SB::SCI_SETSTYLING, static_cast<uintptr_t>(length), style);
    };
    const QByteArray bytes = ed->TextBytes();
    qsizetype start = 0;
    while (start <= bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0) end = bytes.size();
        qsizetype contentEnd = end;
        if (contentEnd > start && bytes.at(contentEnd - 1) == '\r') --contentEnd;
        const QByteArray line = bytes.mid(start, contentEnd - start);
        int style = -1;
        if (line.contains("❌"))
            style = kError;
        else if (line.contains("⚠"))
            style = kWarningLine;
        else if (line.startsWith('#'))
            style = kComment;
        if (style >= 0) paint(start, line.size(), style);
        const QString text = QString::fromUtf8(line);
        if (const QRegularExpressionMatch m = lineMark.match(text); m.hasMatch()) {
            const qsizetype at = text.left(m.capturedStart()).toUtf8().size();
            paint(start + at, m.captured().toUtf8().size(), kLineMark);
        }
        start = end + 1;
    }
}

void MainForm::CheckFpgaDevice(TabManager* tabs) {
    QString fileName;
    // The report's line marks lead to the checked tab (in whichever pane) or its file.
    ReportDocument document;
    const auto header = [&fileName] {
        return QStringLiteral("# Constraint file: ") + fileName + QStringLiteral("\r\n");
    };
    const auto fail = [&](const QString& message) {
        EnsureRightPanelOpen();
        SetOutput(header() + QStringLiteral("# ⚠️ ") + message, 0);
        SetTimedStatus(QStringLiteral("⚠️ ") + message, kFailure);
    };
    const auto show = [&](const FpgaCheckResult& result, const QString& note) {
        EnsureRightPanelOpen();
        QString text = header();
        if (!note.isEmpty()) text += QStringLiteral("# ") + note + QStringLiteral("\r\n");
        SetOutput(text + XilinxDeviceChecker::FormatResult(result), 0);
        SetReportDocument(document);
        ApplyDeviceCheckHighlighting();
    };
    try {
        QString text;
        ConstraintComments comments = ConstraintComments::Hash;
        if (tabs) {
            tabs->SaveCurrent();
            if (const TabInfo* tab = tabs->GetTabDataNoSave(tabs->ActiveIndex())) {
                text = tab->Text;
                fileName = QFileInfo(tab->FilePath).fileName();
                comments = XilinxDeviceChecker::CommentsOf(tab->FilePath);
                document = {tab->FilePath, tabs, tab};
            }
        }
        if (text.trimmed().isEmpty()) return fail(QStringLiteral("Constraint file is empty"));

        std::optional<QString> device = XilinxDeviceChecker::DetectDevice(text);
        if (!device) device = XilinxDeviceChecker::CurrentDevice();
        if (!device) {
            const FpgaCheckResult r = XilinxDeviceChecker::CheckWithoutDevice(text, comments);
            show(r, QStringLiteral("⚠️ No FPGA device set — only duplicate-pin & syntax checks run. "
                                   "Set device for pin-existence/Bank checks."));
            if (NothingToCheck(r))
                SetTimedStatus(kNoXilinxPins, kWarning);
            else if (r.Issues.isEmpty())
                SetTimedStatus(QStringLiteral("✅ 通用检查通过(未设型号): ") + QString::number(r.ConstrainedPins) +
                                   QStringLiteral(" 个引脚，无重复/语法问题"),
                               kSuccess);
            else
                SetTimedStatus(QStringLiteral("⚠️ 通用检查(未设型号): ") + QString::number(r.ErrorCount()) +
                                   QStringLiteral(" 错误 + ") + QString::number(r.WarningCount()) +
                                   QStringLiteral(" 警告"),
                               kWarning);
            return;
        }
        const XdcVendor vendor = XdcGenerator::CurrentVendor();
        if (vendor != XdcVendor::Xilinx)
            return fail(QStringLiteral("当前厂商（") + XdcVendorName(vendor) + QStringLiteral("）暂不支持引脚检查"));

        IPinoutLoader& loader = PinoutLoaderFactory::Create(XdcVendor::Xilinx);
        const std::optional<QString> key = loader.FindCsv(*device, loader.ResolvePinoutRoot());
        if (!key) return fail(QStringLiteral("Pin data CSV not found for device ") + *device);
        PinMap pins;
        try {
            pins = loader.Load(*key);
        } catch (const std::exception& e) {
            return fail(QStringLiteral("Pin data load failed: ") + Message(e));
        }
        const FpgaCheckResult r = XilinxDeviceChecker::Check(text, pins, *device, comments);
        show(r, QString());
        if (NothingToCheck(r))
            SetTimedStatus(kNoXilinxPins, kWarning);
        else if (r.Issues.isEmpty())
            SetTimedStatus(QStringLiteral("✅ Device check passed(") + *device + QStringLiteral("): ") +
                               QString::number(r.ConstrainedPins) + QStringLiteral(" pin(s) all valid"),
                           kSuccess);
        else
            SetTimedStatus(QStringLiteral("⚠️ Device check(") + *device + QStringLiteral("): ") +
                               QString::number(r.ErrorCount()) + QStringLiteral(" error(s) + ") +
                               QString::number(r.WarningCount()) + QStringLiteral(" warning(s)"),
                           kWarning);
    } catch (const std::exception& e) {
        fail(Message(e));
    }
}

bool MainForm::IsConstraintFile(const QString& path) { return DocType::IsConstraintFile(path); }

bool MainForm::LooksLikeConstraint(const QString& text) {
    static const QRegularExpression module(QStringLiteral("\\bmodule\\s+\\w+"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression command(
        QStringLiteral("\\b(get_ports|set_property|PACKAGE_PIN|create_clock|create_generated_clock|current_design|"
                       "IOSTANDARD|set_input_delay|set_output_delay|set_false_path|set_location_assignment|"
                       "set_global_assignment)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    if (text.trimmed().isEmpty() || module.match(text).hasMatch()) return false;
    return command.match(text).hasMatch() || DocType::IsPinCommandText(text);
}

void MainForm::GenInst(const std::optional<QString>& path) {
    const bool python = path ? path->endsWith(QLatin1StringView(".py"), Qt::CaseInsensitive) : IsActivePython();
    QString text;
    std::optional<QString> file;
    if (path) {
        if (!QFileInfo(*path).isFile()) {
            SetTimedStatus(kNoFile, kWarning);
            return;
        }
        file = *path;
    } else {
        file = GetActiveFilePath();
    }
    EnsureRightPanelOpen();
    WithGeneratorFailures(*this, [&] {
        text = path ? ReadUtf8(*path) : GetActiveSource();
        if (text.trimmed().isEmpty()) {
            SetOutput(QString(), 0);
            SetTimedStatus(kEmptySource);
            return;
        }
        if (!python) {
            SetOutput(VerilogParser::GenHdlInst(text, IncludesOf(m_designSources, file)), 2);
            SetTimedStatus(QStringLiteral("✅ Instantiation template generated"), kSuccess);
            return;
        }
        std::shared_ptr<TempSourceFile> temp;
        if (!file) temp = ScreenCopy(std::nullopt, false, "MyTarvik_py_", ".py", text);
        const QString script = file ? *file : temp->Path();
        SetTimedStatus(QStringLiteral("▶ Python 运行中..."));
        QPointer<MainForm> self(this);
        (void)QtConcurrent::run([self, script, temp = std::move(temp)]() mutable {
            const QString report = PythonRunner::Run(script);
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, report, temp = std::move(temp)]() mutable {
                    if (MainForm* w = self.data()) {
                        w->SetOutput(report, 0);
                        if (report.contains(QString::fromUtf8(PythonRunner::kSuccessPrefix)))
                            w->SetTimedStatus(QStringLiteral("✅ Python 运行成功"), kSuccess);
                        else
                            w->SetTimedStatus(QStringLiteral("❌ Python 运行失败"), kFailure);
                    }
                    temp.reset();
                },
                Qt::QueuedConnection);
        });
    });
}

void MainForm::GenTestbench(const std::optional<QString>& path, bool toOutputPane) {
    if (path && !QFileInfo(*path).isFile()) {
        SetTimedStatus(kNoFile, kWarning);
        return;
    }
    if (!path && IsActivePython()) {
        SetTimedStatus(QStringLiteral("⚠️ Testbench 生成仅适用于 Verilog 文件"), kWarning);
        return;
    }
    WithGeneratorFailures(*this, [&] {
        const QString text = path ? ReadUtf8(*path) : GetActiveSource();
        if (text.trimmed().isEmpty()) {
            EnsureRightPanelOpen();
            SetOutput(QString(), 0);
            SetTimedStatus(kEmptySource);
            return;
        }
        const QString testbench =
            TbGenerator::Generate(text, {}, IncludesOf(m_designSources, path ? path : GetActiveFilePath()));
        EnsureRightPanelOpen();
        if (toOutputPane) {
            SetOutput(testbench, 2);
        } else {
            const QString m = VerilogParser::FindModuleInternal(VerilogParser::StripCommentsInternal(text));
            // A suffix only while a right-pane file already has the name.
            const auto taken = [this](const QString& name) {
                for (int i = 0; m_rightTabs && i < m_rightTabs->Count(); ++i) {
                    const TabInfo* tab = m_rightTabs->GetTabDataNoSave(i);
                    if (tab && !tab->FilePath.isEmpty() &&
                        QFileInfo(tab->FilePath).fileName().compare(name, Qt::CaseInsensitive) == 0)
                        return true;
                }
                return false;
            };
            QString name = m + QStringLiteral("_tb.v");
            for (int k = 1; taken(name); ++k) name = m + QStringLiteral("_tb_%1.v").arg(k);
            if (m_rightTabs) m_rightTabs->AddTab(QStringLiteral("🔬 ") + name, testbench, QString(), false);
        }
        SetTimedStatus(QStringLiteral("🔬 Testbench 已生成"), kSuccess);
    });
}

void MainForm::FormatCode(const std::optional<QString>& path) {
    const QColor green(0, 128, 0);
    const QColor warning(180, 150, 40);
    if (m_formatBusy) {
        SetTimedStatus(QStringLiteral("⚠️ 格式化进行中，请稍候"), warning);
        return;
    }
    QString input;
    FormatService::Formatter formatter = FormatService::Formatter::Verilog;
    std::optional<FormatService::SourceFile> writeBack;  // set for a file no tab holds
    QString name;
    // The document formatted when there is no path: the result is used only while it holds the input.
    QPointer<TabManager> sourceTabs;
    const TabInfo* sourceTab = nullptr;
    if (path) {
        if (!QFileInfo(*path).isFile()) {
            SetTimedStatus(QStringLiteral("⚠️ 文件不存在"), warning);
            return;
        }
        if (IsVhdlPath(*path)) {
            SetTimedStatus(kFormatNotForVhdl, warning);
            return;
        }
        name = QFileInfo(*path).fileName();
        formatter = FormatService::ForPath(*path);
        try {
            FormatService::SourceFile source = FormatService::Read(*path);
            input = source.Text;
            const bool held = (m_leftTabs && m_leftTabs->FindTabByPath(*path) >= 0) ||
                              (m_rightTabs && m_rightTabs->FindTabByPath(*path) >= 0);
            if (!held) writeBack = std::move(source);
        } catch (const std::exception& e) {
            ShowFormatFailure(*this, QString::fromUtf8(e.what()));
            return;
        }
    } else {
        if (IsVhdlPath(GetActiveFilePath().value_or(QString()))) {
            SetTimedStatus(kFormatNotForVhdl, warning);
            return;
        }
        input = GetActiveSource();
        formatter = FormatService::ForDocument(IsActivePython(), m_docIsConstraint);
        sourceTabs = ActiveTabMgr();
        sourceTab = ActiveTabInfo();
    }

    EnsureRightPanelOpen();
    if (input.trimmed().isEmpty()) {
        // Emptied directly: SetOutput would also clear the character-count label.
        ShowInOutputTab(QString());
        SetTimedStatus(QStringLiteral("⚠️ Source file is empty"));
        return;
    }

    // Whether the source still holds the text that was formatted: the file, or the tab's text.
    const auto unchanged = [path, input, sourceTabs, sourceTab]() -> bool {
        if (path) {
            try {
                return FormatService::Read(*path).Text == input;
            } catch (const std::exception&) {
                return false;
            }
        }
        if (!sourceTabs) return false;
        for (int i = 0; i < sourceTabs->Count(); ++i) {
            if (sourceTabs->GetTabDataNoSave(i) != sourceTab) continue;
            return (i == sourceTabs->ActiveIndex() ? sourceTabs->ActiveText() : sourceTab->Text.ToString()) == input;
        }
        return false;
    };
    const auto finish = [green, warning, path, input, writeBack, name, unchanged](
                            MainForm& w, const std::optional<QString>& formatted, const QString& failure) {
        if (!unchanged()) {
            // A result for a text that is gone would replace what the user wrote since.
            w.SetTimedStatus(QStringLiteral("⚠️ 格式化期间文档已改动，未使用格式化结果"), warning);
            return;
        }
        if (!formatted) throw std::runtime_error(failure.toStdString());
        const QString& output = *formatted;
        const bool held = path && ((w.m_leftTabs && w.m_leftTabs->FindTabByPath(*path) >= 0) ||
                                   (w.m_rightTabs && w.m_rightTabs->FindTabByPath(*path) >= 0));
        const CharCounter::Comparison count = CharCounter::Compare(input, output);
        if (writeBack && !held && count.Equal) {
            FormatService::WriteBack(*path, *writeBack, output);
            w.SetTimedStatus(QStringLiteral("📐 格式化完成！已写回 ") + name, green);
        } else if (writeBack && !held) {
            // A formatter that lost code must not overwrite a file nobody can undo in a tab.
            w.SetOutput(output, 2);
            w.SetTimedStatus(QStringLiteral("⚠️ 未写回 ") + name + QStringLiteral("：非空字符数不一致"), warning);
        } else {
            w.SetOutput(output, 2);
            w.SetTimedStatus(QStringLiteral("📐 格式化完成！"), green);
        }
        ShowFormatCount(w, count.Message, count.Equal);
    };

    // The formatter runs on a worker, so that the window answers meanwhile; what it gives is
    // put up on this thread.
    m_formatBusy = true;
    SetMainLabel(QStringLiteral("📐 格式化中..."));
    RunOnWorker(
        *this, [formatter, input] { return FormatService::Run(formatter, input); },
        [finish](MainForm& w, const std::optional<QString>& output, const QString& failure) {
            w.m_formatBusy = false;
            try {
                finish(w, output, failure);
            } catch (const std::exception& e) {
                ShowFormatFailure(w, QString::fromUtf8(e.what()));
            }
        });
}

void MainForm::GenXdcOrTemplate(const std::optional<QString>& path) {
    QString text;
    QString filePath;
    if (path) {
        if (!QFileInfo(*path).isFile()) {
            SetTimedStatus(QStringLiteral("⚠️ 文件不存在"), kWarning);
            return;
        }
        filePath = *path;
        try {
            text = ReadUtf8(filePath);
        } catch (const std::exception& e) {
            EnsureRightPanelOpen();
            SetErrorOutput(Message(e), QStringLiteral("// Error: "));
            return;
        }
    } else {
        text = GetActiveSource();
        filePath = GetActiveFilePath().value_or(QString());
    }
    if (text.trimmed().isEmpty()) {
        SetTimedStatus(QStringLiteral("⚠️ Source file is empty"), kWarning);
        return;
    }
    if (!IsVerilogSource(filePath, text)) {
        if (QuickCommands()) QuickCommands()->GenXdc();
        return;
    }
    EnsureRightPanelOpen();
    try {
        const XdcVendor vendor = XdcGenerator::CurrentVendor();
        int ports = 0;
        const QString out = XdcTemplateGenerator::Generate(text, vendor, ports);
        SetOutput(out, 1);
        SetTimedStatus(QStringLiteral("📝 XDC 模板已生成（") + QString::number(ports) +
                           QStringLiteral(" 个端口，厂商: ") + XdcVendorName(vendor) + QStringLiteral("）"),
                       kSuccess);
    } catch (const std::exception& e) {
        SetErrorOutput(Message(e), QStringLiteral("// Error: "));
    }
}

void MainForm::CheckVerilogXdc() {
    try {
        const QString left = m_leftTabs ? m_leftTabs->ActiveText() : QString();
        if (left.trimmed().isEmpty()) {
            SetTimedStatus(QStringLiteral("⚠️ 请先打开 Verilog 文件"), kWarning);
            return;
        }
        const QString leftPath = m_leftTabs->ActiveFile();
        const bool verilog =
            HasVerilogExtension(leftPath) || (m_leftEditor && m_leftEditor->Lexer() == SciRes::LexerCFamily);
        if (!verilog) {
            SetTimedStatus(
                IsConstraintFile(leftPath)
                    ? QStringLiteral("⚠️ 当前标签是约束文件，请先切回 Verilog 标签再按 F12")
                    : QStringLiteral("⚠️ 请先打开 Verilog 文件（.v/.sv/.svh）"),
                kWarning);
            return;
        }
        QString right;
        QString rightPath;
        int rightIndex = -1;
        if (m_rightTabs) {
            m_rightTabs->SaveCurrent();
            rightIndex = m_rightTabs->ActiveIndex();
            if (const TabInfo* tab = m_rightTabs->GetTabDataNoSave(rightIndex)) {
                right = tab->Text;
                rightPath = tab->FilePath;
            }
        }
        const bool isFile = IsConstraintFile(rightPath);
        const QString label = isFile            ? QFileInfo(rightPath).fileName()
                              : rightIndex == 0 ? QStringLiteral("输出面板约束")
                                                : QStringLiteral("右侧粘贴约束");
        if (right.trimmed().isEmpty() || (!isFile && !LooksLikeConstraint(right))) {
            SetTimedStatus(QStringLiteral("⚠️ 右侧未找到约束内容：请打开/拖入 .xdc 文件，或在右侧粘贴含 "
                                          "get_ports/set_property 的约束"),
                           kWarning);
            return;
        }
        const IPortExtractor& extractor = PortExtractorFactory::Create(XdcGenerator::CurrentVendor());
        const PortCheckStatus status = PortCheckStatus::Of(VerilogXdcChecker::Check(left, right, extractor), label);
        SetTimedStatus(status.Text, status.Colour);
    } catch (const std::exception& e) {
        SetTimedStatus(QStringLiteral("❌ ") + Message(e), QColor(255, 60, 60));
    }
}

void MainForm::DiffCompare() {
    if (m_diff) m_diff->DiffCompare();
}

void MainForm::EndComparison() {
    if (m_diff) m_diff->EndBeforeChange();
}

void MainForm::RefreshDeviceMenu(QMenu* menu) {
    if (!menu) return;
    menu->clear();
    if (XdcGenerator::CurrentVendor() != XdcVendor::Xilinx) return;
    QStringList devices;
    try {
        IPinoutLoader& loader = PinoutLoaderFactory::Create(XdcVendor::Xilinx);
        devices = loader.ListDevices(loader.ResolvePinoutRoot());
    } catch (const std::exception& e) {
        SetTimedStatus(QStringLiteral("❌ ") + Message(e), kFailure);
    }

    auto* filterHost = new QWidget;
    filterHost->setFixedSize(200, 24);
    auto* filter = new QLineEdit(filterHost);
    filter->setGeometry(1, 1, 198, 22);
    filter->setFrame(true);
    filter->setToolTip(QStringLiteral("输入型号字符筛选，回车确认"));
    auto* filterItem = new QWidgetAction(menu);
    filterItem->setDefaultWidget(filterHost);
    menu->addAction(filterItem);

    auto* listHost = new QWidget;
    listHost->setFixedSize(200, 322);
    auto* list = new QListWidget(listHost);
    list->setGeometry(0, 1, 200, 320);
    auto* listItem = new QWidgetAction(menu);
    listItem->setDefaultWidget(listHost);
    menu->addAction(listItem);
    QAction* clear = menu->addAction(QStringLiteral("取消选择"));

    const auto refill = [devices, list, filter] {
        // A part typed or set as Vivado writes it (xc7a35ticsg324-1L) stands for its device.
        const QStringList typed = XilinxPinoutLoader::DevicesOfPart(filter->text());
        const std::optional<QString> current = XilinxDeviceChecker::CurrentDevice();
        const QStringList chosen = current ? XilinxPinoutLoader::DevicesOfPart(*current) : QStringList();
        list->clear();
        for (const QString& d : devices) {
            if (std::none_of(typed.cbegin(), typed.cend(),
                             [&d](const QString& t) { return d.contains(t, Qt::CaseInsensitive); }))
                continue;
            list->addItem(d);
            if (chosen.contains(d, Qt::CaseInsensitive)) list->setCurrentRow(list->count() - 1);
        }
    };
    const auto choose = [this, menu](const QString& device) {
        XilinxDeviceChecker::SetCurrentDevice(device);
        menu->setTitle(QStringLiteral("FPGA器件: ") + device);
        SetTimedStatus(QStringLiteral("🔬 默认器件: ") + device);
        SaveConfig();
    };
    connect(filter, &QLineEdit::textChanged, list, refill);
    filter->installEventFilter(new EnterKeyFilter(
        [this, filter, devices, choose, refill] {
            const QString wanted = filter->text().trimmed();
            const QStringList names = XilinxPinoutLoader::DevicesOfPart(wanted);
            const auto found = std::find_if(devices.cbegin(), devices.cend(),
                                            [&names](const QString& d) { return names.contains(d, Qt::CaseInsensitive); });
            if (found != devices.cend())
                choose(*found);
            else if (!wanted.isEmpty())
                SetTimedStatus(QStringLiteral("⚠️ no pin data for ") + wanted, kWarning);
            refill();
        },
        filter));
    const auto chooseSelected = [list, choose] {
        if (const QListWidgetItem* item = list->currentItem(); item && item->isSelected()) choose(item->text());
    };
    list->installEventFilter(new EnterKeyFilter(chooseSelected, list));
    connect(list, &QListWidget::itemClicked, list, [chooseSelected](QListWidgetItem*) { chooseSelected(); });
    connect(clear, &QAction::triggered, menu, [this, menu] {
        XilinxDeviceChecker::SetCurrentDevice(std::nullopt);
        const QString unset = QStringLiteral("FPGA器件（未设置）");
        menu->setTitle(unset);
        SetTimedStatus(unset);
        SaveConfig();
    });

    refill();
    const std::optional<QString> current = XilinxDeviceChecker::CurrentDevice();
    menu->setTitle(current ? QStringLiteral("FPGA器件: ") + *current : QStringLiteral("FPGA器件（未设置）"));
}

void MainForm::RadixConvert() {
    if (QuickCommands()) QuickCommands()->RadixConvert();
}

void MainForm::MathCalcExpr() {
    if (QuickCommands()) QuickCommands()->MathCalcExpr();
}

void MainForm::SetCalcFormFactory(CalcFormFactory factory) { m_makeCalcForm = std::move(factory); }

CalcForm* MainForm::CalcWindow() const { return m_calcForm; }

void MainForm::ShowCalcForm() {
    try {
        if (!m_calcForm) {
            CalcForm* form = m_makeCalcForm ? m_makeCalcForm(this) : new CalcForm(this);
            if (!form) return;
            // The held pointer empties itself when the closed window is destroyed.
            m_calcForm = form;
        }
        if (!m_calcForm->isVisible()) m_calcForm->show();
        m_calcForm->raise();
        m_calcForm->activateWindow();
    } catch (const std::exception& e) {
        Prompt::Current().Message(this, QStringLiteral("计算器"),
                                  QStringLiteral("打开计算器失败：") + QString::fromUtf8(e.what()), Prompt::Icon::Warning);
    }
}

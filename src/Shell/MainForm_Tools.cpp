// HDL tool commands and the calculator commands of the window.
#include "Shell/MainForm.h"

#include "Calc/Korrins.h"
#include "Editor/PreprocAnalysis.h"
#include "Editor/SciResources.h"
#include "Editor/TabManager.h"
#include "Shell/ColorTheme.h"
#include "Shell/TempSourceFile.h"
#include "Tools/CharCounter.h"
#include "Tools/DiffService.h"
#include "Tools/FormatService.h"
#include "Tools/LintOutputFormatter.h"
#include "Tools/LintService.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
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

// Puts the text into the right pane's first (output) tab without touching the status bar.
void ShowInOutputTab(MainForm& w, const QString& text) {
    TabManager* tabs = w.RightTabs();
    if (!tabs) return;
    if (tabs->Count() == 0) {
        tabs->AddReadOnlyTab(MainForm::kOutputTitle, text, true);
        return;
    }
    TabInfo* first = tabs->GetTabDataNoSave(0);
    if (first->Title != MainForm::kOutputTitle) {
        first->Title = MainForm::kOutputTitle;
        tabs->UpdateTabLabels();
    }
    tabs->SwitchAndSetText(0, text);
}

const QColor kLintRed(255, 90, 90);
const QColor kLintAmber(180, 150, 40);
const QColor kLintGreen(0, 128, 0);

void ShowLintFailure(MainForm& w, const QString& message) {
    w.SetOutput(QStringLiteral("// ❌ iverilog invocation error:\n// ") + message, 0);
    w.SetTimedStatus(QStringLiteral("❌ ") + message, kLintRed);
}

void ShowLintReport(MainForm& w, const LintResult& r, const QString& shownName) {
    w.EnsureRightPanelOpen();
    w.SetOutput(LintOutputFormatter::FormatSingle(r, shownName), 0);
    w.ApplyLintHighlighting(!r.Errors.isEmpty(), !r.Warnings.isEmpty());
    const auto [text, colour] = MainForm::FullLintStatus(r);
    w.SetTimedStatus(text, colour);
}

QString Counted(int n, const char* noun) {
    return QString::number(n) + u' ' + QLatin1StringView(noun) + (n >= 2 ? QStringLiteral("s") : QString());
}

}  // namespace

void MainForm::NotImplemented(const QString& caption) {
    SetMainLabel(QStringLiteral("⚠️ ") + caption + QStringLiteral(" 尚未实现"));
}

void MainForm::RunLint() {
    // Python and constraint documents take routes of their own.
    if (IsActivePython() || m_docIsConstraint) {
        NotImplemented(QStringLiteral("语法Lint"));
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
    const int ticket = NextFullLintTicket();

    // The compiler reads a file: an untitled document's text goes into one of its own.
    std::shared_ptr<TempSourceFile> temp;
    QString path;
    try {
        if (file) {
            path = *file;
        } else {
            temp = std::make_shared<TempSourceFile>(QStringLiteral("fpga_lint_"), QStringLiteral(".v"), text);
            path = temp->Path();
        }
    } catch (const std::exception& e) {
        ShowLintFailure(*this, QString::fromUtf8(e.what()));
        return;
    }

    QPointer<MainForm> self(this);
    (void)QtConcurrent::run([self, service = m_lint, text, path, temp = std::move(temp), shown, ticket]() mutable {
        std::optional<LintResult> result;
        QString failure;
        try {
            result = service->RunFullLint(text, path);
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
        } catch (...) {
            failure = QStringLiteral("unknown failure");
        }
        temp.reset();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, result = std::move(result), failure, shown, ticket] {
                MainForm* w = self.data();
                // A later F5 has started: its report is the one to show.
                if (!w || !w->IsLatestFullLint(ticket)) return;
                try {
                    if (!result) throw std::runtime_error(failure.toStdString());
                    ShowLintReport(*w, *result, shown);
                } catch (const std::exception& e) {
                    ShowLintFailure(*w, QString::fromUtf8(e.what()));
                }
            },
            Qt::QueuedConnection);
    });
}

void MainForm::RunAsyncLint(const QString& path, const QString& text) {
    if (!m_lint) return;
    if (m_quickLintCancel) m_quickLintCancel->request_stop();
    m_quickLintCancel.emplace();
    QPointer<MainForm> self(this);
    (void)QtConcurrent::run([self, service = m_lint, path, text, source = *m_quickLintCancel] {
        if (source.stop_requested()) return;
        std::pair<int, int> counts;
        try {
            counts = service->RunQuickLint(text, path, source.get_token());
        } catch (...) {
            return;
        }
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, source, counts] {
                MainForm* w = self.data();
                if (!w || source.stop_requested()) return;
                const QString status = QuickLintStatusText(counts.first, counts.second);
                if (!status.isEmpty()) w->SetTimedStatus(status, counts.first > 0 ? kLintRed : kLintAmber);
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
    if (e >= 1) return {QStringLiteral("❌ %1 错误, %2 警告").arg(e).arg(w), kLintRed};
    // A compiler that failed or was stopped has checked nothing: never a pass.
    if (r.Error) return {QStringLiteral("❌ ") + *r.Error, kLintRed};
    if (r.TimedOut) return {QStringLiteral("⚠️ iverilog 超时 (15s)"), kLintAmber};
    if (w >= 1) return {QStringLiteral("⚠ %1 警告").arg(w), kLintAmber};
    return {QStringLiteral("✅ Lint 通过"), kLintGreen};
}
void MainForm::RunLintFile(const QString&) { NotImplemented(QStringLiteral("语法Lint")); }
void MainForm::RunLintAll(HierarchyNode*) { NotImplemented(QStringLiteral("语法Lint")); }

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
    static const QSet<QString> redTags{"latch",        "multi-driver",  "comb-loop",     "dupli-inst",
                                       "single-signal", "reg-assign",   "wire-always",   "undriv-output",
                                       "input-driven", "orphan-signal"};
    static const QSet<QString> warningTags{"repeated-assig", "dupli-define", "undriven"};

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
            const QString id = m.captured(1);
            const int s = redTags.contains(id) ? kRedTag
                          : warningTags.contains(id) ? kWarningTag
                          : id == QLatin1StringView("blocking-assign") ? kBlockingTag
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
void MainForm::ApplyDeviceCheckHighlighting() {}

void MainForm::GenInst(const std::optional<QString>&) { NotImplemented(QStringLiteral("生成例化")); }

void MainForm::GenTestbench(const std::optional<QString>&, bool) {
    NotImplemented(QStringLiteral("生成 Testbench"));
}

void MainForm::FormatCode(const std::optional<QString>& path) {
    const QColor green(0, 128, 0);
    const QColor warning(180, 150, 40);
    QString input;
    FormatService::Formatter formatter = FormatService::Formatter::Verilog;
    std::optional<FormatService::SourceFile> writeBack;  // set for a file no tab holds
    QString name;
    if (path) {
        if (!QFileInfo(*path).isFile()) {
            SetTimedStatus(QStringLiteral("⚠️ 文件不存在"), warning);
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
        input = GetActiveSource();
        formatter = FormatService::ForDocument(IsActivePython(), m_docIsConstraint);
    }

    EnsureRightPanelOpen();
    if (input.trimmed().isEmpty()) {
        // Emptied directly: SetOutput would also clear the character-count label.
        ShowInOutputTab(*this, QString());
        SetTimedStatus(QStringLiteral("⚠️ Source file is empty"));
        return;
    }

    try {
        const QString output = FormatService::Run(formatter, input);
        const CharCounter::Comparison count = CharCounter::Compare(input, output);
        if (writeBack && count.Equal) {
            FormatService::WriteBack(*path, *writeBack, output);
            SetTimedStatus(QStringLiteral("📐 格式化完成！已写回 ") + name, green);
        } else if (writeBack) {
            // A formatter that lost code must not overwrite a file nobody can undo in a tab.
            SetOutput(output, 2);
            SetTimedStatus(QStringLiteral("⚠️ 未写回 ") + name + QStringLiteral("：非空字符数不一致"), warning);
        } else {
            SetOutput(output, 2);
            SetTimedStatus(QStringLiteral("📐 格式化完成！"), green);
        }
        ShowFormatCount(*this, count.Message, count.Equal);
    } catch (const std::exception& e) {
        ShowFormatFailure(*this, QString::fromUtf8(e.what()));
    }
}


void MainForm::GenXdcOrTemplate(const std::optional<QString>& path) {
    if (path || !QuickCommands()) {
        NotImplemented(QStringLiteral("生成管脚约束"));
        return;
    }
    QuickCommands()->GenXdc();
}

void MainForm::CheckVerilogXdc() { NotImplemented(QStringLiteral("检查端口约束")); }

void MainForm::DiffCompare() {
    if (m_diff) m_diff->DiffCompare();
}

void MainForm::EndComparison() {
    if (m_diff) m_diff->EndBeforeChange();
}

void MainForm::RefreshDeviceMenu(QMenu*) {}

void MainForm::RadixConvert() { NotImplemented(QStringLiteral("进制转换")); }
void MainForm::MathCalcExpr() { NotImplemented(QStringLiteral("数学计算")); }
void MainForm::ShowCalcForm() { NotImplemented(QStringLiteral("计算器Numerin")); }

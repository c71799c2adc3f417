// The format command of the window (F8).
#include "Shell/MainForm.h"

#include "Text/PathUtil.h"
#include "Editor/TabManager.h"
#include "Shell/MainForm_ToolsSupport.h"
#include "Tools/CharCounter.h"
#include "Tools/FormatService.h"

#include <QLabel>

using namespace ToolSupport;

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

const QString kFormatNotForVhdl = QStringLiteral("⚠️ 格式化仅适用于 Verilog、Python 与约束文件");

}  // namespace

// GCC 12 at -O3 takes the optional path copied into the closures below for one that may be
// uninitialised (a false report, seen once the command has a file of its own).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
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
    // Which document the output will be made from, for 替换源文件.
    std::weak_ptr<void> sourceDocument;
    QString sourceName = name;
    if (sourceTab) {
        sourceDocument = sourceTab->Document;
        sourceName = sourceTab->FilePath.isEmpty() ? sourceTab->Title : QFileInfo(sourceTab->FilePath).fileName();
    }
    const QString sourcePath = path ? PathUtil::NormPath(*path) : sourceTab ? sourceTab->FilePath : QString();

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
    const auto finish = [green, warning, path, input, writeBack, name, unchanged, sourceDocument, sourcePath, sourceName](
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
        std::shared_ptr<void> document = sourceDocument.lock();
        // A file a tab holds: that tab's document.
        for (TabManager* mgr : {w.m_leftTabs, w.m_rightTabs}) {
            if (document || !path) break;
            if (const int i = mgr ? mgr->FindTabByPath(*path) : -1; i >= 0 && !mgr->IsFixed(i))
                document = mgr->GetTabDataNoSave(i)->Document;
        }
        if (!(writeBack && !held && count.Equal)) w.NoteFormatSource(document, sourcePath, sourceName);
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
#pragma GCC diagnostic pop

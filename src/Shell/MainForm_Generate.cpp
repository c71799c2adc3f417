// Generator commands of the window: instantiation (F6), testbench and constraint template (F9).
#include "Shell/MainForm.h"

#include "Tools/Korrins.h"
#include "Editor/TabManager.h"
#include "Hierarchy/DesignSourcesPanel.h"
#include "Shell/MainForm_ToolsSupport.h"
#include "Tools/DocumentIncludes.h"
#include "Tools/PythonRunner.h"
#include "Tools/TbGenerator.h"
#include "Tools/VerilogParser.h"
#include "Tools/XdcGenerator.h"
#include "Tools/XdcTemplateGenerator.h"

#include <QRegularExpression>

using namespace ToolSupport;

namespace {

// F9 takes a path with a Verilog extension, or text with a port keyword, as a module.
bool IsVerilogSource(const QString& path, const QString& text) {
    // Compiled once and kept for later calls. The word boundaries make it match whole words in any
    // letter case: "INPUT clk" matches, "input_clk" does not, because an underscore counts as part
    // of a word.
    static const QRegularExpression keyword(QStringLiteral("\\b(module|input|output|inout)\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    // The extension alone decides when it fits, so the text is searched only for other or missing
    // paths, such as an untitled tab.
    return HasVerilogExtension(path) || keyword.match(text).hasMatch();
}

// The files that a document's `include directives name: beside it, and in the include folders
// and files of the design panel's set that holds it.
VerilogParser::IncludeSource IncludesOf(const DesignSourcesPanel* panel, const std::optional<QString>& file) {
    // Stays null without a panel, without a file path, or when no group holds the file. The lookup
    // below then gets empty folder and file lists instead of failing.
    const FileSetGroup* g = panel && file && !file->isEmpty() ? panel->FindGroupForFile(*file) : nullptr;
    return DocumentIncludes::For(file, g ? g->Set.IncludeDirs : QStringList(), g ? g->Set.Files : QStringList());
}

// The module whose ports a pasted pin table names: the other pane's active Verilog document, else
// the design panel's top module (its file from the header on); none when neither is at hand.
std::optional<QString> PinTableModule(MainForm& w) {
    // The active pane is passed over because it holds the pin table itself. Of the panes left, the
    // left one is tried first.
    const TabManager* active = w.ActiveTabMgr();
    for (TabManager* tabs : {w.LeftTabs(), w.RightTabs()}) {
        if (!tabs || tabs == active || !HasVerilogExtension(tabs->ActiveFile())) continue;
        const QString text = tabs->ActiveText();
        // A blank document does not end the search; the next pane and then the design panel still
        // get their turn.
        if (!text.trimmed().isEmpty()) return text;
    }
    const DesignSourcesPanel* panel = w.DesignSources();
    if (!panel) return std::nullopt;
    // The first group with a resolved top module whose file exists on disk wins; groups without
    // one are skipped.
    for (const FileSetGroup& group : panel->DisplayedGroups()) {
        const HierarchyNode* top = group.Result && !group.Result->Top.isEmpty() ? group.Result->Root() : nullptr;
        if (!top || top->File.isEmpty() || !QFileInfo(top->File).isFile()) continue;
        try {
            QStringList lines = ReadUtf8(top->File).split(u'\n');
            if (top->ModuleLine > 1) lines.remove(0, std::min<qsizetype>(top->ModuleLine - 1, lines.size()));
            return lines.join(u'\n');
        } catch (const std::exception&) {
            // An unreadable top file ends the search; later groups are not tried in its place.
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// Shows a generator's failure: the parser's own after "// 错误: ", any other after "// Error: ".
template <typename F>
void WithGeneratorFailures(MainForm& w, F&& body) {
    try {
        // Only what the body does before it returns is covered. Work it hands to another thread,
        // like the Python run in GenInst, reports its own outcome.
        body();
    } catch (const VerilogParser::HdlError& e) {
        w.SetErrorOutput(e.Message(), QStringLiteral("// 错误: "));
    } catch (const std::exception& e) {
        w.SetErrorOutput(QString::fromUtf8(e.what()), QStringLiteral("// Error: "));
    }
}

}  // namespace

// Verilog text becomes an instantiation template at once, while a Python source is run on a worker
// and its report shown later.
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
        // Read inside the guarded body, so that a failed read ends up in the output pane like a
        // generator error.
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
        // Only a document without a file needs a copy on disk for the interpreter to run.
        if (!file) temp = ScreenCopy(std::nullopt, false, "MyTarvik_py_", ".py", text);
        const QString script = file ? *file : temp->Path();
        SetTimedStatus(QStringLiteral("▶ Python 运行中..."));
        // The window may be destroyed while the script runs, so the closures hold a guarded
        // pointer, which becomes null then, instead of a bare this.
        QPointer<MainForm> self(this);
        (void)QtConcurrent::run([self, script, temp = std::move(temp)]() mutable {
            const QString report = PythonRunner::Run(script);
            // Widgets may be touched only on the GUI thread, so the report is queued to it. The
            // application object is the context, not the window, so the closure does not depend on
            // the window still existing.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, report, temp = std::move(temp)]() mutable {
                    if (MainForm* w = self.data()) {
                        w->SetOutput(report, 0);
                        // Success is read from the report's text: the prefix may stand anywhere in
                        // it.
                        if (report.contains(QString::fromUtf8(PythonRunner::kSuccessPrefix)))
                            w->SetTimedStatus(QStringLiteral("✅ Python 运行成功"), kSuccess);
                        else
                            w->SetTimedStatus(QStringLiteral("❌ Python 运行失败"), kFailure);
                    }
                    // The temporary file's owner travels from the worker closure into this one,
                    // which keeps the script in place for the whole run. It is released here
                    // whether or not the window is still there.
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
            // Comments are stripped first, so that the word "module" in a header comment is not
            // taken for the declaration.
            const QString m = VerilogParser::FindModuleInternal(VerilogParser::StripCommentsInternal(text));
            // A suffix only while a right-pane file already has the name.
            const auto taken = [this](const QString& name) {
                // Without a right pane the loop ends at once and the name counts as free.
                for (int i = 0; m_rightTabs && i < m_rightTabs->Count(); ++i) {
                    const TabInfo* tab = m_rightTabs->GetTabDataNoSave(i);
                    // Tabs without a file path are ignored; the others are compared by file name
                    // alone, whatever their folder or letter case.
                    if (tab && !tab->FilePath.isEmpty() &&
                        QFileInfo(tab->FilePath).fileName().compare(name, Qt::CaseInsensitive) == 0)
                        return true;
                }
                return false;
            };
            QString name = m + QStringLiteral("_tb.v");
            // For module "top" with top_tb.v already open, this tries top_tb_1.v, then top_tb_2.v,
            // until a name is free.
            for (int k = 1; taken(name); ++k) name = m + QStringLiteral("_tb_%1.v").arg(k);
            if (m_rightTabs) m_rightTabs->AddTab(QStringLiteral("🔬 ") + name, testbench, QString(), false);
        }
        SetTimedStatus(QStringLiteral("🔬 Testbench 已生成"), kSuccess);
    });
}

// Chooses by content: Verilog gives a constraint template of its ports, anything else is handled
// as a pin table.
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
    // Checked before the panel is opened, so a blank source changes nothing but the status line.
    if (text.trimmed().isEmpty()) {
        SetTimedStatus(QStringLiteral("⚠️ Source file is empty"), kWarning);
        return;
    }
    if (!IsVerilogSource(filePath, text)) {
        // The module may be absent here, so GenXdc has to accept an empty optional.
        if (QuickCommands()) QuickCommands()->GenXdc(PinTableModule(*this));
        return;
    }
    EnsureRightPanelOpen();
    try {
        // Read once, so that the template and the status line name the same vendor even if the
        // setting changes later.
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

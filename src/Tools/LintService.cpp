#include "Tools/LintService.h"

#include "Text/CondCompAnalyzer.h"
#include "Text/DocType.h"
#include "Hierarchy/DesignUnits.h"
#include "Hierarchy/FileSetReading.h"
#include "Hierarchy/SavedUnits.h"
#include "Base/CoreEngine.h"
#include "Base/FileKinds.h"
#include "Tools/LintRuleEngine.h"
#include "Tools/SignalUsageCounter.h"

#include <QDir>
#include <QFileInfo>

#include <exception>
#include <set>
#include <tuple>

namespace {

// Keeps the first finding of one id on one line about one name.
class FindingSink {
public:
    explicit FindingSink(LintResult& result) : m_result(result) {}
    // A finding repeats an earlier one of its rule and line unless it names another signal.
    void Add(LintResultItem item) {
        const qsizetype a = item.Message.indexOf(u'\'');
        const qsizetype b = a < 0 ? -1 : item.Message.indexOf(u'\'', a + 1);
        const Key key{item.Rule.value_or(QString()), item.Line, b < 0 ? QString() : item.Message.mid(a, b - a)};
        if (m_seen.contains(key)) return;
        m_seen.insert(key);
        if (item.Severity == QLatin1StringView("error")) m_result.Errors << std::move(item);
        else m_result.Warnings << std::move(item);
    }

private:
    LintResult& m_result;
    using Key = std::tuple<QString, int, QString>;
    std::set<Key> m_seen;
};

LintResultItem Programmatic(QString severity, QString message, QString rule, int line) {
    LintResultItem item;
    item.Severity = std::move(severity);
    item.Message = std::move(message);
    item.Source = QStringLiteral("programmatic");
    item.Rule = std::move(rule);
    item.Line = line;
    return item;
}

// The options of a compiler run on `path`, which holds `text`: with the files of the document's
// set that define the packages, interfaces and macros it uses compiled ahead of it. A copy of the
// text keeps the document's file name, in the folder of `options`.
IverilogOptions WithSetUnits(const QString& text, const QString& path, const IverilogOptions& options) {
    IverilogOptions run = options;
    if (options.SetFiles.isEmpty()) return run;
    const QString document = QDir::cleanPath(options.Folder.isEmpty()
                                                 ? QFileInfo(path).absoluteFilePath()
                                                 : QDir(options.Folder).absoluteFilePath(QFileInfo(path).fileName()));
    QStringList set;
    for (const QString& f : options.SetFiles) {
        if (FileKinds::Is(FileKind::VerilogText, f) && QDir::cleanPath(QFileInfo(f).absoluteFilePath()) != document)
            set << f;
    }
    // The document from its text on screen; the set's files as saved, scanned once per change.
    const DesignUnits::UnitsOf units = [&](const QString& f) -> std::shared_ptr<const DesignUnits::FileUnits> {
        if (f == document) return std::make_shared<const DesignUnits::FileUnits>(DesignUnits::Scan(text));
        return SavedUnits::Of(f);
    };
    run.Ahead = DesignUnits::ForPart(set, {document}, units);
    run.Ahead.removeAll(document);
    return run;
}

}  // namespace

LintService::LintService(std::unique_ptr<IverilogRunner> runner) : m_runner(std::move(runner)) {}

LintResult LintService::RunFullLint(const QString& text, const QString& path, const IverilogOptions& options) const {
    LintResult result;
    if (m_runner->IsAvailable()) m_runner->RunIverilog(path, result, {}, WithSetUnits(text, path, options));
    else result.IverilogMissing = true;
    RunProgrammaticCheck(text, result, path, options);
    return result;
}

std::pair<int, int> LintService::RunQuickLint(const QString& text, const QString& path, std::stop_token cancel,
                                              const IverilogOptions& options) const {
    LintResult result;
    if (m_runner->IsAvailable()) m_runner->RunIverilog(path, result, cancel, WithSetUnits(text, path, options));
    else result.IverilogMissing = true;
    if (cancel.stop_requested()) return {0, 0};
    RunProgrammaticCheck(text, result, path, options);
    return {int(result.Errors.size()), int(result.Warnings.size())};
}

void LintService::RunProgrammaticCheck(const QString& text, LintResult& result, const QString& path,
                                       const IverilogOptions& options) const {
    FindingSink sink(result);
    const bool systemVerilog = DocType::DetectByExtension(path) == QLatin1StringView("SystemVerilog");
    try {
        for (const LintIssueCpp& issue : CoreEngine::LintCheck(text)) {
            // A reg that an assign and an always block both drive stays a "multi-driver" error.
            if (systemVerilog && issue.Check == QLatin1StringView("reg-assign")) continue;
            sink.Add(Programmatic(issue.Severity, "[" + issue.Check + "] " + issue.Message, issue.Check,
                                  issue.Line + 1));
        }

        // Each module of the text has its own signals; the rules read the text with its macros
        // put in and its includes read in.
        QStringList dirs = options.IncludeDirs;
        if (!options.Folder.isEmpty()) dirs.prepend(options.Folder);
        IncludeReader includes(dirs, {});
        CondCompContext context;
        context.File = path.isEmpty() ? path : QFileInfo(path).absoluteFilePath();
        context.ReadInclude = [&includes](const QString& name, const QString& from) { return includes.Read(name, from); };
        SignalUsageCounter counter;
        const LintRuleEngine rules;
        counter.Analyze(text, context, [&](const ModuleUsage& module) {
            const QList<LintResultItem> ruleItems = m_ruleStep ? m_ruleStep(module.Signals, &module.Assignments)
                                                               : rules.CheckModule(module);
            for (const LintResultItem& item : ruleItems) sink.Add(item);
        });

        const CondCompResult cond = CondCompAnalyzer::AnalyzeViews(CondCompAnalyzer::LineViews(text));
        for (const auto& [name, line] : cond.Unclosed)
            sink.Add(Programmatic(QStringLiteral("warning"),
                                  "conditional directive `" + name + " unclosed (missing `endif)",
                                  QStringLiteral("unclosed-cond"), line + 1));
    } catch (const std::exception& e) {
        result.Error = result.ProgrammaticError = QString::fromUtf8(kCheckFailurePrefix) + QString::fromUtf8(e.what());
    }
}

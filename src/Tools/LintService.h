#pragma once

#include "Tools/IverilogRunner.h"
#include "Tools/LintResult.h"
#include "Tools/SignalUsage.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <stop_token>
#include <utility>

// The lint front end: owns the Icarus Verilog runner for the life of the process and joins the
// compiler, the engine lint, the usage rules and the open conditionals into one result. Every run
// builds its own result; runs may overlap on worker threads and share only the runner.
class LintService {
public:
    explicit LintService(std::unique_ptr<IverilogRunner> runner);

    IverilogRunner& Runner() { return *m_runner; }
    const IverilogRunner& Runner() const { return *m_runner; }

    // The full lint of `text`; the compiler reads `path` (the saved file or a copy of the text) with
    // `options` (the folder of the document a copy stands for, the include folders and defines of
    // the document's file set).
    LintResult RunFullLint(const QString& text, const QString& path, const IverilogOptions& options = {}) const;
    // (errors, warnings) of the same lint; (0, 0) when `cancel` was asked to stop by the time the
    // compiler ended.
    std::pair<int, int> RunQuickLint(const QString& text, const QString& path, std::stop_token cancel = {},
                                     const IverilogOptions& options = {}) const;
    // Adds the engine, rule and conditional findings of `text`; a failure ends the steps and is
    // recorded in `Error`, the findings added before it stay. `path` names the document (or its
    // copy, which keeps its file name): in a SystemVerilog one (.sv, .svh) a reg is a variable that
    // one continuous assignment may drive, so the engine's "reg-assign" findings are dropped. The
    // usage rules read the files the text includes, found beside `path`, in the folder of
    // `options` and in its include folders.
    void RunProgrammaticCheck(const QString& text, LintResult& result, const QString& path = {},
                              const IverilogOptions& options = {}) const;

    static constexpr const char* kCheckFailurePrefix = "程序化检查异常: ";

    // The rule step; tests may put another in its place. Empty: the rule engine.
    using RuleStep = std::function<QList<LintResultItem>(const SignalUsageTable&, const QList<AlwaysAssignment>*)>;
    void SetRuleStep(RuleStep step) { m_ruleStep = std::move(step); }

private:
    std::unique_ptr<IverilogRunner> m_runner;
    RuleStep m_ruleStep;
};

#pragma once

#include "Tools/LintRuleBase.h"

#include <memory>
#include <vector>

// The editor's own lint over the signal usage table: the rules of LintRuleRows(), in its order.
class LintRuleEngine {
public:
    LintRuleEngine();

    // Findings grouped by rule; within a rule its assignment findings first, then its name findings
    // in the table's order. `records` may be none. A module of ports only (a bare header or a stub)
    // skips "unused-port" and "undriv-output".
    QList<LintResultItem> CheckAll(const SignalUsageTable& signals, const QList<AlwaysAssignment>* records) const;
    // CheckAll over one module; a header's declarations are its includer's, never unused here.
    QList<LintResultItem> CheckModule(const ModuleUsage& module) const;
    // CheckModule over each module in turn: the findings of one module, then of the next.
    QList<LintResultItem> CheckModules(const std::vector<ModuleUsage>& modules) const;

    // Every entry is a port, and none is written, read or connected (true for an empty table).
    static bool PortOnly(const SignalUsageTable& signals);

private:
    std::vector<std::unique_ptr<LintRuleBase>> m_rules;
};

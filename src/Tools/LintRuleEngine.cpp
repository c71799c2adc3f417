/*
 * Runs the usage rules over a module's signal table and its always-block assignments and joins
 * their findings. The rules are made once, in table order, and that order is the order of the
 * findings.
 */
#include "Tools/LintRuleEngine.h"

#include "Tools/LintRuleTable.h"
#include "Tools/LintRules.h"

#include <algorithm>

LintRuleEngine::LintRuleEngine() {
    // Rows without a factory only give a colour and make no rule.
    for (const LintRuleRow& row : LintRuleRows())
        if (row.Make) m_rules.push_back(row.Make());
}

bool LintRuleEngine::PortOnly(const SignalUsageTable& signals) {
    return std::all_of(signals.begin(), signals.end(), [](const SignalUsage& u) {
        return u.Port >= 1 && u.Lhs == 0 && u.Rhs == 0 && u.Inst == 0;
    });
}

QList<LintResultItem> LintRuleEngine::CheckAll(const SignalUsageTable& signals,
                                               const QList<AlwaysAssignment>* records) const {
    const bool portOnly = PortOnly(signals);
    QList<LintResultItem> items;
    for (const auto& rule : m_rules) {
        const QString id = rule->RuleName();
        // With nothing but ports, these two rules would have only unused and undriven ports to
        // look at, so they are passed over entirely, assignment check included.
        if (portOnly && (id == QLatin1StringView("unused-port") || id == QLatin1StringView("undriv-output")))
            continue;
        if (records) items << rule->CheckGlobal(*records);
        for (const SignalUsage& u : signals) items << rule->Check(u.Name, u);
    }
    return items;
}

QList<LintResultItem> LintRuleEngine::CheckModule(const ModuleUsage& module) const {
    QList<LintResultItem> items = CheckAll(module.Signals, &module.Assignments);
    // Filtered by rule id afterwards, so the other rules still apply to a header. A finding
    // without a rule id is kept.
    if (module.Header)
        items.removeIf([](const LintResultItem& i) { return i.Rule == QLatin1StringView("unused-signal"); });
    return items;
}

QList<LintResultItem> LintRuleEngine::CheckModules(const std::vector<ModuleUsage>& modules) const {
    QList<LintResultItem> items;
    for (const ModuleUsage& m : modules) items << CheckModule(m);
    return items;
}

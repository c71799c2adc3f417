#pragma once

#include "Tools/LintResult.h"
#include "Tools/SignalUsage.h"

#include <QList>
#include <QString>

// One usage rule of the rule engine.
class LintRuleBase {
public:
    virtual ~LintRuleBase() = default;

    virtual QString RuleName() const = 0;
    virtual QString Severity() const = 0;
    // Findings for one name of the usage table.
    virtual QList<LintResultItem> Check(const QString& name, const SignalUsage& usage) const = 0;
    // Findings over the always-block assignments.
    virtual QList<LintResultItem> CheckGlobal(const QList<AlwaysAssignment>& records) const;

protected:
    // A "programmatic" finding of this rule: "[id] message" at the 1-based line.
    LintResultItem CreateItem(int line, const QString& message) const;
};

/*
 * Declares the programmatic lint rules in three layers. FixedLintRule supplies id and severity
 * from a table row; SignalLintRule and AssignmentLintRule each implement one kind of input and
 * reduce a rule to a single Finding override; the final classes below them supply that override.
 * Every final class finds its own row through the address of its factory function, so a new rule
 * needs a class here, a Finding and a row that names the same MakeLintRule instance.
 */
#pragma once

#include "Tools/LintRuleBase.h"
#include "Tools/LintRuleTable.h"

// A rule with the id and severity of its row.
class FixedLintRule : public LintRuleBase {
public:
    // Converts the row's Latin-1 texts once, so RuleName and Severity only hand out shared copies
    // of the strings.
    explicit FixedLintRule(const LintRuleRow& row)
        : m_id(QString::fromLatin1(row.Id)), m_severity(QString::fromLatin1(row.Severity)) {}
    QString RuleName() const override { return m_id; }
    QString Severity() const override { return m_severity; }

private:
    QString m_id;
    QString m_severity;
};

// A rule over the usage table only.
class SignalLintRule : public FixedLintRule {
public:
    using FixedLintRule::FixedLintRule;
    QList<LintResultItem> Check(const QString& name, const SignalUsage& usage) const override;

protected:
    // The message for a name that breaks the rule, or none.
    virtual std::optional<QString> Finding(const QString& name, const SignalUsage& usage) const = 0;
};

// A rule over the always-block assignments only.
class AssignmentLintRule : public FixedLintRule {
public:
    using FixedLintRule::FixedLintRule;
    // Per-signal calls yield nothing, so an engine can pass every rule through both entry points
    // without asking its kind.
    QList<LintResultItem> Check(const QString&, const SignalUsage&) const override { return {}; }
    QList<LintResultItem> CheckGlobal(const QList<AlwaysAssignment>& records) const override;

protected:
    // Returns the message without the bracketed id, which CreateItem puts in front; none means the
    // record keeps the rule.
    virtual std::optional<QString> Finding(const AlwaysAssignment& record) const = 0;
};

class CheckDuplicateDefinition final : public SignalLintRule {
public:
    // The row is looked up by function address, not by name, so the template argument has to be
    // this very class; another class here would give the rule a wrong id and severity.
    CheckDuplicateDefinition() : SignalLintRule(LintRuleRowOf(&MakeLintRule<CheckDuplicateDefinition>)) {}
protected:
    std::optional<QString> Finding(const QString& name, const SignalUsage& u) const override;
};

class CheckUnusedSignal final : public SignalLintRule {
public:
    CheckUnusedSignal() : SignalLintRule(LintRuleRowOf(&MakeLintRule<CheckUnusedSignal>)) {}
protected:
    std::optional<QString> Finding(const QString& name, const SignalUsage& u) const override;
};

class CheckUnusedInputPort final : public SignalLintRule {
public:
    CheckUnusedInputPort() : SignalLintRule(LintRuleRowOf(&MakeLintRule<CheckUnusedInputPort>)) {}
protected:
    std::optional<QString> Finding(const QString& name, const SignalUsage& u) const override;
};

class CheckOrphanSignal final : public SignalLintRule {
public:
    CheckOrphanSignal() : SignalLintRule(LintRuleRowOf(&MakeLintRule<CheckOrphanSignal>)) {}
protected:
    std::optional<QString> Finding(const QString& name, const SignalUsage& u) const override;
};

class CheckWriteOnly final : public SignalLintRule {
public:
    CheckWriteOnly() : SignalLintRule(LintRuleRowOf(&MakeLintRule<CheckWriteOnly>)) {}
protected:
    std::optional<QString> Finding(const QString& name, const SignalUsage& u) const override;
};

class CheckUndriven final : public SignalLintRule {
public:
    CheckUndriven() : SignalLintRule(LintRuleRowOf(&MakeLintRule<CheckUndriven>)) {}
protected:
    std::optional<QString> Finding(const QString& name, const SignalUsage& u) const override;
};

// A net tied to a single instance pin joins that pin to nothing else in the module.
class CheckInstSignalOnlyOnce final : public SignalLintRule {
public:
    CheckInstSignalOnlyOnce() : SignalLintRule(LintRuleRowOf(&MakeLintRule<CheckInstSignalOnlyOnce>)) {}
protected:
    std::optional<QString> Finding(const QString& name, const SignalUsage& u) const override;
};

class CheckOutputUndriven final : public SignalLintRule {
public:
    CheckOutputUndriven() : SignalLintRule(LintRuleRowOf(&MakeLintRule<CheckOutputUndriven>)) {}
protected:
    std::optional<QString> Finding(const QString& name, const SignalUsage& u) const override;
};

// The parent already drives an input, so an assignment inside the module would be a second driver.
class CheckInputDriven final : public SignalLintRule {
public:
    CheckInputDriven() : SignalLintRule(LintRuleRowOf(&MakeLintRule<CheckInputDriven>)) {}
protected:
    std::optional<QString> Finding(const QString& name, const SignalUsage& u) const override;
};

// A blocking write in a clocked block takes effect at once, so another block on the same edge may
// read the old or the new value, depending on simulation order.
class CheckSvBlockingAssign final : public AssignmentLintRule {
public:
    CheckSvBlockingAssign() : AssignmentLintRule(LintRuleRowOf(&MakeLintRule<CheckSvBlockingAssign>)) {}
protected:
    std::optional<QString> Finding(const AlwaysAssignment& record) const override;
};

// A non-blocking write in combinational code lands after the block's statements have run, so later
// statements still read the old value.
class CheckSvNonblockingAssign final : public AssignmentLintRule {
public:
    CheckSvNonblockingAssign() : AssignmentLintRule(LintRuleRowOf(&MakeLintRule<CheckSvNonblockingAssign>)) {}
protected:
    std::optional<QString> Finding(const AlwaysAssignment& record) const override;
};

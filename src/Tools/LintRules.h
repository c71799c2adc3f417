#pragma once

#include "Tools/LintRuleBase.h"

// A rule with a fixed id and severity.
class FixedLintRule : public LintRuleBase {
public:
    FixedLintRule(const char* id, const char* severity)
        : m_id(QString::fromLatin1(id)), m_severity(QString::fromLatin1(severity)) {}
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
    QList<LintResultItem> Check(const QString&, const SignalUsage&) const override { return {}; }
    QList<LintResultItem> CheckGlobal(const QList<AlwaysAssignment>& records) const override;

protected:
    virtual std::optional<QString> Finding(const AlwaysAssignment& record) const = 0;
};

class CheckDuplicateDefinition final : public SignalLintRule {
public:
    CheckDuplicateDefinition() : SignalLintRule("dupli-define", "warning") {}
protected:
    std::optional<QString> Finding(const QString& name, const SignalUsage& u) const override;
};

class CheckUnusedSignal final : public SignalLintRule {
public:
    CheckUnusedSignal() : SignalLintRule("unused-signal", "warning") {}
protected:
    std::optional<QString> Finding(const QString& name, const SignalUsage& u) const override;
};

class CheckUnusedInputPort final : public SignalLintRule {
public:
    CheckUnusedInputPort() : SignalLintRule("unused-port", "warning") {}
protected:
    std::optional<QString> Finding(const QString& name, const SignalUsage& u) const override;
};

class CheckOrphanSignal final : public SignalLintRule {
public:
    CheckOrphanSignal() : SignalLintRule("orphan-signal", "error") {}
protected:
    std::optional<QString> Finding(const QString& name, const SignalUsage& u) const override;
};

class CheckWriteOnly final : public SignalLintRule {
public:
    CheckWriteOnly() : SignalLintRule("write-only", "warning") {}
protected:
    std::optional<QString> Finding(const QString& name, const SignalUsage& u) const override;
};

class CheckUndriven final : public SignalLintRule {
public:
    CheckUndriven() : SignalLintRule("undriven", "warning") {}
protected:
    std::optional<QString> Finding(const QString& name, const SignalUsage& u) const override;
};

class CheckInstSignalOnlyOnce final : public SignalLintRule {
public:
    CheckInstSignalOnlyOnce() : SignalLintRule("single-signal", "warning") {}
protected:
    std::optional<QString> Finding(const QString& name, const SignalUsage& u) const override;
};

class CheckOutputUndriven final : public SignalLintRule {
public:
    CheckOutputUndriven() : SignalLintRule("undriv-output", "warning") {}
protected:
    std::optional<QString> Finding(const QString& name, const SignalUsage& u) const override;
};

class CheckInputDriven final : public SignalLintRule {
public:
    CheckInputDriven() : SignalLintRule("input-driven", "error") {}
protected:
    std::optional<QString> Finding(const QString& name, const SignalUsage& u) const override;
};

class CheckSvBlockingAssign final : public AssignmentLintRule {
public:
    CheckSvBlockingAssign() : AssignmentLintRule("sv-blocking-assign", "warning") {}
protected:
    std::optional<QString> Finding(const AlwaysAssignment& record) const override;
};

class CheckSvNonblockingAssign final : public AssignmentLintRule {
public:
    CheckSvNonblockingAssign() : AssignmentLintRule("sv-nonblocking-assign", "warning") {}
protected:
    std::optional<QString> Finding(const AlwaysAssignment& record) const override;
};

#pragma once

#include <QStringView>

#include <memory>
#include <span>

class LintRuleBase;

// How the report colours a finding's "[id]".
enum class LintTag { Plain, Red, Warning, Blocking };

// One row a rule id of either lint engine. A usage rule of this program has its severity and its
// class; a check of the engine has neither (the engine gives the severity) and is listed for its
// colour only. A new usage rule is its class and its row.
struct LintRuleRow {
    const char* Id;
    const char* Severity;                   // null for a check of the engine
    LintTag Tag;
    std::unique_ptr<LintRuleBase> (*Make)();  // null for a check of the engine
};

std::span<const LintRuleRow> LintRuleRows();
// The colour of a rule id of either engine; Plain for an id without a row.
LintTag LintTagOf(QStringView id);

template <class Rule>
std::unique_ptr<LintRuleBase> MakeLintRule() {
    return std::make_unique<Rule>();
}
// The row whose class is `Rule`.
const LintRuleRow& LintRuleRowOf(std::unique_ptr<LintRuleBase> (*make)());

/*
 * Holds the one table that links a rule id to its severity, its colour and the function that makes
 * its rule. The engine walks the rows to create its rules, the report looks colours up by id, and
 * a rule finds its own row through its factory. Row order matters, since the engine runs the rules
 * in it.
 */
#include "Tools/LintRuleTable.h"

#include "Tools/LintRules.h"

#include <array>
#include <stdexcept>

namespace {
// The usage rules in the order the engine runs them, then the engine's checks that have a colour.
const std::array<LintRuleRow, 19> kRows = {{
    {"dupli-define", "warning", LintTag::Warning, &MakeLintRule<CheckDuplicateDefinition>},
    {"unused-signal", "warning", LintTag::Plain, &MakeLintRule<CheckUnusedSignal>},
    {"unused-port", "warning", LintTag::Plain, &MakeLintRule<CheckUnusedInputPort>},
    {"orphan-signal", "error", LintTag::Red, &MakeLintRule<CheckOrphanSignal>},
    {"write-only", "warning", LintTag::Plain, &MakeLintRule<CheckWriteOnly>},
    {"undriven", "warning", LintTag::Warning, &MakeLintRule<CheckUndriven>},
    {"single-signal", "warning", LintTag::Red, &MakeLintRule<CheckInstSignalOnlyOnce>},
    {"undriv-output", "warning", LintTag::Red, &MakeLintRule<CheckOutputUndriven>},
    {"input-driven", "error", LintTag::Red, &MakeLintRule<CheckInputDriven>},
    {"sv-blocking-assign", "warning", LintTag::Plain, &MakeLintRule<CheckSvBlockingAssign>},
    {"sv-nonblocking-assign", "warning", LintTag::Plain, &MakeLintRule<CheckSvNonblockingAssign>},
    {"latch", nullptr, LintTag::Red, nullptr},
    {"multi-driver", nullptr, LintTag::Red, nullptr},
    {"comb-loop", nullptr, LintTag::Red, nullptr},
    {"dupli-inst", nullptr, LintTag::Red, nullptr},
    {"reg-assign", nullptr, LintTag::Red, nullptr},
    {"wire-always", nullptr, LintTag::Red, nullptr},
    {"repeated-assig", nullptr, LintTag::Warning, nullptr},
    {"blocking-assign", nullptr, LintTag::Blocking, nullptr},
}};
}  // namespace

// The span views a constant array of static lifetime, so callers may keep it.
std::span<const LintRuleRow> LintRuleRows() { return kRows; }

LintTag LintTagOf(QStringView id) {
    // The id must match exactly, case included, and without the brackets it has in a message.
    for (const LintRuleRow& row : kRows)
        if (id == QLatin1StringView(row.Id)) return row.Tag;
    return LintTag::Plain;
}

// Identifies the row by the address of its factory, so pass `&MakeLintRule<Rule>` and never null,
// which would match the first row without a factory.
const LintRuleRow& LintRuleRowOf(std::unique_ptr<LintRuleBase> (*make)()) {
    for (const LintRuleRow& row : kRows)
        if (row.Make == make) return row;
    // Reached when a rule class was added without its row.
    throw std::logic_error("a lint rule without a row");
}

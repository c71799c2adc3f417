// What the checks share: the finding list, message pieces, the budget and the word tests.
#pragma once

#include "lint/LintModel.h"

#include <string>
#include <string_view>
#include <vector>

namespace orvane::lint::checks {

using Findings = std::vector<LintDiagnostic>;

// The name between single quotes, as messages show it.
std::string quoted(std::string_view name);
// 0-based lines shown 1-based, joined by ", ".
std::string line_list(const std::vector<int>& lines);

inline void charge(const LintModel& m, std::uint64_t units) { m.budget.charge(units); }

// Whole-word search of an identifier, spelled exactly. A word after '.' (blanks between allowed)
// is a member or the name inside another scope (u.full), never the name itself.
bool contains_word(std::string_view text, std::string_view word);
// The word at i follows a '.': a member or a name inside another scope.
bool after_dot(std::string_view text, std::size_t i);

// The checks, each one family of findings.
void check_latch(const LintModel& m, Findings& out);
void check_blocking_assign(const LintModel& m, Findings& out);
void check_multi_driver(const LintModel& m, Findings& out);
void check_repeated_assign(const LintModel& m, Findings& out);
void check_width_mismatch(const LintModel& m, Findings& out);
void check_comb_loop(const LintModel& m, Findings& out);
void check_dupli_define(const LintModel& m, Findings& out);
void check_dupli_inst(const LintModel& m, Findings& out);
void check_used_before_declare(const LintModel& m, Findings& out);
void check_reg_assign(const LintModel& m, Findings& out);
void check_wire_always(const LintModel& m, Findings& out);

}  // namespace orvane::lint::checks

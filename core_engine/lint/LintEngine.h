// One lint call from text to JSON, with the check list as a parameter for tests.
#pragma once

#include "lint/LintModel.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::lint {

using LintCheck = std::function<void(const LintModel&, std::vector<LintDiagnostic>&)>;

// Width of a right-hand side: a leading sized literal or a lone name at least 2 bits wide; -1 unknown.
// A size beyond 32-bit range throws std::out_of_range naming the literal and the 0-based `line`
// (1-based in the message; no line when negative).
int rhs_bit_width(std::string_view rhs, const NameMap<int>& widths, int line = -1);

// The checks in their fixed order.
const std::vector<LintCheck>& standard_checks();
std::vector<LintDiagnostic> run_lint_checks(const LintModel& model);

// The whole call of lint_check with the given checks: never throws; the result is malloc'ed and
// null only when that allocation fails.
char* lint_run(const char* src, int src_len, const std::vector<LintCheck>& checks) noexcept;

}  // namespace orvane::lint

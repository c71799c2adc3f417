// One lint call from text to JSON, with the check list as a parameter for tests.
#pragma once

#include "lint/LintModel.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::lint {

using LintCheck = std::function<void(const LintModel&, std::vector<LintDiagnostic>&)>;

// The eleven checks in their fixed order.
const std::vector<LintCheck>& standard_checks();
std::vector<LintDiagnostic> run_lint_checks(const LintModel& model);

// The whole call of lint_check with the given checks: never throws; the result is malloc'ed and
// null only when that allocation fails.
char* lint_run(const char* src, int src_len, const std::vector<LintCheck>& checks) noexcept;

}  // namespace orvane::lint

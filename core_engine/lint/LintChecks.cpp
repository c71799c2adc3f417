// The checks that read the model, in their fixed order.
#include "lint/LintEngine.h"

namespace orvane::lint {

const std::vector<LintCheck>& standard_checks() {
    static const std::vector<LintCheck> checks;
    return checks;
}

std::vector<LintDiagnostic> run_lint_checks(const LintModel& model) {
    std::vector<LintDiagnostic> out;
    for (const LintCheck& check : standard_checks()) check(model, out);
    return out;
}

}  // namespace orvane::lint

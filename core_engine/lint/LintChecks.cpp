// The checks that read the model, in their fixed order: the engine's one list of them.
#include "lint/CheckSupport.h"
#include "lint/LintEngine.h"

namespace orvane::lint {

const std::vector<LintCheck>& standard_checks() {
    using namespace checks;
    static const std::vector<LintCheck> list = {
        check_latch,          check_multi_driver,        check_width_mismatch, check_blocking_assign,
        check_dupli_define,   check_repeated_assign,     check_used_before_declare,
        check_comb_loop,      check_dupli_inst,          check_reg_assign,     check_wire_always,
    };
    return list;
}

std::vector<LintDiagnostic> run_lint_checks(const LintModel& model) {
    std::vector<LintDiagnostic> out;
    for (const LintCheck& check : standard_checks()) check(model, out);
    return out;
}

}  // namespace orvane::lint

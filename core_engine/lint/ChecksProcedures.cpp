// Checks of one always block at a time: latches and the blocking style.
#include "lint/CheckSupport.h"

#include <string>

namespace orvane::lint::checks {

// Relies on the latch_risk already set in the model; a flagged block gives one finding, whose
// general text is used only when latch_detail is empty.
void check_latch(const LintModel& m, Findings& out) {
    for (const LintAlways& b : m.always_blocks) {
        if (!b.combinational || !b.latch_risk) continue;
        out.push_back({"warning", b.line, "latch",
                       b.latch_detail.empty() ? "potential latch in combinational always" : b.latch_detail});
    }
}

// Reports per block, not per assignment: three '=' in one sequential block give a single finding
// that says 3x.
void check_blocking_assign(const LintModel& m, Findings& out) {
    for (const LintAlways& b : m.always_blocks) {
        if (b.sequential && b.blocking_count > 0)
            out.push_back({"warning", b.line, "blocking-assign",
                           "sequential always uses '=' (" + std::to_string(b.blocking_count) + "x), suggest '<='"});
        // Not an else: a block with both flags set is tested for both styles.
        if (b.combinational && b.nonblocking_count > 0)
            out.push_back({"warning", b.line, "blocking-assign",
                           "combinational always uses '<=' (" + std::to_string(b.nonblocking_count) +
                               "x), suggest '='"});
    }
}

}  // namespace orvane::lint::checks

// lint_check: the lint's exported entry.
#include "format/orvane.h"
#include "lint/LintEngine.h"

extern "C" char* lint_check(const char* src, int src_len) {
    return orvane::lint::lint_run(src, src_len, orvane::lint::standard_checks());
}

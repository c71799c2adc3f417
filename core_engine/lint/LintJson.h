// The JSON text of a list of findings, written byte by byte.
#pragma once

#include "lint/LintModel.h"

#include <string>
#include <string_view>
#include <vector>

namespace orvane::lint {

// Backslash, quote, TAB, LF and CR get their two-byte escapes, other control bytes \u00XX;
// every other byte (UTF-8 included) is copied.
std::string json_escape(std::string_view text);
std::string findings_json(const std::vector<LintDiagnostic>& findings);

}  // namespace orvane::lint

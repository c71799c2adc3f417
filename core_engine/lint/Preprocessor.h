// Conditional compilation: which lines are compiled, and which conditionals stay open.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvane::lint {

struct CondFrame {
    int line = 0;
    std::string directive;  // "ifdef" or "ifndef"
    bool active = false;
    bool taken = false;
};

struct PreprocessResult {
    std::vector<bool> inactive;   // one flag per line
    std::vector<CondFrame> open;  // still open at the end, outermost first
};

PreprocessResult preprocess_conditionals(std::string_view text);
// Flagged lines become spaces except their CR and LF bytes; the length never changes.
std::string blank_inactive_lines(std::string_view text, const std::vector<bool>& inactive);

}  // namespace orvane::lint

// Shared helpers of the lint tests: the model of a text as lint_check builds it, and strict JSON.
#pragma once

#include "lint/LintEngine.h"
#include "lint/LintExtract.h"
#include "lint/Preprocessor.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace lint_test {

using orvane::lint::LintModel;

// The model lint_check would build; owns its texts.
inline std::unique_ptr<LintModel> model_of(std::string_view src) {
    auto model = std::make_unique<LintModel>();
    const auto pre = orvane::lint::preprocess_conditionals(src);
    orvane::lint::build_model(orvane::lint::clean_text(orvane::lint::blank_inactive_lines(src, pre.inactive)), *model);
    return model;
}

// Takes a malloc'ed lint result, frees it and returns its text.
inline std::string take(char* p) {
    if (!p) return "<null>";
    std::string s(p);
    std::free(p);
    return s;
}

// Fails the test unless the text is strict JSON; returns the parsed value.
inline nlohmann::json parse_strict(const std::string& s) {
    return nlohmann::json::parse(s, nullptr, /*allow_exceptions=*/true, /*ignore_comments=*/false);
}

inline bool is_valid_json_array(const std::string& s) {
    try {
        return parse_strict(s).is_array();
    } catch (...) {
        return false;
    }
}

inline std::string lint(std::string_view src, const std::vector<orvane::lint::LintCheck>& checks =
                                                   orvane::lint::standard_checks()) {
    return take(orvane::lint::lint_run(src.data(), static_cast<int>(src.size()), checks));
}

// "<severity> <message>" of each multi-driver finding of the text.
inline std::vector<std::string> drivers_of(const std::string& text) {
    std::vector<std::string> out;
    for (const auto& f : parse_strict(lint(text)))
        if (f["check"] == "multi-driver")
            out.push_back(f["severity"].get<std::string>() + " " + f["message"].get<std::string>());
    return out;
}

// An always_comb block's statements and whether the latch check warns about them.
struct LatchCase {
    const char* name;
    const char* body;
    bool latch;
};
inline void PrintTo(const LatchCase& c, std::ostream* os) { *os << c.name; }

// The latch warnings the lint gives for a text.
inline int latch_warnings(const std::string& text) {
    int latches = 0;
    for (const auto& f : parse_strict(lint(text))) latches += f["check"] == "latch";
    return latches;
}

}  // namespace lint_test

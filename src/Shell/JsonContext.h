#pragma once

#include "Shell/AppConfig.h"
#include "Base/JsonText.h"
#include "Base/LintIssueCpp.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

// The JSON reader and writer of the settings file, also the reader of the engine's lint result.
// Strict JSON: no comments, no trailing commas, at most 64 levels of nesting; key names match
// exactly. One instance per process.
class JsonContext {
public:
    static constexpr int kMaxDepth = JsonText::kMaxDepth;

    static const JsonContext& Default();

    // The record as one compact object in field order, ASCII only: every other character as
    // \uXXXX (upper-case hex, a surrogate pair beyond U+FFFF).
    std::string Serialize(const AppConfig& config) const;

    // The key-to-value map of a settings text. nullopt when the text is not JSON, nests too
    // deep, or its top level is not an object (a JSON null included).
    std::optional<nlohmann::ordered_json> ReadMap(const std::string& utf8) const;
    std::optional<nlohmann::ordered_json> ReadMap(const QString& text) const;

    // A JSON array of lint findings. nullopt when the text is not such an array or a known key
    // holds the wrong kind of value.
    std::optional<std::vector<LintIssueCpp>> ReadLintIssues(const std::string& utf8) const;

    // Appends `text` as a JSON string literal in the form Serialize uses.
    static void WriteString(std::string& out, const QString& text);

private:
    JsonContext() = default;
};

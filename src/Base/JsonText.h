#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

struct LintIssueCpp;

// Strict JSON for the program's files and the engine's results: no comments, no trailing
// commas, at most kMaxDepth levels of nesting; key names match exactly.
namespace JsonText {
inline constexpr int kMaxDepth = 64;

// nullopt when the text is not JSON or nests too deep.
std::optional<nlohmann::ordered_json> Parse(const std::string& utf8);
// Parse, also nullopt when the top level is not an object (a JSON null included).
std::optional<nlohmann::ordered_json> ReadObject(const std::string& utf8);
// A JSON array of lint findings. nullopt when the text is not such an array or a known key
// holds the wrong kind of value.
std::optional<std::vector<LintIssueCpp>> ReadLintIssues(const std::string& utf8);
// Appends `text` as a JSON string literal, ASCII only: every other character as \uXXXX
// (upper-case hex, a surrogate pair beyond U+FFFF).
void WriteString(std::string& out, const QString& text);
}  // namespace JsonText

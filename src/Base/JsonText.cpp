/*
 * Writes QStrings as ASCII-only JSON strings and reads JSON text back under a nesting limit. Parse
 * is the common entry for reading: it turns malformed or too deeply nested text into nullopt, and
 * ReadObject and ReadLintIssues then check the top-level type. Lint issues are accepted as a whole
 * or not at all.
 */
#include "Base/JsonText.h"

#include "Base/LintIssueCpp.h"

#include <limits>

namespace {
using Json = nlohmann::ordered_json;

// Thrown by the depth callback to abandon a parse midway; it is caught in Parse.
struct TooDeep {};

const char kHex[] = "0123456789ABCDEF";

void WriteUnit(std::string& out, char16_t u) {
    out += "\\u";
    out += kHex[(u >> 12) & 0xF];
    out += kHex[(u >> 8) & 0xF];
    out += kHex[(u >> 4) & 0xF];
    out += kHex[u & 0xF];
}

// A missing or null key gives nullopt and leaves bad alone; any other non-string sets it. The flag
// is never cleared here, so one flag can gather the outcome of several calls.
std::optional<QString> OptString(const Json& obj, const char* key, bool& bad) {
    const auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) return std::nullopt;
    if (!it->is_string()) {
        bad = true;
        return std::nullopt;
    }
    return QString::fromStdString(it->get_ref<const std::string&>());
}
}  // namespace

void JsonText::WriteString(std::string& out, const QString& text) {
    out += '"';
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        switch (c) {
        case '"': out += "\\\""; continue;
        case '\\': out += "\\\\"; continue;
        case '\b': out += "\\b"; continue;
        case '\f': out += "\\f"; continue;
        case '\n': out += "\\n"; continue;
        case '\r': out += "\\r"; continue;
        case '\t': out += "\\t"; continue;
        default: break;
        }
        if (c >= 0x20 && c < 0x80) {
            out += static_cast<char>(c);
        } else if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            WriteUnit(out, c);
            WriteUnit(out, text.at(++i).unicode());
        } else if (QChar::isSurrogate(c)) {
            // A lone surrogate would make the whole file unreadable on the next start.
            WriteUnit(out, 0xFFFD);
        } else {
            WriteUnit(out, c);
        }
    }
    out += '"';
}

std::optional<Json> JsonText::Parse(const std::string& utf8) {
    // The parser itself is iterative; the limit keeps what it builds within a sane depth.
    const Json::parser_callback_t limit = [](int depth, Json::parse_event_t event, Json&) {
        // The outermost container arrives with depth 0, so kMaxDepth nested levels pass and the
        // next one throws.
        if ((event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start) &&
            depth >= kMaxDepth)
            throw TooDeep{};
        return true;
    };
    try {
        return Json::parse(utf8, limit, /*allow_exceptions=*/true, /*ignore_comments=*/false);
    } catch (const TooDeep&) {
        return std::nullopt;
    } catch (const Json::exception&) {
        return std::nullopt;
    }
}

std::optional<Json> JsonText::ReadObject(const std::string& utf8) {
    auto doc = Parse(utf8);
    if (!doc || !doc->is_object()) return std::nullopt;
    return doc;
}

std::optional<std::vector<LintIssueCpp>> JsonText::ReadLintIssues(const std::string& utf8) {
    const auto doc = Parse(utf8);
    if (!doc || !doc->is_array()) return std::nullopt;
    std::vector<LintIssueCpp> issues;
    issues.reserve(doc->size());
    for (const Json& e : *doc) {
        if (!e.is_object()) return std::nullopt;
        LintIssueCpp issue;
        bool bad = false;
        if (auto s = OptString(e, "severity", bad)) issue.Severity = *s;
        if (auto s = OptString(e, "check", bad)) issue.Check = *s;
        if (auto s = OptString(e, "message", bad)) issue.Message = *s;
        if (const auto it = e.find("line"); it != e.end()) {
            // The parser stores non-negative integers as unsigned, and is_number_integer is true
            // for those too. The second branch therefore excludes them: 18446744073709551615 read
            // as int64 would turn into -1 and pass the range check. Fractions, null and
            // out-of-range values end up as bad, while an absent line keeps the field's default.
            if (it->is_number_unsigned() &&
                it->get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
                issue.Line = static_cast<int>(it->get<std::uint64_t>());
            else if (it->is_number_integer() && !it->is_number_unsigned() &&
                     it->get<std::int64_t>() >= std::numeric_limits<int>::min() &&
                     it->get<std::int64_t>() <= std::numeric_limits<int>::max())
                issue.Line = static_cast<int>(it->get<std::int64_t>());
            else
                bad = true;
        }
        if (bad) return std::nullopt;
        issues.push_back(std::move(issue));
    }
    return issues;
}

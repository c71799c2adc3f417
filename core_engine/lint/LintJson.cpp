/*
 * Builds the JSON text of the findings by appending to one string, field by field. The three text
 * fields of a finding go through the escaper that json_escape also offers by itself, without
 * surrounding quotes. An empty list gives [].
 */
#include "lint/LintJson.h"

namespace orvane::lint {

namespace {

void append_escaped(std::string& out, std::string_view text) {
    static const char kHex[] = "0123456789abcdef";
    for (const char ch : text) {
        // Unsigned, so that UTF-8 bytes from 0x80 up do not compare as below 0x20.
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '"': out += "\\\""; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            default:
                if (c < 0x20) {
                    out += "\\u00";
                    out.push_back(kHex[c >> 4]);
                    out.push_back(kHex[c & 15]);
                } else {
                    out.push_back(ch);
                }
        }
    }
}

}  // namespace

std::string json_escape(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 8);
    append_escaped(out, text);
    return out;
}

std::string findings_json(const std::vector<LintDiagnostic>& findings) {
    std::size_t size = 2;
    // The fixed text of a finding takes 48 bytes with its comma and the line number at most 11, so
    // 64 covers both; escapes can still make the string grow.
    for (const LintDiagnostic& d : findings) size += 64 + d.severity.size() + d.check.size() + d.message.size();
    std::string out;
    out.reserve(size);
    out.push_back('[');
    for (std::size_t i = 0; i < findings.size(); ++i) {
        const LintDiagnostic& d = findings[i];
        if (i) out.push_back(',');
        out += "{\"severity\":\"";
        append_escaped(out, d.severity);
        out += "\",\"line\":";
        out += std::to_string(d.line);
        out += ",\"check\":\"";
        append_escaped(out, d.check);
        out += "\",\"message\":\"";
        append_escaped(out, d.message);
        out += "\"}";
    }
    out.push_back(']');
    return out;
}

}  // namespace orvane::lint

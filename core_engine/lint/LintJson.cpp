#include "lint/LintJson.h"

namespace orvane::lint {

std::string json_escape(std::string_view text) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size() + 8);
    for (const char ch : text) {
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
    return out;
}

std::string findings_json(const std::vector<LintDiagnostic>& findings) {
    std::string out = "[";
    for (std::size_t i = 0; i < findings.size(); ++i) {
        const LintDiagnostic& d = findings[i];
        if (i) out.push_back(',');
        out += "{\"severity\":\"";
        out += json_escape(d.severity);
        out += "\",\"line\":";
        out += std::to_string(d.line);
        out += ",\"check\":\"";
        out += json_escape(d.check);
        out += "\",\"message\":\"";
        out += json_escape(d.message);
        out += "\"}";
    }
    out.push_back(']');
    return out;
}

}  // namespace orvane::lint

/*
 * Writes the settings record as one JSON object by appending straight to a string, and leaves
 * parsing to JsonText. Serialize opens the brace, then alternates Key, which adds the comma and
 * the name, with one appended value, so a Key call without exactly one value after it breaks the
 * object. The QString form of ReadMap converts to UTF-8 and joins the byte form. The methods work
 * only on their arguments, so the shared instance carries no state between calls.
 */
#include "Shell/JsonContext.h"

#include "Base/JsonText.h"

namespace {
void WriteBool(std::string& out, bool b) { out += b ? "true" : "false"; }

// An unset value becomes null, which stays distinct from a set but empty string, written as "".
void WriteOptString(std::string& out, const std::optional<QString>& s) {
    if (s) JsonText::WriteString(out, *s);
    else out += "null";
}

// The length tells whether a comma is due: with only the opening brace in `out` there is none,
// from the second key on there is. The name is copied unescaped, so it must hold no quote,
// backslash or control character.
void Key(std::string& out, const char* key) {
    if (out.size() > 1) out += ',';
    out += '"';
    out += key;
    out += "\":";
}
}  // namespace

const JsonContext& JsonContext::Default() {
    static const JsonContext instance;
    return instance;
}

void JsonContext::WriteString(std::string& out, const QString& text) { JsonText::WriteString(out, text); }

std::string JsonContext::Serialize(const AppConfig& c) const {
    std::string out = "{";
    Key(out, "template_path");
    WriteString(out, c.template_path);
    Key(out, "template_path_right");
    WriteOptString(out, c.template_path_right);
    Key(out, "font_name");
    WriteString(out, c.font_name);
    Key(out, "font_size");
    out += std::to_string(c.font_size);
    Key(out, "comment_italic");
    WriteBool(out, c.comment_italic);
    Key(out, "comment_font");
    WriteString(out, c.comment_font);
    Key(out, "xdc_vendor");
    WriteString(out, c.xdc_vendor);
    Key(out, "fpga_device");
    WriteOptString(out, c.fpga_device);
    Key(out, "iverilog_path");
    WriteString(out, c.iverilog_path);
    Key(out, "python_path");
    WriteString(out, c.python_path);
    Key(out, "flake8_path");
    WriteString(out, c.flake8_path);
    Key(out, "implicit_net_check");
    WriteBool(out, c.implicit_net_check);
    Key(out, "scroll_lines");
    out += std::to_string(c.scroll_lines);
    Key(out, "recent_files");
    out += '[';
    for (qsizetype i = 0; i < c.recent_files.size(); ++i) {
        if (i) out += ',';
        WriteString(out, c.recent_files.at(i));
    }
    out += "]}";
    return out;
}

std::optional<nlohmann::ordered_json> JsonContext::ReadMap(const std::string& utf8) const {
    return JsonText::ReadObject(utf8);
}

std::optional<nlohmann::ordered_json> JsonContext::ReadMap(const QString& text) const { return ReadMap(text.toStdString()); }

std::optional<std::vector<LintIssueCpp>> JsonContext::ReadLintIssues(const std::string& utf8) const {
    return JsonText::ReadLintIssues(utf8);
}

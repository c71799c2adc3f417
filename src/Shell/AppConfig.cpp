/*
 * Turns the parsed settings file into typed optional fields and translates vendors between number
 * and text. FromMap reads each key through small helpers that give nullopt when the key is missing
 * or holds another JSON kind. One unusable entry therefore leaves only its own field unset, and
 * the others still load.
 */
#include "Shell/AppConfig.h"

#include "Platform/AppPaths.h"
#include "Tools/XdcVendors.h"

#include <QDir>

#include <algorithm>
#include <array>
#include <limits>

namespace {
using Json = nlohmann::ordered_json;

// The pointer leads into `map` and is valid only while that lives unchanged. A key holding JSON
// null is found, and then fails the callers' kind tests.
const Json* Find(const Json& map, const char* key) {
    const auto it = map.find(key);
    return it == map.end() ? nullptr : &*it;
}

std::optional<QString> String(const Json& map, const char* key) {
    const Json* v = Find(map, key);
    if (!v || !v->is_string()) return std::nullopt;
    return QString::fromStdString(v->get_ref<const std::string&>());
}

std::optional<bool> Bool(const Json& map, const char* key) {
    const Json* v = Find(map, key);
    if (!v || !v->is_boolean()) return std::nullopt;
    return v->get<bool>();
}

// Only integer spellings count: 3.0 and 1e0 are not 32-bit integers.
std::optional<int> Int32(const Json& map, const char* key) {
    const Json* v = Find(map, key);
    if (!v) return std::nullopt;
    // Tested first because is_number_integer is true for unsigned values too: 18446744073709551615
    // read as a signed 64-bit number would become -1 and pass the range check.
    if (v->is_number_unsigned()) {
        const auto u = v->get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return std::nullopt;
        return static_cast<int>(u);
    }
    if (v->is_number_integer()) {
        const auto i = v->get<std::int64_t>();
        if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) return std::nullopt;
        return static_cast<int>(i);
    }
    return std::nullopt;
}
}  // namespace

QString AppConfig::FilePath() { return QDir(AppPaths::KorrinDir()).filePath(QStringLiteral("config.json")); }

QString AppConfig::VendorText(int vendor) { return XdcVendorName(static_cast<XdcVendor>(vendor)); }

// Names are compared first. A number is not checked against the vendor list, so "9" gives 9.
std::optional<int> AppConfig::ParseVendor(const QString& text) {
    for (const XdcVendorInfo& v : XdcVendors())
        if (text == QLatin1String(v.Name)) return static_cast<int>(v.Id);
    bool ok = false;
    const int n = text.toInt(&ok, 10);
    if (ok) return n;
    return std::nullopt;
}

AppConfigLoad AppConfigLoad::FromMap(const Json& map) {
    AppConfigLoad r;
    if (!map.is_object()) return r;
    r.template_path = String(map, "template_path");
    r.template_path_right = String(map, "template_path_right");
    r.font_name = String(map, "font_name");
    r.font_size = Int32(map, "font_size");
    r.comment_italic = Bool(map, "comment_italic");
    r.comment_font = String(map, "comment_font");
    // A name, its number as text, or the number itself.
    if (const auto vendor = String(map, "xdc_vendor"))
        r.xdc_vendor = AppConfig::ParseVendor(*vendor);
    else
        r.xdc_vendor = Int32(map, "xdc_vendor");
    r.fpga_device = String(map, "fpga_device");
    r.iverilog_path = String(map, "iverilog_path");
    r.python_path = String(map, "python_path");
    r.flake8_path = String(map, "flake8_path");
    r.implicit_net_check = Bool(map, "implicit_net_check");
    // 0 becomes 1 and 500 becomes 100, while a number beyond 32 bits leaves the field unset.
    if (const auto lines = Int32(map, "scroll_lines")) r.scroll_lines = std::clamp(*lines, 1, 100);
    // Entries that are not strings are skipped: ["a", 5, "b"] gives two paths. An empty array sets
    // an empty list, which differs from a missing key.
    if (const Json* files = Find(map, "recent_files"); files && files->is_array()) {
        QStringList list;
        for (const Json& e : *files)
            if (e.is_string()) list << QString::fromStdString(e.get_ref<const std::string&>());
        r.recent_files = list;
    }
    return r;
}

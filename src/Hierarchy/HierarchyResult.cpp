/*
 * Turns a build's request and its result into JSON through to_json overloads that nlohmann::json
 * finds by argument type, using ordered_json so that keys keep the order in which they are written
 * here.
 */
#include "Hierarchy/HierarchyResult.h"

#include <nlohmann/json.hpp>

void to_json(nlohmann::ordered_json& j, const HierarchyResult& result) {
    j = nlohmann::ordered_json::object();
    // ordered_json keeps an object's members in a vector, so this reference holds only until the
    // next key is added; the array is filled first.
    auto& roots = j["roots"] = nlohmann::ordered_json::array();
    for (const auto& root : result.Roots) roots.push_back(*root);
    // The first root is written out a second time in full; without roots the value is null.
    j["root"] = result.Root() ? nlohmann::ordered_json(*result.Root()) : nlohmann::ordered_json();
    j["top"] = result.Top.isEmpty() ? nlohmann::ordered_json() : nlohmann::ordered_json(result.Top.toStdString());
    j["autoTop"] = result.AutoTop;
    auto& warnings = j["warnings"] = nlohmann::ordered_json::array();
    for (const QString& w : result.Warnings) warnings.push_back(w.toStdString());
}

void to_json(nlohmann::ordered_json& j, const HierarchyRequest& request) {
    j = nlohmann::ordered_json::object();
    j["top"] = request.Top.toStdString();
    auto& files = j["files"] = nlohmann::ordered_json::array();
    for (const SourceUnit& unit : request.Files) files.push_back(unit);
}

void to_json(nlohmann::ordered_json& j, const SourceUnit& unit) {
    j = nlohmann::ordered_json{{"path", unit.Path.toStdString()}, {"text", unit.Text.toStdString()}};
}

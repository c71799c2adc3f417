/*
 * Moves the interface preferences between the static fields and ui.json. Load fills the fields
 * once, and Save writes their current values back, so Load should come before the first Save or
 * defaults replace the stored choices.
 */
#include "Base/UiPrefs.h"

#include "Base/JsonText.h"
#include "Platform/AppPaths.h"
#include "Platform/AtomicWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdint>

namespace Theme {

QString UiPrefs::ConfigPath() { return AppPaths::TarvikDir() + QStringLiteral("/ui.json"); }

void UiPrefs::Load() {
    if (s_loaded) return;
    // Set before the file is opened, so a missing or malformed file is not tried again.
    s_loaded = true;
    QFile f(ConfigPath());
    if (!f.open(QIODevice::ReadOnly)) return;
    const auto json = JsonText::ReadObject(f.readAll().toStdString());
    if (!json) return;
    // Keys are judged one by one: a missing, mistyped or out-of-range value leaves only its own
    // field unchanged.
    if (const auto it = json->find("treeFontSize"); it != json->end() && it->is_number_integer()) {
        const auto size = it->get<std::int64_t>();
        if (size >= 9 && size <= 12) TreeFontSize = int(size);
    }
    if (const auto it = json->find("treeShowInstance"); it != json->end() && it->is_boolean())
        TreeShowInstance = it->get<bool>();
    if (const auto it = json->find("showRightLineNumbers"); it != json->end() && it->is_boolean())
        ShowRightLineNumbers = it->get<bool>();
}

bool UiPrefs::Save() {
    nlohmann::ordered_json json;
    json["treeFontSize"] = TreeFontSize;
    json["treeShowInstance"] = TreeShowInstance;
    json["showRightLineNumbers"] = ShowRightLineNumbers;
    const std::string text = json.dump();
    const QString path = ConfigPath();
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
    // Write's result converts to true on failure, hence the negation.
    return !AtomicWrite::Write(path, {QByteArrayView(text.data(), qsizetype(text.size()))});
}

void UiPrefs::ResetForTests() {
    TreeFontSize = 11;
    TreeShowInstance = true;
    ShowRightLineNumbers = true;
    s_loaded = false;
}

}  // namespace Theme

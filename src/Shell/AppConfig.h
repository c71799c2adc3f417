#pragma once

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>

// The record written to config.json: a snapshot of the live settings, filled for each save.
// Fields are in the file's key order; the initial values are those of a first run.
struct AppConfig {
    QString template_path = QStringLiteral("");
    std::optional<QString> template_path_right;  // null: never set
    QString font_name = QStringLiteral("Courier New");
    int font_size = 14;
    bool comment_italic = false;
    QString comment_font = QStringLiteral("Courier New");
    QString xdc_vendor = QStringLiteral("Xilinx");
    std::optional<QString> fpga_device = QStringLiteral("xc7a100tfgg484");  // null: unset
    QString iverilog_path = QStringLiteral("");
    QString python_path = QStringLiteral("");
    QString flake8_path = QStringLiteral("");
    bool implicit_net_check = true;
    int scroll_lines = 3;
    QStringList recent_files;

    // The settings file: Korrin/config.json in the user's configuration folder.
    static QString FilePath();

    // Constraint vendors by their fixed numbers (Xilinx 0 ... Pango 4). A number without a
    // name is written as its decimal form.
    static QString VendorText(int vendor);
    // An exact-case vendor name or a decimal number; nullopt for anything else.
    static std::optional<int> ParseVendor(const QString& text);
};

// What config.json holds that the load table accepts: one field per key, set only when the key is
// present with the kind its rule takes (numbers already clamped, the vendor already parsed).
// Applying it in field order is applying the keys in the table's order.
struct AppConfigLoad {
    std::optional<QString> template_path;
    std::optional<QString> template_path_right;
    std::optional<QString> font_name;
    std::optional<int> font_size;
    std::optional<bool> comment_italic;
    std::optional<QString> comment_font;
    std::optional<int> xdc_vendor;
    std::optional<QString> fpga_device;
    std::optional<QString> iverilog_path;
    std::optional<QString> python_path;
    std::optional<QString> flake8_path;
    std::optional<bool> implicit_net_check;
    std::optional<int> scroll_lines;
    std::optional<QStringList> recent_files;

    // `map` is the settings file's top-level object; keys not in the table are ignored.
    static AppConfigLoad FromMap(const nlohmann::ordered_json& map);
};

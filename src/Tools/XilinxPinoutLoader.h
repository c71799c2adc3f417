#pragma once

#include "Tools/IPinoutLoader.h"

#include <QByteArray>

#include <nlohmann/json.hpp>

#include <functional>
#include <mutex>

// Pin data of Xilinx devices from the embedded resource and, optionally, a folder of per-device
// <device>.json files beside the program. Loaded pin maps are cached per key for the process.
class XilinxPinoutLoader : public IPinoutLoader {
public:
    static inline const QString kEmbeddedRoot = QStringLiteral("embedded:");

    // The one instance the factory hands out.
    static XilinxPinoutLoader& Shared();

    // Where the embedded text comes from (the program's resource when empty). Drops the held
    // text and the cache.
    void SetEmbeddedSource(std::function<QByteArray()> source);

    QString ResolvePinoutRoot() override;
    // Sorted ignoring case, duplicates (ignoring case) removed.
    QStringList ListDevices(const QString& root) override;
    // The device of a part as Vivado writes it: the speed and temperature grade dropped
    // (xc7a100tfgg484-2L and xc7z020clg400-1I give xc7a100tfgg484 and xc7z020clg400).
    static QString DeviceOfPart(const QString& part);
    // The device names a part may stand for, most likely first: without its grades, then without a
    // dash or a temperature letter between device and package (xc7a35ticsg324-1L: xc7a35tcsg324).
    // An ordering code stands for its device and package (XC7K325T-2FFG900C: XC7K325TFFG900).
    static QStringList DevicesOfPart(const QString& part);
    // A part's grade is no part of its pinout: the device's data is found without it. Embedded
    // data wins over a folder file; a name that could leave the folder gives none.
    std::optional<QString> FindCsv(const QString& device, const QString& root) override;
    PinMap Load(const QString& key) override;

    QByteArray GetEmbeddedJson();
    bool IsEmbeddedDevice(const QString& device);
    PinMap LoadEmbeddedDevice(const QString& device);
    static PinMap LoadJsonFile(const QString& path);
    // Rows of five texts: pin, pin name, bank, type code, no-connect mark.
    static PinMap ParsePinsArray(const nlohmann::json& pins);

private:
    nlohmann::json ParseEmbedded();

    std::mutex m_lock;
    std::function<QByteArray()> m_source;
    QByteArray m_text;  // empty until read
    QHash<QString, PinMap> m_cache;
};

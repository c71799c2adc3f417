#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

// One package pin of a device.
struct PinInfo {
    QString Pin;      // R11, AA13
    QString PinName;  // DONE_0, IO_L1P_T0_13, VCCO_13, GND, MGTPTXP2_216
    QString Bank;     // "13", "216", or "NA"
    QString IoType;   // "HR", "HP", "GTX", "GTP", "GTH", "CONFIG" or "NA"
    bool IsGround = false;
    bool IsPower = false;
    bool IsNoConnect = false;
    bool IsConfig = false;
    bool operator==(const PinInfo&) const = default;
};

// A device's pins keyed by the upper-cased pin, so that lookups ignore case.
using PinMap = QHash<QString, PinInfo>;

// Pin data of one vendor's devices. Every operation throws on failure.
class IPinoutLoader {
public:
    virtual ~IPinoutLoader() = default;
    // The pin-data folder, or "embedded:" when there is none.
    virtual QString ResolvePinoutRoot() = 0;
    virtual QStringList ListDevices(const QString& root) = 0;
    // The pin-data key of a device, or none.
    virtual std::optional<QString> FindCsv(const QString& device, const QString& root) = 0;
    virtual PinMap Load(const QString& key) = 0;
};

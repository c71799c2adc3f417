#pragma once

#include "Tools/XdcPort.h"

#include <QList>
#include <QString>

struct MatchedPort {
    QString Bit;
    QString PortName;
    QString Direction;
    std::optional<QString> PackagePin;
    std::optional<QString> IoStandard;
    int Line = 0;
};

struct MissingPort {
    QString Bit;
    QString PortName;
    QString Direction;
};

struct ExtraPort {
    QString Name;
    std::optional<QString> PackagePin;
    std::optional<QString> IoStandard;
    int Line = 0;
};

// A module's port bits against the ports a constraint text constrains.
struct VerilogXdcCheckResult {
    // Bits a bus may list as missing; MissingCount counts them all.
    static constexpr qsizetype kListedMissing = 1024;

    QList<MatchedPort> Matched;
    QList<MissingPort> Missing;  // the first kListedMissing missing bits
    QList<ExtraPort> Extra;
    int VerilogPortCount = 0;     // declared ports
    qint64 VerilogBitCount = 0;   // port bits after bus expansion
    qint64 MissingCount = 0;      // all missing bits
    int XdcPortCount = 0;         // constrained names
    bool HasIssues() const { return MissingCount > 0 || !Extra.isEmpty(); }
};

class VerilogXdcChecker {
public:
    // Names compare exactly: data[3] matches bit 3 of the bus data. A bus is checked against its
    // range by number, not bit by bit, so any width costs only what the constraints hold. Throws
    // the header parser's error when the text declares no port, and the range's overflow.
    static VerilogXdcCheckResult Check(const QString& verilogText, const QString& constraintText,
                                       const IPortExtractor& extractor);
};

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
    QList<MatchedPort> Matched;
    QList<MissingPort> Missing;
    QList<ExtraPort> Extra;
    int VerilogPortCount = 0;  // declared ports
    int VerilogBitCount = 0;   // port bits after bus expansion
    int XdcPortCount = 0;      // constrained names
    bool HasIssues() const { return !Missing.isEmpty() || !Extra.isEmpty(); }
};

class VerilogXdcChecker {
public:
    // Names compare exactly: data[3] matches bit 3 of the bus data. Throws the header parser's
    // error when the text declares no port, and the expansion's overflow.
    static VerilogXdcCheckResult Check(const QString& verilogText, const QString& constraintText,
                                       const IPortExtractor& extractor);
};

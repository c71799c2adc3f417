#pragma once

#include "Tools/VerilogXdcChecker.h"

#include <QColor>
#include <QString>

// The status line of the port check (F12) for one result; `label` names the constraint text.
struct PortCheckStatus {
    QString Text;
    QColor Colour;

    // A text in which no line has a constraint form the extractor knows (a UCF file, say) gets
    // its own message: listing every port as missing would blame the ports.
    static PortCheckStatus Of(const VerilogXdcCheckResult& r, const QString& label);
};

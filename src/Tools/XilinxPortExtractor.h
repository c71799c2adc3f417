#pragma once

#include "Tools/XdcPort.h"

// Ports, package pins and I/O standards of Xilinx constraint text, line by line; "#" ends a line.
class XilinxPortExtractor : public IPortExtractor {
public:
    QList<XdcPort> Extract(const QString& text) const override;
};

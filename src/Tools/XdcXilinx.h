#pragma once

#include "Tools/XdcGenerator.h"

// Xilinx pin constraints, one port per line ending in LF.
class XdcXilinx {
public:
    // Sorted by XdcGenerator::SortKey unless keepOrder.
    static QString Generate(QList<XdcGenerator::PortRow> rows, bool keepOrder,
                            XdcGenerator::NameForm names = XdcGenerator::NameForm::Constraint);
};

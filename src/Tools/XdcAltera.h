#pragma once

#include "Tools/XdcGenerator.h"

// Altera pin constraints: per port a location line, then an I/O-standard line, each ending in LF.
class XdcAltera {
public:
    // Sorted by XdcGenerator::SortKey unless keepOrder.
    static QString Generate(QList<XdcGenerator::PortRow> rows, bool keepOrder,
                            XdcGenerator::NameForm names = XdcGenerator::NameForm::Constraint);
    // The Altera name of an I/O standard (exact case); an unknown one is returned unchanged.
    static QString IoStandardName(const QString& standard);
};

#pragma once

#include "Tools/XdcGenerator.h"

// Anlogic pin constraints in padded columns, sorted by XdcGenerator::SortKey, one port per line ending in LF.
class XdcAnlogic {
public:
    static QString Generate(QList<XdcGenerator::PortRow> rows,
                            XdcGenerator::NameForm names = XdcGenerator::NameForm::Constraint);
};

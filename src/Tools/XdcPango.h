#pragma once

#include "Tools/XdcGenerator.h"

// Pango pin constraints in padded columns, sorted by XdcGenerator::SortKey, one port per line ending in LF.
class XdcPango {
public:
    static QString Generate(QList<XdcGenerator::PortRow> rows,
                            XdcGenerator::NameForm names = XdcGenerator::NameForm::Constraint);
};

#pragma once

#include "Tools/XdcGenerator.h"

// A constraint template with the placeholder pin "XXXX" for every port bit of a Verilog module.
class XdcTemplateGenerator {
public:
    // CR LF header lines, then the vendor's LF constraint lines, names as given. `portCount` gets
    // the number of declared ports. Throws the header parser's error and the expansion's overflow.
    static QString Generate(const QString& verilogText, XdcVendor vendor, int& portCount);
    // Xilinx and Altera in row order, the others sorted; "# [Error] Unknown vendor" otherwise.
    static QString GenerateByVendor(const QList<XdcGenerator::PortRow>& rows, XdcVendor vendor);
    // "x_p / x_n" (or "xP / xN") for each name ending in p or P whose partner exists, in order.
    static QStringList FindDiffPairs(const QStringList& names);
};

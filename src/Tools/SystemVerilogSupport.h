#pragma once

#include "Tools/SignalUsage.h"

#include <QString>
#include <QStringView>

// The SystemVerilog word sets of the signal usage scanner, compared ignoring ASCII case.
class SystemVerilogSupport {
public:
    // In the always keywords, the data types or the other SystemVerilog keywords.
    static bool IsSvKeyword(QStringView word);
    // always_ff, always_comb or always_latch.
    static bool IsSvAlwaysBlock(QStringView word);
    // The words of the three sets.
    static const AsciiFoldSet& Words();
};

#pragma once

#include "Tools/XdcVendor.h"

#include <QString>

#include <optional>

// Process-wide constraint-generation state: the current vendor and the current FPGA device.
class XdcGenerator {
public:
    // Xilinx until set; any integer is held as given.
    static XdcVendor CurrentVendor();
    static void SetCurrentVendor(XdcVendor vendor);

    // "xc7a100tfgg484" until set; empty when unset.
    static std::optional<QString> CurrentDevice();
    static void SetCurrentDevice(std::optional<QString> device);
};

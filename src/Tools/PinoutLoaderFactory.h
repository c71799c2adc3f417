#pragma once

#include "Tools/IPinoutLoader.h"
#include "Tools/XdcVendor.h"

// The pin data of a vendor's devices; only Xilinx has any.
class PinoutLoaderFactory {
public:
    // The shared loader; throws std::logic_error "pinout loader for vendor <v> not supported yet".
    static IPinoutLoader& Create(XdcVendor vendor);
};

#pragma once

#include "Tools/XdcPort.h"
#include "Tools/XdcVendor.h"

// The port reader of a vendor's constraint text; only Xilinx has one.
class PortExtractorFactory {
public:
    // The shared reader; throws std::logic_error "port extractor for vendor <v> not supported yet".
    static const IPortExtractor& Create(XdcVendor vendor);
};

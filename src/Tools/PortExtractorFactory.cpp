#include "Tools/PortExtractorFactory.h"

#include "Tools/XilinxPortExtractor.h"

#include <stdexcept>

const IPortExtractor& PortExtractorFactory::Create(XdcVendor vendor) {
    static const XilinxPortExtractor xilinx;
    if (vendor == XdcVendor::Xilinx) return xilinx;
    throw std::logic_error("port extractor for vendor " + XdcVendorName(vendor).toStdString() + " not supported yet");
}

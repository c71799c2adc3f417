#include "Tools/PortExtractorFactory.h"

#include "Tools/PinFileReader.h"

#include <stdexcept>

const IPortExtractor& PortExtractorFactory::Create(XdcVendor vendor) {
    // Xilinx text, and the pin files of other vendors opened beside a design.
    static const PinFileReader xilinx;
    if (vendor == XdcVendor::Xilinx) return xilinx;
    throw std::logic_error("port extractor for vendor " + XdcVendorName(vendor).toStdString() + " not supported yet");
}

/*
 * Hands out the shared Xilinx pinout loader by reference and throws std::logic_error for any other
 * vendor.
 */
#include "Tools/PinoutLoaderFactory.h"

#include "Tools/XilinxPinoutLoader.h"

#include <stdexcept>

IPinoutLoader& PinoutLoaderFactory::Create(XdcVendor vendor) {
    if (vendor == XdcVendor::Xilinx) return XilinxPinoutLoader::Shared();
    throw std::logic_error("pinout loader for vendor " + XdcVendorName(vendor).toStdString() + " not supported yet");
}

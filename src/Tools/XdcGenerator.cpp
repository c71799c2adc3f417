#include "Tools/XdcGenerator.h"

namespace {
XdcVendor g_vendor = XdcVendor::Xilinx;
std::optional<QString> g_device = QStringLiteral("xc7a100tfgg484");
}  // namespace

XdcVendor XdcGenerator::CurrentVendor() { return g_vendor; }
void XdcGenerator::SetCurrentVendor(XdcVendor vendor) { g_vendor = vendor; }

std::optional<QString> XdcGenerator::CurrentDevice() { return g_device; }
void XdcGenerator::SetCurrentDevice(std::optional<QString> device) { g_device = std::move(device); }

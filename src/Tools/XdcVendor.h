#pragma once

#include <QString>

// Constraint vendors in their fixed order, shared by the settings, the menus, the generators and
// the checker factories. Everything else about a vendor is its row of XdcVendors().
enum class XdcVendor : int { Xilinx = 0, Altera = 1, Anlogic = 2, Gowin = 3, Pango = 4 };

// The vendor's name; a number without a row is written in decimal.
QString XdcVendorName(XdcVendor vendor);

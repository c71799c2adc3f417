#pragma once

#include <QString>

#include <array>
#include <cstddef>

// Constraint vendors in their fixed order, shared by the settings, the menus, the generators and
// the checker factories.
enum class XdcVendor : int { Xilinx = 0, Altera = 1, Anlogic = 2, Gowin = 3, Pango = 4 };

inline constexpr std::array<const char*, 5> kXdcVendorNames = {"Xilinx", "Altera", "Anlogic", "Gowin", "Pango"};

// The vendor's name; a number without a name is written in decimal.
inline QString XdcVendorName(XdcVendor vendor) {
    const int v = static_cast<int>(vendor);
    if (v >= 0 && v < static_cast<int>(kXdcVendorNames.size()))
        return QString::fromLatin1(kXdcVendorNames[static_cast<std::size_t>(v)]);
    return QString::number(v);
}

#pragma once

// Constraint vendors in their fixed order, shared by the settings, the menus, the generators and
// the checker factories.
enum class XdcVendor : int { Xilinx = 0, Altera = 1, Anlogic = 2, Gowin = 3, Pango = 4 };

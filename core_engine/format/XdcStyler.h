#pragma once

#include <cstddef>

namespace orvane {
// Gives each byte of a constraint or Tcl text one style code (0 to 10); `styles` holds `len` bytes.
void XdcStyle(const unsigned char* src, std::size_t len, unsigned char* styles);
}  // namespace orvane

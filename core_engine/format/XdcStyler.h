#pragma once

#include <cstddef>

namespace orvane {
// Gives each byte of a constraint or Tcl text one style code (0 to 10); `styles` holds `len` bytes.
// Allocates nothing per call and throws nothing; safe to call from several threads at once.
void XdcStyle(const unsigned char* src, std::size_t len, unsigned char* styles) noexcept;
}  // namespace orvane

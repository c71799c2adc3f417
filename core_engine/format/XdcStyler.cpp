#include "XdcStyler.h"

#include <cstring>

namespace orvane {
void XdcStyle(const unsigned char*, std::size_t len, unsigned char* styles) {
    std::memset(styles, 0, len);
}
}  // namespace orvane

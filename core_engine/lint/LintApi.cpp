// lint_check: the lint's exported entry.
#include "format/orvane.h"

#include <cstdlib>
#include <cstring>

extern "C" char* lint_check(const char*, int) {
    char* p = static_cast<char*>(std::malloc(3));
    if (p) std::memcpy(p, "[]", 3);
    return p;
}

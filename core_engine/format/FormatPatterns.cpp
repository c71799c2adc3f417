#include "format/FormatPatterns.h"

namespace orvane {

const FormatPatterns& Patterns() {
    static const FormatPatterns patterns;
    return patterns;
}

}  // namespace orvane

// F8 leaves a protected envelope as it stands: its encoded lines and their blanks, in a module,
// between modules, left open at the end and with CR LF line ends (which become LF like all others).
#include "../../common/ProtectedShapes.h"
#include "format/VerilogFormatter.h"

#include <gtest/gtest.h>

namespace {

TEST(FormatterProtected, EnvelopeStaysByteForByte) {
    for (const protected_shapes::Shape& s : protected_shapes::Shapes()) {
        const std::string out = orvane::VerilogFormatter().Format(s.text);
        EXPECT_NE(out.find(protected_shapes::Join(s.envelope, "\n")), std::string::npos) << s.name << "\n" << out;
        // The code around it is formatted as ever.
        EXPECT_NE(out.find("\nassign y = r;\n"), std::string::npos) << s.name << "\n" << out;
    }
}

}  // namespace

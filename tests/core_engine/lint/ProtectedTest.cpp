// Protected envelopes: their encrypted text is no code for the lint, which says once that the
// file holds one and reads the rest of the text as if the envelopes were blank lines.
#include "../../common/ProtectedShapes.h"
#include "LintTestUtil.h"

#include <gtest/gtest.h>

namespace {

using namespace lint_test;

std::vector<std::string> findings_of(const std::string& text) {
    std::vector<std::string> out;
    for (const auto& f : parse_strict(lint(text)))
        out.push_back(std::to_string(f["line"].get<int>()) + " " + f["severity"].get<std::string>() + " " +
                      f["check"].get<std::string>() + ": " + f["message"].get<std::string>());
    return out;
}

TEST(ProtectedEnvelope, IsReadAsBlankLinesAndNamedOnce) {
    for (const protected_shapes::Shape& s : protected_shapes::Shapes()) {
        std::vector<std::string> expected = {
            std::to_string(s.first) + " warning protected: file holds a protected (encrypted) block; its contents are not checked"};
        const std::vector<std::string> rest = findings_of(s.blanked);
        expected.insert(expected.end(), rest.begin(), rest.end());
        EXPECT_EQ(findings_of(s.text), expected) << s.name;
        // The code around the envelope is still read: its double driver stays an error.
        bool driver = false;
        for (const std::string& f : rest) driver |= f.find("error multi-driver: signal 'r'") != std::string::npos;
        EXPECT_TRUE(driver) << s.name;
    }
}

// Only a line that opens with the directive opens an envelope; the plain `pragma protect
// begin of text still to be encrypted is code.
TEST(ProtectedEnvelope, OtherPragmasAreNoEnvelope) {
    const std::string driven = "  reg r;\n  always @* r = a;\n  always @* r = ~a;\n";
    for (const std::string& text :
         {"module m(input a);\n  wire w; // `pragma protect begin_protected\n" + driven + "endmodule\n",
          "module m(input a);\n`pragma protect begin\n" + driven + "`pragma protect end\nendmodule\n"}) {
        bool driver = false;
        for (const std::string& f : findings_of(text)) {
            EXPECT_EQ(f.find("protected:"), std::string::npos) << f;
            driver |= f.find("error multi-driver: signal 'r'") != std::string::npos;
        }
        EXPECT_TRUE(driver) << text;
    }
}

}  // namespace

/*
 * Checks, mostly at compile time, that the table of numbers shared out among the editor's features
 * gives no number two owners, and that the overlap check itself tells a real clash from a harmless
 * repeat.
 */
#include "Editor/SciResources.h"

#include <gtest/gtest.h>

namespace {

using SciRes::Slot;
using SciRes::Space;

// The overlap check itself must catch a clash, or the table's static_assert proves nothing.
constexpr Slot kClash[] = {{Space::Indicator, 0, 2, "a"}, {Space::Indicator, 2, 3, "b"}};
// Lexer styles count against the general style range: 70 lies within 64 to 74.
constexpr Slot kLexerStyleClash[] = {{Space::Style, 64, 74, "constraint"}, {Space::CFamilyStyle, 70, 70, "lexer"}};
// Two different lexers may both use 1 to 7.
constexpr Slot kTwoLexers[] = {{Space::PythonStyle, 0, 15, "py"}, {Space::CFamilyStyle, 1, 7, "c"}};
constexpr Slot kOtherKinds[] = {{Space::Marker, 10, 14, "m"}, {Space::Indicator, 10, 14, "i"}};

static_assert(SciRes::NoOverlap(SciRes::kAllocation));
static_assert(!SciRes::NoOverlap(kClash));
static_assert(!SciRes::NoOverlap(kLexerStyleClash));
static_assert(SciRes::NoOverlap(kTwoLexers));
static_assert(SciRes::NoOverlap(kOtherKinds));

}  // namespace

TEST(SciResources, TheTableCoversTheSharedRanges) {
    int indicators = 0, markers = 0;
    for (const Slot& s : SciRes::kAllocation) {
        if (s.space == Space::Indicator) indicators += s.last - s.first + 1;
        if (s.space == Space::Marker) markers += s.last - s.first + 1;
    }
    EXPECT_EQ(indicators, 15);  // 0 to 14, each owned once
    EXPECT_EQ(markers, 5);      // 10 to 14
    // 0x1C00 is bits 10, 11 and 12.
    EXPECT_EQ(SciRes::MarginDiffMask, 0x1C00u);
}

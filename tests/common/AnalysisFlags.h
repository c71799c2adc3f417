/*
 * Compares two preprocessor analyses field by field for tests, with the per-line flags turned into
 * strings so that a failure shows both rows as text.
 */
#pragma once

#include "Text/PreprocAnalysis.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace TestAnalysis {

// Line flags as a string of T and F, one a line.
inline std::string Flags(const std::vector<bool>& v) {
    std::string s;
    for (bool b : v) s += b ? 'T' : 'F';
    return s;
}

// EXPECT rather than ASSERT lets one run report each field that differs.
inline void ExpectSameAnalysis(const PreprocAnalysis& got, const PreprocAnalysis& want) {
    EXPECT_EQ(got.LineStart, want.LineStart);
    EXPECT_EQ(got.LineLength, want.LineLength);
    EXPECT_EQ(Flags(got.InactiveLines), Flags(want.InactiveLines));
    EXPECT_EQ(Flags(got.CommentLines), Flags(want.CommentLines));
    EXPECT_EQ(Flags(got.InCommentAtStart), Flags(want.InCommentAtStart));
    EXPECT_EQ(got.DirectiveStart, want.DirectiveStart);
    EXPECT_EQ(got.DirectiveLength, want.DirectiveLength);
}

}  // namespace TestAnalysis

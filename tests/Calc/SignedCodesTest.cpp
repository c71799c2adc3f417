/*
 * Checks the encodings of signed numbers at a fixed width, the decoding back, and the refusal of
 * widths below 1.
 */
#include "Calc/SignedCodes.h"

#include "Calc/CalcTestUtil.h"

#include <gtest/gtest.h>

using CalcTest::ErrorOf;

// At 8 bits -5 is 128 + 5 = 133 in sign-magnitude and 255 - 5 = 250 in ones' complement. Decoding
// turns negative from 128 on: 251 - 256 = -5.
TEST(SignedCodes, CodesTable) {
    EXPECT_EQ(SignedCodes::SignMagnitude(-5, 8), 133);
    EXPECT_EQ(SignedCodes::SignMagnitude(5, 8), 5);
    EXPECT_EQ(SignedCodes::OnesComplement(-5, 8), 250);
    EXPECT_EQ(SignedCodes::OnesComplement(5, 8), 5);
    EXPECT_EQ(SignedCodes::SignedValue(251, 8), -5);
    EXPECT_EQ(SignedCodes::SignedValue(127, 8), 127);
    EXPECT_EQ(SignedCodes::SignedValue(128, 8), -128);
    EXPECT_EQ(SignedCodes::MinSignedWidth(-8), 5);
    EXPECT_EQ(SignedCodes::MinSignedWidth(0), 1);
    EXPECT_EQ(SignedCodes::MinSignedWidth(7), 4);
}

TEST(SignedCodes, WidthBelowOneFails) {
    EXPECT_EQ(ErrorOf([] { SignedCodes::SignMagnitude(5, 0); }), "位宽必须 >= 1");
    EXPECT_EQ(ErrorOf([] { SignedCodes::OnesComplement(-5, -1); }), "位宽必须 >= 1");
    EXPECT_EQ(ErrorOf([] { SignedCodes::SignedValue(1, 0); }), "位宽必须 >= 1");
}

/*
 * Checks the applier's constructor and its column selection test, without changing any text.
 */
#include "Editor/ColumnSequenceApplier.h"

#include "Editor/Sci.h"

#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

TEST(ColumnSelection, NullEditorIsAnErrorNamingSci) {
    try {
        ColumnSequenceApplier applier(nullptr);
        FAIL() << "no error";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("sci"), std::string::npos);
    }
}

TEST(ColumnSelection, OnlyARectangleOverTwoLinesCounts) {
    Sci sci;
    sci.resize(400, 200);
    sci.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sci));
    sci.SetText(QStringLiteral("abcd\nefgh\nijkl"));
    const ColumnSequenceApplier applier(&sci);

    sci.DF(Sci::SCI_SETSEL, 1, 7);  // a stream selection over two lines
    EXPECT_FALSE(applier.IsColumnSelection());
    sci.DF(Sci::SCI_SETRECTANGULARSELECTIONANCHOR, 1);
    sci.DF(Sci::SCI_SETRECTANGULARSELECTIONCARET, 3);  // one line
    EXPECT_FALSE(applier.IsColumnSelection());
    sci.DF(Sci::SCI_SETRECTANGULARSELECTIONCARET, 13);  // lines 0 to 2
    EXPECT_TRUE(applier.IsColumnSelection());
}

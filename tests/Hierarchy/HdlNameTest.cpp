/*
 * Checks that HdlName treats names as equal when they differ only in case. Compare, Equal and Key
 * run on the same pairs and must agree, and HdlNameSet must find and remove a name in any case.
 */
#include "Hierarchy/HdlName.h"

#include <gtest/gtest.h>

TEST(HdlName, ComparesOrdinallyAfterUpperCasingEachCharacter) {
    struct Row {
        const char* a;
        const char* b;
        int sign;
    } rows[] = {
        {"fifo", "FIFO", 0},
        {"Top", "toP", 0},
        {"ab", "a_x", -1},     // "_" sorts after the upper-case letters
        {"a", "ab", -1},
        {"b", "A", 1},
        {"é", "É", 0},
        {"ß", "ß", 0},
        {"ß", "SS", 1},        // one character each, no expansion
        {"𐐨", "𐐀", 0},        // a case pair beyond U+FFFF
        {"", "", 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.a) + " / " + r.b);
        const QString a = QString::fromUtf8(r.a);
        const QString b = QString::fromUtf8(r.b);
        const int c = HdlName::Compare(a, b);
        // Compare is held only to its sign, so a result of -5 counts as 0 - 1 = -1.
        EXPECT_EQ((c > 0) - (c < 0), r.sign);
        EXPECT_EQ(HdlName::Equal(a, b), r.sign == 0);
        EXPECT_EQ(HdlName::Key(a) == HdlName::Key(b), r.sign == 0);
        // Key maps one character to one, so ß does not grow into SS.
        EXPECT_EQ(HdlName::Key(a).size(), a.size());
    }
}

TEST(HdlName, SetsFindNamesInAnyCase) {
    HdlNameSet set;
    EXPECT_TRUE(set.Insert(u"Clk_Wiz"));
    EXPECT_FALSE(set.Insert(u"CLK_WIZ"));
    EXPECT_TRUE(set.Contains(u"clk_wiz"));
    EXPECT_FALSE(set.Contains(u"clk_wiz_0"));
    set.Remove(u"clk_WIZ");
    EXPECT_TRUE(set.isEmpty());
}

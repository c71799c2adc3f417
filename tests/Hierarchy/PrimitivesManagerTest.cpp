/*
 * Checks how a module name is sorted into vendor primitive, IP core or XPM macro, and how many
 * primitive names are kept. Each name is put to all three lookups, so a match in one is also
 * checked to be none in the others.
 */
#include "Hierarchy/IpXpmRecognizer.h"
#include "Hierarchy/PrimitivesManager.h"

#include <gtest/gtest.h>

TEST(VendorNames, NamesAreRecognisedByTheTable) {
    // Case does not matter: BUFG, bufg and Bufg all match. Primitives need the whole name, so
    // FDRE_X fails, while IP and XPM names match by how they begin: ila_debug does, my_ila_0 does
    // not, and "xpm_" passes where "xpm" lacks the underscore.
    struct Row {
        const char* name;
        bool primitive;
        bool ip;
        bool xpm;
    } rows[] = {
        {"BUFG", true, false, false},
        {"bufg", true, false, false},
        {"Bufg", true, false, false},
        {"FDRE", true, false, false},
        {"fdre", true, false, false},
        {"FDRE_X", false, false, false},
        {"ADDMACC_MACRO", true, false, false},   // first and last of each list
        {"XADC", true, false, false},
        {"DR1_LOGIC_BUF", true, false, false},
        {"SF1_PHY_OSCDIV", true, false, false},
        {"EG_LOGIC_DRAM16X4", true, false, false},
        {"clk_wiz_0", false, true, false},
        {"CLK_WIZ_sys", false, true, false},
        {"ila_debug", false, true, false},
        {"vio_0", false, true, false},
        {"mig_7series_0", false, true, false},
        {"blk_mem_gen_1", false, true, false},
        {"mig_ultrascale_0", false, false, false},
        {"clkwiz", false, false, false},
        {"my_ila_0", false, false, false},
        {"xpm_fifo_async", false, false, true},
        {"XPM_MEMORY_SPRAM", false, false, true},
        {"xpm_", false, false, true},
        {"xpm", false, false, false},
        {"", false, false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const QString name = QString::fromLatin1(r.name);
        EXPECT_EQ(PrimitivesManager::All().Contains(name), r.primitive);
        EXPECT_EQ(IpXpmRecognizer::IsIp(name), r.ip);
        EXPECT_EQ(IpXpmRecognizer::IsXpm(name), r.xpm);
    }
}

TEST(VendorNames, EveryNameIsKeptOnce) {
    EXPECT_EQ(XilinxPrimitives::Names().size(), 232);
    EXPECT_EQ(AnlogicPrimitives::Names().size(), 209);
    // The total is 232 + 209, so adding a name to either list means raising two numbers here.
    EXPECT_EQ(PrimitivesManager::All().size(), 441);
}

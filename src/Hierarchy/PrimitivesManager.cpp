/*
 * Answers whether a name is a vendor primitive, from two sources: name tables compiled in here and
 * text lists read from the Qt resources. A query tries the union of the compiled tables first and
 * turns to the names of the resource families only when that misses. Each table, union and family
 * list is a function-local static, built on first use and kept until the program ends, so callers
 * get references to shared constant data. The resource must be registered before the first list is
 * read, which the family loader sees to.
 */
#include "Hierarchy/PrimitivesManager.h"

#include <QFile>

// Q_INIT_RESOURCE declares an external function and calls it, so it has to stand outside any
// namespace: within the anonymous one below, the declaration would name a different function and
// linking would fail. The explicit call is what registers resources that sit in a static library,
// where the linker may otherwise drop them.
static void InitPrimitivesResource() { Q_INIT_RESOURCE(primitives); }

namespace {

// The lines of a shipped list, without blanks and "#" comments.
QStringList ListLines(const QString& resource) {
    // `resource` is a bare file name, appended to the prefix as it is, so "families.tsv" is read
    // from ":/primitives/families.tsv".
    QFile file(QStringLiteral(":/primitives/") + resource);
    // A list that cannot be opened reads as an empty one; callers cannot tell the two apart.
    if (!file.open(QIODevice::ReadOnly)) return {};
    QStringList lines;
    for (const QString& raw : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        // Trimming takes off the CR of a CRLF file and lets an indented "#" still count as a
        // comment. It also strips tabs at both ends, so a tab-separated row whose last cell is
        // empty comes back one cell shorter.
        const QString line = raw.trimmed();
        if (!line.isEmpty() && !line.startsWith(QLatin1Char('#'))) lines << line;
    }
    return lines;
}

// Takes plain literals so that the tables below can stay simple brace lists; they are read as
// Latin-1, which covers the ASCII names used there.
HdlNameSet Set(std::initializer_list<const char*> names) {
    HdlNameSet set;
    for (const char* n : names) set.Insert(QString::fromLatin1(n));
    return set;
}

}  // namespace

// The table is filled during the first call, and C++ guarantees that this happens once even when
// several threads arrive together. Later calls only hand back the reference.
const HdlNameSet& XilinxPrimitives::Names() {
    static const HdlNameSet names = Set({
        "ADDMACC_MACRO", "ADDSUB_MACRO", "AND2B1L", "BITSLICE_CONTROL", "BRAM_SDP_MACRO", "BRAM_SINGLE_MACRO",
        "BRAM_TDP_MACRO", "BSCANE2", "BUFG", "BUFG_GT", "BUFG_GT_SYNC", "BUFG_PS", "BUFGCE", "BUFGCE_1",
        "BUFGCE_DIV", "BUFGCTRL", "BUFGMUX", "BUFGMUX_1", "BUFGMUX_CTRL", "BUFH", "BUFHCE", "BUFIO", "BUFMR",
        "BUFMRCE", "BUFR", "CAPTUREE2", "CARRY4", "CARRY8", "CFGLUT5", "CMAC", "CMACE4", "COUNTER_LOAD_MACRO",
        "COUNTER_TC_MACRO", "DCIRESET", "DNA_PORT", "DNA_PORTE2", "DSP48E1", "DSP48E2", "EFUSE_USR",
        "EQ_COMPARE_MACRO", "FDCE", "FDPE", "FDRE", "FDSE", "FIFO_DUALCLOCK_MACRO", "FIFO_SYNC_MACRO", "FIFO18E1",
        "FIFO18E2", "FIFO36E1", "FIFO36E2", "FRAME_ECCE2", "FRAME_ECCE3", "FRAME_ECCE4", "GTHE2_CHANNEL",
        "GTHE2_COMMON", "GTHE3_CHANNEL", "GTHE3_COMMON", "GTHE4_CHANNEL", "GTHE4_COMMON", "GTPE2_CHANNEL",
        "GTPE2_COMMON", "GTXE2_CHANNEL", "GTXE2_COMMON", "GTYE3_CHANNEL", "GTYE3_COMMON", "GTYE4_CHANNEL",
        "GTYE4_COMMON", "HARD_SYNC", "HPIO_VREF", "IBUF", "IBUF_ANALOG", "IBUF_IBUFDISABLE", "IBUF_INTERMDISABLE",
        "IBUFDS", "IBUFDS_DIFF_OUT", "IBUFDS_DIFF_OUT_IBUFDISABLE", "IBUFDS_DIFF_OUT_INTERMDISABLE",
        "IBUFDS_DPHY", "IBUFDS_GTE2", "IBUFDS_GTE3", "IBUFDS_GTE4", "IBUFDS_IBUFDISABLE", "IBUFDS_INTERMDISABLE",
        "IBUFDSE3", "IBUFE3", "IBUFG", "IBUFGDS", "IBUFGDS_DIFF_OUT", "ICAPE2", "ICAPE3", "IDDR", "IDDR_2CLK",
        "IDDRE1", "IDELAYCTRL", "IDELAYE2", "IDELAYE3", "ILKN", "ILKNE4", "IN_FIFO", "IOBUF", "IOBUF_DCIEN",
        "IOBUF_INTERMDISABLE", "IOBUFD", "IOBUFDS", "IOBUFDS_DCIEN", "IOBUFDS_DIFF_OUT", "IOBUFDS_DIFF_OUT_DCIEN",
        "IOBUFDS_DIFF_OUT_INTERMDISABLE", "IOBUFDS_INTERMDISABLE", "IOBUFDSCDIEN", "IOBUFDSCDIEN_INTERMDISABLE",
        "IOBUFDSCDIEN_OUT", "IOBUFDSE3", "IOBUFE3", "ISERDESE2", "ISERDESE3", "KEEPER", "LDCE", "LDPE", "LUT1",
        "LUT1_D", "LUT1_L", "LUT2", "LUT2_D", "LUT2_L", "LUT3", "LUT3_D", "LUT3_L", "LUT4", "LUT4_D", "LUT4_L",
        "LUT5", "LUT5_D", "LUT5_L", "LUT6", "LUT6_2", "LUT6_D", "LUT6_L", "MACC_MACRO", "MASTER_JTAG",
        "MMCME2_ADV", "MMCME2_BASE", "MMCME3_ADV", "MMCME3_BASE", "MMCME4_ADV", "MMCME4_BASE", "MULT_MACRO",
        "MUXF7", "MUXF7_D", "MUXF7_L", "MUXF8", "MUXF8_D", "MUXF8_L", "MUXF9", "OBUF", "OBUFD", "OBUFDS",
        "OBUFDS_DPHY", "OBUFDS_GTE3", "OBUFDS_GTE3_ADV", "OBUFDS_GTE4", "OBUFDS_GTE4_ADV", "OBUFT", "OBUFTD",
        "OBUFTDS", "ODDR", "ODDRE1", "ODELAYE2", "ODELAYE3", "OR2L", "OSERDESE2", "OSERDESE3", "OUT_FIFO",
        "PCIE_2_1", "PCIE_3_0", "PCIE_3_1", "PCIE40E4", "PHASER_IN", "PHASER_IN_PHY", "PHASER_OUT",
        "PHASER_OUT_PHY", "PHASER_REF", "PHY_CONTROL", "PLLE2_ADV", "PLLE2_BASE", "PLLE3_ADV", "PLLE3_BASE",
        "PLLE4_ADV", "PLLE4_BASE", "PULLDOWN", "PULLUP", "RAM128X1D", "RAM128X1S", "RAM256X1D", "RAM256X1S",
        "RAM32M", "RAM32M16", "RAM32X16DR8", "RAM32X1D", "RAM32X1S", "RAM32X1S_1", "RAM32X2S", "RAM512X1S",
        "RAM64M", "RAM64M8", "RAM64X1D", "RAM64X1S", "RAM64X1S_1", "RAM64X8SW", "RAMB18E1", "RAMB18E2",
        "RAMB36E1", "RAMB36E2", "RIU_OR", "ROM128X1", "ROM256X1", "ROM32X1", "ROM64X1", "RX_BITSLICE",
        "RXTX_BITSLICE", "SRL16E", "SRLC32E", "STARTUPE2", "STARTUPE3", "SYSMONE1", "SYSMONE4", "TX_BITSLICE",
        "TX_BITSLICE_TRI", "URAM288", "URAM288_BASE", "USR_ACCESSE2", "XADC",
    });
    return names;
}

const HdlNameSet& AnlogicPrimitives::Names() {
    static const HdlNameSet names = Set({
        "DR1_LOGIC_BUF", "DR1_LOGIC_BUFF", "DR1_LOGIC_DNA", "DR1_LOGIC_DRAM", "DR1_LOGIC_DYNAMIC_IDELAY",
        "DR1_LOGIC_ECC", "DR1_LOGIC_ERAM", "DR1_LOGIC_FIFO", "DR1_LOGIC_IDDR", "DR1_LOGIC_IDDRX2",
        "DR1_LOGIC_IDDRX2I", "DR1_LOGIC_IOBUF", "DR1_LOGIC_IOTRIBUF", "DR1_LOGIC_MULT", "DR1_LOGIC_ODDR",
        "DR1_LOGIC_ODDRX2", "DR1_LOGIC_ODDRX2I", "DR1_LOGIC_RAMFIFO", "DR1_LOGIC_SEQ_DIV", "DR1_LOGIC_SHIFTER",
        "DR1_LOGIC_SLICE", "DR1_PHY_ADC", "DR1_PHY_DSPADD", "DR1_PHY_DSPLOGIC", "DR1_PHY_DSPMREG",
        "DR1_PHY_DSPMULT", "DR1_PHY_DSPREG", "DR1_PHY_DSPTADD", "DR1_PHY_GCLK", "DR1_PHY_IOCLK", "DR1_PHY_LCLK",
        "DR1_PHY_MLCLK", "DR1_PHY_OSCDIV", "DR1_PHY_PLL", "DR1_PHY_SCLK", "EF3_LOGIC_BRAM", "EF3_LOGIC_BUF",
        "EF3_LOGIC_BUFG", "EF3_LOGIC_BUFGMUX", "EF3_LOGIC_BUFGMUX_V2", "EF3_LOGIC_BUFIO",
        "EF3_LOGIC_DEVICE_VERSION_V2", "EF3_LOGIC_DNA", "EF3_LOGIC_DNA_V2", "EF3_LOGIC_DRAM",
        "EF3_LOGIC_DRAM16X4", "EF3_LOGIC_FIFO", "EF3_LOGIC_FREEZE_CFGIO", "EF3_LOGIC_GOLDEN_BOOT_V2",
        "EF3_LOGIC_IDDR", "EF3_LOGIC_IDDRX2", "EF3_LOGIC_MBOOT", "EF3_LOGIC_MBOOT_V2", "EF3_LOGIC_MULT",
        "EF3_LOGIC_ODDR", "EF3_LOGIC_ODDRX2", "EF3_LOGIC_ODDRX2I", "EF3_LOGIC_SEQ_DIV", "EF3_PHY_LSLICE",
        "EF3_PHY_MSLICE", "EF3_PHY_OSC", "EF3_PHY_OSC_V2", "EF3_PHY_OSCDIV", "EF4_LOGIC_BRAM", "EF4_LOGIC_BUFG",
        "EF4_LOGIC_BUFGMUX", "EF4_LOGIC_BUFIO", "EF4_LOGIC_DNA", "EF4_LOGIC_DRAM", "EF4_LOGIC_IDDR",
        "EF4_LOGIC_IDDRX2", "EF4_LOGIC_MBOOT", "EF4_LOGIC_MULT", "EF4_LOGIC_ODDR", "EF4_LOGIC_ODDRX2",
        "EF4_LOGIC_ODDRX2I", "EF4_LOGIC_RAMFIFO", "EF4_LOGIC_SEQ_DIV", "EF4_PHY_LSLICE", "EF4_PHY_MSLICE",
        "EF4_PHY_OSC", "EF4_PHY_OSCDIV", "EF5_LOGIC_BRAM", "EF5_LOGIC_BUFG", "EF5_LOGIC_BUFGMUX",
        "EF5_LOGIC_BUFIO", "EF5_LOGIC_DEVICE_VERSION", "EF5_LOGIC_DNA", "EF5_LOGIC_DRAM", "EF5_LOGIC_DRAM16X4",
        "EF5_LOGIC_DYNAMIC_IDELAY", "EF5_LOGIC_DYNAMIC_ODELAY", "EF5_LOGIC_ECC", "EF5_LOGIC_FIFO",
        "EF5_LOGIC_FREEZEIO", "EF5_LOGIC_GOLDEN_BOOT", "EF5_LOGIC_IBUF", "EF5_LOGIC_IBUF_DIFF", "EF5_LOGIC_IDDR",
        "EF5_LOGIC_IDDRX2", "EF5_LOGIC_IDDRX2I", "EF5_LOGIC_IDDRX3P5", "EF5_LOGIC_IDDRX3P5I", "EF5_LOGIC_IDDRX4",
        "EF5_LOGIC_IDDRX4I", "EF5_LOGIC_IOTRIBUF", "EF5_LOGIC_MBOOT", "EF5_LOGIC_ODDR", "EF5_LOGIC_ODDRX2",
        "EF5_LOGIC_ODDRX2I", "EF5_LOGIC_ODDRX3P5", "EF5_LOGIC_ODDRX3P5I", "EF5_LOGIC_ODDRX4", "EF5_LOGIC_ODDRX4I",
        "EF5_LOGIC_PLL", "EF5_LOGIC_RAMFIFO", "EF5_LOGIC_SEQ_DIV", "EF5_PHY_ADC", "EF5_PHY_DLL", "EF5_PHY_LSLICE",
        "EF5_PHY_MSLICE", "EF5_PHY_OSCDIV", "EG_LOGIC_DRAM16X4", "EG_LOGIC_BRAM", "EG_LOGIC_BUFF",
        "EG_LOGIC_BUFFG", "EG_LOGIC_BUFGMUX", "EG_LOGIC_BUFIO", "EG_LOGIC_CCLK", "EG_LOGIC_DNA", "EG_LOGIC_DRAM",
        "EG_LOGIC_FIFO", "EG_LOGIC_IDDR", "EG_LOGIC_IDDRX2", "EG_LOGIC_MBOOT", "EG_LOGIC_MULT", "EG_LOGIC_ODDR",
        "EG_LOGIC_ODDRX2", "EG_LOGIC_ODDRX2I", "EG_PHY_LSLICE", "EG_PHY_MSLICE", "PH1_LOGIC_BUF",
        "PH1_LOGIC_BUFG", "PH1_LOGIC_DNA_V2", "PH1_LOGIC_DRAM", "PH1_LOGIC_DSPADD", "PH1_LOGIC_DSPLOGIC",
        "PH1_LOGIC_DSPMREG", "PH1_LOGIC_DSPMULT", "PH1_LOGIC_DSPREG", "PH1_LOGIC_DSPTADD",
        "PH1_LOGIC_DYNAMIC_HP_IDELAY", "PH1_LOGIC_DYNAMIC_HP_ODELAY", "PH1_LOGIC_DYNAMIC_IDELAY",
        "PH1_LOGIC_ECC_V2", "PH1_LOGIC_ERAM", "PH1_LOGIC_FIFO", "PH1_LOGIC_GCLK_V2", "PH1_LOGIC_HP_IOCLK",
        "PH1_LOGIC_HP_ISERDES", "PH1_LOGIC_HP_MLCLK", "PH1_LOGIC_HP_OSERDES", "PH1_LOGIC_IDDR",
        "PH1_LOGIC_IDDRX2", "PH1_LOGIC_IDDRX2I", "PH1_LOGIC_IOBUF", "PH1_LOGIC_IOCLK", "PH1_LOGIC_IOTRIBUF",
        "PH1_LOGIC_LCLK_V2", "PH1_LOGIC_MBOOT_V2", "PH1_LOGIC_MLCLK_V2", "PH1_LOGIC_MULT", "PH1_LOGIC_ODDR",
        "PH1_LOGIC_ODDRX2", "PH1_LOGIC_ODDRX2I", "PH1_LOGIC_OSCDIV", "PH1_LOGIC_PLL", "PH1_LOGIC_PVT",
        "PH1_LOGIC_RAMFIFO", "PH1_LOGIC_SCLK_V2", "PH1_LOGIC_SEQ_DIV", "PH1_LOGIC_SHIFTER", "PH1_LOGIC_SLICE",
        "PH1_LOGIC_TS", "SF1_LOGIC_BRAM", "SF1_LOGIC_BUFF", "SF1_LOGIC_BUFFG", "SF1_LOGIC_BUFFGMUX",
        "SF1_LOGIC_BUFFIO", "SF1_LOGIC_DNA", "SF1_LOGIC_DRAM", "SF1_LOGIC_DRAM16X4", "SF1_LOGIC_DYNAMIC_IDELAY",
        "SF1_LOGIC_FIFO", "SF1_LOGIC_IDDR", "SF1_LOGIC_IDDRX2", "SF1_LOGIC_IDELAY", "SF1_LOGIC_MBOOT",
        "SF1_LOGIC_MULT", "SF1_LOGIC_ODDR", "SF1_LOGIC_ODDRX2", "SF1_LOGIC_ODDRX2I", "SF1_LOGIC_ODELAY",
        "SF1_LOGIC_RAMFIFO", "SF1_LOGIC_SEQ_DIV", "SF1_PHY_LSLICE", "SF1_PHY_MSLICE", "SF1_PHY_OSC",
        "SF1_PHY_OSCDIV",
    });
    return names;
}

const HdlNameSet& PrimitivesManager::All() {
    static const HdlNameSet all = [] {
        // `Names()` returns a constant shared set, so the union starts from a copy and the second
        // table is inserted into that; the first vendor's own set stays as it was.
        HdlNameSet set = XilinxPrimitives::Names();
        set.Insert(AnlogicPrimitives::Names());
        return set;
    }();
    return all;
}

// Reads an index list in which each row describes one family, then the name list that row points
// to. The result is kept from the first call on, so a list that failed to open then stays empty
// for the whole run.
const QList<PrimitiveFamily>& PrimitivesManager::Families() {
    static const QList<PrimitiveFamily> families = [] {
        // Has to come before the first ListLines: without registered resources the index would not
        // open and the empty result would be kept.
        InitPrimitivesResource();
        QList<PrimitiveFamily> list;
        for (const QString& row : ListLines(QStringLiteral("families.tsv"))) {
            const QStringList cells = row.split(QLatin1Char('\t'));
            // The third cell is read below, so shorter rows are dropped here. For example "a",
            // tab, "b", tab is trimmed to two cells and skipped, while cells after the third are
            // ignored.
            if (cells.size() < 3) continue;
            PrimitiveFamily family{cells[0], cells[1], {}};
            // The third cell names another list under the same resource prefix. Names repeated in
            // it collapse in the set, and if it cannot be opened the family is still listed, with
            // no names.
            for (const QString& name : ListLines(cells[2])) family.Names.insert(name);
            list.append(std::move(family));
        }
        return list;
    }();
    return families;
}

bool PrimitivesManager::IsPrimitive(QStringView name) {
    if (name.isEmpty()) return false;
    // A hit here ends the query without touching the resource lists: "LUT6" is in the compiled
    // table, so asking for it does not load the families.
    if (All().Contains(name)) return true;
    // The names of all families merged into one set, so that a miss above costs a single lookup
    // instead of a walk through the families. It is built when the first name gets this far.
    static const QSet<QString> spelled = [] {
        QSet<QString> set;
        for (const PrimitiveFamily& f : Families()) set.unite(f.Names);
        return set;
    }();
    // This set compares strings exactly, so the name must match the list's spelling, letter case
    // included. It is keyed by QString, hence the conversion from the view.
    return spelled.contains(name.toString());
}

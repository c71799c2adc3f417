/*
 * Feeds short constraint texts to the Xilinx port extractor and checks the port list that comes
 * back, then checks which vendors the factory can serve. The extractor tests share one helper that
 * builds a new extractor for each text, so no result depends on an earlier one. Expected line
 * numbers count from 0, and ports are expected in the order their names first appear, so the tests
 * index into the list directly.
 */
#include "Tools/PortExtractorFactory.h"
#include "Tools/XilinxPortExtractor.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

QList<XdcPort> Extract(const QString& text) { return XilinxPortExtractor().Extract(text); }

QStringList NamesOf(const QList<XdcPort>& ports) {
    QStringList names;
    for (const XdcPort& p : ports) names << p.Name;
    return names;
}

TEST(XilinxPortExtractor, MergesTheLinesOfOnePortUnderItsFirstLine) {
    const QList<XdcPort> ports = Extract(
        "\n"
        "set_property PACKAGE_PIN e3 [get_ports clk]\n"
        "set_property IOSTANDARD LVCMOS33 [get_ports clk]\n");
    ASSERT_EQ(ports.size(), 1);
    EXPECT_EQ(ports[0], (XdcPort{"clk", QString("E3"), {}, {}, QString("LVCMOS33"), 1, 1}));
}

TEST(XilinxPortExtractor, DictAndBraceListGiveEveryNameThePinAndStandard) {
    const QList<XdcPort> ports =
        Extract("set_property -dict {PACKAGE_PIN A1 IOSTANDARD LVCMOS18} [get_ports {a b[2]}]");
    ASSERT_EQ(NamesOf(ports), QStringList({"a", "b[2]"}));
    for (const XdcPort& p : ports) {
        EXPECT_EQ(p.PackagePin, "A1");
        EXPECT_EQ(p.IoStandard, "LVCMOS18");
        EXPECT_EQ(p.Line, 0);
    }
}

TEST(XilinxPortExtractor, AnotherPinIsOneConflictWithItsLine) {
    const QList<XdcPort> ports = Extract(
        "set_property PACKAGE_PIN E3 [get_ports clk]\r\n"
        "set_property PACKAGE_PIN B2 [get_ports clk]\r\n"
        "set_property PACKAGE_PIN e3 [get_ports clk]\r"
        "set_property PACKAGE_PIN b2 [get_ports clk]\r"
        "set_property IOSTANDARD LVCMOS18 [get_ports clk]\n"
        "set_property IOSTANDARD LVCMOS25 [get_ports clk]\n");
    ASSERT_EQ(ports.size(), 1);
    EXPECT_EQ(ports[0].PackagePin, "E3");
    EXPECT_EQ(ports[0].ConflictPins, QStringList({"B2"}));
    EXPECT_EQ(ports[0].ConflictLines, QList<int>({1}));
    EXPECT_EQ(ports[0].IoStandard, "LVCMOS25");  // the last one set
}

TEST(XilinxPortExtractor, ReadsOnlyTheTwoGetPortsForms) {
    // A wildcard drops only its own word: of {led[*] data* d?[1] clk}, clk remains. Clk and clk
    // are two ports, and a second Clk adds no entry. The rows with a bare get_ports show that a
    // name counts without any set_property.
    struct Case {
        const char* name;
        QString text;
        QStringList names;
    } cases[] = {
        {"empty text", "", {}},
        {"a comment line naming a port", "# set_property PACKAGE_PIN E3 [get_ports clk]", {}},
        {"a trailing comment", "set_property PACKAGE_PIN E3 [get_ports a] # [get_ports b]", {"a"}},
        {"a wildcard", "set_property PACKAGE_PIN E3 [get_ports data*]", {}},
        {"a bare one-character wildcard", "set_property PACKAGE_PIN E3 [get_ports led?]", {}},
        {"wildcards in braces", "set_property IOSTANDARD LVCMOS33 [get_ports {led[*] data* d?[1] clk}]", {"clk"}},
        {"an indexed wildcard alone", "set_property IOSTANDARD LVCMOS33 [get_ports {led[*]}]", {}},
        {"an option of get_ports", "set_property IOSTANDARD LVCMOS33 [get_ports -of_objects x]", {}},
        {"an indexed bracket name", "set_property PACKAGE_PIN E3 [get_ports data[3]]", {"data[3]"}},
        {"case kept, order of first mention", "[get_ports Clk]\n[get_ports {x clk Clk}]", {"Clk", "x", "clk"}},
        {"a name in braces must not run on", "get_ports {a-b}", {"a", "b"}},
    };
    for (const Case& c : cases) EXPECT_EQ(NamesOf(Extract(c.text)), c.names) << c.name;
}

// PIN_ab12 loses its prefix and turns to upper case. C1 on the same line is neither taken nor
// noted as a conflict. Port b is listed although its braced {E3} gives no pin, which leaves
// PinLine at -1.
TEST(XilinxPortExtractor, TakesTheFirstPinAndStandardOfALine) {
    const QList<XdcPort> ports = Extract(
        "set_property PACKAGE_PIN PIN_ab12 [get_ports a]; set_property PACKAGE_PIN C1 [get_ports a]\n"
        "set_property PACKAGE_PIN {E3} [get_ports b]\n"
        "set_property iostandard lvcmos33 [get_ports b]\n");
    ASSERT_EQ(ports.size(), 2);
    EXPECT_EQ(ports[0].PackagePin, "AB12");
    EXPECT_TRUE(ports[0].ConflictPins.isEmpty());
    EXPECT_EQ(ports[1].PackagePin, std::nullopt);
    EXPECT_EQ(ports[1].PinLine, -1);
    EXPECT_EQ(ports[1].IoStandard, "lvcmos33");
}

// Vivado reads LOC on a port as its package pin: the two LOC forms give what PACKAGE_PIN gives.
TEST(XilinxPortExtractor, LocOnAPortIsItsPackagePin) {
    // The LOC variants are made from this text by exact replacement, and a replacement that finds
    // nothing changes nothing. After an edit here the search strings below must still match, or
    // the LOC forms go untested.
    const QString twin =
        "set_property -dict {PACKAGE_PIN E3 IOSTANDARD LVCMOS33} [get_ports clk]\n"
        "set_property PACKAGE_PIN c12 [get_ports {led[0] led[1]}]\n"
        "set_property IOSTANDARD LVCMOS18 [get_ports {led[0] led[1]}]\n";
    const QList<XdcPort> expected = Extract(twin);
    ASSERT_EQ(expected.size(), 3);
    QString dict = twin;
    dict.replace("-dict {PACKAGE_PIN", "-dict {LOC");
    dict.replace("set_property PACKAGE_PIN c12", "set_property -dict {LOC c12} ");
    QString plain = twin;
    plain.replace("-dict {PACKAGE_PIN E3 IOSTANDARD LVCMOS33}", "LOC E3");
    plain.replace("set_property PACKAGE_PIN", "set_property loc");
    // LOC E3 took the place of the dict that also held clk's standard, so the standard comes back
    // on a line of its own.
    plain += "set_property IOSTANDARD LVCMOS33 [get_ports clk]\n";
    EXPECT_EQ(Extract(dict), expected);
    const QList<XdcPort> fromPlain = Extract(plain);
    ASSERT_EQ(fromPlain.size(), 3);
    for (qsizetype i = 0; i < 3; ++i) {
        EXPECT_EQ(fromPlain[i].Name, expected[i].Name);
        EXPECT_EQ(fromPlain[i].PackagePin, expected[i].PackagePin);
        EXPECT_EQ(fromPlain[i].IoStandard, expected[i].IoStandard);
    }
    // On cells and sites LOC places logic; it names no port.
    EXPECT_TRUE(Extract("set_property LOC SLICE_X0Y0 [get_cells u0]\nset_property LOC E3 [get_cells u1]\n").isEmpty());
}

TEST(PortExtractorFactory, OnlyXilinxHasAReader) {
    EXPECT_NO_THROW(PortExtractorFactory::Create(XdcVendor::Xilinx));
    try {
        PortExtractorFactory::Create(XdcVendor::Altera);
        FAIL() << "no throw";
    } catch (const std::logic_error& e) {
        // Compares the characters of the message, so rewording it in the factory fails this test.
        EXPECT_STREQ(e.what(), "port extractor for vendor Altera not supported yet");
    }
}

}  // namespace

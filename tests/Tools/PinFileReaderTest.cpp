/*
 * Feeds pin constraint text in Gowin, Quartus, Pango and Xilinx forms to PinFileReader and to the
 * two checks that take such text, the port check and the pin check without a device. Small tables
 * fix the expected ports, pins and duplicate-pin message. A generator then mixes the forms line by
 * line within one text and keeps its own tally of ports and reused pins while building it, so that
 * the reader and both checks are held to the same numbers.
 */
#include "Tools/PinFileReader.h"

#include "Tools/PortExtractorFactory.h"
#include "Tools/XilinxDeviceChecker.h"

#include "Tools/VerilogXdcChecker.h"

#include <QSet>

#include <gtest/gtest.h>

#include <random>

namespace {

// "name=PIN" or "name" (no pin) per port, in order, joined by " ".
QString Ports(const QString& text) {
    // The list keeps the order of Extract, so an expected string also fixes the port order. A port
    // without a pin prints as its bare name, which keeps "rst" apart from a port with an empty
    // pin, "rst=".
    QStringList out;
    for (const XdcPort& p : PinFileReader().Extract(text))
        out << (p.PackagePin ? p.Name + u'=' + *p.PackagePin : p.Name);
    return out.join(u' ');
}

// Besides the syntax, the rows fix how values are normalised: a1 is read as A1, PIN_M2 as M2, and
// the location and standard lines of key[0] give one port, not two. A line that sets no location
// still yields its port, without a pin.
TEST(PinFileReader, ReadsThePortsOfEachVendorsForm) {
    struct Case {
        const char* what;
        const char* text;
        const char* ports;
    } cases[] = {
        {"Gowin", "IO_LOC \"clk\" 52;\nIO_LOC  \"led[0]\" a1 exclusive;\nIO_PORT \"rst\" IO_TYPE=LVCMOS33;\n",
         "clk=52 led[0]=A1 rst"},
        {"Quartus", "set_location_assignment PIN_M2 -to in1\nset_location_assignment PIN_22 -to \"led[1]\"\n"
                    "set_instance_assignment -name IO_STANDARD \"3.3-V LVTTL\" -to sel\n",
         "in1=M2 led[1]=22 sel"},
        {"Pango",
         "define_attribute {p:key[0]} {PAP_IO_LOC} {A1}\ndefine_attribute {p:key[0]} {PAP_IO_STANDARD} {LVCMOS33}\n"
         "define_attribute { p:clk } { PAP_IO_LOC } { v9 }\n",
         "key[0]=A1 clk=V9"},
        {"Pango nets and instances are no ports",
         "define_attribute {n:clk_net} {PAP_CLOCK} {true}\ndefine_attribute {i:u_pll} {PAP_LOC} {PLL_1}\n", ""},
        {"Pango clocks", "create_clock -name clk -period 20 [get_ports clk]\n", "clk"},
        {"Xilinx as before", "set_property -dict {PACKAGE_PIN E3 IOSTANDARD LVCMOS33} [get_ports {a b[2]}]\n",
         "a=E3 b[2]=E3"},
        {"comments", "# IO_LOC \"x\" 1;\n// IO_LOC \"y\" 2;\n#define_attribute {p:z} {PAP_IO_LOC} {A1}\n", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Ports(c.text), c.ports) << c.what;
    // The port check (F12) reads them all.
    const IPortExtractor& f12 = PortExtractorFactory::Create(XdcVendor::Xilinx);
    // The extractor created for the Xilinx vendor has to accept a Pango line too.
    EXPECT_EQ(f12.Extract("define_attribute {p:a} {PAP_IO_LOC} {A1}\n").size(), 1);
}

// A pin given to two ports is one error that names both lines, in every form.
TEST(PinFileReader, APinOnTwoPortsIsAnErrorWithBothLines) {
    // In each text the second claim on N3 stands on the third line, with a line between that must
    // not shift the count or add an error. The Gowin row also spells the pin n3, so the comparison
    // has to ignore case.
    struct Case {
        const char* file;
        const char* text;
    } cases[] = {
        {"board.cst", "IO_LOC \"a\" N3;\nIO_PORT \"a\" IO_TYPE=LVCMOS33;\nIO_LOC \"b\" n3;\n"},
        {"board.qsf", "set_location_assignment PIN_N3 -to a\n# pins\nset_location_assignment PIN_N3 -to b\n"},
        {"ddr.fdc", "define_attribute {p:a} {PAP_IO_LOC} {N3}\ndefine_attribute {n:a} {PAP_IO_LOC} {B1}\n"
                    "define_attribute {p:b} {PAP_IO_LOC} {N3}\n"},
        {"pins.xdc", "set_property PACKAGE_PIN N3 [get_ports a]\n\nset_property PACKAGE_PIN N3 [get_ports b]\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const FpgaCheckResult r =
            XilinxDeviceChecker::CheckWithoutDevice(c.text, XilinxDeviceChecker::CommentsOf(c.file));
        ASSERT_EQ(r.Issues.size(), 1);
        EXPECT_EQ(r.Issues[0].Message, "Pin N3 is already assigned to port a (line 1), cannot assign to port b again");
        EXPECT_EQ(r.Issues[0].Line, 2);
        // Both ports count although they share one pin; the net line in the Pango row adds
        // nothing.
        EXPECT_EQ(r.ConstrainedPins, 2);
        EXPECT_TRUE(XilinxDeviceChecker::FormatResult(r).contains(
            "# Device: (not set — duplicate-pin & syntax checks only)\r\n"));
    }
}

// Generated pin files, each line in one of the four forms: every port is placed where it was
// written, F12 finds every port constrained, and F5 reports exactly the pins taken before.
TEST(PinFileReader, GeneratedPinFilesOfMixedFormsAreReadWhole) {
    // The fixed seed and the plain remainders give the same 200 texts on every platform, since the
    // engine's output is set by the C++ standard.
    std::mt19937 random(90);
    const QString balls[] = {"A1", "N3", "V9", "52", "AB12", "E1"};
    for (int round = 0; round < 200; ++round) {
        const int ports = 1 + int(random() % 8);
        QString text, header = "module top(";
        int taken = 0;
        QSet<QString> used;
        for (int i = 0; i < ports; ++i) {
            const QString name = QString("p%1_%2").arg(round).arg(i);
            const QString pin = balls[random() % 6];
            // Look up before inserting, or each pin would count as taken by itself. Three ports on
            // A1 add 0, 1 and 1, matching one error for each port after the first.
            taken += used.contains(pin) ? 1 : 0;
            used.insert(pin);
            header += (i ? ", input " : "input ") + name;
            // A Xilinx ball always has letters; Gowin and Quartus also number their pins.
            const unsigned form = random() % 4;
            switch (form == 3 && pin == "52" ? 0 : form) {
            case 0: text += "IO_LOC \"" + name + "\" " + pin + ";\n"; break;
            case 1: text += "set_location_assignment PIN_" + pin + " -to " + name + "\n"; break;
            case 2: text += "define_attribute {p:" + name + "} {PAP_IO_LOC} {" + pin + "}\n"; break;
            default: text += "set_property PACKAGE_PIN " + pin + " [get_ports " + name + "]\n"; break;
            }
            // A net line repeats the pin of its port. If it were read as a port, both the port
            // count and the error count below would be too high.
            if (random() % 3 == 0) text += "define_attribute {n:" + name + "_net} {PAP_IO_LOC} {" + pin + "}\n";
        }
        SCOPED_TRACE(text.toStdString());
        const QList<XdcPort> read = PinFileReader().Extract(text);
        // Names hold the round and the index, so no two lines merge into one port and the sizes
        // must agree.
        ASSERT_EQ(read.size(), ports);
        const VerilogXdcCheckResult check = VerilogXdcChecker::Check(header + ");\nendmodule\n", text,
                                                                     PortExtractorFactory::Create(XdcVendor::Xilinx));
        EXPECT_EQ(check.Matched.size(), ports);
        EXPECT_TRUE(check.Extra.isEmpty());
        const FpgaCheckResult r = XilinxDeviceChecker::CheckWithoutDevice(text);
        EXPECT_EQ(r.ErrorCount(), taken);
        EXPECT_EQ(r.ConstrainedPins, ports);
    }
}

}  // namespace

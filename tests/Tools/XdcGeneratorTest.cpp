/*
 * Checks how pasted port tables become pin constraint text for five FPGA vendors. Text is parsed
 * into rows of name, pin and optional standard, the rows are sorted and laid out in columns, and a
 * vendor writer prints them; the tests probe each stage alone and then the whole path through
 * XdcGenerator::Generate. Generate picks its writer from a process-wide current vendor, so tests
 * that change it do so through a scoped guard, while the others count on Xilinx being in force.
 * Later tests run the output through tclsh with small Tcl procedures in place of the vendor
 * commands, which compares what is read rather than how it is spaced.
 */
#include "Tools/XdcAltera.h"
#include "Tools/XdcAnlogic.h"
#include "Tools/XdcGenerator.h"
#include "Tools/XdcGowin.h"
#include "Tools/XdcPango.h"
#include "Tools/XdcXilinx.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <optional>

namespace {

using Row = XdcGenerator::PortRow;
using Rows = QList<Row>;
using Names = XdcGenerator::NameForm;

// The tests compare this with the complete output of Generate, so the wording must match exactly
// and no newline may follow it.
const QString kHint = "# [提示] 当前内容不是有效的端口列表，请先拖入 Excel 或粘贴列对齐的端口表格";

// Sets the process-wide vendor for one test and puts Xilinx back afterwards.
struct VendorIs {
    // The previous vendor is not remembered: the destructor sets Xilinx whatever was current
    // before. A guard nested inside another would therefore leave Xilinx in force for the rest of
    // the outer scope, so keep one guard per scope.
    explicit VendorIs(XdcVendor v) { XdcGenerator::SetCurrentVendor(v); }
    ~VendorIs() { XdcGenerator::SetCurrentVendor(XdcVendor::Xilinx); }
};

// clk without a standard, a lone trailing-digit name and a bracketed two-digit index, in that order.
Rows GoldenRows() {
    // The given order differs from the sorted one (clk, data[10], led3), so the same rows can tell
    // sorting from keeping the order. The nullopt on clk exercises the default LVCMOS33, and AA13
    // is longer than the other pins, which makes the padding visible.
    return {{"clk", "E3", std::nullopt}, {"led3", "H5", "LVCMOS18"}, {"data[10]", "AA13", "SSTL18_I"}};
}

// Reduces rows to their names in the current order, so a test on sorting need not compare pins and
// standards.
QStringList NamesIn(const Rows& rows) {
    QStringList n;
    for (const Row& r : rows) n << r.Name;
    return n;
}

// Pins down how a line is cut into cells. The cases fit one rule: a run of tabs or a run of two or
// more spaces is one separator, and cells are trimmed. So "clk\t\tE3" has two cells, while "a  \t
// b" holds three separators in a row and gives a, "", "", b. A missing third cell is nullopt and
// gets the default standard later; an empty one stays "" and is written as such.
TEST(XdcGenerator, ParsesThePortTable) {
    struct Case {
        const char* name;
        QString text;
        Rows rows;
    } cases[] = {
        {"a tab-separated header line is dropped", "Port\tPin\tIOSTANDARD\nclk\tE3\tLVCMOS33\n",
         {{"clk", "E3", "LVCMOS33"}}},
        {"the header words in second place are a data row", "clk\tE3\nPort\tPin\tIOSTANDARD\n",
         {{"clk", "E3", std::nullopt}, {"Port", "Pin", "IOSTANDARD"}}},
        {"two spaces split, no third cell means no standard", "clk  E3", {{"clk", "E3", std::nullopt}}},
        {"a single space does not split, so the line is one cell and skipped", "clk E3\nled  H5",
         {{"led", "H5", std::nullopt}}},
        {"blanks around a tab make empty cells; cells past the third are ignored", "a  \t  b",
         {{"a", "", ""}}},
        {"CR LF reads like LF, blank and indented lines included", "  clk  E3  \r\n\r\n\tled3\tH5\tLVDS\r\n",
         {{"clk", "E3", std::nullopt}, {"led3", "H5", "LVDS"}}},
        {"one-cell lines are skipped", "just_a_name\nclk\t\tE3", {{"clk", "E3", std::nullopt}}},
        {"an empty third cell stays empty, not defaulted", "clk\tE3\t \tLVDS", {{"clk", "E3", ""}}},
        {"trailing separators are trimmed away with the line", "clk\tE3\t\t", {{"clk", "E3", std::nullopt}}},
        {"a lone blank between tabs is an empty pin", "clk\t \tE3", {{"clk", "", "E3"}}},
    };
    // SCOPED_TRACE adds the case description to a failure message, since every case fails on the
    // same line.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(XdcGenerator::ParsePortTable(c.text), c.rows);
    }
}

// A trailing number becomes an index only if the rest of the name is listed as a bus stem, and
// even then not when an underscore or another character such as $ stands before the digits: btn_1
// and a$2 stay as they are, while led_r3 becomes led_r[3].
TEST(XdcGenerator, NamesInConstraintForm) {
    const std::pair<const char*, const char*> cases[] = {
        {"led3", "led[3]"}, {"tx12", "tx[12]"}, {"7", "[7]"}, {"data[3]", "data[3]"},
        {"clk", "clk"},     {"a1b", "a1b"},     {"d1[0]", "d1[0]"},
        {"btn_1", "btn_1"}, {"sw_12", "sw_12"}, {"led_r3", "led_r[3]"}, {"a$2", "a$2"},
    };
    // Each name as a bit of a bus of its stem.
    for (const auto& [in, out] : cases) {
        const QString name = in;
        // Chops trailing digits one by one: tx12 gives tx, and 7 gives an empty stem, which still
        // counts and yields [7]. A name ending in a bracket or letter is its own stem and comes
        // out unchanged.
        QString stem = name;
        while (!stem.isEmpty() && stem.back().isDigit()) stem.chop(1);
        EXPECT_EQ(XdcGenerator::PortToXdcFormat(name, {stem}), out) << in;
        // With no stems given, no name is a bus bit, so even led3 keeps its form.
        EXPECT_EQ(XdcGenerator::PortToXdcFormat(name, {}), name) << in;
    }
}

// Rows are ordered by comparing text keys in which each bracketed index is padded to two digits.
// Padding puts led2 (led[02]) before led10 (led[10]). It does not reach three digits: d[100] sorts
// before d[99] because '1' is less than '9'.
TEST(XdcGenerator, SortsByPaddedIndex) {
    EXPECT_EQ(XdcGenerator::SortKey({"data[3]", "A1", {}}), "data[03]");
    EXPECT_EQ(XdcGenerator::SortKey({"led7", "A1", {}}), "led7");
    // The same row has a different key once its stem is known, so keys are comparable only when
    // they are built with the same set of stems.
    EXPECT_EQ(XdcGenerator::SortKey({"led7", "A1", {}}, {"led"}), "led[07]");
    EXPECT_EQ(XdcGenerator::SortKey({"m[1][12]", "A1", {}}), "m[01][12]");

    struct Case {
        QStringList given;
        QStringList sorted;
    } cases[] = {
        {{"led10", "led2", "led1"}, {"led1", "led2", "led10"}},
        {{"d[99]", "d[100]"}, {"d[100]", "d[99]"}},
        {{"data[10]", "data[2]", "clk"}, {"clk", "data[2]", "data[10]"}},
        {{"b", "B", "a"}, {"B", "a", "b"}},  // ordinal: upper case first
    };
    for (const Case& c : cases) {
        // Needs a named variable, because Sorted reorders the rows it is given as well as
        // returning them; the second check below reads that same list.
        Rows rows;
        for (const QString& n : c.given) rows.append({n, "A1", {}});
        EXPECT_EQ(NamesIn(XdcGenerator::Sorted(rows)), c.sorted) << c.given.join(' ').toStdString();
        EXPECT_EQ(NamesIn(rows), c.sorted) << "sorted in place";
    }

    // led4 makes led a bus: led3 and led[3] are one bit, and keep their order.
    Rows same = {{"led3", "A1", {}}, {"led[3]", "B2", {}}, {"led4", "D4", {}}, {"led3", "C3", {}}};
    // The keys are led[03], led[03], led[04] and led[03]. Only a stable sort is sure to leave the
    // three equal ones as A1, B2, C3, and then D4. The pins serve as labels here, since two of the
    // names are identical.
    XdcGenerator::Sorted(same);
    EXPECT_EQ(same[0].Pin, "A1");
    EXPECT_EQ(same[1].Pin, "B2");
    EXPECT_EQ(same[2].Pin, "C3");
    EXPECT_EQ(same[3].Pin, "D4");
}

// Names, pins and standards come back as parallel lists in sorted order, so index i must mean the
// same row in all three. led3 keeps its form because no second row shares the stem led.
TEST(XdcGenerator, ColumnsAreSortedWithTheDefaultStandard) {
    Rows rows = GoldenRows();
    const XdcGenerator::ColData c = XdcGenerator::PrepareColumns(rows);
    EXPECT_EQ(c.Names, QStringList({"clk", "data[10]", "led3"}));
    EXPECT_EQ(c.Pins, QStringList({"E3", "AA13", "H5"}));
    EXPECT_EQ(c.IoStandards, QStringList({"LVCMOS33", "SSTL18_I", "LVCMOS18"}));
    // Widths are those of the longest entry in each column: data[10] has 8 characters, AA13 has 4
    // and LVCMOS33 has 8.
    EXPECT_EQ(c.NameWidth, 8);
    EXPECT_EQ(c.PinWidth, 4);
    EXPECT_EQ(c.IoStandardWidth, 8);
}

// Fixes the exact text of every writer, blanks included. Xilinx and Altera take a flag for keeping
// the given order, which is false here; the other three have no such flag and sort. The Xilinx
// name field is 15 wide whatever the rows hold, whereas the column writers fit their fields to the
// longest entry.
TEST(XdcWriters, GoldenTextPerVendor) {
    struct Case {
        const char* vendor;
        std::function<QString(const Rows&)> write;
        QString expected;
    } cases[] = {
        {"Xilinx", [](const Rows& r) { return XdcXilinx::Generate(r, false); },
         "set_property -dict {PACKAGE_PIN E3    IOSTANDARD LVCMOS33} [get_ports { clk            }];\n"
         "set_property -dict {PACKAGE_PIN AA13  IOSTANDARD SSTL18_I} [get_ports { data[10]       }];\n"
         "set_property -dict {PACKAGE_PIN H5    IOSTANDARD LVCMOS18} [get_ports { led3           }];\n"},
        {"Altera", [](const Rows& r) { return XdcAltera::Generate(r, false); },
         "set_location_assignment PIN_E3   -to clk\n"
         "set_instance_assignment -name IO_STANDARD \"3.3-V LVTTL\" -to clk\n"
         "set_location_assignment PIN_AA13 -to data[10]\n"
         "set_instance_assignment -name IO_STANDARD \"SSTL-18 Class I\" -to data[10]\n"
         "set_location_assignment PIN_H5   -to led3\n"
         "set_instance_assignment -name IO_STANDARD \"1.8 V\" -to led3\n"},
        {"Anlogic", [](const Rows& r) { return XdcAnlogic::Generate(r); },
         "set_pin_assignment {clk     } {LOCATION=E3  ; IOSTANDARD=LVCMOS33;}\n"
         "set_pin_assignment {data[10]} {LOCATION=AA13; IOSTANDARD=SSTL18_I;}\n"
         "set_pin_assignment {led3    } {LOCATION=H5  ; IOSTANDARD=LVCMOS18;}\n"},
        {"Gowin", [](const Rows& r) { return XdcGowin::Generate(r); },
         "IO_LOC \"clk\"      E3  ;    IO_PORT \"clk\"      IO_TYPE=LVCMOS33;\n"
         "IO_LOC \"data[10]\" AA13;    IO_PORT \"data[10]\" IO_TYPE=SSTL18_I;\n"
         "IO_LOC \"led3\"     H5  ;    IO_PORT \"led3\"     IO_TYPE=LVCMOS18;\n"},
        {"Pango", [](const Rows& r) { return XdcPango::Generate(r); },
         "set_pin_assignment { clk      } { LOCATION = E3  ; IOSTANDARD = LVCMOS33; }\n"
         "set_pin_assignment { data[10] } { LOCATION = AA13; IOSTANDARD = SSTL18_I; }\n"
         "set_pin_assignment { led3     } { LOCATION = H5  ; IOSTANDARD = LVCMOS18; }\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vendor);
        const QString out = c.write(GoldenRows());
        // Compared as std::string so that a mismatch is printed as readable text with a line by
        // line difference.
        EXPECT_EQ(out.toStdString(), c.expected.toStdString());
        // The text ends in exactly one newline, so there is no blank line at the end.
        EXPECT_TRUE(out.endsWith('\n') && !out.endsWith("\n\n"));
    }
}

// The standard is padded too, so the closing semicolons line up: LVDS gets four blanks to match
// LVCMOS33. That longer entry is the default filled in for bb, so defaults have to be applied
// before the widths are measured.
TEST(XdcWriters, ColumnWritersPadTheLastColumn) {
    const Rows rows = {{"a", "A1", "LVDS"}, {"bb", "B2", std::nullopt}};
    EXPECT_EQ(XdcAnlogic::Generate(rows).toStdString(),
              "set_pin_assignment {a } {LOCATION=A1; IOSTANDARD=LVDS    ;}\n"
              "set_pin_assignment {bb} {LOCATION=B2; IOSTANDARD=LVCMOS33;}\n");
    EXPECT_EQ(XdcGowin::Generate(rows).toStdString(),
              "IO_LOC \"a\"  A1;    IO_PORT \"a\"  IO_TYPE=LVDS    ;\n"
              "IO_LOC \"bb\" B2;    IO_PORT \"bb\" IO_TYPE=LVCMOS33;\n");
    EXPECT_EQ(XdcPango::Generate(rows).toStdString(),
              "set_pin_assignment { a  } { LOCATION = A1; IOSTANDARD = LVDS    ; }\n"
              "set_pin_assignment { bb } { LOCATION = B2; IOSTANDARD = LVCMOS33; }\n");
}

// With the flag set, led3 stays ahead of data[10], the reverse of the sorted text. Only the order
// changes; padding and the default standard are the same.
TEST(XdcWriters, KeepOrderWritesTheGivenOrder) {
    EXPECT_EQ(XdcXilinx::Generate(GoldenRows(), true).toStdString(),
              "set_property -dict {PACKAGE_PIN E3    IOSTANDARD LVCMOS33} [get_ports { clk            }];\n"
              "set_property -dict {PACKAGE_PIN H5    IOSTANDARD LVCMOS18} [get_ports { led3           }];\n"
              "set_property -dict {PACKAGE_PIN AA13  IOSTANDARD SSTL18_I} [get_ports { data[10]       }];\n");
    EXPECT_EQ(XdcAltera::Generate(GoldenRows(), true).toStdString(),
              "set_location_assignment PIN_E3   -to clk\n"
              "set_instance_assignment -name IO_STANDARD \"3.3-V LVTTL\" -to clk\n"
              "set_location_assignment PIN_H5   -to led3\n"
              "set_instance_assignment -name IO_STANDARD \"1.8 V\" -to led3\n"
              "set_location_assignment PIN_AA13 -to data[10]\n"
              "set_instance_assignment -name IO_STANDARD \"SSTL-18 Class I\" -to data[10]\n");
}

// AsGiven affects the printed name and not the sorting. The rows are listed with uart_tx1 first,
// so finding data[3] ahead of it in the output shows that the writer still sorted them.
TEST(XdcWriters, NamesAsGivenStayUnchanged) {
    const Rows rows = {{"uart_tx1", "A1", std::nullopt}, {"data[3]", "B2", std::nullopt}};
    // The lambdas take no arguments and hold rows by reference, so the differing parameter lists
    // of the writers fit one loop; they must not outlive rows.
    const std::pair<const char*, std::function<QString()>> writers[] = {
        {"Xilinx", [&] { return XdcXilinx::Generate(rows, true, Names::AsGiven); }},
        {"Altera", [&] { return XdcAltera::Generate(rows, false, Names::AsGiven); }},
        {"Anlogic", [&] { return XdcAnlogic::Generate(rows, Names::AsGiven); }},
        {"Gowin", [&] { return XdcGowin::Generate(rows, Names::AsGiven); }},
        {"Pango", [&] { return XdcPango::Generate(rows, Names::AsGiven); }},
    };
    for (const auto& [vendor, write] : writers) {
        const QString out = write();
        EXPECT_TRUE(out.contains("uart_tx1")) << vendor;
        EXPECT_FALSE(out.contains("uart_tx[1]")) << vendor;
        EXPECT_TRUE(out.contains("data[3]")) << vendor;
    }
    // Sorting still reads the constraint form: uart_tx1 is uart_tx[01], after data[03].
    EXPECT_LT(XdcAnlogic::Generate(rows, Names::AsGiven).indexOf("data[3]"),
              XdcAnlogic::Generate(rows, Names::AsGiven).indexOf("uart_tx1"));
}

// The lookup is case-sensitive and passes on what it does not know: lvcmos33, FOO and the empty
// string come back unchanged instead of falling back to a default.
TEST(XdcGenerator, AlteraStandardNames) {
    const std::pair<const char*, const char*> cases[] = {
        {"LVCMOS33", "3.3-V LVTTL"}, {"LVTTL", "3.3-V LVTTL"}, {"LVCMOS25", "2.5 V"},
        {"SSTL18_II", "SSTL-18 Class II"}, {"HSTL_I", "HSTL-12 Class I"}, {"LVDS25", "LVDS"},
        {"lvcmos33", "lvcmos33"}, {"FOO", "FOO"}, {"", ""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(XdcAltera::IoStandardName(in), out) << in;

    // From here to the end of the test Generate writes Altera text, which shows the same
    // pass-through from pasted text to output.
    VendorIs altera(XdcVendor::Altera);
    const QString out = XdcGenerator::Generate("a\tA1\tlvcmos33\nb\tB2\tFOO\n");
    EXPECT_TRUE(out.contains("IO_STANDARD \"lvcmos33\" -to a\n"));
    EXPECT_TRUE(out.contains("IO_STANDARD \"FOO\" -to b\n"));
}

TEST(XdcGenerator, GeneratesForTheCurrentVendor) {
    // Holds only if every earlier test in the process has put the vendor back, so a test that
    // calls SetCurrentVendor without the guard would break this one.
    EXPECT_EQ(XdcGenerator::CurrentVendor(), XdcVendor::Xilinx);
    EXPECT_EQ(XdcGenerator::Generate("clk  E3\nled3\tH5\tLVCMOS18\n").toStdString(),
              "set_property -dict {PACKAGE_PIN E3    IOSTANDARD LVCMOS33} [get_ports { clk            }];\n"
              "set_property -dict {PACKAGE_PIN H5    IOSTANDARD LVCMOS18} [get_ports { led3           }];\n");

    // Declared after the Xilinx checks because it takes effect at once and lasts until the test
    // ends.
    VendorIs gowin(XdcVendor::Gowin);
    EXPECT_TRUE(XdcGenerator::Generate("clk  E3").startsWith("IO_LOC \"clk\" E3;"));
}

// Each text fails under Xilinx for its own reason: a single cell gives no row, PIN_22 is a bare
// number, b and d have no digits, and E33333 has too many. In the last one the header line is
// dropped and does not count as a row.
TEST(XdcGenerator, NoValidPinGivesTheHintAlone) {
    for (const QString& text : {QString("hello world"), QString("clk  PIN_22"), QString("a  b\nc\td\te"),
                                QString("Port\tPin\nclk\tE33333")}) {
        EXPECT_EQ(XdcGenerator::Generate(text), kHint) << text.toStdString();
    }
}

// QFP and QFN packages number their pins (a Gowin board file: clk 52 LVCMOS33); only Xilinx,
// whose balls always carry letters, still refuses a table of numbers.
TEST(XdcGenerator, NumberedPinsAreThePinsOfVendorsThatNumberThem) {
    // Mixes tab and double-space separators, and gives led0 no standard, so the expected texts
    // also cover the default LVCMOS33.
    const QString table = "Port\tPin\tIOSTANDARD\nclk\t52\tLVCMOS33\nled0  10\n";
    const struct {
        XdcVendor vendor;
        const char* expected;  // the whole output
    } rows[] = {
        {XdcVendor::Gowin,
         "IO_LOC \"clk\"  52;    IO_PORT \"clk\"  IO_TYPE=LVCMOS33;\n"
         "IO_LOC \"led0\" 10;    IO_PORT \"led0\" IO_TYPE=LVCMOS33;\n"},
        {XdcVendor::Altera,
         "set_location_assignment PIN_52 -to clk\n"
         "set_instance_assignment -name IO_STANDARD \"3.3-V LVTTL\" -to clk\n"
         "set_location_assignment PIN_10 -to led0\n"
         "set_instance_assignment -name IO_STANDARD \"3.3-V LVTTL\" -to led0\n"},
        {XdcVendor::Anlogic,
         "set_pin_assignment {clk } {LOCATION=52; IOSTANDARD=LVCMOS33;}\n"
         "set_pin_assignment {led0} {LOCATION=10; IOSTANDARD=LVCMOS33;}\n"},
        {XdcVendor::Pango,
         "set_pin_assignment { clk  } { LOCATION = 52; IOSTANDARD = LVCMOS33; }\n"
         "set_pin_assignment { led0 } { LOCATION = 10; IOSTANDARD = LVCMOS33; }\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(XdcVendorName(row.vendor).toStdString());
        // Lives for one pass of the loop, so each vendor is set afresh and Xilinx is back when the
        // loop is over.
        VendorIs vendor(row.vendor);
        EXPECT_EQ(XdcGenerator::Generate(table).toStdString(), row.expected);
        // Five digits are no pin.
        EXPECT_EQ(XdcGenerator::Generate("clk  52000"), kHint);
    }
    // The value 7 names no vendor and is as strict as Xilinx about bare numbers, so the result is
    // the hint and not the unknown vendor message.
    for (const XdcVendor refusing : {XdcVendor::Xilinx, static_cast<XdcVendor>(7)}) {
        VendorIs vendor(refusing);
        EXPECT_EQ(XdcGenerator::Generate("clk  52\nrst  7"), kHint);
    }
    // IsPin goes by the vendor passed in: Xilinx is current again at this point, yet 52 is
    // accepted for Gowin.
    EXPECT_TRUE(XdcGenerator::IsPin("52", XdcVendor::Gowin));
    EXPECT_FALSE(XdcGenerator::IsPin("52", XdcVendor::Xilinx));
    EXPECT_TRUE(XdcGenerator::IsPin("AA13", XdcVendor::Xilinx));
}

// One valid pin is enough for the whole table to be written, bad rows included. TBD also counts
// for the column width, which is why E3 is followed by two blanks. In the second table only the
// lower-case e3 can be the valid pin, as the pin of a is empty.
TEST(XdcGenerator, InvalidPinsAreWrittenNextToAValidOne) {
    VendorIs altera(XdcVendor::Altera);
    EXPECT_EQ(XdcGenerator::Generate("a  TBD\nb  E3").toStdString(),
              "set_location_assignment PIN_TBD -to a\n"
              "set_instance_assignment -name IO_STANDARD \"3.3-V LVTTL\" -to a\n"
              "set_location_assignment PIN_E3  -to b\n"
              "set_instance_assignment -name IO_STANDARD \"3.3-V LVTTL\" -to b\n");
    // The four-cell row a / "" / "" is written with an empty pin and an empty standard.
    EXPECT_TRUE(XdcGenerator::Generate("a  \t  b\nc  e3").contains("IO_STANDARD \"\" -to a\n"));
}

// The check for a valid pin comes before the choice of writer: a usable table reports the unknown
// vendor, while text without any pin still gives the hint.
TEST(XdcGenerator, UnknownVendorValue) {
    VendorIs seven(static_cast<XdcVendor>(7));
    EXPECT_EQ(static_cast<int>(XdcGenerator::CurrentVendor()), 7);
    EXPECT_EQ(XdcGenerator::Generate("clk  E3"), "# [错误] 未知厂商");
    EXPECT_EQ(XdcGenerator::Generate("hello"), kHint);
}

// Stand-ins for the vendor commands: each prints "port pin standard" for every port it is given,
// reading its arguments as the vendor's Tcl interpreter does.
const char* const kTclStandIns = R"tcl(
proc get_ports {names} { return $names }
proc set_property {args} {
    if {[lindex $args 0] eq "-dict"} {
        set d [lindex $args 1]
        foreach p [lindex $args 2] { puts "$p [dict get $d PACKAGE_PIN] [dict get $d IOSTANDARD]" }
    }
}
proc set_location_assignment {pin to port} { set ::pin($port) $pin }
proc set_instance_assignment {name what standard to port} { puts "$port $::pin($port) $standard" }
proc set_pin_assignment {ports attributes} {
    set a [dict create]
    foreach item [split $attributes ";"] {
        set kv [split $item "="]
        if {[llength $kv] == 2} { dict set a [string trim [lindex $kv 0]] [string trim [lindex $kv 1]] }
    }
    foreach p $ports { puts "$p [dict get $a LOCATION] [dict get $a IOSTANDARD]" }
}
)tcl";

// What a real Tcl interpreter makes of the constraint text: one "port pin standard" a port.
QStringList RunTcl(const QString& constraints) {
    // The directory and the script in it are deleted when this function returns, so the process
    // has to be finished by then.
    QTemporaryDir dir;
    QFile f(dir.filePath("c.tcl"));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(kTclStandIns) + constraints.toUtf8());
    // Closing flushes the buffered text; without it tclsh could read an incomplete script.
    f.close();
    QProcess tcl;
    // Needs a tclsh on the PATH; without one the tests that call this fail rather than being
    // skipped.
    tcl.start("tclsh", {f.fileName()});
    EXPECT_TRUE(tcl.waitForFinished(20000));
    // A Tcl error ends the script with a non-zero code, so constraint text that does not parse
    // shows up here along with the interpreter's message.
    EXPECT_EQ(tcl.exitCode(), 0) << tcl.readAllStandardError().toStdString();
    QStringList lines = QString::fromUtf8(tcl.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    // Writers may sort or keep the given order, so the lines are sorted here and callers must sort
    // their expected lists the same way.
    lines.sort();
    return lines;
}

// Checks meaning rather than layout. The long port name exceeds the 15-character Xilinx field and
// must come through whole, and the padding inside the braces must vanish when Tcl reads the names
// as a list. Names such as btn_1 and rst_n must arrive unchanged.
TEST(XdcWriters, EveryVendorToolReadsEveryPortItsPinAndStandard) {
    const Rows rows = {{"clk", "E3", std::nullopt},
                       {"led3", "H5", "LVCMOS18"},
                       {"data[10]", "AA13", "SSTL18_I"},
                       {"a_rather_long_port_name", "B2", "LVCMOS25"},
                       {"rst_n", "C12", "LVCMOS33"},
                       {"btn_1", "D4", "LVCMOS33"}};
    QStringList expected = {"clk E3 LVCMOS33", "led3 H5 LVCMOS18", "data[10] AA13 SSTL18_I",
                            "a_rather_long_port_name B2 LVCMOS25", "rst_n C12 LVCMOS33", "btn_1 D4 LVCMOS33"};
    expected.sort();
    EXPECT_EQ(RunTcl(XdcXilinx::Generate(rows, false)), expected);
    EXPECT_EQ(RunTcl(XdcXilinx::Generate(rows, true)), expected);
    EXPECT_EQ(RunTcl(XdcAnlogic::Generate(rows)), expected);
    EXPECT_EQ(RunTcl(XdcPango::Generate(rows)), expected);

    // A CST file reads a quoted name literally: no blank inside the quotes.
    const QString gowin = XdcGowin::Generate(rows);
    // Captures what stands between each pair of quotes. Every port is quoted twice on its line,
    // after IO_LOC and after IO_PORT, and the set folds the two together; a differing spelling
    // would add an extra member.
    static const QRegularExpression quoted("\"([^\"]*)\"");
    QSet<QString> names;
    for (auto it = quoted.globalMatch(gowin); it.hasNext();) {
        const QString name = it.next().captured(1);
        EXPECT_FALSE(name.contains(' ')) << gowin.toStdString();
        names.insert(name);
    }
    EXPECT_EQ(names, QSet<QString>({"clk", "led3", "data[10]", "a_rather_long_port_name", "rst_n", "btn_1"}));
    for (const QString& line : gowin.split('\n', Qt::SkipEmptyParts)) {
        // Blanks may follow the closing quote or precede a semicolon, where the padding goes, but
        // not stand inside the quotes. The anchors make the whole line match, so nothing else may
        // be on it.
        static const QRegularExpression shape("^IO_LOC \"[^\" ]+\" +[A-Z]+\\d+ *;    IO_PORT \"[^\" ]+\" +IO_TYPE=\\w+ *;$");
        EXPECT_TRUE(shape.match(line).hasMatch()) << line.toStdString();
    }

    // Altera: each port gets its pin and its standard's name.
    const QString altera = XdcAltera::Generate(rows, false);
    for (const Row& r : rows) {
        const QString n = XdcGenerator::PortToXdcFormat(r.Name, XdcGenerator::BusStems(rows));
        EXPECT_TRUE(altera.contains("set_location_assignment PIN_" + r.Pin)) << n.toStdString();
        // Escaping keeps the brackets of data[10] from being read as a character class, and the
        // multiline option lets $ match at the end of every line, so the name must end its line.
        EXPECT_TRUE(altera.contains(QRegularExpression("-to " + QRegularExpression::escape(n) + "\\s*$",
                                                       QRegularExpression::MultilineOption)));
    }
}

// A pin may be pasted in Quartus's form (PIN_22, pin_e3) or with blanks (AA 13): every writer
// prints it once, in its own vendor's form, as if it had been pasted bare.
TEST(XdcWriters, APinPastedInAnyFormIsWrittenInTheVendorsForm) {
    // The fixed seed makes the engine yield the same numbers on each run, so a failure can be
    // repeated.
    std::mt19937 rng(7);
    // Returns a number from 0 to n - 1, so pick(2) is a coin toss and pick(26) an offset from the
    // letter A.
    const auto pick = [&rng](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    Rows written;
    Rows bare;
    for (int i = 0; i < 200; ++i) {
        QString pin;
        if (pick(2)) pin += QChar('A' + pick(26));
        if (pick(2)) pin += QChar('A' + pick(26));
        // Up to two letters come before a number of one to four digits, giving pins such as AA13
        // or 52. The inner toss chooses the upper limit, so that short numbers are not crowded out
        // by four-digit ones.
        pin += QString::number(1 + pick(pick(2) ? 99 : 9999));
        static const char* const forms[] = {"%1", "PIN_%1", "pin_%1", "Pin_%1", "PIN_ %1", " %1 "};
        QString form = QString(forms[pick(6)]).arg(pin);
        if (pick(4) == 0) form.insert(1 + pick(int(form.size()) - 1), ' ');
        const std::optional<QString> standard = pick(2) ? std::optional<QString>("LVCMOS18") : std::nullopt;
        // The number keeps names unique, and the _x ending keeps them from looking like bus bits.
        // They contain no brackets either, so the Altera text can be run by tclsh further down.
        const QString name = "p" + QString::number(i) + "_x";
        written.append({name, form, standard});
        bare.append({name, pin, standard});
    }
    const std::function<QString(const Rows&)> writers[] = {
        [](const Rows& r) { return XdcXilinx::Generate(r, false); },
        [](const Rows& r) { return XdcAltera::Generate(r, false); },
        [](const Rows& r) { return XdcAnlogic::Generate(r); },
        [](const Rows& r) { return XdcGowin::Generate(r); },
        [](const Rows& r) { return XdcPango::Generate(r); },
    };
    // The two row lists differ only in how the pin is spelled. Equal text therefore means that
    // column widths, too, are measured on the cleaned pin: PIN_E3 must take up the room of E3.
    for (const auto& writer : writers) EXPECT_EQ(writer(written).toStdString(), writer(bare).toStdString());

    // What the vendor tools read: the bare pin, and for Quartus the pin behind one "PIN_".
    QStringList plain;
    QStringList quartus;
    for (const Row& r : bare) {
        plain << r.Name + " " + r.Pin + " " + XdcGenerator::IoStandardOf(r);
        quartus << r.Name + " PIN_" + r.Pin + " " + XdcAltera::IoStandardName(XdcGenerator::IoStandardOf(r));
    }
    plain.sort();
    quartus.sort();
    EXPECT_EQ(RunTcl(XdcXilinx::Generate(written, true)), plain);
    EXPECT_EQ(RunTcl(XdcPango::Generate(written)), plain);
    EXPECT_EQ(RunTcl(XdcAnlogic::Generate(written)), plain);
    EXPECT_EQ(RunTcl(XdcAltera::Generate(written, true)), quartus);

    // The table counts a pin in any of these forms as a pin of the vendor.
    QString table;
    // Built without a standard column. One recognised pin is enough to avoid the hint, so the
    // comparison of pin_22 with 22 below is the stricter test of a prefixed number.
    for (const Row& r : written) table += r.Name + "\t" + r.Pin + "\n";
    for (const XdcVendor vendor : {XdcVendor::Altera, XdcVendor::Gowin}) {
        VendorIs v(vendor);
        EXPECT_NE(XdcGenerator::Generate(table), kHint);
        EXPECT_EQ(XdcGenerator::Generate("a  pin_22"), XdcGenerator::Generate("a  22"));
    }
    // The guard of the last pass has already put Xilinx back, which is what makes this number a
    // refused pin.
    EXPECT_EQ(XdcGenerator::Generate("a  PIN_22"), kHint);  // Xilinx balls carry letters
}

}  // namespace

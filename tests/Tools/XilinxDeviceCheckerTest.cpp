/*
 * Feeds short constraint texts to XilinxDeviceChecker and compares the issues it returns with
 * expected strings. The device tests pass a PinMap, loaded from the small fixture or from the
 * shipped data, while the syntax tests call CheckWithoutDevice and need no pins. Issue lines count
 * from 0, whereas line numbers inside messages and in the formatted report count from 1. The Tcl
 * tests go furthest: a seeded writer produces random scripts together with the openers left at
 * chosen cuts, and both the checker and a real tclsh must agree with it.
 */
#include "Tools/PinoutFixture.h"
#include "Tools/XilinxDeviceChecker.h"
#include "Tools/XilinxPinoutLoader.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

namespace {

// Sets the embedded source before Load, so the "embedded:" key is resolved in the fixture and not
// in the shipped data. The loader is local, so no cached pins pass from one call to the next.
PinMap Pins(const QString& device) {
    XilinxPinoutLoader loader;
    loader.SetEmbeddedSource([] { return kPinoutFixture; });
    return loader.Load("embedded:" + device);
}

QString Pin(const QString& port, const QString& pin, const QString& standard = "LVCMOS33") {
    return "set_property -dict {PACKAGE_PIN " + pin + " IOSTANDARD " + standard + "} [get_ports " + port + "]\n";
}

// Leaves out Line and Port, which the tests check separately where they matter. The order of the
// issues is kept, so a comparison with this list also fixes the order of the findings.
QStringList Messages(const FpgaCheckResult& r) {
    QStringList m;
    for (const FpgaCheckIssue& i : r.Issues) m << i.Severity + ": " + i.Message;
    return m;
}

// One port on one pin of the fixture for each rule. Y16 and y16 show that case does not matter,
// and P10 shows that the config warning does not end the checks: the No-Connect error still
// follows it.
TEST(XilinxDeviceChecker, DeviceRulesGiveOneVerdictPerPin) {
    const PinMap pins = Pins("xcfix");
    struct Case {
        const char* pin;
        QStringList issues;
    } cases[] = {
        {"Y16", {}},
        {"y16", {}},
        {"Q1", {"ERROR: Pin Q1 does not exist in device xcfix"}},
        {"D8", {"ERROR: Pin D8 is a GND pin, cannot be used as regular I/O (port p)"}},
        {"F12", {"ERROR: Pin F12 is a power pin (VCCO_0), cannot be used as regular I/O (port p)"}},
        {"E8", {"ERROR: Pin E8 is a power pin (VCCBATT_0), cannot be used as regular I/O (port p)"}},
        {"G11", {"WARNING: Pin G11 is a config pin (DONE_0), use with caution for regular I/O (port p)"}},
        {"P10",
         {"WARNING: Pin P10 is a config pin (DONE_0), use with caution for regular I/O (port p)",
          "ERROR: Pin P10 is marked as No-Connect (should be floating), cannot be constrained (port p)"}},
        {"U2", {"ERROR: Pin U2 is a GTX transceiver pin, cannot be used as regular I/O (port p)"}},
        {"B6", {"ERROR: Pin B6 is a GTP transceiver pin, cannot be used as regular I/O (port p)"}},
        {"H2", {"ERROR: Pin H2 is a GTH transceiver pin, cannot be used as regular I/O (port p)"}},
        {"V5", {"ERROR: Pin V5 is marked as No-Connect (should be floating), cannot be constrained (port p)"}},
        {"W9", {"ERROR: Pin W9 is marked as No-Connect (should be floating), cannot be constrained (port p)"}},
        {"A5", {"ERROR: Pin A5 is not a user I/O pin (PS_MIO6_500), cannot be used as regular I/O (port p)"}},
    };
    for (const Case& c : cases) {
        const FpgaCheckResult r = XilinxDeviceChecker::Check("\n" + Pin("p", c.pin), pins, "xcfix");
        EXPECT_EQ(Messages(r), c.issues) << c.pin;
        for (const FpgaCheckIssue& i : r.Issues) {
            EXPECT_EQ(i.Line, 1) << c.pin;
            EXPECT_EQ(i.Port, "p") << c.pin;
        }
        EXPECT_EQ(r.Device, "xcfix");
        // Holds for Q1 too: a pin the device does not have still counts as constrained.
        EXPECT_EQ(r.ConstrainedPins, 1);
    }
}

TEST(XilinxDeviceChecker, APinMissingFromTheDataIsAnError) {
    // Also where the data lists no supply pins at all.
    const FpgaCheckResult r = XilinxDeviceChecker::Check(Pin("p", "D8"), Pins("xcNoSupply"), "xc7a100tfgg484");
    // The name in the message is the third argument of Check, not the device whose pins were
    // loaded, which here is xcNoSupply.
    EXPECT_EQ(Messages(r), QStringList({"ERROR: Pin D8 does not exist in device xc7a100tfgg484"}));
}

TEST(XilinxDeviceChecker, TheShippedDataKnowsEveryBall) {
    // No embedded source is set here, so this loader reads its default data and not the fixture.
    XilinxPinoutLoader shipped;
    struct Case {
        const char* device;
        const char* pin;
        QStringList issues;
    } cases[] = {
        {"xc7a100tcsg324", "E3", {}},
        {"xc7a100tcsg324", "A12", {"ERROR: Pin A12 is a GND pin, cannot be used as regular I/O (port p)"}},
        {"xc7a100tcsg324", "A7", {"ERROR: Pin A7 is a power pin (VCCO_35), cannot be used as regular I/O (port p)"}},
        {"xc7a100tcsg324", "F12", {"ERROR: Pin F12 is a power pin (VCCAUX), cannot be used as regular I/O (port p)"}},
        {"xc7a100tcsg324", "P10", {"WARNING: Pin P10 is a config pin (DONE_0), use with caution for regular I/O (port p)"}},
        {"xc7a100tcsg324", "E10", {"WARNING: Pin E10 is a config pin (TCK_0), use with caution for regular I/O (port p)"}},
        {"xc7a100tcsg324", "E8", {"ERROR: Pin E8 is a power pin (VCCBATT_0), cannot be used as regular I/O (port p)"}},
        {"xc7a100tcsg324", "W99", {"ERROR: Pin W99 does not exist in device xc7a100tcsg324"}},
        {"xc7z010clg400", "V5",
         {"ERROR: Pin V5 is marked as No-Connect (should be floating), cannot be constrained (port p)"}},
        {"xc7z020clg400", "V5", {}},
        // A transceiver's reference clock input (GTP, GTX) is a port; its data balls and supplies are not.
        {"xc7a100tfgg484", "F10", {}},
        {"xc7a100tfgg484", "E10", {}},
        {"xc7k325tffg900", "C8", {}},
        {"xc7k325tffg900", "C7", {}},
        {"xc7a100tfgg484", "A8", {"ERROR: Pin A8 is a GTP transceiver pin, cannot be used as regular I/O (port p)"}},
        {"xc7a100tfgg484", "B6", {"ERROR: Pin B6 is a GTP transceiver pin, cannot be used as regular I/O (port p)"}},
        {"xc7k325tffg900", "E4", {"ERROR: Pin E4 is a GTX transceiver pin, cannot be used as regular I/O (port p)"}},
        {"xc7k325tffg900", "B7",
         {"ERROR: Pin B7 is not a user I/O pin (MGTAVCC), cannot be used as regular I/O (port p)"}},
    };
    for (const Case& c : cases) {
        // The key found for the device is what Load takes. The assertion below ends the test when
        // there is none, before the empty optional is dereferenced.
        const std::optional<QString> key = shipped.FindCsv(c.device, "embedded:");
        ASSERT_TRUE(key) << c.device;
        const FpgaCheckResult r = XilinxDeviceChecker::Check(Pin("p", c.pin), shipped.Load(*key), c.device);
        EXPECT_EQ(Messages(r), c.issues) << c.device << " " << c.pin;
    }
}

// Ports named first by a timing line: each finding about a pin gives the line that sets it.
TEST(XilinxDeviceChecker, AFindingAboutAPinGivesTheLineThatSetsIt) {
    const FpgaCheckResult r = XilinxDeviceChecker::Check(
        "create_clock -period 10 [get_ports {tx gnd nope cfg dup key0 led0}]\n"
        "set_property IOSTANDARD LVCMOS33 [get_ports key0]\n"
        "set_property IOSTANDARD LVCMOS18 [get_ports led0]\n"
        "set_property PACKAGE_PIN B6 [get_ports tx]\n"
        "set_property PACKAGE_PIN D8 [get_ports gnd]\n"
        "set_property PACKAGE_PIN Q1 [get_ports nope]\n"
        "set_property PACKAGE_PIN G11 [get_ports cfg]\n"
        "set_property PACKAGE_PIN B6 [get_ports dup]\n"
        "set_property PACKAGE_PIN M8 [get_ports led0]\n"
        "set_property PACKAGE_PIN M7 [get_ports key0]\n",
        Pins("xcfix"), "xcfix");
    struct Row {
        QString message;
        int line;
    } rows[] = {
        {"Pin B6 is already assigned to port tx (line 4), cannot assign to port dup again", 7},
        {"Pin B6 is a GTP transceiver pin, cannot be used as regular I/O (port tx)", 3},
        {"Pin D8 is a GND pin, cannot be used as regular I/O (port gnd)", 4},
        {"Pin Q1 does not exist in device xcfix", 5},
        {"Pin G11 is a config pin (DONE_0), use with caution for regular I/O (port cfg)", 6},
        {"Bank 34 has conflicting IOSTANDARD voltages: 1.8V(led0) vs 3.3V(key0)", 8},
    };
    // Has to be an assertion, since the loop indexes r.Issues by the size of rows. On failure it
    // prints the messages that did come.
    ASSERT_EQ(r.Issues.size(), std::size(rows)) << Messages(r).join('\n').toStdString();
    for (size_t i = 0; i < std::size(rows); ++i) {
        EXPECT_EQ(r.Issues[i].Message, rows[i].message);
        EXPECT_EQ(r.Issues[i].Line, rows[i].line) << rows[i].message.toStdString();
    }
}

// LOC may stand alone or within a -dict, and on a port it sets the pin as PACKAGE_PIN does. The
// same property on a cell names a site, so SLICE_X0Y0 must not be looked up as a pin.
TEST(XilinxDeviceChecker, LocOnAPortIsCheckedAsItsPin) {
    XilinxPinoutLoader shipped;
    const PinMap pins = shipped.Load("embedded:xc7a100tcsg324");
    const FpgaCheckResult r = XilinxDeviceChecker::Check(
        "set_property LOC E3 [get_ports clk]\nset_property -dict {LOC A12 IOSTANDARD LVCMOS33} [get_ports led]\n"
        "set_property LOC SLICE_X0Y0 [get_cells u0]\n",
        pins, "xc7a100tcsg324");
    // Ports clk and led make two; the LOC of cell u0 is not counted.
    EXPECT_EQ(r.ConstrainedPins, 2);
    EXPECT_EQ(Messages(r), QStringList({"ERROR: Pin A12 is a GND pin, cannot be used as regular I/O (port led)"}));
}

// The second port gets the duplicate error and no verdict of its own on the pin, so the
// transceiver error appears once, for port a. Writing b6 for B6 does not hide the clash.
TEST(XilinxDeviceChecker, APinTakenTwiceIsOneErrorAndCheckedOnce) {
    const FpgaCheckResult r =
        XilinxDeviceChecker::Check(Pin("a", "B6") + Pin("b", "b6") + Pin("c", "Y16"), Pins("xcfix"), "xcfix");
    EXPECT_EQ(Messages(r),
              QStringList({"ERROR: Pin B6 is already assigned to port a (line 1), cannot assign to port b again",
                           "ERROR: Pin B6 is a GTP transceiver pin, cannot be used as regular I/O (port a)"}));
    EXPECT_EQ(r.Issues[0].Line, 1);
    EXPECT_EQ(r.Issues[0].Port, "b");
    // The count is of port assignments, not of distinct pins: a and b share B6 and still make two,
    // and c on Y16 is the third.
    EXPECT_EQ(r.ConstrainedPins, 3);
}

// Quartus's "PIN_" names the same pin as the bare form.
TEST(XilinxDeviceChecker, APinInEitherFormIsOnePin) {
    // The message gives the bare pin in upper case whichever form the text used, so PIN_E3 and e3
    // are both reported as E3. No device is needed to find a pin that is taken twice.
    struct Case {
        const char* first;
        const char* second;
        QString pin;
    } cases[] = {{"PIN_22", "pin_22", "22"}, {"PIN_E3", "e3", "E3"}, {"AA13", "Pin_aa13", "AA13"}};
    for (const Case& c : cases) {
        const FpgaCheckResult r = XilinxDeviceChecker::CheckWithoutDevice(Pin("a", c.first) + Pin("b", c.second));
        EXPECT_EQ(Messages(r), QStringList({"ERROR: Pin " + c.pin +
                                            " is already assigned to port a (line 1), cannot assign to port b again"}));
    }
}

TEST(XilinxDeviceChecker, APortOnSeveralPinsIsReportedAtItsFirstConflict) {
    const FpgaCheckResult r = XilinxDeviceChecker::CheckWithoutDevice(Pin("clk", "E3") + "\n" + Pin("clk", "B2") +
                                                                      Pin("clk", "C2") + Pin("clk", "e3"));
    EXPECT_EQ(Messages(r), QStringList({"ERROR: Port clk is assigned to multiple pins: E3 and B2, C2"}));
    EXPECT_EQ(r.Issues[0].Line, 2);
    EXPECT_EQ(r.Device, std::nullopt);
}

// M7, M8 and M9 lie in bank 34 and give one warning for the bank, with the ports grouped by
// voltage and the lower voltage first. Standards are read whatever their case, so lvcmos18 joins
// LVCMOS18. Port x is in another bank and takes no part.
TEST(XilinxDeviceChecker, BanksWithMixedVoltagesWarnOnce) {
    const PinMap pins = Pins("xcfix");
    const FpgaCheckResult mixed = XilinxDeviceChecker::Check(
        Pin("key0", "M7") + Pin("led0", "M8", "LVCMOS18") + Pin("led1", "M9", "lvcmos18") + Pin("x", "Y16", "LVDS"),
        pins, "xcfix");
    EXPECT_EQ(Messages(mixed),
              QStringList({"WARNING: Bank 34 has conflicting IOSTANDARD voltages: 1.8V(led0,led1) vs 3.3V(key0)"}));
    EXPECT_EQ(mixed.Issues[0].Line, 0);
    EXPECT_EQ(mixed.Issues[0].Port, std::nullopt);
    // LVCMOS33 and LVTTL33 are different standards of the same 3.3 V, and the rule compares
    // voltages, not names.
    const FpgaCheckResult same =
        XilinxDeviceChecker::Check(Pin("key0", "M7") + Pin("led0", "M8", "LVTTL33"), pins, "xcfix");
    EXPECT_TRUE(same.Issues.isEmpty());
}

// These calls name no comment syntax, and parentheses count as brackets here, unlike in the Tcl
// cases further down. A stray closer is reported at once without closing anything, and openers
// still open at the end are reported from the innermost out.
TEST(XilinxDeviceChecker, SyntaxFindsBracketsValuesAndEmptyPortLists) {
    struct Case {
        const char* name;
        QString text;
        QStringList issues;
    } cases[] = {
        {"a stray closer, then checking goes on",
         "set_property x)\n[get_ports {a}\n",
         {"ERROR: Unmatched bracket ')' (expecting '(')", "ERROR: Unclosed bracket '['"}},
        {"brackets in quotes and comments are ignored", "puts \"[\" ;# (\n", {}},
        {"openers left are reported from the top down",
         "( [\n{\n",
         {"ERROR: Unclosed bracket '{'", "ERROR: Unclosed bracket '['", "ERROR: Unclosed bracket '('"}},
        {"a pin with a suffix",
         "set_property PACKAGE_PIN E3_X [get_ports x]",
         {"WARNING: PACKAGE_PIN value 'E3_X' is not a valid pin name (expect e.g. K2 / AA13 / PIN_22)"}},
        {"braces around a pin are stripped", "set_property PACKAGE_PIN {E3} [get_ports x]", {}},
        {"PIN_ prefix", "set_property PACKAGE_PIN PIN_A22 [get_ports x]", {}},
        {"a numbered pin in Quartus's form", "set_property PACKAGE_PIN pin_22 [get_ports x]", {}},
        {"a prefix without a pin",
         "set_property PACKAGE_PIN PIN_ [get_ports x]",
         {"WARNING: PACKAGE_PIN value 'PIN_' is not a valid pin name (expect e.g. K2 / AA13 / PIN_22)"}},
        {"an empty port list",
         "set_property PACKAGE_PIN E3 [get_ports ]",
         {"WARNING: Empty get_ports with no port name"}},
        {"a commented value", "# set_property PACKAGE_PIN E3_X [get_ports]", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Messages(XilinxDeviceChecker::CheckWithoutDevice(c.text)), c.issues) << c.name;
    const FpgaCheckResult r = XilinxDeviceChecker::CheckWithoutDevice("a\n)\n[\n");
    EXPECT_EQ(r.Issues[0].Line, 1);
    EXPECT_EQ(r.Issues[1].Line, 2);
}

TEST(XilinxDeviceChecker, BracketsSkipTheCommentsOfTheFilesOwnSyntax) {
    // Each file name comes with a legal text and a faulty one much like it. The legal text hides
    // brackets or quotes in the comments or escapes of that syntax; the faulty one moves a bracket
    // out of them, or hides its partner inside. The .sdc pair turns on the backslash: it carries a
    // comment on to the next line, but it also carries on a command, where "#" is then no comment.
    struct Case {
        const char* file;
        QString legal;
        QString faulty;
        QStringList issues;  // of the faulty twin
    } cases[] = {
        {"a.cst", "IO_LOC \"led\" 10; // LED (active \"low\nIO_PORT \"led\" IO_TYPE=LVCMOS33;\n",
         "IO_LOC \"led\" 10; (// LED )\n", {"ERROR: Unclosed bracket '(' @0"}},
        {"a.cst", "/* pins (bank 3\n   \"rev B\" */\nIO_LOC \"key\" 5; /* [ */ // ]\n",
         "IO_LOC \"key\" [5;\n/* ] */\n", {"ERROR: Unclosed bracket '[' @0"}},
        {"a.adc", "set_pin_assignment { clk } { LOCATION = P34; } // clock (24 MHz\n",
         "set_pin_assignment { clk } { LOCATION = P34; // }\n", {"ERROR: Unclosed bracket '{' @0"}},
        {"a.lpf", "LOCATE COMP \"clk\" SITE \"A9\"; # clock (12 MHz\n// pins [\n",
         "LOCATE COMP \"clk\" SITE \"A9\"; ) // (\n", {"ERROR: Unmatched bracket ')' (expecting '(') @0"}},
        {"a.xdc", "puts \"say \\\"\\[\\\" ok\"\nset_property PACKAGE_PIN E3 [get_ports {d\\[0}]\n",
         "puts \"say \\\"\\[\\\" ok\" [\n", {"ERROR: Unclosed bracket '[' @0"}},
        {"a.sdc", "# a note \\\n  [that goes on\nset x 1 ;# [after a command\n",
         "set x \\\n  # [no comment here\n", {"ERROR: Unclosed bracket '[' @1"}},
        {"a.tcl", "set_property USER_TAG #1 [get_ports {a}]\n", "set_property USER_TAG #1 [get_ports {a}\n",
         {"ERROR: Unclosed bracket '[' @0"}},
    };
    // The syntax is chosen by the file name alone, as the text is passed in separately. The line
    // is appended counting from 0, so "@1" means the second line.
    const auto issues = [](const QString& text, const char* file) {
        QStringList out;
        const FpgaCheckResult r =
            XilinxDeviceChecker::CheckWithoutDevice(text, XilinxDeviceChecker::CommentsOf(QString("/p/") + file));
        for (const FpgaCheckIssue& i : r.Issues) out << i.Severity + ": " + i.Message + " @" + QString::number(i.Line);
        return out;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.legal.toStdString());
        EXPECT_EQ(issues(c.legal, c.file), QStringList{});
        EXPECT_EQ(issues(c.faulty, c.file), c.issues);
    }
    // Files of no known syntax keep "#" outside strings as the one comment.
    EXPECT_EQ(XilinxDeviceChecker::CommentsOf("/p/a.ucf"), ConstraintComments::Hash);
    // An empty path takes the same fallback, and the upper-case QSF below shows that the extension
    // is matched whatever its case.
    EXPECT_EQ(XilinxDeviceChecker::CommentsOf(""), ConstraintComments::Hash);
    EXPECT_EQ(XilinxDeviceChecker::CommentsOf("/p/A.QSF"), ConstraintComments::Tcl);
}

// Like Messages, but with the line in place of the severity, so that one string tells which
// bracket is meant when a text has several of a kind.
QStringList TclIssues(const QString& text) {
    QStringList out;
    for (const FpgaCheckIssue& i : XilinxDeviceChecker::CheckWithoutDevice(text, ConstraintComments::Tcl).Issues)
        out << i.Message + " @" + QString::number(i.Line);
    return out;
}

// A constraint or Tcl file is read with Tcl's words: what a word holds literally is no bracket.
TEST(XilinxDeviceChecker, TclBracketsFollowTheWordsOfTcl) {
    // The cases without issues come first and show what Tcl takes literally, such as quotes in a
    // braced word or braces in a quoted one. The others show where a finding belongs: a body is
    // read as a script, so its open bracket is reported on its own line, yet a brace in a comment
    // of that body still counts, as Tcl matches braces before it reads the body.
    struct Case {
        const char* name;
        QString text;
        QStringList issues;
    } cases[] = {
        {"parentheses in a braced word", "puts {| \\ \\_/ /| |_) ||}\nputs {(}\n", {}},
        {"parentheses are no Tcl syntax", "set a(1) 2; puts )\nputs (\n", {}},
        {"braces in a quoted word", "puts \"a { b\"\nputs \"}\"\n", {}},
        {"quotes and brackets in a braced word",
         "set_property -dict {NAME \"x [ ]] IOSTANDARD LVCMOS33} [get_ports a]\n", {}},
        {"escaped braces, brackets and quotes", "puts \\{ ; puts \\[\\] ; puts \"a \\\" b\" ; puts {\\{}\n", {}},
        {"a hash inside a command is a letter", "puts a#b #c ; # a note (with [ and \"\nputs x;#[\n", {}},
        {"a comment goes on past a final backslash", "# note \\\n [ still a note\nputs ok\n", {}},
        {"expansion, variables, array elements", "list {*}{a b} {*}[list c] ${a b}[x] $e(k)\n", {}},
        {"multi-line bodies",
         "proc f {a} {\n    foreach x {( ) [ ] \"} {\n        if {$x eq \"\\[\"} {\n            puts \"(open\"\n"
         "        } elseif {$x ne \"\"} then { puts \")\" } else { puts {]} }\n    }\n}\n",
         {}},
        {"a quoted word over lines", "puts \"a\n[list b\n c]\n\"\n", {}},
        {"a bracket that a quote substitutes", "puts \"a [b\"\n",
         {"Unclosed bracket '[' @0", "Unclosed quote '\"' @0"}},
        {"a hash inside a command opens no comment", "puts #[x\n", {"Unclosed bracket '[' @0"}},
        {"an unclosed bracket in a body", "proc f {} {\n    set y [foo\n}\n", {"Unclosed bracket '[' @1"}},
        {"an unclosed quote in a foreach body", "foreach x {a b} {\n    puts \"a\n}\n", {"Unclosed quote '\"' @1"}},
        {"a brace in a body's comment counts", "proc f {} {\n    # {\n}\n", {"Unclosed bracket '{' @0"}},
        {"an unclosed quote runs to the end", "puts \"abc\nset x 1\n", {"Unclosed quote '\"' @0"}},
        {"a closer that closes nothing", "proc f {} {\n}\n}\nputs a]\n",
         {"Unmatched bracket '}' (expecting '{') @2", "Unmatched bracket ']' (expecting '[') @3"}},
        {"a braced variable name", "puts ${a\n", {"Unclosed bracket '{' @0"}},
    };
    for (const Case& c : cases) EXPECT_EQ(TclIssues(c.text), c.issues) << c.name;
    // Nesting deeper than any real file is read without running out of stack.
    EXPECT_FALSE(TclIssues(QString("[").repeated(100000)).isEmpty());
    // The bodies nest 3000 deep and all of them are closed, so any finding here would be a false
    // one.
    EXPECT_TRUE(TclIssues(QString("if 1 {").repeated(3000) + QString("}").repeated(3000)).isEmpty());
}

// Writes random legal Tcl of every shape of word and body, and where it cuts the text, what is
// then left open.
class TclWriter {
public:
    // Kind is the opening character, with a quote counted as an opener beside the brackets. Line
    // is where it stands, counted from 0 like the lines of the checker's issues.
    struct Open {
        char Kind;
        int Line;
    };
    // At is a length of Text that ends just after an opener, so Text.left(At) ends inside the word
    // it opens. Left is a copy of the openers not yet closed at that point, outermost first.
    struct Cut {
        qsizetype At;
        std::vector<Open> Left;
    };

    // The whole script is written during construction. The members declared further down have
    // their initial values before this body runs, so Script may use them. A seed gives the same
    // script on each run, though another standard library may map the random numbers differently.
    explicit TclWriter(unsigned seed) : rng_(seed) { Script(0); }
    QString Text;
    std::vector<Cut> Cuts;

private:
    // Gives 0 to n - 1, so n must be at least 1. Pick(2) is a coin toss, and Pick(4) == 0 holds
    // about one time in four.
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    // Text grows through here alone, which keeps line_ equal to the number of newlines written so
    // far. Appending to Text directly would shift the line of each later opener.
    void Put(const QString& s) {
        Text += s;
        line_ += int(s.count('\n'));
    }
    // The order matters: the character is written and pushed before the cut is taken, so both the
    // cut text and its list of open words include this opener.
    void Opens(char c) {
        Put(QString(QLatin1Char(c)));
        open_.push_back({c, line_});
        Cuts.push_back({Text.size(), open_});
    }
    // Takes the last opener off without comparing it with c, so each caller must close what it
    // opened itself, in reverse order.
    void Closes(char c) {
        Put(QString(QLatin1Char(c)));
        open_.pop_back();
    }
    // Inside a braced word every brace counts, whatever holds it.
    bool InBraces() const {
        // Looks at the whole stack and not just its top: a quoted word within a substitution
        // within a body is still inside that body's braces.
        return std::any_of(open_.begin(), open_.end(), [](const Open& o) { return o.Kind == '{'; });
    }
    // Writes 1 to most characters drawn from the alphabet, which must not be empty. Nothing is
    // checked here: each caller picks characters that are literal at its place and need no record
    // in open_.
    void Letters(const char* alphabet, int most) {
        const int n = 1 + Pick(most);
        const int size = int(std::strlen(alphabet));
        for (int i = 0; i < n; ++i) Put(QString(QLatin1Char(alphabet[Pick(size)])));
    }

    void Script(int depth) {
        const int commands = 1 + Pick(3);
        for (int k = 0; k < commands; ++k) {
            // After a newline or a semicolon a new command may start, which is what makes the "#"
            // below open a comment and not a word.
            if (k > 0) Put(Pick(2) ? "\n" : " ; ");
            if (Pick(4) == 0) {  // a comment holds anything but a brace in a body
                Put("# ");
                Letters(InBraces() ? "a ()[]\";#$" : "a ()[]{}\";#$", 8);
                // A backslash before the newline carries the comment on, so the open bracket and
                // quote written on its next line must be ignored too. That alphabet has no brace,
                // which keeps it legal inside a body.
                if (Pick(2)) {
                    Put(" \\\n ");
                    Letters("a ([\"", 4);
                }
                Put("\n");
            }
            Command(depth);
        }
    }

    // Goes one level deeper for the script inside, which is how Command knows when to stop
    // nesting.
    void Body(int depth) {
        Opens('{');
        Put(Pick(2) ? "\n    " : " ");
        Script(depth + 1);
        Put(Pick(2) ? "\n" : " ");
        Closes('}');
    }

    void Command(int depth) {
        // From depth 3 on plain commands are chosen, which ends the recursion through Body. Above
        // that, 0 and 4 both fall to the default, so plain commands come up twice as often as each
        // of the other forms.
        switch (depth < 3 ? Pick(5) : 0) {
        case 1:
            Put("proc f {a b} ");
            Body(depth);
            return;
        case 2:
            Put("foreach x ");
            BracedWord();
            Put(" ");
            Body(depth);
            return;
        case 3:
            // Body writes the condition too. tclsh's info complete weighs brackets and quotes
            // without running the script, so the condition need not be a valid expression.
            Put("if ");
            Body(depth);
            Put(" ");
            Body(depth);
            if (Pick(2)) {
                // The pair in {$x} goes through Put, since it is opened and closed in one piece:
                // no cut can fall inside it, so open_ need not know of it.
                Put(Pick(2) ? " else " : " elseif {$x} then ");
                Body(depth);
            }
            return;
        default:
            static const char* const names[] = {"set_property", "puts", "set", "create_clock"};
            Put(names[Pick(4)]);
            const int words = 1 + Pick(3);
            for (int w = 0; w < words; ++w) {
                Put(" ");
                Word(depth);
            }
        }
    }

    // At depth 4 a substitution is replaced by a bare word. Substitution hands its words depth +
    // 1, so this limit ends the recursion between the two.
    void Word(int depth) {
        switch (Pick(4)) {
        case 0: BracedWord(); return;
        case 1: QuotedWord(depth); return;
        case 2:
            if (depth < 4) {
                Substitution(depth);
                return;
            }
            [[fallthrough]];
        default: BareWord(depth);
        }
    }

    void Substitution(int depth) {
        Opens('[');
        Put(Pick(2) ? "lindex" : "list");
        for (int w = Pick(3); w > 0; --w) {
            // A newline inside the brackets ends a command but not the substitution, so the
            // bracket must stay open across lines.
            Put(Pick(4) ? " " : "\n ");
            Word(depth + 1);
        }
        Closes(']');
    }

    // Braces nested here go through Opens and Closes, because Tcl counts them, whereas escaped
    // ones do not count. Brackets, quotes and "#" are plain letters and may stand unpaired.
    void BracedWord() {
        Opens('{');
        for (int parts = Pick(4); parts > 0; --parts) {
            switch (Pick(4)) {
            case 0: Put(Pick(2) ? "\\{" : "\\}"); break;
            case 1:
                // Bounds the nesting by all the words open at this point, bodies and substitutions
                // included, not just by braced ones.
                if (open_.size() < 8) {
                    BracedWord();
                    break;
                }
                [[fallthrough]];
            default: Letters("a ()[]\";#$\n", 5);
            }
        }
        Closes('}');
    }

    // Spaces, newlines, parentheses and a closing bracket are literal between quotes. The alphabet
    // has no opening bracket, as that would start a substitution; one is written either escaped or
    // through Substitution.
    void QuotedWord(int depth) {
        Opens('"');
        for (int parts = Pick(4); parts > 0; --parts) {
            switch (Pick(5)) {
            case 0: Put(Pick(2) ? "\\\"" : "\\["); break;
            case 1:
                if (depth < 4) {
                    Substitution(depth);
                    break;
                }
                [[fallthrough]];
            // A single brace is literal in a quoted word at the top level. Inside a body it would
            // upset the count of the braces around it, so there a closed pair is written.
            case 2: Put(InBraces() ? "{b}" : Pick(2) ? "{" : "}"); break;
            default: Letters("a ()];#\n'", 5);
            }
        }
        Closes('"');
    }

    void BareWord(int depth) {
        // Starting with a letter keeps the word bare: a quote, brace or "#" that follows is then
        // part of it. In first place a quote or brace would open another kind of word, and "#"
        // after a newline in a substitution would begin a comment.
        Letters("abc", 2);
        for (int parts = Pick(3); parts > 0; --parts) {
            switch (Pick(5)) {
            case 0: Put(Pick(2) ? "\\{" : "\\]"); break;
            case 1:
                if (depth < 4) {
                    Substitution(depth);
                    break;
                }
                [[fallthrough]];
            case 2: Put(Pick(2) ? "{x}" : "${v w}"); break;
            default: Letters("a()#\"'$.", 3);
            }
        }
    }

    std::mt19937 rng_;
    // The stack of open words, outermost first. It is empty again once the constructor is done, as
    // each method that calls Opens also calls Closes.
    std::vector<Open> open_;
    int line_ = 0;
};

// tclsh's own verdict on each text: whether it is a complete script.
std::vector<bool> TclComplete(const QStringList& texts) {
    QTemporaryDir dir;
    // Each text goes into a file named by its index, so no quoting can change it on the way to
    // tclsh. The file object ends with each pass, which writes the text out before the process
    // starts.
    for (int i = 0; i < texts.size(); ++i) {
        QFile f(dir.filePath(QString::number(i)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(texts[i].toUtf8());
    }
    QFile script(dir.filePath("complete.tcl"));
    EXPECT_TRUE(script.open(QIODevice::WriteOnly));
    // Takes the folder and the number of texts as arguments and prints one 1 or 0 per text, in
    // index order. One process judges them all.
    script.write("for {set i 0} {$i < [lindex $argv 1]} {incr i} {\n"
                 "  set h [open [file join [lindex $argv 0] $i]]; puts [info complete [read $h]]; close $h\n}\n");
    // Closed by hand because the object outlives the start of the process; until then the script
    // could still sit in its buffer.
    script.close();
    QProcess tcl;
    tcl.start("tclsh", {script.fileName(), dir.path(), QString::number(texts.size())});
    // Needs a tclsh that can be started by name. Without one the wait fails and the returned list
    // is empty, so the comparison in the calling test fails as well.
    EXPECT_TRUE(tcl.waitForFinished(60000));
    std::vector<bool> complete;
    for (const QByteArray& line : tcl.readAllStandardOutput().split('\n'))
        if (!line.isEmpty()) complete.push_back(line == "1");
    return complete;
}

// Random legal Tcl gives no finding; cut inside a word it gives what is left open there, from
// the innermost out, to the first brace, which holds the rest. tclsh judges the texts alike.
TEST(XilinxDeviceChecker, TclBracketsOfRandomScripts) {
    // The two lists grow in step: complete[i] is the verdict expected from tclsh for texts[i].
    QStringList texts;
    std::vector<bool> complete;
    for (unsigned seed = 1; seed <= 300; ++seed) {
        const TclWriter w(seed);
        texts << w.Text;
        complete.push_back(true);
        EXPECT_EQ(TclIssues(w.Text), QStringList{}) << w.Text.toStdString();
        // Takes every third cut, starting at a different one from seed to seed: seed 1 takes cuts
        // 1, 4, 7 and seed 3 takes cuts 0, 3, 6. This keeps the number of texts down while still
        // reaching all positions.
        for (size_t k = seed % 3; k < w.Cuts.size(); k += 3) {
            const TclWriter::Cut& cut = w.Cuts[k];
            const QString text = w.Text.left(cut.At);
            QStringList expected;
            for (const TclWriter::Open& o : cut.Left) {
                const QString what = o.Kind == '"' ? "quote" : "bracket";
                // Left runs from the outermost opener inwards and the checker reports the other
                // way round, hence prepend. With [ then { then " left open, the loop stops at the
                // brace and expects the brace first and the bracket second; the quote lies inside
                // the unclosed braced word and is not reported.
                expected.prepend("Unclosed " + what + " '" + QChar(o.Kind) + "' @" + QString::number(o.Line));
                if (o.Kind == '{') break;
            }
            EXPECT_EQ(TclIssues(text), expected) << text.toStdString();
            texts << text;
            complete.push_back(false);
        }
    }
    EXPECT_EQ(TclComplete(texts), complete);
}

TEST(XilinxDeviceChecker, DetectsTheDeviceOfAComment) {
    // The device is taken from a "#" comment with a known keyword and a colon or equals sign, and
    // the first such comment wins. Its case is kept as written. A dash is part of the name when
    // more of the name follows, so "xc7a35tcsg324- next" loses its dash.
    struct Case {
        QString text;
        std::optional<QString> device;
    } cases[] = {
        {"set_property x\n# part: xc7a35tcsg324\n", QString("xc7a35tcsg324")},
        {"#DEVICE=XC7Z020clg400 rest", QString("XC7Z020clg400")},
        {"# 器件 xc7s50ftgb196\n# fpga: xc7a100tfgg484", QString("xc7s50ftgb196")},
        {"# part: ../x.json", std::nullopt},
        {"part: xc7a35t", std::nullopt},
        {"# chip: xc7a35t", std::nullopt},
        // A part with its grade, or with dashes, is named whole; a full-width colon is a colon.
        {"# part: xc7a100tfgg484-2L\n", QString("xc7a100tfgg484-2L")},
        {"# Part = xc7z020clg400-1 (board)", QString("xc7z020clg400-1")},
        {"# part: xc7a100t-fgg484-2", QString("xc7a100t-fgg484-2")},
        {"# device: xc7a35tcsg324- next", QString("xc7a35tcsg324")},
        {"# 器件：xc7z010clg400", QString("xc7z010clg400")},
    };
    for (const Case& c : cases) EXPECT_EQ(XilinxDeviceChecker::DetectDevice(c.text), c.device) << c.text.toStdString();
}

TEST(XilinxDeviceChecker, FormatsTheReport) {
    FpgaCheckResult r;
    r.Device = "xcfix";
    r.ConstrainedPins = 2;
    r.Issues = {{"ERROR", "Pin B6 is bad", QString("tx"), 0}, {"WARNING", "Bank 34 mixed", std::nullopt, -1}};
    EXPECT_EQ(XilinxDeviceChecker::FormatResult(r).toStdString(),
              "# ── FPGA Device Pin Check Result ──\r\n"
              "# Device: xcfix\r\n"
              "# Constrained pins: 2\r\n"
              "# Errors: 1  Warnings: 1\r\n"
              "\r\n"
              "# ── Errors (1) ──\r\n"
              "#   ❌(line 1) Pin B6 is bad\r\n"
              "\r\n"
              "# ── Warnings (1) ──\r\n"
              "#   ⚠ Bank 34 mixed\r\n"
              "\r\n"
              "# ⚠ Found 1 error(s) + 1 warning(s), please review\r\n");
    // Without a pin there was no pin to look for twice: the head names the syntax check alone.
    EXPECT_EQ(XilinxDeviceChecker::FormatResult(FpgaCheckResult{}).toStdString(),
              "# ── FPGA Device Pin Check Result ──\r\n"
              "# Device: (not set — syntax check only)\r\n"
              "# Constrained pins: 0\r\n"
              "# Errors: 0  Warnings: 0\r\n"
              "\r\n"
              "# ⚠ No pin constraint (PACKAGE_PIN, IO_LOC, set_location_assignment, PAP_IO_LOC) found: no pin was "
              "checked\r\n");
}

}  // namespace

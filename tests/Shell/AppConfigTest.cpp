/*
 * Checks how settings become JSON text and come back, without a window. Serialize writes an
 * AppConfig; ReadMap parses text into a map or refuses it whole; AppConfigLoad::FromMap then takes
 * each key by itself, leaving an optional empty where the value has the wrong kind. Damage to the
 * syntax therefore costs everything, while one bad value costs only its own key. The last test
 * reads lint results through the same JsonContext, with stricter rules.
 */
#include "Shell/AppConfig.h"
#include "Shell/JsonContext.h"

#include <gtest/gtest.h>

#include <string>

namespace {
const char kDefaults[] =
    R"({"template_path":"","template_path_right":null,"font_name":"Courier New","font_size":14,)"
    R"("comment_italic":false,"comment_font":"Courier New","xdc_vendor":"Xilinx",)"
    R"("fpga_device":"xc7a100tfgg484","iverilog_path":"","python_path":"","flake8_path":"",)"
    R"("implicit_net_check":true,"scroll_lines":3,"recent_files":[]})";

// Text that does not parse gives a table with nothing set, just like an object without usable
// keys. Tests that must tell the two apart call ReadMap directly.
AppConfigLoad Load(const std::string& text) {
    const auto map = JsonContext::Default().ReadMap(text);
    return map ? AppConfigLoad::FromMap(*map) : AppConfigLoad{};
}

// Which keys of the load table took a value.
int Applied(const AppConfigLoad& l) {
    // Each has_value() adds 0 or 1, so a table with all 14 keys taken gives 14. A new key has to
    // be added here, or the counts below miss it.
    return l.template_path.has_value() + l.template_path_right.has_value() + l.font_name.has_value() +
           l.font_size.has_value() + l.comment_italic.has_value() + l.comment_font.has_value() +
           l.xdc_vendor.has_value() + l.fpga_device.has_value() + l.iverilog_path.has_value() +
           l.python_path.has_value() + l.flake8_path.has_value() + l.implicit_net_check.has_value() +
           l.scroll_lines.has_value() + l.recent_files.has_value();
}

// Gives balanced brackets: two levels and an empty tail make "[[]]".
std::string Nested(int levels, const std::string& tail) {
    return std::string(static_cast<size_t>(levels), '[') + std::string(static_cast<size_t>(levels), ']') + tail;
}
}  // namespace

TEST(AppConfigWrite, DefaultsAreTheGoldenText) {
    // Comparing the whole string pins the key order and the spacing as well as the values.
    EXPECT_EQ(JsonContext::Default().Serialize(AppConfig{}), kDefaults);
}

TEST(AppConfigWrite, EscapesUpperCaseAndRoundTrips) {
    AppConfig c;
    c.template_path = QString::fromUtf8("D:\\模板\\😀");
    c.template_path_right = QString::fromUtf8("a\"b\tc\n\x01/é");
    c.fpga_device.reset();
    // 7 has no vendor name, so it is written as the digits "7" and must read back as the number 7.
    c.xdc_vendor = AppConfig::VendorText(7);
    // The lowest int, spelled as a subtraction because 2147483648 on its own does not fit an int.
    c.font_size = -2147483647 - 1;
    c.recent_files = {QStringLiteral("/x/a&b.v"), QString::fromUtf8("/文件/t.v")};
    const std::string text = JsonContext::Default().Serialize(c);

    EXPECT_NE(text.find(R"("template_path":"D:\\\u6A21\u677F\\\uD83D\uDE00")"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("template_path_right":"a\"b\tc\n\u0001/\u00E9")"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("fpga_device":null)"), std::string::npos);
    EXPECT_NE(text.find(R"("xdc_vendor":"7")"), std::string::npos);
    // Output is pure ASCII, as everything beyond it is escaped. The unsigned type matters: where
    // char is signed, a byte over 0x7F would be negative and pass the check.
    for (unsigned char ch : text) EXPECT_LT(ch, 0x80);

    const AppConfigLoad l = Load(text);
    ASSERT_EQ(Applied(l), 13);  // fpga_device null is not a string
    EXPECT_EQ(*l.template_path, c.template_path);
    EXPECT_EQ(*l.template_path_right, *c.template_path_right);
    EXPECT_EQ(*l.font_size, c.font_size);
    EXPECT_EQ(*l.xdc_vendor, 7);
    EXPECT_EQ(*l.recent_files, c.recent_files);
    EXPECT_FALSE(l.fpga_device);
}

// The reader refuses a whole text that holds an unpaired surrogate escape, so writing one would
// lose every setting at the next load. The writer puts U+FFFD in its place, and only that
// character is lost.
TEST(AppConfigWrite, LoneSurrogateStaysReadable) {
    AppConfig c;
    c.comment_font = QString(QChar(0xD800)) + "x";
    const auto l = Load(JsonContext::Default().Serialize(c));
    ASSERT_TRUE(l.comment_font);
    EXPECT_EQ(*l.comment_font, QString(QChar(0xFFFD)) + "x");
}

TEST(AppConfigLoadTable, DefaultsReadBackAsWritten) {
    const AppConfigLoad l = Load(kDefaults);
    // Empty strings such as python_path count as values taken; only null does not.
    EXPECT_EQ(Applied(l), 13);  // template_path_right is null
    EXPECT_EQ(*l.font_name, "Courier New");
    EXPECT_EQ(*l.font_size, 14);
    EXPECT_EQ(*l.xdc_vendor, 0);
    EXPECT_EQ(*l.scroll_lines, 3);
    EXPECT_TRUE(l.recent_files->isEmpty());
}

TEST(AppConfigLoadTable, NumbersAndVendors) {
    struct Case {
        const char* json;
        std::optional<int> scroll, size, vendor;
    };
    // An expectation left as {} means the key took no value. scroll_lines is clamped to 1..100, so
    // 500 gives 100, but must be written as a plain integer: 3.0 and 1e0 are refused. font_size is
    // not clamped, only refused outside 32 bits. Vendors come as an exact name, digits in a string
    // or an integer, and 4294967296 must not wrap round to 0. Key names are case-sensitive.
    const Case cases[] = {
        {R"({"scroll_lines":0})", 1, {}, {}},
        {R"({"scroll_lines":500})", 100, {}, {}},
        {R"({"scroll_lines":-5})", 1, {}, {}},
        {R"({"scroll_lines":2.5})", {}, {}, {}},
        {R"({"scroll_lines":3.0})", {}, {}, {}},
        {R"({"scroll_lines":1e0})", {}, {}, {}},
        {R"({"scroll_lines":"3"})", {}, {}, {}},
        {R"({"scroll_lines":true})", {}, {}, {}},
        {R"({"font_size":2147483647})", {}, 2147483647, {}},
        {R"({"font_size":2147483648})", {}, {}, {}},
        {R"({"font_size":-2147483648})", {}, -2147483647 - 1, {}},
        {R"({"font_size":-2147483649})", {}, {}, {}},
        {R"({"font_size":99999999999999999999999})", {}, {}, {}},
        {R"({"xdc_vendor":"Gowin"})", {}, {}, 3},
        {R"({"xdc_vendor":"gowin"})", {}, {}, {}},
        {R"({"xdc_vendor":"2"})", {}, {}, 2},
        {R"({"xdc_vendor":"7"})", {}, {}, 7},
        {R"({"xdc_vendor":3})", {}, {}, 3},
        {R"({"xdc_vendor":-1})", {}, {}, -1},
        {R"({"xdc_vendor":2.5})", {}, {}, {}},
        {R"({"xdc_vendor":4294967296})", {}, {}, {}},
        {R"({"xdc_vendor":true})", {}, {}, {}},
        {R"({"xdc_vendor":""})", {}, {}, {}},
        {R"({"Scroll_Lines":5,"FONT_SIZE":9})", {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const AppConfigLoad l = Load(c.json);
        // Comparing the optionals themselves also proves that a key missing from the text stays
        // empty.
        EXPECT_EQ(l.scroll_lines, c.scroll);
        EXPECT_EQ(l.font_size, c.size);
        EXPECT_EQ(l.xdc_vendor, c.vendor);
    }
}

TEST(AppConfigLoadTable, KindsAndLists) {
    const AppConfigLoad l = Load(
        R"({"recent_files":["a",1,"b",null,["c"]],"comment_italic":1,"implicit_net_check":false,)"
        R"("template_path":null,"fpga_device":"xc7z020clg400","iverilog_path":7,"unknown":{"x":1}})");
    // Entries that are not strings are skipped one by one and the rest keep their order; a value
    // that is no list at all, as in the last check below, gives no list.
    EXPECT_EQ(*l.recent_files, QStringList({"a", "b"}));
    EXPECT_FALSE(l.comment_italic);
    // Compared with false rather than tested for absence: an empty optional would not equal false,
    // so this proves the value was taken.
    EXPECT_EQ(l.implicit_net_check, false);
    EXPECT_FALSE(l.template_path);
    EXPECT_EQ(*l.fpga_device, "xc7z020clg400");
    EXPECT_FALSE(l.iverilog_path);

    const AppConfigLoad eight = Load(R"({"recent_files":["1","2","3","4","5","6","7","8"]})");
    EXPECT_EQ(eight.recent_files->size(), 8);  // trimmed only when a path is added
    EXPECT_TRUE(Load(R"({"recent_files":[]})").recent_files->isEmpty());
    EXPECT_FALSE(Load(R"({"recent_files":"a"})").recent_files);
}

TEST(AppConfigLoadTable, KeysInAnyOrderAndDuplicates) {
    const AppConfigLoad l = Load(R"({"recent_files":["r"],"scroll_lines":7,"font_name":"Consolas","scroll_lines":9})");
    EXPECT_EQ(*l.font_name, "Consolas");
    // Of two equal keys the later one wins: 7 is replaced by 9.
    EXPECT_EQ(*l.scroll_lines, 9);
    EXPECT_EQ(*l.recent_files, QStringList({"r"}));
}

TEST(AppConfigRead, DamagedTextGivesNoMap) {
    const std::string cases[] = {
        "",
        "null",
        R"(["scroll_lines",5])",
        "5",
        R"({"scroll_lines":5,"font_size":1)",  // cut off
        R"({"scroll_lines":5,})",              // trailing comma
        "{\"scroll_lines\":5 // note\n}",     // comment
        "{\"scroll_lines\":5}/*x*/",
        R"({'scroll_lines':5})",
        R"({"a":"\uD800"})",
        R"({"scroll_lines":5} {})",
        "{\"a\":" + Nested(64, "") + ",\"scroll_lines\":5}",  // 65 levels with the top object
        Nested(100000, ""),
    };
    for (const std::string& text : cases) {
        // Cut to 60 characters because the deepest case is 200000 brackets long.
        SCOPED_TRACE(text.substr(0, 60));
        EXPECT_FALSE(JsonContext::Default().ReadMap(text).has_value());
    }
    // 64 levels is still within the limit.
    const AppConfigLoad l = Load("{\"a\":" + Nested(63, "") + ",\"scroll_lines\":5}");
    EXPECT_EQ(l.scroll_lines, 5);
}

TEST(AppConfigRead, LintIssues) {
    const auto issues = JsonContext::Default().ReadLintIssues(
        R"([{"severity":"error","line":4,"check":"multi-driver","message":"x \u00E9","extra":[1]},)"
        R"({"line":0},{}])");
    ASSERT_TRUE(issues);
    ASSERT_EQ(issues->size(), 3u);
    EXPECT_EQ((*issues)[0].Severity, "error");
    EXPECT_EQ((*issues)[0].Line, 4);
    EXPECT_EQ((*issues)[0].Check, "multi-driver");
    EXPECT_EQ((*issues)[0].Message, QString::fromUtf8("x é"));
    EXPECT_TRUE((*issues)[2].Severity.isEmpty());
    EXPECT_EQ((*issues)[2].Line, 0);
    EXPECT_TRUE(JsonContext::Default().ReadLintIssues("[]")->empty());

    // Unlike the settings table, one field of the wrong kind refuses the whole list. Unknown
    // fields and missing ones are accepted, as shown above.
    for (const char* bad : {"{}", "[1]", R"([{"line":"4"}])", R"([{"line":1.5}])", R"([{"check":3}])",
                            R"([{"line":4294967296}])", "[{]"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(JsonContext::Default().ReadLintIssues(bad));
    }
}

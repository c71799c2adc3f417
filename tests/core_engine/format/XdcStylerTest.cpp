// The constraint styler, through the shipped library and through the sanitized internal build.
#include "format/XdcStyler.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using XdcHighlightFn = int (*)(const unsigned char*, int, unsigned char*, int);

// Shared by the ordinary load and the separate one in the threading test. A null handle gives a
// null function, so callers need to check only the result.
XdcHighlightFn Resolve(void* handle) {
    return handle ? reinterpret_cast<XdcHighlightFn>(dlsym(handle, "xdc_highlight")) : nullptr;
}

XdcHighlightFn LibraryExport() {
    // Opened once and never closed; only the symbol lookup is repeated on later calls.
    static void* handle = dlopen(ORVANE_LIB_PATH, RTLD_NOW | RTLD_LOCAL);
    return Resolve(handle);
}

// One character per byte: '0'-'9', 'A' for 10.
std::string Codes(const std::vector<unsigned char>& styles) {
    // Anything above 10 becomes '?', so a byte still holding the 0xEE fill cannot match an
    // expected code.
    std::string s;
    for (unsigned char c : styles) s += c <= 10 ? "0123456789A"[c] : '?';
    return s;
}

// Failures come back as text in angle brackets, which no expected code string contains, so the
// comparison in the caller fails and prints the reason.
std::string ThroughLibrary(const std::string& text) {
    auto fn = LibraryExport();
    if (!fn) return "<no export>";
    std::vector<unsigned char> styles(text.size(), 0xEE);
    const int rc = fn(reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()),
                      styles.data(), static_cast<int>(styles.size()));
    if (rc != static_cast<int>(text.size())) return "<rc " + std::to_string(rc) + ">";
    return Codes(styles);
}

std::string ThroughStyler(const std::string& text) {
    // Exactly sized heap buffers, so the sanitizer sees any read or write past the text.
    std::vector<unsigned char> src(text.begin(), text.end());
    std::vector<unsigned char> styles(text.size(), 0xEE);
    // Called directly, with neither a capacity argument nor a return code, so the output must
    // already be as long as the text.
    orvane::XdcStyle(src.data(), src.size(), styles.data());
    return Codes(styles);
}

// Both strings have the same length: the code at position i belongs to the byte at position i, and
// a multi-byte UTF-8 character takes one code per byte.
struct Row {
    const char* text;
    const char* codes;
};

// Reading a row: "[get_ports clk]" gives 0 for the bracket, nine 3s for the command, 0 for the
// blank, 777 for the signal and 0 for the closing bracket. Many rows are near misses of another:
// "W5" gives 66 but "w5" gives 00, and "get_ports {a b}" marks both names with 7 while the same
// list inside brackets marks only the first.
const Row kRows[] = {
    {"set_property -dict {PACKAGE_PIN W5 IOSTANDARD LVCMOS33} [get_ports clk] ;# clocks",
     "333333333333033333084444444444406604444444444055555555800333333333077700011111111"},
    {"[get_ports clk]", "033333333307770"},
    // "{" after "[get_ports" starts no list: only the first word is a signal.
    {"set_false_path -to [get_ports {a b}]", "333333333333330333003333333330870080"},
    {"IOSTANDARD lvcmos33", "4444444444055555555"},
    {"LVCMOS", "000000"},
    {"LVDS_25", "5555555"},
    {"LVCMOS33[2]", "00000000000"},
    {"w5", "00"},
    {"W5", "66"},
    {"PIN_AB12", "66666666"},
    {"ABCD1", "00000"},
    {"A1234", "00000"},
    {"[get_ports clk[3]]", "03333333330777777"
                           "0"},
    {"[ get_ports x]", "00333333333070"},
    {"[get_portsx]", "000000000000"},
    {"get_ports {a b}", "333333333087078"},
    {"get_ports\t {a}", "33333333300878"},
    {"set x {a b}", "00000080008"},
    {"[get_ports {a b}]", "03333333330870080"},
    {"puts \"a\\\"b\" x", "3333022222200"},
    {"\"abc", "2222"},
    {"set_property x # c\nW5", "333333333333000111066"},
    {"\"a#b\" c", "2222200"},
    {"# \xE6\x97\xB6\xE9\x92\x9F", "11111111"},
    {"\xE6\x97\xB6\xE9\x92\x9F W5", "000000066"},
    {"-period 10.0", "333333300000"},
    {"- x", "000"},
    {"report_timing", "9999999999999"},
    {"report_power", "999999999999"},
    {"read_sdc_file", "AAAAAAAAAAAAA"},
    {"set_input_delay", "333333333333333"},
    {"Set_Property", "333333333333"},
    {"create_generated_clock_but_longer_than_any_word", "00000000000000000000000000000000000000000000000"},
    // Bounds: every scan step stops at the end of the text.
    {"{", "8"},
    {"}", "8"},
    {"\"ab\\", "2222"},
    {"[get_ports d[3", "03333333330700"},
    {"x -", "000"},
    {"[", "0"},
    {"[get_ports", "0333333333"},
    {"\xE6\x97", "00"},
};

TEST(XdcStyler, CodesPerByteThroughLibraryAndInternalBuild) {
    ASSERT_NE(LibraryExport(), nullptr) << dlerror();
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.text);
        // Checked before styling, so a miscounted row is reported as a length mismatch and not as
        // a wrong style.
        ASSERT_EQ(std::strlen(row.codes), std::strlen(row.text));
        EXPECT_EQ(ThroughLibrary(row.text), row.codes);
        // Holding both builds to the same codes also shows that they agree with each other.
        EXPECT_EQ(ThroughStyler(row.text), row.codes);
    }
}

TEST(XdcStyler, ReturnCodesAndBufferContract) {
    auto fn = LibraryExport();
    ASSERT_NE(fn, nullptr);
    const std::string text = "set_property PACKAGE_PIN E3 [get_ports clk]";
    const auto* src = reinterpret_cast<const unsigned char*>(text.data());
    const int n = static_cast<int>(text.size());
    // Eight spare bytes behind the text catch a write past the end without leaving the vector.
    std::vector<unsigned char> buf(n + 8, 0xEE);
    const std::vector<unsigned char> canary = buf;

    EXPECT_EQ(fn(nullptr, n, buf.data(), n), 0);
    EXPECT_EQ(fn(src, 0, buf.data(), n), 0);
    EXPECT_EQ(fn(src, -3, buf.data(), n), 0);
    // A single comparison covers the three calls above, which all received this buffer.
    EXPECT_EQ(buf, canary);

    EXPECT_EQ(fn(src, n, buf.data(), n - 1), -n);
    EXPECT_EQ(buf, canary) << "a too small buffer must stay untouched";

    // A null buffer is treated like one that is too small, whatever capacity is claimed.
    EXPECT_EQ(fn(src, n, nullptr, 1 << 30), -n);

    EXPECT_EQ(fn(src, n, buf.data(), n), n);
    // The braces build a temporary vector of the first n bytes, leaving out the spare ones that
    // would print as '?'.
    EXPECT_EQ(Codes({buf.begin(), buf.begin() + n}), "3333333333330444444444440660033333333307770");
    for (int i = n; i < n + 8; ++i) EXPECT_EQ(buf[i], 0xEE) << "byte " << i << " past the text";
}

TEST(XdcStyler, OverlappingFirstCallsAgree) {
#if defined(TARVIK_TREE_SANITIZED)
    GTEST_SKIP() << "the library is built with AddressSanitizer, whose runtime cannot be loaded again "
                    "into a namespace of its own (dlmopen)";
#endif
    // A private copy of the library, so these really are its first calls.
    void* handle = dlmopen(LM_ID_NEWLM, ORVANE_LIB_PATH, RTLD_NOW | RTLD_LOCAL);
    // If no new namespace can be had, the ordinary load may return the copy that earlier tests
    // already used. The threads must still agree then, but their calls may no longer be the first.
    if (!handle) handle = dlopen(ORVANE_LIB_PATH, RTLD_NOW | RTLD_LOCAL);
    auto fn = Resolve(handle);
    ASSERT_NE(fn, nullptr);
    std::string text;
    // 200 lines make each call long enough to give the threads a chance to overlap, and each line
    // mixes commands, values, a list, a comment and non-ASCII bytes.
    for (int i = 0; i < 200; ++i)
        text += "set_property -dict {PACKAGE_PIN W5 IOSTANDARD LVCMOS33} [get_ports {d[" +
                std::to_string(i) + "]}] ; read_sdc_file report_timing ;# \xE6\x97\xB6\n";
    const int n = static_cast<int>(text.size());
    constexpr int kThreads = 8;
    // Sized before any thread starts, so nothing is reallocated while they run; each thread writes
    // only its own buffer and its own slot in rc, and the text is only read.
    std::vector<std::vector<unsigned char>> out(kThreads, std::vector<unsigned char>(n));
    std::vector<int> rc(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            rc[t] = fn(reinterpret_cast<const unsigned char*>(text.data()), n, out[t].data(), n);
        });
    // All threads are joined before any check reads their results, and no assertion that could
    // return early stands between start and join, since destroying a joinable thread ends the
    // program.
    for (auto& th : threads) th.join();
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(rc[t], n);
        EXPECT_EQ(out[t], out[0]) << "thread " << t;
    }
    // Agreement alone would also hold if every thread had produced the same useless output, such
    // as all zeros. Code A, which read_sdc_file gets, shows that the words were recognized.
    EXPECT_NE(Codes(out[0]).find("A"), std::string::npos) << "the word sets were in use";
}

}  // namespace

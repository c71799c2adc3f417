// The exported interface of the built library, reached through dlopen as the editor reaches it.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Loads the shared library by path, looks up its C functions by name and checks their argument
// rules, return codes and memory ownership with no header of the library in between. The first
// call of lib() opens the handle and fills one pointer for each function; the fixture then refuses
// to start a test body while any of them is null. The tests fill output buffers with 0xAA
// beforehand, so a byte that a call should have left alone, or should have overwritten, shows up.
struct Lib {
    using GetVersion = char* (*)();
    using FreeString = void (*)(char*);
    using FormatVerilog = int (*)(const char*, int, char*, int);
    using LintCheck = char* (*)(const char*, int);
    using XdcHighlight = int (*)(const unsigned char*, int, unsigned char*, int);

    // Must stay the first member: members are initialized in declaration order, and each sym()
    // call below reads the handle.
    void* handle = dlopen(ORVANE_LIB_PATH, RTLD_NOW | RTLD_LOCAL);
    GetVersion get_version = sym<GetVersion>("get_version");
    FreeString free_string = sym<FreeString>("free_string");
    FormatVerilog format_verilog = sym<FormatVerilog>("format_verilog");
    LintCheck lint_check = sym<LintCheck>("lint_check");
    XdcHighlight xdc_highlight = sym<XdcHighlight>("xdc_highlight");

    template <class F>
    F sym(const char* name) {
        // Without the null check, a failed dlopen would pass a null handle to dlsym, which glibc
        // takes as RTLD_DEFAULT and searches the global scope instead of this library.
        return handle ? reinterpret_cast<F>(dlsym(handle, name)) : nullptr;
    }
};

Lib& lib() {
    // Built on first use and kept until the process ends, so all tests share one load and the
    // pointers stay valid.
    static Lib l;
    return l;
}

class OrvaneInterface : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, which is why the tests call through
    // the pointers without checking them.
    void SetUp() override {
        ASSERT_NE(lib().handle, nullptr) << dlerror();
        ASSERT_TRUE(lib().get_version && lib().free_string && lib().format_verilog && lib().lint_check &&
                    lib().xdc_highlight);
    }
};

struct FormatCase {
    const char* name;
    const char* src;  // null for a null pointer
    int src_len;      // as passed; the bytes are src[0 .. max(src_len, strlen))
    int src_bytes;    // bytes of src to place in the buffer (NULs included)
    // Capacity claimed to the function, which may be zero or negative; the real buffer is larger
    // than every value in the table.
    int cap;
    // On success, the bytes written without the NUL; -1 for a bad argument; otherwise minus the
    // buffer size needed. For "x" the output "x\n" plus NUL needs 3 bytes, so caps 1 and 2 both
    // give -3.
    int result;
    std::string written;  // bytes expected at the front of dst, NUL included; empty: dst untouched
};

TEST_F(OrvaneInterface, FormatArgumentAndSizeTable) {
    // Expected texts that hold a NUL pass an explicit length, since the constructor would
    // otherwise stop at the first one.
    const std::vector<FormatCase> cases = {
        {"null src", nullptr, 0, 0, 16, -1, ""},
        {"cap 0", "x", 0, 1, 0, -1, ""},
        {"cap negative", "x", 0, 1, -4, -1, ""},
        {"blank, cap 1", "  \r\n", 0, 4, 1, -2, ""},
        {"blank, cap 2", "  \r\n", 0, 4, 2, 1, std::string("\n\0", 2)},
        {"empty, cap 2", "", 0, 0, 2, 1, std::string("\n\0", 2)},
        {"x, cap 1", "x", 0, 1, 1, -3, ""},
        {"x, cap 2", "x", 0, 1, 2, -3, ""},
        {"x, cap 3 is exactly n + 1", "x", 0, 1, 3, 2, std::string("x\n\0", 3)},
        {"src_len 0 stops at the NUL", "ab\0cd", 0, 5, 16, 3, std::string("ab\n\0", 4)},
        {"src_len 5 reads past the NUL", "ab\0cd", 5, 5, 16, 6, std::string("ab\0cd\n\0", 7)},
        {"src_len 1 takes one byte", "ab", 1, 2, 16, 2, std::string("a\n\0", 3)},
        {"python guard, cap too small", "import os\r\n", 0, 11, 11, -12, ""},
        {"python guard, exact fit", "import os\r\n", 0, 11, 12, 11, std::string("import os\r\n\0", 12)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The source sits in its own buffer with no NUL after the counted bytes when src_len is given.
        std::vector<char> src(c.src ? c.src : "", (c.src ? c.src : "") + c.src_bytes);
        // A length of zero or less makes the function look for the terminator itself, so the
        // buffer needs one.
        if (c.src_len <= 0) src.push_back('\0');
        // 32 bytes against a largest cap of 16, so a write past the claimed capacity lands in
        // memory the test owns and is found by the loop below.
        std::vector<char> dst(32, static_cast<char>(0xAA));
        const int r = lib().format_verilog(c.src ? src.data() : nullptr, c.src_len, dst.data(), c.cap);
        EXPECT_EQ(r, c.result);
        // Argument errors and size codes write nothing; a result writes its bytes and the NUL.
        EXPECT_EQ(std::string(dst.data(), c.written.size()), c.written);
        // With an empty expectation this starts at byte 0 and covers the whole buffer; otherwise
        // it starts just behind the NUL.
        for (std::size_t i = c.written.size(); i < dst.size(); ++i)
            ASSERT_EQ(static_cast<unsigned char>(dst[i]), 0xAA) << "byte " << i << " written";
    }
}

TEST_F(OrvaneInterface, NullDestinationIsRejected) {
    EXPECT_EQ(lib().format_verilog("x", 0, nullptr, 16), -1);
}

TEST_F(OrvaneInterface, SizeCodeIsTheBufferToRetryWith) {
    const char* src = "module m;\n  always @(*)\n y = a;\nendmodule\n";
    std::vector<char> small(4, static_cast<char>(0xAA));
    const int r = lib().format_verilog(src, 0, small.data(), 4);
    // Must be fatal: a positive result would be negated below and turn into a huge vector size.
    ASSERT_LE(r, -2);
    for (char c : small) EXPECT_EQ(static_cast<unsigned char>(c), 0xAA);
    std::vector<char> exact(static_cast<std::size_t>(-r), static_cast<char>(0xAA));
    const int n = lib().format_verilog(src, 0, exact.data(), -r);
    // The size code counts the NUL and the success result does not, hence the difference of one.
    EXPECT_EQ(n, -r - 1);
    EXPECT_EQ(exact.back(), '\0');
    EXPECT_EQ(std::strlen(exact.data()), static_cast<std::size_t>(n));
    // One byte less than needed gives the same code.
    EXPECT_EQ(lib().format_verilog(src, 0, exact.data(), -r - 1), r);
}

TEST_F(OrvaneInterface, XdcHighlightArgumentRules) {
    const unsigned char text[] = "set_property PACKAGE_PIN A1 [get_ports clk]";
    // Leaves out the literal's NUL, giving 43 bytes to style.
    const int len = static_cast<int>(sizeof text - 1);
    std::vector<unsigned char> styles(64, 0xAA);
    EXPECT_EQ(lib().xdc_highlight(nullptr, len, styles.data(), 64), 0);
    EXPECT_EQ(lib().xdc_highlight(text, 0, styles.data(), 64), 0);
    EXPECT_EQ(lib().xdc_highlight(text, -3, styles.data(), 64), 0);
    // Unlike the formatter, which answers -1, a null destination here reports the size needed,
    // even with a claimed capacity of 64.
    EXPECT_EQ(lib().xdc_highlight(text, len, nullptr, 64), -len);
    EXPECT_EQ(lib().xdc_highlight(text, len, styles.data(), len - 1), -len);
    // One pass after all the refused calls is enough, because they share this buffer and a write
    // by any of them would remain visible.
    for (unsigned char s : styles) ASSERT_EQ(s, 0xAA);

    EXPECT_EQ(lib().xdc_highlight(text, len, styles.data(), len), len);
    for (int i = 0; i < len; ++i) EXPECT_LE(styles[static_cast<std::size_t>(i)], 10) << i;
    // The buffer has 64 bytes and the text 43, so the last 21 must keep their fill.
    for (std::size_t i = static_cast<std::size_t>(len); i < styles.size(); ++i) ASSERT_EQ(styles[i], 0xAA);
}

TEST_F(OrvaneInterface, XdcHighlightOverwritesEveryStyleByte) {
    // Whatever the styler gives a byte, the fill before it means no stale 0xAA survives.
    const unsigned char text[] = "# comment\nset x 1\n";
    const int len = static_cast<int>(sizeof text - 1);
    std::vector<unsigned char> styles(static_cast<std::size_t>(len), 0xAA);
    ASSERT_EQ(lib().xdc_highlight(text, len, styles.data(), len), len);
    for (unsigned char s : styles) EXPECT_LE(s, 10);
}

TEST_F(OrvaneInterface, VersionStringsAndRelease) {
    char* a = lib().get_version();
    char* b = lib().get_version();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Compares addresses, not text: both strings are still held, so each call must have made its
    // own, and each is released separately below.
    EXPECT_NE(a, b);
    EXPECT_STREQ(a, "core_engine v1.42");
    EXPECT_EQ(std::strlen(a) + 1, 18u);
    lib().free_string(a);
    lib().free_string(b);
    // Releasing null must be harmless.
    lib().free_string(nullptr);

    // A null source still yields an allocated string, an empty JSON array, which the caller has to
    // release like any other.
    char* lint = lib().lint_check(nullptr, 0);
    ASSERT_NE(lint, nullptr);
    EXPECT_STREQ(lint, "[]");
    lib().free_string(lint);
}

}  // namespace

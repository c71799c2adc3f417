/*
 * Exercises the CoreEngine wrapper around liborvane.so: how it finds and loads the library, sizes
 * the format buffer, and turns the native answers into text, styles, findings or a
 * CoreEngineError. Tests on the CoreEngineFake fixture script the library's answers and count its
 * calls; the plain ones point at a missing, default or real library. The library path is
 * process-wide state and loading waits for the first call that needs it, so each test that sets a
 * path ends by passing an empty one, which brings back the default beside the program.
 */
#include "Base/CoreEngine.h"

#include "Tools/FakeEngine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

class CoreEngineFake : public ::testing::Test {
protected:
    void SetUp() override { CoreEngine::SetLibraryPath(FAKE_ORVANE_PATH); }
    void TearDown() override { CoreEngine::SetLibraryPath({}); }
    FakeEngine fake;
};

// Absolute on purpose: a relative path is refused before any load, so only an absolute path into a
// folder that does not exist tests a load that fails.
QString MissingLibrary() { return QDir::tempPath() + "/no-such-folder/liborvane.so"; }

}  // namespace

// (answer, formatted text) -> text or failure: one call, with a buffer of the engine's bound.
TEST_F(CoreEngineFake, FormatVerilogCallsOnceWithTheEnginesBound) {
    const QString input = QString::fromUtf8("module 你;\nendmodule\n");  // 22 UTF-8 bytes, 2 line ends
    // Two bytes per input byte, 160 per line end and 8192 fixed: 44 + 320 + 8192 = 8556. The byte
    // count is that of the UTF-8 form, where 你 takes three bytes, not of the QString's length.
    const int cap = 2 * 22 + 160 * 2 + 8192;
    constexpr int kWrite = 0;  // the fake writes its text when it fits
    struct Row {
        const char* name;
        int answer;
        std::string out;
        bool ok;
        // A piece of the expected error message, read for failing rows only. A text of 8556 bytes
        // needs 8557 with its NUL, one more than the buffer holds.
        const char* code;
    } rows[] = {
        {"fits", kWrite, "module m;\n", true, ""},
        {"fills the buffer to its NUL", kWrite, std::string(cap - 1, 'x'), true, ""},
        {"one byte more is no retry", kWrite, std::string(cap, 'x'), false, "需要 8557 字节"},
        {"failure", -1, "x", false, "无法排版"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Clears the counters too, so the counts checked below belong to this row alone.
        fake.reset();
        fake.scriptFormat(row.answer, row.answer, row.out.c_str());
        if (row.ok) {
            EXPECT_EQ(CoreEngine::FormatVerilog(input).toStdString(), row.out);
        } else {
            try {
                CoreEngine::FormatVerilog(input);
                ADD_FAILURE() << "a failing formatter was reported as success";
            } catch (const CoreEngineError& e) {
                EXPECT_TRUE(e.Message().contains(QString::fromUtf8(row.code))) << e.what();
                // In the window's words, not by a code.
                EXPECT_TRUE(e.Message().startsWith(QStringLiteral("格式化失败："))) << e.what();
                EXPECT_FALSE(e.Message().contains(QStringLiteral("code"))) << e.what();
            }
        }
        // A single call even when the text did not fit shows that there is no second try with a
        // larger buffer. Nothing is freed because the text lands in the caller's buffer, unlike
        // the lint and version strings, which the engine hands out.
        EXPECT_EQ(fake.formatCalls(), 1);
        EXPECT_EQ(fake.formatCap(0), cap);
        EXPECT_EQ(fake.freeCalls(), 0);
    }
}

TEST(CoreEngine, FormatBufferSizeIsTheBoundAndNeverWraps) {
    EXPECT_EQ(CoreEngine::FormatBufferSize(0, 0), 8192);
    EXPECT_EQ(CoreEngine::FormatBufferSize(1, 1), 2 + 160 + 8192);
    EXPECT_EQ(CoreEngine::FormatBufferSize(56000, 4002), 2 * 56000 + 160 * 4002 + 8192);
    // The largest byte count whose bound still fits an int: (2147483647 - 8192) / 2 = 1073737727,
    // giving 2147483646. One more byte gives 2147483648, and one line end adds 160; both pass
    // INT_MAX and must give no size instead of a negative one.
    const qint64 largest = (static_cast<qint64>(INT_MAX) - 8192) / 2;
    EXPECT_EQ(CoreEngine::FormatBufferSize(largest, 0), static_cast<int>(2 * largest + 8192));
    EXPECT_EQ(CoreEngine::FormatBufferSize(largest + 1, 0), std::nullopt);
    EXPECT_EQ(CoreEngine::FormatBufferSize(largest, 1), std::nullopt);
    // Counts beyond int, and negative ones, are refused as well.
    EXPECT_EQ(CoreEngine::FormatBufferSize(qint64(INT_MAX) + 1, 0), std::nullopt);
    EXPECT_EQ(CoreEngine::FormatBufferSize(-1, 0), std::nullopt);
    EXPECT_EQ(CoreEngine::FormatBufferSize(10, -1), std::nullopt);
}

// With a path that cannot load, a call that reached the loader would throw or leave a failure
// behind; the plain empty results show that the shortcut comes first.
TEST(CoreEngine, EmptyTextNeverLoadsTheLibrary) {
    CoreEngine::SetLibraryPath(MissingLibrary());
    EXPECT_EQ(CoreEngine::FormatVerilog(QString()), QString());
    EXPECT_EQ(CoreEngine::FormatVerilog(""), "");
    EXPECT_EQ(CoreEngine::LintCheckJson(""), "[]");
    EXPECT_EQ(CoreEngine::XdcHighlight(""), std::nullopt);
    EXPECT_FALSE(CoreEngine::IsLoaded());
    CoreEngine::SetLibraryPath({});
}

// Highlighting reports a missing engine as no styles, while formatting, linting and the version
// query throw, so a caller of those three must catch.
TEST(CoreEngine, MissingLibraryIsAFailureExceptForTheStyler) {
    CoreEngine::SetLibraryPath(MissingLibrary());
    EXPECT_THROW(CoreEngine::FormatVerilog("module m; endmodule"), CoreEngineError);
    EXPECT_THROW(CoreEngine::LintCheckJson("module m; endmodule"), CoreEngineError);
    EXPECT_THROW(CoreEngine::GetVersion(), CoreEngineError);
    EXPECT_EQ(CoreEngine::XdcHighlight("set x 1"), std::nullopt);
    EXPECT_FALSE(CoreEngine::IsLoaded());
    CoreEngine::SetLibraryPath({});
}

TEST(CoreEngine, LoadsOnlyByAbsolutePathBesideTheProgram) {
    CoreEngine::SetLibraryPath({});
    EXPECT_EQ(CoreEngine::LibraryPath(), QCoreApplication::applicationDirPath() + "/liborvane.so");
    // A bare name would go through the loader's search path; it is refused outright.
    CoreEngine::SetLibraryPath("liborvane.so");
    try {
        CoreEngine::GetVersion();
        ADD_FAILURE() << "a bare library name was loaded";
    } catch (const CoreEngineError& e) {
        EXPECT_TRUE(e.Message().contains("not absolute")) << e.what();
    }
    EXPECT_FALSE(CoreEngine::IsLoaded());
    CoreEngine::SetLibraryPath({});
}

// The engine's string is released exactly once after it is copied. A null answer becomes an empty
// JSON array, and then there is nothing to release.
TEST_F(CoreEngineFake, LintJsonIsCopiedAndReleased) {
    fake.scriptLint(R"([{"severity":"error","line":3,"check":"x","message":"m"}])");
    EXPECT_EQ(CoreEngine::LintCheckJson("module m;"), R"([{"severity":"error","line":3,"check":"x","message":"m"}])");
    EXPECT_EQ(fake.freeCalls(), 1);
    fake.reset();  // answers null
    EXPECT_EQ(CoreEngine::LintCheckJson("module m;"), "[]");
    EXPECT_EQ(fake.freeCalls(), 0);
}

// 你 takes three UTF-8 bytes, so the three characters give five styles, and the last index, 4,
// belongs to "b". A caller that styles by character has to map byte positions back. A negative
// answer from the engine means no styles.
TEST_F(CoreEngineFake, XdcHighlightGivesOneStylePerUtf8Byte) {
    const auto styles = CoreEngine::XdcHighlight(QString::fromUtf8("a你b"));
    ASSERT_TRUE(styles.has_value());
    EXPECT_EQ(styles->size(), 5);
    EXPECT_EQ(fake.xdcLen(), 5);
    EXPECT_EQ(styles->at(4), 4);
    fake.scriptXdc(-5);
    EXPECT_EQ(CoreEngine::XdcHighlight(QString::fromUtf8("a你b")), std::nullopt);
}

TEST_F(CoreEngineFake, GetVersionReleasesTheEngineString) {
    EXPECT_EQ(CoreEngine::GetVersion(), "fake engine");
    EXPECT_EQ(fake.freeCalls(), 1);
}

TEST_F(CoreEngineFake, FirstCallsFromSeveralThreadsBindOnce) {
    CoreEngine::SetLibraryPath(FAKE_ORVANE_PATH);  // nothing bound yet
    // Each thread writes only its own element, so the vector needs no lock; -1 marks a call that
    // gave no styles. The values are read after the joins, and 7 is the byte length of "set a 1".
    std::vector<int> sizes(8, -1);
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&sizes, i] {
            const auto s = CoreEngine::XdcHighlight("set a 1");
            sizes[i] = s ? int(s->size()) : -1;
        });
    for (auto& t : threads) t.join();
    for (int s : sizes) EXPECT_EQ(s, 7);
}

TEST(CoreEngine, RealLibraryVersion) {
    CoreEngine::SetLibraryPath(ORVANE_LIB_PATH);
    // Setting the path alone loads nothing; the version query below does.
    EXPECT_FALSE(CoreEngine::IsLoaded());
    EXPECT_EQ(CoreEngine::GetVersion(), "core_engine v1.42");
    EXPECT_TRUE(CoreEngine::IsLoaded());
    CoreEngine::SetLibraryPath({});
}

// One unreadable part discards the whole list rather than keeping the findings before it. JSON
// forbids raw control bytes inside a string, so that row counts as unreadable. The engine's string
// is freed once even when parsing fails.
TEST_F(CoreEngineFake, LintCheckReadsAllOrNothing) {
    struct Row {
        const char* name;
        const char* json;
        int count;
    } rows[] = {
        {"two findings", R"([{"severity":"warning","line":4,"check":"latch","message":"a"},{"line":9}])", 2},
        {"raw control byte", "[{\"severity\":\"error\",\"line\":1,\"check\":\"x\",\"message\":\"a\x01b\"}]", 0},
        {"not an array", R"({"severity":"error"})", 0},
        {"cut short", R"([{"severity":"error","line":1)", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fake.reset();
        fake.scriptLint(row.json);
        EXPECT_EQ(CoreEngine::LintCheck("module m;").size(), row.count);
        EXPECT_EQ(fake.freeCalls(), 1);
    }
}

TEST_F(CoreEngineFake, LintIssueKeepsDefaultsAndShowsLinesOneBased) {
    fake.scriptLint(R"([{"severity":"warning","line":0,"check":"latch","message":"m","extra":1},{"line":9}])");
    const auto issues = CoreEngine::LintCheck("module m;");
    ASSERT_EQ(issues.size(), 2);
    EXPECT_EQ(issues[0].ToString(), "warning: 1: [latch] m");
    EXPECT_EQ(issues[1].Line, 9);
    EXPECT_TRUE(issues[1].Severity.isNull());
    EXPECT_TRUE(issues[1].Check.isNull());
    EXPECT_TRUE(issues[1].Message.isNull());
}

TEST(CoreEngine, LintCheckOfAnEmptyTextNeedsNoLibrary) {
    CoreEngine::SetLibraryPath(MissingLibrary());
    EXPECT_TRUE(CoreEngine::LintCheck("").isEmpty());
    EXPECT_FALSE(CoreEngine::IsLoaded());
    EXPECT_THROW(CoreEngine::LintCheck("module m;"), CoreEngineError);
    CoreEngine::SetLibraryPath({});
}

// A library planted on the loader's search path is never taken: the child process finds none.
TEST(CoreEngine, LoaderSearchPathIsNeverUsed) {
    // The test runs itself again as a child process; this variable selects the child's part and
    // keeps the child from starting another one.
    if (qEnvironmentVariableIsSet("TARVIK_ENGINE_CHILD")) {
        CoreEngine::SetLibraryPath({});
        try {
            std::printf("VERSION:%s\n", CoreEngine::GetVersion().toUtf8().constData());
        } catch (const CoreEngineError&) {
            std::printf("VERSION:none\n");
        }
        return;
    }
    // A library beside the program would be loaded legitimately and make the child's answer
    // meaningless.
    ASSERT_FALSE(QFile::exists(QCoreApplication::applicationDirPath() + "/liborvane.so"));
    QTemporaryDir planted;
    ASSERT_TRUE(QFile::copy(FAKE_ORVANE_PATH, planted.filePath("liborvane.so")));
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Set for a new process because the dynamic loader reads this variable at program start;
    // changing it in the running test would have no effect.
    env.insert("LD_LIBRARY_PATH", planted.path());
    env.insert("TARVIK_ENGINE_CHILD", "1");
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=CoreEngine.LoaderSearchPathIsNeverUsed"});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    EXPECT_TRUE(out.contains("VERSION:none")) << out.toStdString();
}

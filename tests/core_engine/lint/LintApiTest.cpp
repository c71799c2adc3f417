// The exported entry through the built library, the JSON text, the failure result and threads.
#include "LintTestUtil.h"

#include "lint/LintJson.h"
#include "lint/LintRegex.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using namespace lint_test;

// Exercises the lint from two sides: through the exported C functions of the built library, loaded
// at run time, and through the copy linked into this test program. The fixture resolves the
// exports once, and its helper turns each raw result into a checked string that the tests compare.
// Expected results are mostly written out as complete JSON text, so field order and escaping count
// as well as content. Line numbers in the results start at zero. The last test runs itself again
// in a child process, because it needs a library that has not been called yet.
const char* const kOpenIfdef =
    R"J([{"severity":"warning","line":0,"check":"unclosed-cond","message":"conditional directive `ifdef unclosed (missing `endif)"}])J";

// The library handle and both function pointers are static, so they are resolved once and shared
// by the tests of this fixture.
class LintAbi : public ::testing::Test {
protected:
    using LintFn = char* (*)(const char*, int);
    using FreeFn = void (*)(char*);

    static void SetUpTestSuite() {
        // RTLD_LOCAL keeps the library's symbols out of the global scope; RTLD_NOW makes an
        // unresolved symbol fail here rather than in the middle of a test.
        handle_ = dlopen(ORVANE_LIB_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle_, nullptr) << dlerror();
        lint_ = reinterpret_cast<LintFn>(dlsym(handle_, "lint_check"));
        free_ = reinterpret_cast<FreeFn>(dlsym(handle_, "free_string"));
        ASSERT_NE(lint_, nullptr);
        ASSERT_NE(free_, nullptr);
    }

    // Calls the export and checks that the result is strict JSON.
    std::string call(const char* src, int len) {
        char* p = lint_(src, len);
        EXPECT_NE(p, nullptr);
        if (!p) return "<null>";
        // The text is copied before the buffer goes back through the library's own release
        // function; after that call p must not be read.
        std::string s(p);
        free_(p);
        EXPECT_TRUE(is_valid_json_array(s)) << s;
        return s;
    }

    static inline void* handle_ = nullptr;
    static inline LintFn lint_ = nullptr;
    static inline FreeFn free_ = nullptr;
};

TEST_F(LintAbi, EmptyAndBlankTextsGiveAnEmptyList) {
    EXPECT_EQ(call("", 0), "[]");
    EXPECT_EQ(call(nullptr, 0), "[]");
    // Length 0 with a non-empty text means "read up to the NUL", so this and the next call cover
    // the same blanks by both rules.
    EXPECT_EQ(call("   ", 0), "[]");
    EXPECT_EQ(call("   ", 3), "[]");
}

TEST_F(LintAbi, OpenConditionalsOutermostFirst) {
    EXPECT_EQ(call("`ifdef A\n", 0), kOpenIfdef);
    const nlohmann::json j = parse_strict(call("`ifndef B\n`ifdef C\n", 0));
    ASSERT_EQ(j.size(), 2u);
    EXPECT_EQ(j[0]["line"], 0);
    EXPECT_EQ(j[0]["message"], "conditional directive `ifndef unclosed (missing `endif)");
    EXPECT_EQ(j[1]["line"], 1);
    EXPECT_EQ(j[1]["message"], "conditional directive `ifdef unclosed (missing `endif)");
}

TEST_F(LintAbi, LengthRulesAndEmbeddedNul) {
    static const char text[] = "`ifdef A\n\0\n`ifdef B\n";  // 20 bytes before the terminating NUL
    static_assert(sizeof text == 21);
    auto lines = [](const std::string& s) {
        std::vector<int> out;
        for (const auto& f : parse_strict(s)) out.push_back(f["line"]);
        return out;
    };
    // With length 20 the NUL is ordinary content and both directives are found; length 0 stops at
    // byte 9, and length 9 ends just before it.
    EXPECT_EQ(lines(call(text, 20)), (std::vector<int>{0, 2}));
    EXPECT_EQ(lines(call(text, 0)), (std::vector<int>{0}));
    EXPECT_EQ(lines(call(text, 9)), (std::vector<int>{0}));
    // A positive length ignores what follows, even without a NUL there.
    EXPECT_EQ(call("`ifdef A\n`ifdef B", 9), kOpenIfdef);
}

TEST(LintJson, EscapesTheFiveBytesAndOtherControlBytes) {
    using orvane::lint::json_escape;
    EXPECT_EQ(json_escape("\\ \" \t \n \r"), "\\\\ \\\" \\t \\n \\r");
    // The explicit length matters for the NUL case below: built from a plain C string, the view
    // would be empty.
    EXPECT_EQ(json_escape(std::string_view("\x01", 1)), "\\u0001");
    EXPECT_EQ(json_escape("\x1f"), "\\u001f");
    EXPECT_EQ(json_escape(std::string_view("\0", 1)), "\\u0000");
    // JSON requires escapes only below 0x20, so DEL and the UTF-8 bytes on the next line pass
    // through unchanged.
    EXPECT_EQ(json_escape("\x7f"), "\x7f");
    EXPECT_EQ(json_escape("\xc3\xa4"), "\xc3\xa4");
}

TEST(LintJson, FindingsKeepTheirFieldOrderAndNoSpaces) {
    const std::vector<orvane::lint::LintDiagnostic> f = {{"error", 3, "multi-driver", "a \"q\"\x02"},
                                                          {"warning", 0, "latch", "x"}};
    const std::string s = orvane::lint::findings_json(f);
    // Compared as text because a parsed nlohmann::json object sorts its keys and would hide a
    // changed field order.
    EXPECT_EQ(s,
              R"J([{"severity":"error","line":3,"check":"multi-driver","message":"a \"q\"\u0002"},)J"
              R"J({"severity":"warning","line":0,"check":"latch","message":"x"}])J");
    EXPECT_EQ(parse_strict(s)[0]["message"], "a \"q\"\x02");
    EXPECT_EQ(orvane::lint::findings_json({}), "[]");
}

TEST(LintFailure, AThrowingCheckReplacesEverything) {
    // The module makes the check run, and the open conditional would normally add a finding of its
    // own. Neither that one nor the finding pushed before the throw may survive.
    const std::string src = "module m;\n`ifdef A\n";
    const std::vector<orvane::lint::LintCheck> throwing = {
        [](const orvane::lint::LintModel&, std::vector<orvane::lint::LintDiagnostic>& out) {
            out.push_back({"warning", 1, "latch", "kept?"});
            throw std::runtime_error("bad \"value\"\nhere");
        }};
    const std::string s = lint(src, throwing);
    EXPECT_EQ(s, R"J([{"severity":"error","line":0,"check":"cpp-exception","message":"bad \"value\"\nhere"}])J");
    EXPECT_TRUE(is_valid_json_array(s));

    // An int is not a std::exception, so there is no what() text and the fixed message is used.
    const std::vector<orvane::lint::LintCheck> odd = {
        [](const orvane::lint::LintModel&, std::vector<orvane::lint::LintDiagnostic>&) { throw 42; }};
    EXPECT_EQ(lint(src, odd),
              R"J([{"severity":"error","line":0,"check":"cpp-exception","message":"unknown exception"}])J");
}

TEST(LintFailure, ChecksRunOnlyForAModuleOrADeclaration) {
    int calls = 0;
    const std::vector<orvane::lint::LintCheck> counting = {
        [&](const orvane::lint::LintModel&, std::vector<orvane::lint::LintDiagnostic>& out) {
            ++calls;
            out.push_back({"warning", 5, "latch", "first"});
        }};
    EXPECT_EQ(lint("assign a = b;\n`ifdef X\n", counting),
              R"J([{"severity":"warning","line":1,"check":"unclosed-cond","message":"conditional directive `ifdef unclosed (missing `endif)"}])J");
    EXPECT_EQ(calls, 0);
    const nlohmann::json j = parse_strict(lint("wire w;\n`ifdef X\n", counting));
    EXPECT_EQ(calls, 1);
    ASSERT_EQ(j.size(), 2u);
    EXPECT_EQ(j[0]["message"], "first");  // check findings come before the open conditionals
    EXPECT_EQ(j[1]["check"], "unclosed-cond");
}

TEST(LintRegexWrapper, ALimitHitThrowsInsteadOfNotMatching) {
    // The nested quantifiers can split 40 letters in 2^39 ways before the final "b" rules out a
    // match, so a backtracking search runs into the limit of 1000.
    const orvane::lint::LintRegex re("^(a+)+$");
    const std::string subject = std::string(40, 'a') + "b";
    orvane::lint::RegexMatch m;
    EXPECT_THROW(re.search(subject, 0, m, 1000), std::runtime_error);
    EXPECT_FALSE(re.search("aab", 0, m));
    EXPECT_TRUE(re.search("aaa", 0, m));
    // The greedy inner a+ takes all three letters in one pass of the group, so its end offset,
    // which is exclusive, is 3.
    EXPECT_EQ(m.end(1), 3u);
}

TEST(LintRegexWrapper, ByteSemanticsAndEndOnlyDollar) {
    orvane::lint::RegexMatch m;
    // In many regex dialects `$` also matches before a final newline; here it must match only at
    // the very end.
    EXPECT_FALSE(orvane::lint::LintRegex("^\\d+$").search("12\n", 0, m));
    EXPECT_TRUE(orvane::lint::LintRegex("^\\d+$").search("12", 0, m));
    EXPECT_FALSE(orvane::lint::LintRegex("a.b").search("a\rb", 0, m));  // '.' stops at CR
    EXPECT_FALSE(orvane::lint::LintRegex("^\\w+$").search("a\xc3\xa4", 0, m));
    EXPECT_TRUE(orvane::lint::LintRegex("MODULE", true).search("module", 0, m));
    EXPECT_FALSE(orvane::lint::LintRegex("MODULE").search("module", 0, m));
}

// The first calls of a process, from eight threads at once, all see the same keyword set. The
// threads run in a child process of this test program so that their calls really are the first.
TEST_F(LintAbi, ConcurrentFirstCallsAgree) {
    // The variable marks the child. Without it the child would take this branch too and spawn
    // another process without end.
    if (!std::getenv("LINT_THREADS_CHILD")) {
        char self[] = "/proc/self/exe";
        char filter[] = "--gtest_filter=LintAbi.ConcurrentFirstCallsAgree";
        char* argv[] = {self, filter, nullptr};
        std::vector<std::string> env_store;
        for (char** e = environ; *e; ++e) env_store.emplace_back(*e);
        env_store.emplace_back("LINT_THREADS_CHILD=1");
        // Pointers are taken only once env_store is complete, since growing the vector may move
        // the strings and leave earlier pointers dangling. The closing nullptr ends the list for
        // posix_spawn.
        std::vector<char*> envp;
        for (auto& e : env_store) envp.push_back(e.data());
        envp.push_back(nullptr);
        pid_t pid = 0;
        // posix_spawn returns an error number directly instead of setting errno, so 0 is the only
        // success.
        ASSERT_EQ(posix_spawn(&pid, self, nullptr, nullptr, argv, envp.data()), 0);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
        return;
    }
    const std::string src =
        "module m;\nwire w;\nreg r;\nalways @(posedge clk) r <= w;\nassign w = r;\n`ifdef A\n`ifndef B\n";
    // Start gate: each thread counts itself in and spins until all eight have arrived, so the
    // first calls overlap. The 8 here, in the loop and in the wait must agree, or the threads spin
    // forever.
    std::atomic<int> ready{0};
    // Sized up front so that each thread writes only its own element and no lock is needed; the
    // elements are read after the joins.
    std::vector<std::string> results(8);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        // t is captured by value because the loop changes it while the threads run.
        threads.emplace_back([&, t] {
            ready.fetch_add(1);
            while (ready.load() < 8) {
            }
            char* p = lint_(src.c_str(), static_cast<int>(src.size()));
            results[t] = p ? p : "<null>";
            free_(p);
            results[t] += lint(src);  // the internal copy, with its own keyword set
        });
    }
    for (auto& th : threads) th.join();
    for (const auto& r : results) EXPECT_EQ(r, results[0]);
    // Equal results alone would also pass if every thread got an empty list, so one expected
    // finding is looked for.
    EXPECT_NE(results[0].find("unclosed-cond"), std::string::npos);
}

}  // namespace

// Hostile texts: each call returns a valid JSON array in bounded work, on a small thread stack.
#include "HostileInputs.h"
#include "LintTestUtil.h"

#include <gtest/gtest.h>

#include <pthread.h>

namespace {

using namespace lint_test;

struct Job {
    const std::string* text;
    std::string result;
};

void* run_job(void* p) {
    auto* job = static_cast<Job*>(p);
    job->result = lint(*job->text);
    return nullptr;
}

// Runs one lint on a thread with a 256 KB stack, as a worker of the editor might have.
std::string lint_on_small_stack(const std::string& text) {
    Job job{&text, {}};
    pthread_attr_t attr;
    pthread_attr_init(&attr);
#if defined(__SANITIZE_ADDRESS__)
    pthread_attr_setstacksize(&attr, 4 * 256 * 1024);  // the sanitizer's frames are several times larger
#else
    pthread_attr_setstacksize(&attr, 256 * 1024);
#endif
    pthread_t th;
    const int rc = pthread_create(&th, &attr, run_job, &job);
    pthread_attr_destroy(&attr);
    if (rc != 0) return "<no thread>";
    pthread_join(th, nullptr);
    return job.result;
}

class HostileInput : public ::testing::TestWithParam<lint_hostile::HostileInput> {};

TEST_P(HostileInput, GivesAValidJsonArray) {
    const std::string text = GetParam().make();
    const std::string result = lint_on_small_stack(text);
    ASSERT_TRUE(is_valid_json_array(result)) << result.substr(0, 300);
    const bool failed = result.find("\"cpp-exception\"") != std::string::npos;
    if (GetParam().budget_result) {
        EXPECT_EQ(result,
                  R"J([{"severity":"error","line":0,"check":"cpp-exception","message":"lint budget exceeded"}])J");
    } else {
        EXPECT_FALSE(failed) << result.substr(0, 300);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, HostileInput, ::testing::ValuesIn(lint_hostile::hostile_inputs()),
                         [](const ::testing::TestParamInfo<lint_hostile::HostileInput>& i) {
                             return std::string(i.param.name);
                         });

// A budget that real designs never reach: a long ordinary module passes without it.
TEST(HostileInput, OrdinaryDesignStaysWithinTheBudget) {
    std::string text = "module m(input clk, input [7:0] a, output reg [7:0] q);\n";
    for (int i = 0; i < 2000; ++i) {
        const std::string n = std::to_string(i);
        text += "wire [7:0] w" + n + ";\nassign w" + n + " = a + 8'd" + std::to_string(i % 200) + ";\n";
        text += "always @(posedge clk) begin\n  if (a[0]) q <= w" + n + ";\n  else q <= 8'd0;\nend\n";
        text += "always @(*) begin\n  case (a)\n    8'd1: r" + n + " = 1'b1;\n    default: r" + n + " = 1'b0;\n  endcase\nend\n";
    }
    text += "endmodule\n";
    const std::string result = lint(text);
    EXPECT_TRUE(is_valid_json_array(result));
    EXPECT_EQ(result.find("cpp-exception"), std::string::npos) << result.substr(0, 300);
}

}  // namespace

// A table of formatter cases: each row's input must come out as its output.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

struct Row {
    const char* name;
    std::string in;
    std::string out;
};

// pass takes a row's input and returns what the formatter made of it; a failure names its row.
template <class Pass>
void RunRows(const std::vector<Row>& rows, Pass pass) {
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(pass(r.in), r.out);
    }
}

#pragma once

#include <array>
#include <utility>

// Verilog's operator levels as the calculator works them, tightest first, by operator key: ~, then
// ** ('p') with a merged unary minus ('n'), * / %, + -, << >> ('<' '>'), &, ^, |. The evaluator
// and the step-by-step working both read this table.
namespace CalcOperators {

inline constexpr std::array<std::pair<char16_t, int>, 13> kLevels = {{
    {u'~', 8}, {u'p', 7}, {u'n', 7}, {u'*', 6}, {u'/', 6}, {u'%', 6}, {u'+', 5},
    {u'-', 5}, {u'<', 4}, {u'>', 4}, {u'&', 3}, {u'^', 2}, {u'|', 1},
}};
// The binary levels that the working reduces one at a time: 1 (|) to this (* / %).
inline constexpr int kBinaryLevels = 6;

inline constexpr auto kByKey = [] {
    std::array<int, 128> by{};
    for (const auto& [key, level] : kLevels) by[key] = level;
    return by;
}();

// The level of an operator key, 0 for anything else.
constexpr int Level(char16_t key) { return key < kByKey.size() ? kByKey[key] : 0; }

}  // namespace CalcOperators

#pragma once

#include <cstdint>
#include <string>

// Seeded generators of realistic inputs for the benchmarks.
namespace BenchGen {
// A Verilog module of about `lines` lines: ports, parameters, declarations, always blocks with
// if/else and case, generate blocks, block comments and multi-line instances, ragged indentation.
std::string VerilogModule(int lines, std::uint32_t seed = 42);
}  // namespace BenchGen

#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Seeded generators of realistic inputs for the benchmarks.
namespace BenchGen {
// A Verilog module of about `lines` lines: ports, parameters, declarations, always blocks with
// if/else and case, generate blocks, block comments and multi-line instances, ragged indentation.
std::string VerilogModule(int lines, std::uint32_t seed = 42);

// A project of `files` Verilog modules written into `dir`: a tree of instances under "top_0",
// each module instantiating up to three of the next ones, with "project.f" listing every file.
// Returns the filelist's path.
std::string Project(const std::string& dir, int files, int linesPerFile = 200, std::uint32_t seed = 7);

// A VHDL design file of about `lines` lines: entities with ports, architectures with processes,
// literals of every kind, attributes and comments (some in Chinese).
std::string VhdlFile(int lines, std::uint32_t seed = 42);

// A JSON document of about `bytes` bytes: nested objects and arrays of strings, numbers,
// literals and web addresses.
std::string JsonDocument(std::size_t bytes, std::uint32_t seed = 42);
}  // namespace BenchGen

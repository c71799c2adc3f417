#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Seeded generators of realistic inputs for the benchmarks.
namespace BenchGen {
// A Verilog module of about `lines` lines: ports, parameters, declarations, always blocks with
// if/else and case, generate blocks, block comments and multi-line instances, ragged indentation.
std::string VerilogModule(int lines, std::uint32_t seed = 42);

// One file of a generated project: its path relative to the project folder and its text.
struct ProjectFile {
    std::string path;
    std::string text;
};

// A generated project: the Verilog sources and the filelists that name them.
struct ProjectTree {
    std::vector<ProjectFile> sources;    // in filelist order
    std::vector<ProjectFile> filelists;  // "project.f" first
};

// A design of `files` Verilog files of about `linesPerFile` lines, one or two modules each: a tree
// of layers under "mod_0", every module with 3 to 6 instances (named and positional connections,
// parameter lists, some spread over lines); bottom-layer modules also placed by a second parent;
// 20 library leaves in "lib/" used by many parents; BUFG, FDRE, clk_wiz and xpm cells; a few
// undefined types; two library modules defined a second time in design folders. "project.f"
// names "lib/lib.f" and "rtl/rtl.f", which names one filelist per design folder. About ten tree
// nodes per file.
ProjectTree ProjectSources(int files, int linesPerFile = 150, std::uint32_t seed = 7);

// Writes ProjectSources into `dir` and returns the path of its "project.f".
std::string Project(const std::string& dir, int files, int linesPerFile = 150, std::uint32_t seed = 7);

// A VHDL design file of about `lines` lines: entities with ports, architectures with processes,
// literals of every kind, attributes and comments (some in Chinese).
std::string VhdlFile(int lines, std::uint32_t seed = 42);

// A JSON document of about `bytes` bytes: nested objects and arrays of strings, numbers,
// literals and web addresses.
std::string JsonDocument(std::size_t bytes, std::uint32_t seed = 42);

// A flat gate-level netlist of about `lines` lines (about 110 bytes each): a port list, wire
// declarations, then one primitive-cell instance per line with named connections.
std::string Netlist(int lines, std::uint32_t seed = 42);
}  // namespace BenchGen

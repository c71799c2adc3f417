// The formatter's patterns and word sets: compiled once, read-only afterwards, shared by all threads.
#pragma once

#include "format/FormatRegex.h"

#include <set>
#include <string>

namespace orvane {

// No two quantifiers that can take the same blanks stand side by side: a blank run is taken whole
// (possessive), and a lazy value or name runs from a non-blank to a non-blank. A line that fails a
// pattern is then read once, not once for every way of splitting its blank runs, so a match costs the
// same per byte at any indentation. Each pattern finds what its plain form would, with the same groups.
struct FormatPatterns {
    using R = FormatRegex;
    static constexpr unsigned I = FormatRegex::Caseless;

    R endmodule_line{R"(^\s*endmodule\b)", I};
    R python_guard{R"(^\s*(def |class |import |from \w+ import|#!.*python))", I};
    // A SystemVerilog package import («import a::*, b::c;») or DPI import is no Python import.
    R sv_import{R"(^\s*+import\s++(?:"DPI(?:-C)?"|\w+\s*+::\s*+(?:\w+|\*)(?:\s*+,\s*+\w+\s*+::\s*+(?:\w+|\*))*+\s*+;))", I};

    // Matched at the start of the left-trimmed line: a control head, which unique or priority may
    // lead, the signal and parameter keywords and an instance head.
    R kind_control{R"(^((?:unique0?\s+|priority\s+)?(?:if|case[zx]?)\b|for\b|forever\b|while\b|repeat\b))"};
    R kind_signal{R"(^(wire|reg|logic)\b)", I};
    R kind_param{R"(^(parameter|localparam)\b)", I};
    R kind_instance{R"(^\w+\s+\w+\s*\(|^\w+\s+#\s*\()"};
    R blank_stop{R"(^\s*(//|/\*))"};
    // A function or task with a body (prototypes start with extern, pure, import or export).
    R routine_head{R"(^\s*(?:(?:virtual|static|protected|local)\s+)*(?:function|task)\b)"};
    R routine_end{R"(\b(?:endfunction|endtask)\b)"};

    // Port, signal and parameter alignment. Every keyword is followed by a word boundary, so that
    // names such as RegWrite or inputs_ok are read as names.
    // After "module" only blanks: the name is the last of them that is no line break, as the plain
    // «\s+(.+?)» would read it.
    R module_head{R"(^\s*+module(?|\s++(\S(?:[^\S\r\n]*+\S)*?)|(?>\s+([^\S\r\n])))\s*(?=[#(\n\r]|$))", I};
    R direction_line{R"(^\s*(input|output|inout)\b)", I};
    R ansi_port{R"(^\s*+(input|output|inout)\b\s*+(?:(wire|reg|logic)\b)?\s*+(signed\s++)?)"
                R"((\[[^\]]*\](?:\[[^\]]*\])*)?\s*+(\w+(?:\s*=\s*\S+)?)\s*+(\[[^\]]*\])?\s*+(,?)\s*+(//.*+)?$)", I};
    R port_name{R"(^\s*+(\w+)\s*+(,?)\s*+(//.*+)?$)", I};
    R port_decl{R"(^\s*+(input|output|inout)\b\s*+(?:(wire|reg|logic)\b)?\s*+(signed\s++)?)"
                R"((\[[^\]]*\](?:\[[^\]]*\])*)?\s*+(\w+(?:\s*=\s*\S+)?)\s*+(\[[^\]]*\])?\s*+;\s*+(//.*+)?$)", I};
    R signal_decl{R"(^\s*+(wire|reg|logic)\b\s*+(signed\s++)?(\[[^\]]*\](?:\[[^\]]*\])*)?\s*+)"
                  R"((\w+(?:\s*=\s*\S+)?)\s*+(\[[^\]]*\])?\s*+;\s*+(//.*+)?$)", I};
    // A value continued on the next line leaves a bare "=" («X =»), with or without a blank behind
    // it; both are rows, so a row laid out without that blank is read as the same row again. Behind a
    // bare "=" the value is its blanks up to the last one that is no line break, as «=\s*.+?» reads it.
    R parameter{R"(^\s*+(?:(parameter|localparam)\b)?\s*+(\[[^\]]*\](?:\[[^\]]*\])*)?\s*+(\w+)\s*+)"
                R"((=\s*+\S(?:[^\S\r\n]*+\S)*?|=(?>\s*[^\S\r\n])|=)\s*+([,;])?\s*+(//.*+)?$)", I};
    // A declaration whose type is a name, a typedef's or a class's («state_t st;», «pkg::cfg_t c;»):
    // groups type, packed range, name (with a value up to a blank), unpacked dimension, comment. Its
    // type word and name are no keywords (see is_keyword), which the pass checks.
    R user_decl{R"(^\s*+([A-Za-z_]\w*+(?:\s*+::\s*+\w++)?)(?:\s*+(\[[^\]]*\](?:\[[^\]]*\])*)\s*+|\s++))"
                R"(([A-Za-z_]\w*(?:\s*=\s*\S+)?)\s*+(\[[^\]]*\])?\s*+;\s*+(//.*+)?$)"};
    // A line that reads as such a declaration as far as its first name, which the row may not take
    // («state_t a, b;», «cfg_t c = '{...};»): groups type word and name.
    R user_head{R"(^\s*+([A-Za-z_]\w*+)(?:\s*+::\s*+\w++)?(?:\s++|(?=\[))(?:\[[^\]]*\]\s*+)*+)"
                R"(([A-Za-z_]\w*+)\s*+(?:\[[^\]]*\]\s*+)*+[,;=])"};
    // The words ahead of a declaration's first name, for lines the row patterns do not take as well
    // («wire [7:0] a, b;», «reg x = a + b;», «state_t a, b;»): where the author put the names.
    R signal_head{R"(^\s*(?:(?:wire|reg|logic)\b\s*(?:signed\b\s*)?|[A-Za-z_]\w*(?:\s*::\s*\w+)?(?:\s+|(?=\[))))"
                  R"((?:\[[^\]]*\]\s*)*(?=\w))", I};
    R port_head{R"(^\s*(?:input|output|inout)\b\s*(?:(?:wire|reg|logic)\b\s*)?(?:signed\b\s*)?)"
                R"((?:\[[^\]]*\]\s*)*(?=\w))", I};
    // A parameter's name is the word in front of its "=", whatever data type stands before it.
    R param_name{R"(^\s*+(?:(?:parameter|localparam)\b)?[^=]*?\b(\w+)\s*(?:\[[^\]]*\]\s*)*=)", I};
    R param_list_open{R"(^\s*#\s*\()"};
    R param_list_open_word{R"(\w+\s+#\s*\()"};
    R param_stop{R"(^\s*(module\b|endmodule\b|always\b|always_ff\b|always_comb\b|initial\b|assign\b))", I};

    // Instances.
    R connection{R"(^(\s*+)\.(\w+)\s*+(;?)\s*+(?:\(\s*+((?:[^\s)]|\s++(?!\)))*+)\s*+\)\s*+)?(;?)\s*+(,?)\s*+(//.*+)?$)"};
    R non_instance_head{R"(^\s*(module|function|task|if|else|case|casex|casez|for|while|forever|assign|always|)"
                        R"(always_ff|always_comb|initial|generate|endgenerate|specify|endspecify|unique|unique0|)"
                        R"(priority)\b)", I};
    R head_type_name_paren{R"(^(\w+)\s+(\w+)\s*\()"};
    R head_type_params{R"(^(\w+)\s+#\s*\()"};
    R head_type_name{R"(^(\w+)\s+(\w+)$)"};
    R head_type{R"(^(\w+)$)"};

    // Declaration splitting.
    R split_keyword{R"(\b(input|output|inout)\b)", I};
    R split_connection{R"(\.\w+\s*\([^)]*\)\s*,?)"};

    const std::set<std::string, std::less<>> param_context_words{
        "parameter", "localparam", "input", "output", "inout", "wire", "reg", "logic", "module",
        "endmodule", "always", "assign", "begin", "end", "case", "if", "else"};
};

// Whether the word is a keyword of the language, which names no type and no declared item.
bool is_keyword(std::string_view word);
// Whether the keyword is a built-in type or a qualifier that a declaration opens with («int», «bit»,
// «rand», «string», ...): a declaration the alignment does not read.
bool opens_declaration(std::string_view word);

// Built on first use, thread-safely; a pattern that fails to compile throws FormatError and the
// next call tries again.
const FormatPatterns& Patterns();

}  // namespace orvane

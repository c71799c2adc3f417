#pragma once

#include "Text/CondCompAnalyzer.h"

#include <QString>

#include <vector>

// A Verilog text as the compiler reads it: the lines of branches not taken dropped, every use of a
// macro defined in the text (or in the files it includes) replaced by its body with the arguments
// put in, and each `include whose file is found followed by that file's text. Directives,
// comments, strings and unknown macros stay as written.
struct PreprocessedText {
    QString Text;
    // The 1-based line of the document that each line of Text comes from: an included file's
    // lines come from its `include, a macro's from its use. Empty: every line is its own.
    std::vector<int> Lines;
    // Positions in Text of the `include directives whose file was not found.
    std::vector<qsizetype> UnreadIncludes;
};

// Expands macros and reads includes for the usage scanner. Stateless; any thread.
class VerilogPreprocessor {
public:
    // `context` gives the names defined before the text (for its conditionals), the text's path
    // and where its includes are read; without ReadInclude no include is read.
    static PreprocessedText Run(const QString& text, const CondCompContext& context = {});
};

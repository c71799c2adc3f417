#pragma once

#include "Tools/VerilogParser.h"

#include <QString>
#include <QStringList>

#include <optional>

struct TbGeneratorOptions {
    std::optional<QString> ModuleName;  // none: the module found in the text
    int ClockPeriod = 10;
    bool IncludeStimulus = true;
    bool IncludeDump = true;
};

// Writes a simulation testbench for the module of a Verilog text: clocks, reset, the instance,
// zeroed stimulus inputs and a waveform dump. Lines end with CR LF, the instance head's with LF.
class TbGenerator {
public:
    // Throws VerilogParser::HdlError for a text without module or ports. The text's `include
    // files are read through `includes`.
    static QString Generate(const QString& text, const TbGeneratorOptions& options = {},
                            const VerilogParser::IncludeSource& includes = {});
    // One declaration line per port, in columns, joined by newlines. A port with a named type
    // (namedTypes, empty for the others) is declared with that type.
    static QString BuildTbSigDecl(const QStringList& names, const QStringList& widths, const QStringList& directions,
                                  bool useLogic, const QStringList& namedTypes = {});
};

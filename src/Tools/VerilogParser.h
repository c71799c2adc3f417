#pragma once

#include "Text/CondCompAnalyzer.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <stdexcept>

// Reader of one Verilog module's interface: its name, parameters and ports. It reads the header as
// tokens (comments, strings and attributes skipped, `ifdef evaluated with the file's own defines,
// parentheses balanced); it is not a full parser.
class VerilogParser {
public:
    // One declared port: a port with a direction, or an interface port («bus_if.s b», «bus_if b»,
    // «interface b») with none.
    struct PortInfo {
        QString Name;       // the bare name
        QString Width;      // the packed ranges as written ("[7:0]", "[WIDTH-1:0]", "[3:0][7:0]") or empty
        QString Direction;  // "input", "output" or "inout" in the source's letter case; empty for an interface port
        QString Type;       // the type words as written ("wire", "reg", "logic", "var logic") or empty
        bool Signed = false;
        QString Unpacked;   // the unpacked dimensions of an array port ("[0:3]") or empty
        QString Interface;  // an interface port's interface ("interface" for a generic one), else empty
        QString Modport;    // the modport an interface port names, or empty
        bool operator==(const PortInfo&) const = default;
    };

    // One entry of an ANSI port list.
    struct PortDetail {
        QString Name;
        QString Direction;  // lower case
        QString Range;      // packed range such as "[7:0]", or empty
        QString Width;      // bit count, the range's left expression, or "1"; arrays "8×4"
        bool IsArray = false;
        bool operator==(const PortDetail&) const = default;
    };

    // No module or no port found; carries only the message.
    class HdlError : public std::runtime_error {
    public:
        explicit HdlError(const QString& message);
        QString Message() const { return m_message; }

    private:
        QString m_message;
    };

    // Three lists of equal length in source order, and whether the text uses SystemVerilog logic.
    struct PortTable {
        QStringList Names;
        QStringList Widths;
        QStringList Directions;
        bool UsesLogic = false;
        QList<PortInfo> Ports;  // the same ports, whole
    };

    // Parameter names and default-value texts, in source order: those of the #( ) list, or, for
    // a module without one, the module-level parameter declarations of its body. A localparam of
    // the list is kept (ranges may use it) and marked: it cannot be overridden. A type parameter
    // ("parameter type T = logic [7:0]") is marked too; its value is the type.
    // A value parameter's declared data type ("int unsigned", "cfg_pkg::cfg_t", "logic [N:0]") is
    // kept, empty when it has none.
    struct ParamTable {
        QStringList Names;
        QStringList Values;
        QList<bool> Local;
        QList<bool> Type;
        QStringList DataTypes;
        // Appends entry i of `from`.
        void Append(const ParamTable& from, qsizetype i);
        // The identifiers that entry i's value and data type name.
        QStringList NamesUsedBy(qsizetype i) const;
        // The table without the data types that name what neither the table nor the import
        // statements give (a typedef of the module's own file): those entries are untyped.
        ParamTable WithVisibleTypes(const QStringList& imports) const;
    };

    // What the testbench reads of a module, from one reading of its text.
    struct ModuleReading {
        QString Name;
        PortTable Ports;
        QStringList Imports;     // as FindImportsInternal
        ParamTable RangeParams;  // as FindRangeParamsInternal
        ParamTable AllParams;    // those of the header, the body and ahead of the module in the file and its includes
        QHash<QString, QString> Macros;  // the text of each macro without arguments the text defines
    };

    struct DetailedPorts {
        QString ModuleName;
        QList<PortDetail> Ports;
    };

    // The header of an interface: its parameters and ports.
    struct InterfaceHeader {
        ParamTable Params;
        QList<PortInfo> Ports;
    };

    // Where the files that a text's `include directives name come from: the text's own path and
    // the reader (the shape of CondCompContext::ReadInclude). Without a reader, or for a file it
    // does not find, the directive is skipped; a module an included file holds is not the text's.
    struct IncludeSource {
        QString File;
        std::function<std::optional<CondCompInclude>(const QString& name, const QString& from)> Read;
    };

    static QString StripCommentsInternal(const QString& text);
    static QString FindModuleInternal(const QString& text, const IncludeSource& includes = {});
    static ParamTable FindParamsInternal(const QString& text);
    static PortTable FindPortsInternal(const QString& text, const IncludeSource& includes = {});
    // The parameters the port ranges may name: those of FindParamsInternal and the module-level
    // localparams (and the body parameters of a module with a #( ) list) that the port declarations
    // or the parameters' values need (marked local), in an order where each follows the parameters
    // its value names.
    static ParamTable FindRangeParamsInternal(const QString& text, const IncludeSource& includes = {});
    // The module's name (HdlError as FindModuleInternal when `needName`), its ports (HdlError as
    // FindPortsInternal), imports and parameters.
    static ModuleReading ReadModuleInternal(const QString& text, const IncludeSource& includes = {}, bool needName = true);
    // The parameters of the reading that the names name, with those their values name, in
    // dependency order; each use of one of its macros is written as the macro's text in parentheses.
    static ParamTable ParamsNamedBy(const ModuleReading& module, const QStringList& names);
    // The package imports that apply to the module, each a whole statement ("import p::*;"):
    // those of the file before the module and those of its header, in source order.
    static QStringList FindImportsInternal(const QString& text, const IncludeSource& includes = {});
    // The ports with a direction (interface ports are no pins); HdlError when there is none.
    static QList<PortInfo> GetPortList(const QString& text);
    // The header of the interface `name` that the text (with its includes) defines, or none.
    static std::optional<InterfaceHeader> FindInterfaceInternal(const QString& text, const QString& name,
                                                                const IncludeSource& includes = {});
    static DetailedPorts FindPortsDetailedInternal(const QString& text);
    static QString GenHdlInst(const QString& text, const IncludeSource& includes = {});
    // Pieces of the template: " #(" + the overridable parameters + ")" (empty without any), and
    // the port connections, one a line joined by newlines.
    static QString InstParamBlock(const ParamTable& params);
    static QString InstPortMap(const PortTable& ports);
    // The parameters that the ports' ranges and types name, with those their values name, in header order.
    static ParamTable ParamsUsedByRanges(const ParamTable& params, const PortTable& ports);
    // The parameters an instance of the module names outside it: those of the ports' ranges and
    // types and those of the values written into its #( ) list, with those their values name, in
    // dependency order.
    static ParamTable ParamsUsedByInstance(const ParamTable& params, const PortTable& ports);
    // The same parameters, each after those its value names (header order where it is free to
    // choose, and for a cycle).
    static ParamTable InDependencyOrder(const ParamTable& params);
    // "localparam N = V;", with the data type ("localparam int unsigned N = V;"), or "localparam
    // type N = V;" for a type parameter.
    static QString LocalparamDeclaration(const ParamTable& params, qsizetype i);
    // The type a connecting signal of the port is declared with: the port's own named type
    // (a type parameter, a typedef, pkg::type), or empty for a port of the built-in types.
    static QString NamedTypeOf(const PortInfo& port);
    // The type a connecting signal of the port needs beyond a net or variable of its width: its
    // named type, or a real or string type; empty otherwise.
    static QString SignalTypeOf(const PortInfo& port);
    // The packed range of a connecting signal: the port's as written, or an integer type's own
    // ("[31:0]" for int).
    static QString SignalWidthOf(const PortInfo& port);
    // The simple identifiers of an expression text, in order (package names, the names after
    // "::", member names after "." and the keywords of the built-in types are none).
    static QStringList IdentifiersOf(const QString& expression);

    // "bus_if b ()": an interface port's instance, or empty for a generic one.
    static QString InterfaceInstance(const PortInfo& port);

    // Testbench net type by exact direction text: input -> reg, output and inout -> wire.
    static const QHash<QString, QString>& TbNetTypes();
};

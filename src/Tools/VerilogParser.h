#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <stdexcept>

// Reader of one Verilog module's interface: its name, parameters and ports. It reads the header as
// tokens (comments, strings and attributes skipped, `ifdef evaluated with the file's own defines,
// parentheses balanced); it is not a full parser.
class VerilogParser {
public:
    // One declared port.
    struct PortInfo {
        QString Name;       // the bare name
        QString Width;      // the packed ranges as written ("[7:0]", "[WIDTH-1:0]", "[3:0][7:0]") or empty
        QString Direction;  // "input", "output" or "inout" in the source's letter case
        QString Type;       // the type words as written ("wire", "reg", "logic", "var logic") or empty
        bool Signed = false;
        QString Unpacked;   // the unpacked dimensions of an array port ("[0:3]") or empty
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
    // the list is kept (ranges may use it) and marked: it cannot be overridden.
    struct ParamTable {
        QStringList Names;
        QStringList Values;
        QList<bool> Local;
    };

    struct DetailedPorts {
        QString ModuleName;
        QList<PortDetail> Ports;
    };

    static QString StripCommentsInternal(const QString& text);
    static QString FindModuleInternal(const QString& text);
    static ParamTable FindParamsInternal(const QString& text);
    static PortTable FindPortsInternal(const QString& text);
    // The parameters the port ranges may name: those of FindParamsInternal, then, for a non-ANSI
    // module, the module-level localparams its port declarations need (marked local).
    static ParamTable FindRangeParamsInternal(const QString& text);
    static QList<PortInfo> GetPortList(const QString& text);
    static DetailedPorts FindPortsDetailedInternal(const QString& text);
    static QString GenHdlInst(const QString& text);
    // Pieces of the template: " #(" + the overridable parameters + ")" (empty without any), and
    // the port connections, one a line joined by newlines.
    static QString InstParamBlock(const ParamTable& params);
    static QString InstPortMap(const PortTable& ports);
    // The parameters that the ports' ranges name, with those their values name, in header order.
    static ParamTable ParamsUsedByRanges(const ParamTable& params, const PortTable& ports);
    // The identifiers of an expression text, in order.
    static QStringList IdentifiersOf(const QString& expression);

    // Testbench net type by exact direction text: input -> reg, output and inout -> wire.
    static const QHash<QString, QString>& TbNetTypes();
};

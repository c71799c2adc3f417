#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <stdexcept>

// Pattern-based reader of one Verilog module's interface: its name, parameters and ports, over the
// text with comments removed. Not a full parser.
class VerilogParser {
public:
    // One declared port.
    struct PortInfo {
        QString Name;       // as written, inner blanks collapsed to one space
        QString Width;      // the range as written ("[7:0]", "[WIDTH-1:0]") or empty
        QString Direction;  // "input", "output" or "inout" in the source's letter case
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
    };

    // Parameter names and default-value texts, in source order.
    struct ParamTable {
        QStringList Names;
        QStringList Values;
    };

    struct DetailedPorts {
        QString ModuleName;
        QList<PortDetail> Ports;
    };

    static QString StripCommentsInternal(const QString& text);
    static QString FindModuleInternal(const QString& text);
    static ParamTable FindParamsInternal(const QString& text);
    static PortTable FindPortsInternal(const QString& text);
    static QList<PortInfo> GetPortList(const QString& text);
    static DetailedPorts FindPortsDetailedInternal(const QString& text);
    static QString GenHdlInst(const QString& text);
    // Pieces of the template: " #(" + the named parameters + ")" (empty without parameters), and
    // the port connections, one a line joined by newlines.
    static QString InstParamBlock(const ParamTable& params);
    static QString InstPortMap(const PortTable& ports);

    // Testbench net type by exact direction text: input -> reg, output and inout -> wire.
    static const QHash<QString, QString>& TbNetTypes();
};

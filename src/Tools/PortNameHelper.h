#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <limits>
#include <optional>

// Bus ports as single bits.
class PortNameHelper {
public:
    // Parameter name -> value text, for ranges such as [W-1:0].
    using Params = QHash<QString, QString>;

    struct Range {
        qint64 Low = 0;
        qint64 High = 0;
        qint64 Bits() const { return High - Low + 1; }
    };

    // The bounds of the first range of the width text, smaller first, its bounds evaluated as
    // integer expressions over the parameters; none for an empty width or one that does not
    // evaluate. Throws std::overflow_error for a bound beyond the signed 32-bit range.
    static std::optional<Range> BusRange(const QString& width, const Params& params = {});

    // name[lo] ... name[hi] ascending (at most `limit` of them, from lo) for the first range of the
    // width text, whatever its direction; the bare name for an empty width or one that does not
    // evaluate. Throws std::overflow_error for a bound beyond the signed 32-bit range.
    static QStringList ExpandPortName(const QString& name, const QString& width, const Params& params = {},
                                      qint64 limit = std::numeric_limits<qint64>::max());

    // The port names a module declares: scalars, and vectors (packed or unpacked dimensions).
    struct DeclaredPorts {
        QSet<QString> Scalars;
        QSet<QString> Vectors;
    };

    // The ports of the first module of the text, in every branch of its header's conditionals;
    // none when the text declares no port.
    static std::optional<DeclaredPorts> DeclaredPortsOf(const QString& verilogText);

    // A pasted pin table's name as the module declares it: led3 is led[3] only when led is a
    // vector port (rs10 is rs1[0] beside a vector rs1; the longest such stem wins); a declared
    // scalar (in1), a name with an index and any other name stay as written.
    static QString DeclaredName(const QString& name, const DeclaredPorts& ports);

    // The value of a constant integer expression over the parameters, or none.
    static std::optional<qint64> Evaluate(const QString& expression, const Params& params);
};

#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One constrained port of a constraint text.
struct XdcPort {
    QString Name;                       // as written in get_ports: clk, data[3]
    std::optional<QString> PackagePin;  // the first pin seen, upper-cased
    QStringList ConflictPins;           // further different pins, upper-cased, each once
    QList<int> ConflictLines;           // 0-based line of each conflicting pin
    std::optional<QString> IoStandard;  // from the last line that sets one, as written
    int Line = 0;                       // 0-based line of the first mention
    int PinLine = -1;                   // 0-based line that set PackagePin; -1 without one
    bool VendorForm = false;            // PackagePin set in another vendor's form (IO_LOC, PAP_IO_LOC, ...)
    bool operator==(const XdcPort&) const = default;
};

// Reads which ports a constraint text constrains, in the order of their first mention.
class IPortExtractor {
public:
    virtual ~IPortExtractor() = default;
    virtual QList<XdcPort> Extract(const QString& text) const = 0;
};

// The ports of a text in the order of their first mention; a later different pin of a port is a
// conflict, each such pin once.
struct XdcPortList {
    QList<XdcPort> list;
    QHash<QString, qsizetype> index;

    void Add(const QString& name, const std::optional<QString>& pin, const std::optional<QString>& standard, int line,
             bool vendorForm = false);
};

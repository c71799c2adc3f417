#pragma once

#include "Tools/PortNameHelper.h"
#include "Tools/XdcVendor.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// Turns a pasted port table (port, pin, optional I/O standard) into pin constraints for the current
// vendor, and holds the process-wide vendor.
class XdcGenerator {
public:
    // One row of the port table, cells trimmed.
    struct PortRow {
        QString Name;
        QString Pin;
        std::optional<QString> IoStandard;  // none for a two-cell row; an empty third cell stays empty
        bool operator==(const PortRow&) const = default;
    };

    // Column data of the aligned writers: three parallel lists and the longest text of each.
    struct ColData {
        QStringList Names;
        QStringList Pins;
        QStringList IoStandards;  // the default filled in
        int NameWidth = 0;
        int PinWidth = 0;
        int IoStandardWidth = 0;
    };

    // How the writers print a port name: in the table's constraint form (led3 as led[3] where the
    // table holds a bus), or exactly as given (names such as data[3] read from a module, which
    // already carry their index).
    enum class NameForm { Constraint, AsGiven };

    static inline const QString kDefaultIoStandard = QStringLiteral("LVCMOS33");

    // Xilinx until set; any integer is held as given.
    static XdcVendor CurrentVendor();
    static void SetCurrentVendor(XdcVendor vendor);

    // The constraint lines for the current vendor, or a "# [...]" message line. Beside a module's
    // ports the names follow its declaration; without, a bus is a stem the table numbers twice.
    static QString Generate(const QString& text, const std::optional<PortNameHelper::DeclaredPorts>& ports = std::nullopt);
    static QList<PortRow> ParsePortTable(const QString& text);
    // The stems that the table writes as buses: a stem with two or more different trailing numbers
    // (LED0, LED1). A name whose stem stands once (WS2812) names a port of its own.
    static QSet<QString> BusStems(const QList<PortRow>& rows);
    // The name in constraint form: the trailing number of a bus stem becomes its index (led3 as
    // led[3]); every other name is unchanged.
    static QString PortToXdcFormat(const QString& name, const QSet<QString>& busStems);
    // The key pads each bracketed index of the name in constraint form to two digits.
    static QString SortKey(const PortRow& row, const QSet<QString>& busStems = {});
    // Sorts in place (stable, ordinal by the key of the table's constraint form) and returns the list.
    static QList<PortRow>& Sorted(QList<PortRow>& rows);
    // Sorts the rows, then fills the columns.
    static ColData PrepareColumns(QList<PortRow>& rows, NameForm names = NameForm::Constraint);

    // The names as a writer prints them, row by row.
    static QStringList WrittenNames(const QList<PortRow>& rows, NameForm names);
    // Whether the vendor's packages number their pins (52, written PIN_52 for Altera).
    static bool NumbersPins(XdcVendor vendor);
    // A package pin of the vendor: a ball such as E3 or AA13, or a number where the vendor numbers pins.
    static bool IsPin(const QString& pin, XdcVendor vendor);
    // The pin as the writers print it: without blanks and without the "PIN_" (any case) of Quartus,
    // which the Altera writer puts back.
    static QString PackagePin(const QString& pin);
    // "LVCMOS33" for a row without a standard.
    static QString IoStandardOf(const PortRow& row);
};

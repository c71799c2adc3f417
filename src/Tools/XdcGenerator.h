#pragma once

#include "Tools/XdcVendor.h"

#include <QList>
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

    // How the writers print a port name: led3 as led[3] (port tables), or exactly as given (names
    // such as data[3] read from a module, which already carry their index).
    enum class NameForm { Constraint, AsGiven };

    static inline const QString kDefaultIoStandard = QStringLiteral("LVCMOS33");

    // Xilinx until set; any integer is held as given.
    static XdcVendor CurrentVendor();
    static void SetCurrentVendor(XdcVendor vendor);

    // The constraint lines for the current vendor, or a "# [...]" message line.
    static QString Generate(const QString& text);
    static QList<PortRow> ParsePortTable(const QString& text);
    static QString PortToXdcFormat(const QString& name);
    static QString SortKey(const PortRow& row);
    // Sorts in place (stable, ordinal by SortKey) and returns the list.
    static QList<PortRow>& Sorted(QList<PortRow>& rows);
    // Sorts the rows, then fills the columns.
    static ColData PrepareColumns(QList<PortRow>& rows, NameForm names = NameForm::Constraint);

    // The name as a writer prints it.
    static QString WrittenName(const QString& name, NameForm names);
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

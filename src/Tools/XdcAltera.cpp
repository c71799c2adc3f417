/*
 * Turns port rows into Tcl assignment text, two commands a port: one ties the port to a pin, the
 * other sets its I/O standard. Row order is settled first, because the written names are then
 * matched to the rows by index. Each row's standard passes through the name table on its way out.
 */
#include "Tools/XdcAltera.h"

#include <QHash>

#include <algorithm>

QString XdcAltera::IoStandardName(const QString& standard) {
    // Built once, on the first call. Several keys may share a value: LVCMOS33 and LVTTL both give
    // 3.3-V LVTTL, so the table can't be read backwards.
    static const QHash<QString, QString> names = {
        {QStringLiteral("LVCMOS33"), QStringLiteral("3.3-V LVTTL")},
        {QStringLiteral("LVCMOS25"), QStringLiteral("2.5 V")},
        {QStringLiteral("LVCMOS18"), QStringLiteral("1.8 V")},
        {QStringLiteral("LVCMOS15"), QStringLiteral("1.5 V")},
        {QStringLiteral("LVCMOS12"), QStringLiteral("1.2 V")},
        {QStringLiteral("LVTTL"), QStringLiteral("3.3-V LVTTL")},
        {QStringLiteral("LVDS"), QStringLiteral("LVDS")},
        {QStringLiteral("LVDS25"), QStringLiteral("LVDS")},
        {QStringLiteral("SSTL135"), QStringLiteral("SSTL-135")},
        {QStringLiteral("SSTL15"), QStringLiteral("SSTL-15")},
        {QStringLiteral("SSTL18_I"), QStringLiteral("SSTL-18 Class I")},
        {QStringLiteral("SSTL18_II"), QStringLiteral("SSTL-18 Class II")},
        {QStringLiteral("SSTL2_I"), QStringLiteral("SSTL-2 Class I")},
        {QStringLiteral("SSTL2_II"), QStringLiteral("SSTL-2 Class II")},
        {QStringLiteral("HSTL_I"), QStringLiteral("HSTL-12 Class I")},
        {QStringLiteral("HSTL_II"), QStringLiteral("HSTL-12 Class II")},
        {QStringLiteral("HSUL_12"), QStringLiteral("HSUL-12")},
        {QStringLiteral("POD12"), QStringLiteral("POD12")},
    };
    return names.value(standard, standard);
}

QString XdcAltera::Generate(QList<XdcGenerator::PortRow> rows, bool keepOrder, XdcGenerator::NameForm names) {
    // Sorts the by-value copy, so the caller's list keeps its order.
    if (!keepOrder) XdcGenerator::Sorted(rows);
    // Pins A1 and AB12 give width 4, so A1 gets two extra blanks before -to.
    int pinWidth = 0;
    for (const XdcGenerator::PortRow& row : rows)
        pinWidth = std::max(pinWidth, static_cast<int>(XdcGenerator::PackagePin(row.Pin).size()));
    // Two commands a port, each on its own line: Tcl takes one command a line.
    const QStringList written = XdcGenerator::WrittenNames(rows, names);
    QString out;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const XdcGenerator::PortRow& row = rows[i];
        const QString& name = written[i];
        out += QStringLiteral("set_location_assignment PIN_") +
               XdcGenerator::PackagePin(row.Pin).leftJustified(pinWidth) + QStringLiteral(" -to ") + name +
               QLatin1Char('\n');
        // The quotes keep a name with a blank, such as 2.5 V, one Tcl word.
        out += QStringLiteral("set_instance_assignment -name IO_STANDARD \"") +
               IoStandardName(XdcGenerator::IoStandardOf(row)) + QStringLiteral("\" -to ") + name + QLatin1Char('\n');
    }
    return out;
}

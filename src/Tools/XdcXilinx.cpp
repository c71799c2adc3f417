/*
 * Writes one set_property line for each port row, padding pins and names so that the columns line
 * up.
 */
#include "Tools/XdcXilinx.h"

QString XdcXilinx::Generate(QList<XdcGenerator::PortRow> rows, bool keepOrder, XdcGenerator::NameForm names) {
    if (!keepOrder) XdcGenerator::Sorted(rows);
    // Has to follow the sort, because written[i] is paired with rows[i] by index.
    const QStringList written = XdcGenerator::WrittenNames(rows, names);
    QString out;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const XdcGenerator::PortRow& row = rows[i];
        out += QStringLiteral("set_property -dict {PACKAGE_PIN ") +
               XdcGenerator::PackagePin(row.Pin).leftJustified(5) + QStringLiteral(" IOSTANDARD ") + XdcGenerator::IoStandardOf(row) + QStringLiteral("} [get_ports { ") +
               written[i].leftJustified(15) + QStringLiteral("}];\n");
    }
    return out;
}

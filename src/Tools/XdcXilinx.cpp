#include "Tools/XdcXilinx.h"

QString XdcXilinx::Generate(QList<XdcGenerator::PortRow> rows, bool keepOrder, XdcGenerator::NameForm names) {
    if (!keepOrder) XdcGenerator::Sorted(rows);
    QString out;
    for (const XdcGenerator::PortRow& row : rows) {
        out += QStringLiteral("set_property -dict {PACKAGE_PIN ") +
               XdcGenerator::PackagePin(row.Pin).leftJustified(5) + QStringLiteral(" IOSTANDARD ") + XdcGenerator::IoStandardOf(row) + QStringLiteral("} [get_ports { ") +
               XdcGenerator::WrittenName(row.Name, names).leftJustified(15) + QStringLiteral("}];\n");
    }
    return out;
}

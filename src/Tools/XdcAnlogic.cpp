/*
 * Writes one pin assignment per port from the names, pins, standards and widths that XdcGenerator
 * prepares.
 */
#include "Tools/XdcAnlogic.h"

QString XdcAnlogic::Generate(QList<XdcGenerator::PortRow> rows, XdcGenerator::NameForm names) {
    const XdcGenerator::ColData c = XdcGenerator::PrepareColumns(rows, names);
    QString out;
    for (qsizetype i = 0; i < c.Names.size(); ++i) {
        // Padding goes before each closing brace or semicolon, so these line up between rows.
        out += QStringLiteral("set_pin_assignment {") + c.Names[i].leftJustified(c.NameWidth) +
               QStringLiteral("} {LOCATION=") + c.Pins[i].leftJustified(c.PinWidth) + QStringLiteral("; IOSTANDARD=") +
               c.IoStandards[i].leftJustified(c.IoStandardWidth) + QStringLiteral(";}\n");
    }
    return out;
}

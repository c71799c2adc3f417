#include "Tools/XdcGowin.h"

QString XdcGowin::Generate(QList<XdcGenerator::PortRow> rows, XdcGenerator::NameForm names) {
    const XdcGenerator::ColData c = XdcGenerator::PrepareColumns(rows, names);
    QString out;
    for (qsizetype i = 0; i < c.Names.size(); ++i) {
        // A CST file reads a quoted name literally: the alignment goes after the closing quote.
        const QString quotedName = (QLatin1Char('"') + c.Names[i] + QLatin1Char('"')).leftJustified(c.NameWidth + 2);
        out += QStringLiteral("IO_LOC ") + quotedName + QLatin1Char(' ') + c.Pins[i].leftJustified(c.PinWidth) +
               QStringLiteral(";    IO_PORT ") + quotedName + QStringLiteral(" IO_TYPE=") +
               c.IoStandards[i].leftJustified(c.IoStandardWidth) + QStringLiteral(";\n");
    }
    return out;
}

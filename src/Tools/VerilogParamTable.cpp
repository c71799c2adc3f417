/*
 * Copies entries between parameter tables, lists the names an entry depends on, and blanks data
 * types that cannot be resolved where the table will be used.
 */
#include "Tools/VerilogParser.h"

#include <QRegularExpression>

// Names and Values must reach index i; the other three lists may be shorter and then supply
// defaults, which keeps the copy's lists in step.
void VerilogParser::ParamTable::Append(const ParamTable& from, qsizetype i) {
    Names << from.Names[i];
    Values << from.Values[i];
    Local << from.Local.value(i);
    Type << from.Type.value(i);
    DataTypes << from.DataTypes.value(i);
}

QStringList VerilogParser::ParamTable::NamesUsedBy(qsizetype i) const {
    return IdentifiersOf(Values[i] + u' ' + DataTypes.value(i));
}

VerilogParser::ParamTable VerilogParser::ParamTable::WithVisibleTypes(const QStringList& imports) const {
    static const QRegularExpression importItem(QStringLiteral("(\\w+)\\s*::\\s*(\\*|\\w+)"));
    bool wildcard = false;
    QStringList imported;
    for (const QString& statement : imports)
        for (auto it = importItem.globalMatch(statement); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            if (m.captured(2) == QLatin1String("*")) wildcard = true;
            else imported << m.captured(2);
        }
    ParamTable out = *this;
    for (qsizetype i = 0; i < out.DataTypes.size(); ++i)
        for (const QString& id : IdentifiersOf(out.DataTypes[i]))
            if (!Names.contains(id) && !imported.contains(id) && !wildcard) {
                out.DataTypes[i].clear();
                break;
            }
    return out;
}

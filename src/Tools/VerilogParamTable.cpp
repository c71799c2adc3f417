#include "Tools/VerilogParser.h"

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

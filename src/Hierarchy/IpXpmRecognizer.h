#pragma once

#include <QStringList>
#include <QStringView>

// Vendor IP cores and Xilinx parameterised macros, recognised by name prefix ignoring case.
class IpXpmRecognizer {
public:
    static const QStringList& IpPrefixes();
    static const QStringList& XpmPrefixes();
    static bool IsIp(QStringView name);
    static bool IsXpm(QStringView name);
};

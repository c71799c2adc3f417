#pragma once

#include <QString>
#include <QStringList>

// Bus ports as single bits.
class PortNameHelper {
public:
    // name[lo] ... name[hi] ascending for the first numeric range of the width text, whatever its
    // direction; the bare name for an empty or parameterised width. Throws std::overflow_error for
    // a bound beyond the signed 32-bit range.
    static QStringList ExpandPortName(const QString& name, const QString& width);
};

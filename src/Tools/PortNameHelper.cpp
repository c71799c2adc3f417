#include "Tools/PortNameHelper.h"

#include <QRegularExpression>

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace {
qint64 Bound(const QString& digits) {
    bool ok = false;
    const qlonglong v = digits.toLongLong(&ok, 10);
    if (!ok || v > std::numeric_limits<qint32>::max())
        throw std::overflow_error("bus range bound " + digits.toStdString() + " is beyond the 32-bit range");
    return v;
}
}  // namespace

QStringList PortNameHelper::ExpandPortName(const QString& name, const QString& width) {
    static const QRegularExpression range(QStringLiteral("\\[\\s*(\\d+)\\s*:\\s*(\\d+)\\s*\\]"));
    const QRegularExpressionMatch m = width.isEmpty() ? QRegularExpressionMatch() : range.match(width);
    if (!m.hasMatch()) return {name};
    const qint64 a = Bound(m.captured(1));
    const qint64 b = Bound(m.captured(2));
    QStringList bits;
    bits.reserve(std::abs(a - b) + 1);
    for (qint64 i = std::min(a, b); i <= std::max(a, b); ++i)
        bits << name + QLatin1Char('[') + QString::number(i) + QLatin1Char(']');
    return bits;
}

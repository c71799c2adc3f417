#include "Tools/VerilogXdcChecker.h"

#include "Tools/PortNameHelper.h"
#include "Tools/VerilogParser.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <map>

namespace {

// The header's parameters, for ranges such as [W-1:0].
PortNameHelper::Params ParamsOf(const QString& verilogText) {
    const VerilogParser::ParamTable t = VerilogParser::FindRangeParamsInternal(verilogText);
    PortNameHelper::Params params;
    for (qsizetype i = 0; i < t.Names.size(); ++i) params.insert(t.Names[i], t.Values[i]);
    return params;
}

}  // namespace

VerilogXdcCheckResult VerilogXdcChecker::Check(const QString& verilogText, const QString& constraintText,
                                               const IPortExtractor& extractor) {
    VerilogXdcCheckResult r;
    const QList<VerilogParser::PortInfo> ports = VerilogParser::GetPortList(verilogText);
    const PortNameHelper::Params params = ParamsOf(verilogText);
    r.VerilogPortCount = static_cast<int>(ports.size());
    const QList<XdcPort> xdc = extractor.Extract(constraintText);
    r.XdcPortCount = static_cast<int>(xdc.size());

    // name -> constraint (a later entry replaces an earlier one), and bus name -> bit -> constraint
    // for the names written as name[n] with n in plain decimal.
    static const QRegularExpression indexed(QStringLiteral("^(.*)\\[(0|[1-9]\\d{0,9})\\]$"));
    QHash<QString, const XdcPort*> byName;
    QHash<QString, std::map<qint64, const XdcPort*>> byBus;
    for (const XdcPort& p : xdc) {
        byName.insert(p.Name, &p);
        if (const QRegularExpressionMatch m = indexed.match(p.Name); m.hasMatch())
            byBus[m.captured(1)][m.captured(2).toLongLong()] = &p;
    }

    QSet<QString> seen;
    const auto missing = [&r](const QString& bit, const VerilogParser::PortInfo& port) {
        if (r.Missing.size() < VerilogXdcCheckResult::kListedMissing) r.Missing.append({bit, port.Name, port.Direction});
    };
    for (const VerilogParser::PortInfo& port : ports) {
        const std::optional<PortNameHelper::Range> range = PortNameHelper::BusRange(port.Width, params);
        if (!range) {
            ++r.VerilogBitCount;
            if (const XdcPort* x = byName.value(port.Name)) {
                seen.insert(port.Name);
                r.Matched.append({port.Name, port.Name, port.Direction, x->PackagePin, x->IoStandard, x->Line});
            } else {
                ++r.MissingCount;
                missing(port.Name, port);
            }
            continue;
        }
        r.VerilogBitCount += range->Bits();
        const auto bus = byBus.constFind(port.Name);
        const std::map<qint64, const XdcPort*> none;
        const std::map<qint64, const XdcPort*>& bits = bus == byBus.constEnd() ? none : *bus;
        qint64 next = range->Low;  // the lowest bit not yet looked at
        const auto missingUpTo = [&](qint64 end) {
            r.MissingCount += end - next;
            for (qint64 i = next; i < end && r.Missing.size() < VerilogXdcCheckResult::kListedMissing; ++i)
                missing(port.Name + QLatin1Char('[') + QString::number(i) + QLatin1Char(']'), port);
        };
        for (auto it = bits.lower_bound(range->Low); it != bits.end() && it->first <= range->High; ++it) {
            missingUpTo(it->first);
            const XdcPort* x = it->second;
            seen.insert(x->Name);
            r.Matched.append({x->Name, port.Name, port.Direction, x->PackagePin, x->IoStandard, x->Line});
            next = it->first + 1;
        }
        missingUpTo(range->High + 1);
    }
    for (const XdcPort& p : xdc)
        if (!seen.contains(p.Name)) r.Extra.append({p.Name, p.PackagePin, p.IoStandard, p.Line});
    return r;
}

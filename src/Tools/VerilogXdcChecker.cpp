#include "Tools/VerilogXdcChecker.h"

#include "Tools/HeaderBranches.h"
#include "Tools/PortNameHelper.h"
#include "Tools/VerilogParser.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <map>
#include <optional>

namespace {

// The header's parameters, for ranges such as [W-1:0].
PortNameHelper::Params ParamsOf(const QString& verilogText) {
    const VerilogParser::ParamTable t = VerilogParser::FindRangeParamsInternal(verilogText);
    PortNameHelper::Params params;
    for (qsizetype i = 0; i < t.Names.size(); ++i) params.insert(t.Names[i], t.Values[i]);
    return params;
}

// A port as every branch of the header declares it: the bits some branch declares, and the bits
// that every branch declares (the ones a constraint file must constrain).
struct BranchPort {
    VerilogParser::PortInfo Port;
    std::optional<PortNameHelper::Range> Range;     // none for a scalar
    std::optional<PortNameHelper::Range> Required;  // none: no bit is declared by every branch
    bool ScalarRequired = false;
};

QList<BranchPort> PortsOfEveryBranch(const QString& verilogText) {
    QList<BranchPort> merged;
    QHash<QString, qsizetype> index;
    int readings = 0;
    QHash<QString, int> readIn;  // name -> readings that declare it
    std::optional<VerilogParser::HdlError> firstError;
    for (const QString& text : HeaderBranches::Variants(verilogText)) {
        QList<VerilogParser::PortInfo> ports;
        try {
            ports = VerilogParser::GetPortList(text);
        } catch (const VerilogParser::HdlError& e) {
            if (!firstError) firstError = e;  // a branch without ports; the others may have some
            continue;
        }
        ++readings;
        const PortNameHelper::Params params = ParamsOf(text);
        QSet<QString> inThis;
        for (const VerilogParser::PortInfo& port : ports) {
            if (inThis.contains(port.Name)) continue;
            inThis.insert(port.Name);
            const std::optional<PortNameHelper::Range> range = PortNameHelper::BusRange(port.Width, params);
            const auto it = index.constFind(port.Name);
            if (it == index.cend()) {
                index.insert(port.Name, merged.size());
                merged.append({port, range, range, !range});
                readIn.insert(port.Name, 1);
                continue;
            }
            BranchPort& m = merged[*it];
            ++readIn[port.Name];
            if (range && m.Range) {
                m.Range->Low = std::min(m.Range->Low, range->Low);
                m.Range->High = std::max(m.Range->High, range->High);
            } else if (range) {
                m.Range = range;  // a scalar in one branch, a bus in another: the bus's bits
            }
            if (m.Required && range) {
                m.Required->Low = std::max(m.Required->Low, range->Low);
                m.Required->High = std::min(m.Required->High, range->High);
                if (m.Required->Low > m.Required->High) m.Required.reset();
            } else {
                m.Required.reset();
            }
            m.ScalarRequired = m.ScalarRequired && !range;
        }
    }
    if (readings == 0 && firstError) throw *firstError;
    // A port that some reading lacks is one board's port: it needs no constraint.
    for (BranchPort& m : merged) {
        if (readIn.value(m.Port.Name) == readings) continue;
        m.Required.reset();
        m.ScalarRequired = false;
    }
    return merged;
}

}  // namespace

VerilogXdcCheckResult VerilogXdcChecker::Check(const QString& verilogText, const QString& constraintText,
                                               const IPortExtractor& extractor) {
    VerilogXdcCheckResult r;
    const QList<BranchPort> ports = PortsOfEveryBranch(verilogText);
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
    for (const BranchPort& branch : ports) {
        const VerilogParser::PortInfo& port = branch.Port;
        if (!branch.Range) {
            ++r.VerilogBitCount;
            if (const XdcPort* x = byName.value(port.Name)) {
                seen.insert(port.Name);
                r.Matched.append({port.Name, port.Name, port.Direction, x->PackagePin, x->IoStandard, x->Line});
            } else if (branch.ScalarRequired) {
                ++r.MissingCount;
                missing(port.Name, port);
            }
            continue;
        }
        const PortNameHelper::Range range = *branch.Range;
        r.VerilogBitCount += range.Bits();
        const auto bus = byBus.constFind(port.Name);
        const std::map<qint64, const XdcPort*> none;
        const std::map<qint64, const XdcPort*>& bits = bus == byBus.constEnd() ? none : *bus;
        for (auto it = bits.lower_bound(range.Low); it != bits.end() && it->first <= range.High; ++it) {
            const XdcPort* x = it->second;
            seen.insert(x->Name);
            r.Matched.append({x->Name, port.Name, port.Direction, x->PackagePin, x->IoStandard, x->Line});
        }
        if (!branch.Required) continue;
        // The bits every branch declares and no constraint names.
        qint64 next = branch.Required->Low;
        const auto missingUpTo = [&](qint64 end) {
            r.MissingCount += end - next;
            for (qint64 i = next; i < end && r.Missing.size() < VerilogXdcCheckResult::kListedMissing; ++i)
                missing(port.Name + QLatin1Char('[') + QString::number(i) + QLatin1Char(']'), port);
        };
        for (auto it = bits.lower_bound(next); it != bits.end() && it->first <= branch.Required->High; ++it) {
            missingUpTo(it->first);
            next = it->first + 1;
        }
        missingUpTo(branch.Required->High + 1);
    }
    for (const XdcPort& p : xdc)
        if (!seen.contains(p.Name)) r.Extra.append({p.Name, p.PackagePin, p.IoStandard, p.Line});
    return r;
}

#include "Tools/VerilogXdcChecker.h"

#include "Tools/PortNameHelper.h"
#include "Tools/VerilogParser.h"

#include <QHash>
#include <QSet>

VerilogXdcCheckResult VerilogXdcChecker::Check(const QString& verilogText, const QString& constraintText,
                                               const IPortExtractor& extractor) {
    VerilogXdcCheckResult r;
    const QList<VerilogParser::PortInfo> ports = VerilogParser::GetPortList(verilogText);
    r.VerilogPortCount = static_cast<int>(ports.size());
    const QList<XdcPort> xdc = extractor.Extract(constraintText);
    r.XdcPortCount = static_cast<int>(xdc.size());
    QHash<QString, const XdcPort*> byName;
    for (const XdcPort& p : xdc) byName.insert(p.Name, &p);

    QSet<QString> seen;
    for (const VerilogParser::PortInfo& port : ports) {
        const QStringList bits = PortNameHelper::ExpandPortName(port.Name, port.Width);
        r.VerilogBitCount += static_cast<int>(bits.size());
        for (const QString& bit : bits) {
            if (const XdcPort* x = byName.value(bit)) {
                seen.insert(bit);
                r.Matched.append({bit, port.Name, port.Direction, x->PackagePin, x->IoStandard, x->Line});
            } else {
                r.Missing.append({bit, port.Name, port.Direction});
            }
        }
    }
    for (const XdcPort& p : xdc)
        if (!seen.contains(p.Name)) r.Extra.append({p.Name, p.PackagePin, p.IoStandard, p.Line});
    return r;
}

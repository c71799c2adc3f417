/*
 * Builds a constraint template from Verilog source: the ports are read, their widths resolved with
 * the module's parameters, and each bus expanded to one row per bit with a placeholder pin. A
 * comment header with notes on shortened buses and possible differential pairs comes first,
 * followed by the lines of the vendor's writer. For an unknown vendor the header is still written
 * and an error line takes the place of the constraints.
 */
#include "Tools/XdcTemplateGenerator.h"

#include "Tools/PortNameHelper.h"
#include "Tools/VerilogParser.h"
#include "Tools/XdcVendors.h"

#include <QSet>

namespace {
const QString kCrLf = QStringLiteral("\r\n");
const QString kPlaceholderPin = QStringLiteral("XXXX");
// No 7-series package has more user pins than a template lists of one bus.
constexpr qint64 kListedBits = 1024;
}  // namespace

QString XdcTemplateGenerator::Generate(const QString& verilogText, XdcVendor vendor, int& portCount) {
    const QList<VerilogParser::PortInfo> ports = VerilogParser::GetPortList(verilogText);
    const VerilogParser::ParamTable table = VerilogParser::FindRangeParamsInternal(verilogText);
    PortNameHelper::Params params;
    for (qsizetype i = 0; i < table.Names.size(); ++i) params.insert(table.Names[i], table.Values[i]);
    // Counts declared ports, whereas the header states the number of rows: one 8-bit bus is 1 here
    // and 8 there.
    portCount = static_cast<int>(ports.size());
    QList<XdcGenerator::PortRow> rows;
    QStringList scalars;
    QStringList omitted;  // one note for each bus listed only in part
    for (const VerilogParser::PortInfo& port : ports) {
        for (const QString& bit : PortNameHelper::ExpandPortName(port.Name, port.Width, params, kListedBits))
            rows.append({bit, kPlaceholderPin, XdcGenerator::kDefaultIoStandard});
        // A range of 1100 bits gives a note for 1100 - 1024 = 76 further bits; a width that yields
        // no range gives no note.
        if (const auto range = PortNameHelper::BusRange(port.Width, params); range && range->Bits() > kListedBits)
            omitted << QStringLiteral("# ") + port.Name + QStringLiteral(": … 其余 ") +
                           QString::number(range->Bits() - kListedBits) + QStringLiteral(" 位略");
        // Only ports without a width are looked at for pairs, so a bus never appears in the pair
        // list.
        if (port.Width.isEmpty()) scalars << port.Name;
    }
    const QStringList pairs = FindDiffPairs(scalars);

    QString out = QStringLiteral("# ── XDC Constraint Template (Auto-generated from Verilog) ──") + kCrLf;
    out += QStringLiteral("# Vendor: ") + XdcVendorName(vendor) + kCrLf;
    out += QStringLiteral("# ") + QString::number(rows.size()) +
           QStringLiteral(" pins in total (bit width expanded), please replace XXXX with actual pin names") + kCrLf;
    for (const QString& note : omitted) out += note + kCrLf;
    if (!pairs.isEmpty()) {
        out +=
            QStringLiteral("# Differential pairs (only P-side pin needs constraint, N-side is auto-inferred):") + kCrLf;
        for (const QString& pair : pairs) out += QStringLiteral("#   ") + pair + kCrLf;
    }
    out += kCrLf;
    return out + GenerateByVendor(rows, vendor);
}

QString XdcTemplateGenerator::GenerateByVendor(const QList<XdcGenerator::PortRow>& rows, XdcVendor vendor) {
    if (const XdcVendorInfo* v = FindXdcVendor(vendor))
        return v->Generate(rows, v->TemplateKeepsOrder, XdcGenerator::NameForm::AsGiven);
    return QStringLiteral("# [Error] Unknown vendor\n");
}

QStringList XdcTemplateGenerator::FindDiffPairs(const QStringList& names) {
    const QSet<QString> present(names.cbegin(), names.cend());
    QStringList pairs;
    for (const QString& name : names) {
        // The length test keeps the stem from being empty, so a port named just "p" is not paired
        // with "n".
        if (name.size() < 2 || (!name.endsWith(QLatin1Char('p')) && !name.endsWith(QLatin1Char('P')))) continue;
        const QString stem = name.chopped(1);
        // The lower-case partner is tried first and the search stops at a hit, so clk_p is listed
        // once, as "clk_p / clk_n", even if clk_N exists too.
        for (const QChar n : {QLatin1Char('n'), QLatin1Char('N')}) {
            if (present.contains(stem + n)) {
                pairs << name + QStringLiteral(" / ") + stem + n;
                break;
            }
        }
    }
    return pairs;
}

/*
 * Reads pins and I/O standards out of constraint text one line at a time. Extract cuts the
 * comment, offers the line to the Gowin, Quartus and Pango patterns in turn, and hands it to the
 * Xilinx extractor only when none of them matches. Both ways feed the same XdcPortList, whose list
 * is the result. The patterns are shared by all calls and built on first use.
 */
#include "Tools/PinFileReader.h"

#include "Base/TextLines.h"
#include "Tools/XilinxPortExtractor.h"

#include <QRegularExpression>

namespace {

// What one line of another vendor's form says: a port, and a pin or an I/O standard for it.
struct VendorLine {
    QString Name;
    // Unset when the line does not give it: a location line leaves the standard unset, and a
    // standard line leaves the pin unset.
    std::optional<QString> Pin;
    std::optional<QString> IoStandard;
};

struct Forms {
    static constexpr auto kCase = QRegularExpression::CaseInsensitiveOption;
    QRegularExpression gowinLoc{QStringLiteral(R"re(^\s*IO_LOC\s+"([^"]+)"\s+([^\s;,]+))re"), kCase};
    QRegularExpression gowinPort{QStringLiteral(R"re(^\s*IO_PORT\s+"([^"]+)"(?:.*?\bIO_TYPE\s*=\s*(\w+))?)re"), kCase};
    // For "set_location_assignment PIN_A1 -to led[0]" group 1 is A1, as the optional PIN_ prefix
    // stays outside it. The port is in group 2, 3 or 4, depending on whether it is quoted, braced
    // or bare.
    QRegularExpression quartusLoc{
        QStringLiteral(R"re(^\s*set_location_assignment\s+(?:PIN_)?(\w+)\s+-to\s+(?:"([^"]+)"|\{([^}]+)\}|(\S+)))re"),
        kCase};
    QRegularExpression quartusStandard{
        QStringLiteral(
            R"re(^\s*set_instance_assignment\s+-name\s+IO_STANDARD\s+(?:"([^"]+)"|(\S+))\s+-to\s+(?:"([^"]+)"|\{([^}]+)\}|(\S+)))re"),
        kCase};
    // Only {p:...} names a port; {n:...} and {i:...} name nets and instances.
    QRegularExpression pango{
        QStringLiteral(R"re(^\s*define_attribute\s+\{\s*p:([^}\s]+)\s*\}\s+\{\s*(\w+)\s*\}\s+\{\s*([^}]*?)\s*\})re"), kCase};
};

// A function-local static is initialised once even when several threads make the first call.
const Forms& F() {
    static const Forms f;
    return f;
}

// At most one alternative of a pattern takes part in a match; the others have length 0 and are
// skipped.
QString FirstOf(const QRegularExpressionMatch& m, std::initializer_list<int> groups) {
    for (int g : groups)
        if (m.capturedLength(g) > 0) return m.captured(g).trimmed();
    return {};
}

// The line in a vendor form, or none when it is in none of them.
std::optional<VendorLine> ReadVendorLine(const QString& line) {
    if (const auto m = F().gowinLoc.match(line); m.hasMatch())
        return VendorLine{m.captured(1).trimmed(), m.captured(2).toUpper(), std::nullopt};
    if (const auto m = F().gowinPort.match(line); m.hasMatch()) {
        VendorLine v{m.captured(1).trimmed(), std::nullopt, std::nullopt};
        if (m.capturedLength(2) > 0) v.IoStandard = m.captured(2);
        return v;
    }
    if (const auto m = F().quartusLoc.match(line); m.hasMatch())
        return VendorLine{FirstOf(m, {2, 3, 4}), m.captured(1).toUpper(), std::nullopt};
    if (const auto m = F().quartusStandard.match(line); m.hasMatch())
        return VendorLine{FirstOf(m, {3, 4, 5}), std::nullopt, FirstOf(m, {1, 2})};
    // Any attribute on a port matches, but only the two names tested below fill a field; the port
    // is returned either way.
    if (const auto m = F().pango.match(line); m.hasMatch()) {
        VendorLine v{m.captured(1), std::nullopt, std::nullopt};
        const QString attribute = m.captured(2).toUpper();
        if (attribute == QLatin1String("PAP_IO_LOC") && !m.captured(3).isEmpty()) v.Pin = m.captured(3).toUpper();
        if (attribute == QLatin1String("PAP_IO_STANDARD") && !m.captured(3).isEmpty()) v.IoStandard = m.captured(3);
        return v;
    }
    return std::nullopt;
}

}  // namespace

QList<XdcPort> PinFileReader::Extract(const QString& text) const {
    XdcPortList ports;
    if (text.isEmpty()) return ports.list;
    const XilinxPortExtractor xilinx;
    const QStringList lines = TextLines::Split(text);
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        // Cut before matching, so a constraint that is commented out is not read as a port.
        if (const qsizetype hash = line.indexOf(QLatin1Char('#')); hash >= 0) line.truncate(hash);
        if (line.trimmed().isEmpty()) continue;
        if (const std::optional<VendorLine> v = ReadVendorLine(line)) {
            ports.Add(v->Name, v->Pin, v->IoStandard, i, true);
            continue;
        }
        // The extractor sees a single line, so the zero-based line index has to come from this
        // loop.
        for (const XdcPort& p : xilinx.Extract(line)) {
            ports.Add(p.Name, p.PackagePin, p.IoStandard, i, false);
            // Each further pin of the same port goes in as its own entry, without repeating the
            // I/O standard.
            for (const QString& other : p.ConflictPins) ports.Add(p.Name, other, std::nullopt, i, false);
        }
    }
    return ports.list;
}

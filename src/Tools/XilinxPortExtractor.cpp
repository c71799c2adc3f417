/*
 * Reads constraint text line by line and collects the ports a line names together with the package
 * pin and I/O standard found on that same line. NamesOf finds the ports, and Extract adds each of
 * them with the line's first pin and first standard. A line without a port name adds nothing.
 */
#include "Tools/XilinxPortExtractor.h"

#include "Base/TextLines.h"

#include <QRegularExpression>

namespace {

struct Patterns {
    QRegularExpression braceForm{QStringLiteral("get_ports\\s*\\{([^{}]*)\\}")};
    QRegularExpression bracketForm{QStringLiteral("\\[\\s*get_ports\\s+([A-Za-z_]\\w*(?:\\[\\d+\\])?)\\s*\\]")};
    // Takes an index along with the name, so led[3] stays one port.
    QRegularExpression name{QStringLiteral("\\b[A-Za-z_]\\w*(?:\\[\\d+\\])?(?!\\w)")};
    // On a port, Vivado reads LOC as its package pin.
    // Quartus's prefix may stand before a ball and before a numbered pin (PIN_22).
    QRegularExpression pin{QStringLiteral("(?:PACKAGE_PIN|\\bLOC)\\s+(?:PIN_(\\d{1,4})\\b|(?:PIN_)?([A-Z]{1,3}\\d{1,4}))"),
                           QRegularExpression::CaseInsensitiveOption};
    QRegularExpression blanks{QStringLiteral("\\s+")};
    QRegularExpression ioStandard{QStringLiteral("IOSTANDARD\\s+(\\w+)"), QRegularExpression::CaseInsensitiveOption};
};

// The expressions are built once, at the first call, and shared afterwards.
const Patterns& P() {
    static const Patterns p;
    return p;
}

// Names in braces come before bracketed ones, whatever their order in the line. One get_ports call
// fits at most one of the two forms, so no call is counted twice.
QStringList NamesOf(const QString& line) {
    QStringList names;
    for (auto it = P().braceForm.globalMatch(line); it.hasNext();) {
        // A wildcard pattern names no port of its own.
        for (const QString& word : it.next().captured(1).split(P().blanks, Qt::SkipEmptyParts)) {
            if (word.contains(QLatin1Char('*')) || word.contains(QLatin1Char('?'))) continue;
            for (auto n = P().name.globalMatch(word); n.hasNext();) names << n.next().captured();
        }
    }
    for (auto it = P().bracketForm.globalMatch(line); it.hasNext();) names << it.next().captured(1);
    return names;
}

}  // namespace

QList<XdcPort> XilinxPortExtractor::Extract(const QString& text) const {
    XdcPortList ports;
    if (text.isEmpty()) return ports.list;
    const QStringList lines = TextLines::Split(text);
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (const qsizetype hash = line.indexOf(QLatin1Char('#')); hash >= 0) line.truncate(hash);
        if (line.trimmed().isEmpty()) continue;
        const QStringList names = NamesOf(line);
        if (names.isEmpty()) continue;
        const QRegularExpressionMatch pinMatch = P().pin.match(line);
        // At most one of the two groups is filled, so joining them gives the pin: PIN_22 gives 22,
        // and pin_a5 gives A5.
        const std::optional<QString> pin =
            pinMatch.hasMatch() ? std::optional<QString>((pinMatch.captured(1) + pinMatch.captured(2)).toUpper())
                                : std::nullopt;
        const QRegularExpressionMatch standardMatch = P().ioStandard.match(line);
        const std::optional<QString> standard =
            standardMatch.hasMatch() ? std::optional<QString>(standardMatch.captured(1)) : std::nullopt;
        // The line index passed on counts from 0.
        for (const QString& name : names) ports.Add(name, pin, standard, i);
    }
    return ports.list;
}

#include "Tools/XilinxDeviceChecker.h"

#include "Tools/TextLines.h"
#include "Tools/XilinxPortExtractor.h"

#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <map>
#include <vector>

namespace {

std::optional<QString> g_device = QStringLiteral("xc7a100tfgg484");

const QString kError = QStringLiteral("ERROR");
const QString kWarning = QStringLiteral("WARNING");
const QString kCrLf = QStringLiteral("\r\n");

void Add(FpgaCheckResult& r, const QString& severity, const QString& message, std::optional<QString> port, int line) {
    r.Issues.append({severity, message, std::move(port), line});
}

QString CutComment(const QString& line) {
    const qsizetype hash = line.indexOf(QLatin1Char('#'));
    return hash < 0 ? line : line.left(hash);
}

QChar OpenerOf(QChar closer) {
    return closer == u')' ? QLatin1Char('(') : closer == u']' ? QLatin1Char('[') : QLatin1Char('{');
}

// The lines with every comment blanked and, in Tcl, every escaped character too; quotes open
// strings that end at their line, and a comment starts only outside one.
QStringList BlankComments(const QStringList& lines, ConstraintComments comments) {
    QStringList out = lines;
    const bool tcl = comments == ConstraintComments::Tcl;
    bool inBlock = false;      // inside "/* */"
    bool continued = false;    // Tcl: the line before ended in a backslash
    bool inComment = false;    // Tcl: ... and was a comment
    for (QString& line : out) {
        QChar* s = line.data();
        const qsizetype n = line.size();
        const auto blank = [&](qsizetype from, qsizetype to) { std::fill(s + from, s + to, QChar(u' ')); };
        const bool endsEscaped = tcl && n > 0 && s[n - 1] == u'\\';
        if (tcl && continued && inComment) {
            blank(0, n);
            continued = endsEscaped;
            continue;
        }
        bool commandStart = !(tcl && continued);
        inComment = false;
        bool inString = false;
        for (qsizetype i = 0; i < n; ++i) {
            const QChar c = s[i];
            const QChar next = i + 1 < n ? s[i + 1] : QChar();
            if (inBlock) {
                if (c == u'*' && next == u'/') {
                    blank(i, i + 2);
                    inBlock = false;
                    ++i;
                } else {
                    s[i] = u' ';
                }
                continue;
            }
            if (tcl && c == u'\\') {
                blank(i, std::min(n, i + 2));
                ++i;
                commandStart = false;
                continue;
            }
            if (c == u'"') {
                inString = !inString;
                commandStart = false;
                continue;
            }
            if (inString) continue;
            const bool hash = c == u'#' && (!tcl || commandStart);
            if (hash || (comments == ConstraintComments::Vendor && c == u'/' && next == u'/')) {
                blank(i, n);
                inComment = true;
                break;
            }
            if (comments == ConstraintComments::Vendor && c == u'/' && next == u'*') {
                blank(i, i + 2);
                inBlock = true;
                ++i;
                continue;
            }
            if (c == u';') commandStart = true;
            else if (c != u' ' && c != u'\t') commandStart = false;
        }
        continued = endsEscaped;
    }
    return out;
}

void CheckBrackets(const QStringList& lines, FpgaCheckResult& r) {
    std::vector<std::pair<QChar, int>> stack;
    for (int i = 0; i < lines.size(); ++i) {
        bool inString = false;
        for (const QChar c : lines[i]) {
            if (c == u'"') {
                inString = !inString;
                continue;
            }
            if (inString) continue;
            if (c == u'(' || c == u'[' || c == u'{') {
                stack.emplace_back(c, i);
            } else if (c == u')' || c == u']' || c == u'}') {
                const QChar opener = OpenerOf(c);
                if (!stack.empty() && stack.back().first == opener)
                    stack.pop_back();
                else
                    Add(r, kError, QStringLiteral("Unmatched bracket '%1' (expecting '%2')").arg(c).arg(opener),
                        std::nullopt, i);
            }
        }
    }
    for (auto it = stack.rbegin(); it != stack.rend(); ++it)
        Add(r, kError, QStringLiteral("Unclosed bracket '%1'").arg(it->first), std::nullopt, it->second);
}

void CheckValues(const QStringList& lines, FpgaCheckResult& r) {
    static const QRegularExpression value(QStringLiteral("PACKAGE_PIN\\s+(\\S+)"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression validPin(QStringLiteral("^(?:PIN_)?[A-Z]{1,3}\\d{1,4}$"),
                                             QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression emptyPorts(QStringLiteral("get_ports\\s*[\\]\\}]"),
                                               QRegularExpression::CaseInsensitiveOption);
    static const QString strip = QStringLiteral("[]{};");
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = CutComment(lines[i]);
        if (TextLines::IsBlank(line)) continue;
        for (auto it = value.globalMatch(line); it.hasNext();) {
            QString v = it.next().captured(1);
            while (!v.isEmpty() && strip.contains(v.front())) v.remove(0, 1);
            while (!v.isEmpty() && strip.contains(v.back())) v.chop(1);
            if (!validPin.match(v).hasMatch())
                Add(r, kWarning,
                    QStringLiteral("PACKAGE_PIN value '%1' is not a valid pin name (expect e.g. K2 / AA13 / PIN_22)")
                        .arg(v),
                    std::nullopt, i);
        }
        if (emptyPorts.match(line).hasMatch())
            Add(r, kWarning, QStringLiteral("Empty get_ports with no port name"), std::nullopt, i);
    }
}

FpgaCheckResult Run(const QString& text, const PinMap* pins, const std::optional<QString>& device,
                    ConstraintComments comments) {
    FpgaCheckResult r;
    r.Device = device;
    const QList<XdcPort> ports = XilinxPortExtractor().Extract(text);
    XilinxDeviceChecker::CheckDuplicatePins(ports, r);
    XilinxDeviceChecker::CheckSyntax(text, r, comments);
    if (pins) XilinxDeviceChecker::CheckDevice(ports, *pins, *device, r);
    return r;
}

QString LinePrefix(const QString& mark, int line) {
    return line >= 0 ? mark + QStringLiteral("(line ") + QString::number(line + 1) + QStringLiteral(") ")
                     : mark + QLatin1Char(' ');
}

}  // namespace

int FpgaCheckResult::ErrorCount() const {
    return static_cast<int>(
        std::count_if(Issues.cbegin(), Issues.cend(), [](const auto& i) { return i.Severity == kError; }));
}

int FpgaCheckResult::WarningCount() const {
    return static_cast<int>(
        std::count_if(Issues.cbegin(), Issues.cend(), [](const auto& i) { return i.Severity == kWarning; }));
}

std::optional<QString> XilinxDeviceChecker::CurrentDevice() { return g_device; }
void XilinxDeviceChecker::SetCurrentDevice(std::optional<QString> device) { g_device = std::move(device); }

const QHash<QString, double>& XilinxDeviceChecker::XilinxIoVoltages() {
    static const QHash<QString, double> table = [] {
        QHash<QString, double> t;
        const auto put = [&t](std::initializer_list<const char*> names, double volts) {
            for (const char* n : names) t.insert(QString::fromLatin1(n), volts);
        };
        put({"LVCMOS33", "LVTTL33", "LVCMOS33V"}, 3.3);
        put({"LVCMOS25", "LVTTL25"}, 2.5);
        put({"LVCMOS18", "LVTTL18", "HSTL18_I", "HSTL18_II", "HSTL18_DCI"}, 1.8);
        put({"HSTL15_I", "HSTL15_II", "HSTL15_DCI", "SSTL15", "SSTL15_T_DCI", "SSTL15_R", "LVCMOS15"}, 1.5);
        put({"LVCMOS12", "HSTL12_I", "HSTL12_II", "HSUL_12", "POD12"}, 1.2);
        put({"POD10"}, 1.0);
        return t;
    }();
    return table;
}

FpgaCheckResult XilinxDeviceChecker::Check(const QString& text, const PinMap& pins, const QString& device,
                                           ConstraintComments comments) {
    return Run(text, &pins, device, comments);
}

FpgaCheckResult XilinxDeviceChecker::CheckWithoutDevice(const QString& text, ConstraintComments comments) {
    return Run(text, nullptr, std::nullopt, comments);
}

ConstraintComments XilinxDeviceChecker::CommentsOf(const QString& path) {
    const QString ext = QFileInfo(path).suffix().toLower();
    for (const char* tcl : {"xdc", "sdc", "tcl", "qsf"})
        if (ext == QLatin1StringView(tcl)) return ConstraintComments::Tcl;
    for (const char* vendor : {"cst", "adc", "pdc", "lpf"})
        if (ext == QLatin1StringView(vendor)) return ConstraintComments::Vendor;
    return ConstraintComments::Hash;
}

void XilinxDeviceChecker::CheckDuplicatePins(const QList<XdcPort>& ports, FpgaCheckResult& r) {
    QHash<QString, const XdcPort*> owners;
    for (const XdcPort& p : ports) {
        if (!p.PackagePin) continue;
        ++r.ConstrainedPins;
        const QString pin = p.PackagePin->toUpper();
        if (const XdcPort* first = owners.value(pin)) {
            Add(r, kError,
                QStringLiteral("Pin %1 is already assigned to port %2, cannot assign to port %3 again")
                    .arg(pin, first->Name, p.Name),
                p.Name, p.PinLine);
            continue;
        }
        owners.insert(pin, &p);
        if (!p.ConflictPins.isEmpty())
            Add(r, kError,
                QStringLiteral("Port %1 is assigned to multiple pins: %2 and %3")
                    .arg(p.Name, *p.PackagePin, p.ConflictPins.join(QStringLiteral(", "))),
                p.Name, p.ConflictLines.first());
    }
}

void XilinxDeviceChecker::CheckSyntax(const QString& text, FpgaCheckResult& r, ConstraintComments comments) {
    const QStringList lines = BlankComments(TextLines::Split(text), comments);
    CheckBrackets(lines, r);
    CheckValues(lines, r);
}

void XilinxDeviceChecker::CheckDevice(const QList<XdcPort>& ports, const PinMap& pins, const QString& device,
                                      FpgaCheckResult& r) {
    struct Record {
        QString port;
        double volts;
        int line;
    };
    QStringList bankOrder;
    QHash<QString, QList<Record>> banks;
    QSet<QString> checked;
    for (const XdcPort& p : ports) {
        if (!p.PackagePin) continue;
        const QString pin = p.PackagePin->toUpper();
        if (checked.contains(pin)) continue;
        checked.insert(pin);
        // A finding about a pin points at the line that sets it, not at the port's first mention.
        const int line = p.PinLine;
        const auto error = [&](const QString& m) {
            Add(r, kError, m + QStringLiteral(" (port ") + p.Name + u')', p.Name, line);
        };
        const auto found = pins.constFind(pin);
        if (found == pins.constEnd()) {
            Add(r, kError, QStringLiteral("Pin %1 does not exist in device %2").arg(pin, device), p.Name, line);
            continue;
        }
        const PinInfo& info = *found;
        if (info.IsGround) {
            error(QStringLiteral("Pin %1 is a GND pin, cannot be used as regular I/O").arg(pin));
            continue;
        }
        if (info.IsPower) {
            error(QStringLiteral("Pin %1 is a power pin (%2), cannot be used as regular I/O").arg(pin, info.PinName));
            continue;
        }
        if (info.IsConfig) {
            Add(r, kWarning,
                QStringLiteral("Pin %1 is a config pin (%2), use with caution for regular I/O (port %3)")
                    .arg(pin, info.PinName, p.Name),
                p.Name, line);
        }
        // A transceiver's reference clock input is constrained as a port; its data balls are no I/O.
        const bool transceiver = info.IoType == QLatin1String("GTX") || info.IoType == QLatin1String("GTP") ||
                                 info.IoType == QLatin1String("GTH");
        const bool referenceClock =
            transceiver && info.PinName.startsWith(QLatin1String("MGTREFCLK"), Qt::CaseInsensitive);
        if (transceiver && !referenceClock) {
            error(
                QStringLiteral("Pin %1 is a %2 transceiver pin, cannot be used as regular I/O").arg(pin, info.IoType));
            continue;
        }
        if (info.IsNoConnect) {
            error(
                QStringLiteral("Pin %1 is marked as No-Connect (should be floating), cannot be constrained").arg(pin));
            continue;
        }
        if (referenceClock) continue;  // a transceiver quad has no I/O bank voltage
        if (info.IoType == QLatin1String("NA")) {
            error(QStringLiteral("Pin %1 is not a user I/O pin (%2), cannot be used as regular I/O")
                      .arg(pin, info.PinName));
            continue;
        }
        if (!p.IoStandard || info.Bank.isEmpty() || info.Bank == QLatin1String("NA")) continue;
        const auto volts = XilinxIoVoltages().constFind(p.IoStandard->toUpper());
        if (volts == XilinxIoVoltages().constEnd()) continue;
        if (!banks.contains(info.Bank)) bankOrder << info.Bank;
        banks[info.Bank].append({p.Name, *volts, line});
    }

    for (const QString& bank : bankOrder) {
        const QList<Record>& records = banks[bank];
        std::map<double, QStringList> groups;
        int line = records.first().line;
        for (const Record& rec : records) {
            groups[rec.volts] << rec.port;
            line = std::min(line, rec.line);
        }
        if (groups.size() < 2) continue;
        QStringList texts;
        for (const auto& [volts, names] : groups)
            texts << QString::number(volts, 'g', QLocale::FloatingPointShortest) + QStringLiteral("V(") +
                         names.join(QLatin1Char(',')) + u')';
        Add(r, kWarning,
            QStringLiteral("Bank %1 has conflicting IOSTANDARD voltages: %2")
                .arg(bank, texts.join(QStringLiteral(" vs "))),
            std::nullopt, line);
    }
}

std::optional<QString> XilinxDeviceChecker::DetectDevice(const QString& text) {
    static const QRegularExpression comment(QStringLiteral("#\\s*(?:device|part|fpga|芯片|器件)\\s*[:=：]?\\s*(xc[\\w-]*\\w)"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = comment.match(text);
    if (!m.hasMatch()) return std::nullopt;
    return m.captured(1);
}

QString XilinxDeviceChecker::FormatResult(const FpgaCheckResult& r) {
    const int errors = r.ErrorCount();
    const int warnings = r.WarningCount();
    QString out = QStringLiteral("# ── FPGA Device Pin Check Result ──") + kCrLf;
    out += QStringLiteral("# Device: ") +
           r.Device.value_or(QStringLiteral("(not set — duplicate-pin & syntax checks only)")) + kCrLf;
    out += QStringLiteral("# Constrained pins: ") + QString::number(r.ConstrainedPins) + kCrLf;
    out += QStringLiteral("# Errors: ") + QString::number(errors) + QStringLiteral("  Warnings: ") +
           QString::number(warnings) + kCrLf;
    out += kCrLf;
    // No pin at all has been checked: that is no pass.
    if (r.Issues.isEmpty() && r.ConstrainedPins == 0)
        return out + QStringLiteral("# ⚠ No Xilinx pin constraint (PACKAGE_PIN … [get_ports …]) found: no pin was checked") +
               kCrLf;
    if (r.Issues.isEmpty()) return out + QStringLiteral("# ✅ All pin constraints are valid") + kCrLf;
    const auto section = [&](const QString& severity, const QString& title, int count, const QString& mark) {
        if (count == 0) return;
        out += QStringLiteral("# ── ") + title + QStringLiteral(" (") + QString::number(count) +
               QStringLiteral(") ──") + kCrLf;
        for (const FpgaCheckIssue& i : r.Issues)
            if (i.Severity == severity) out += QStringLiteral("#   ") + LinePrefix(mark, i.Line) + i.Message + kCrLf;
        out += kCrLf;
    };
    section(kError, QStringLiteral("Errors"), errors, QStringLiteral("❌"));
    section(kWarning, QStringLiteral("Warnings"), warnings, QStringLiteral("⚠"));
    out += QStringLiteral("# ⚠ Found ") + QString::number(errors) + QStringLiteral(" error(s) + ") +
           QString::number(warnings) + QStringLiteral(" warning(s), please review") + kCrLf;
    return out;
}

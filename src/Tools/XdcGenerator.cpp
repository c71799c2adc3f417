/*
 * Reads a pasted port table into rows, checks that it holds at least one plausible package pin,
 * and hands the rows to the writer of the current vendor. Whether led3 is a port or bit 3 of a bus
 * depends on the whole table, so the bus stems are gathered from all rows before any name is
 * turned into constraint form. Sort keys, printed names and column widths build on those stems.
 * The vendor is one process-wide value, which must be set before the text is generated.
 */
#include "Tools/XdcGenerator.h"

#include "Tools/XdcVendors.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace {
XdcVendor g_vendor = XdcVendor::Xilinx;

const QRegularExpression& CellSeparator() {
    // A single blank does not separate cells, so a cell may contain one; a run of tabs counts as
    // one separator.
    static const QRegularExpression re(QStringLiteral("\t+| {2,}"));
    return re;
}

const QRegularExpression& PinPattern() {
    static const QRegularExpression re(QStringLiteral("^[A-Z]{1,3}\\d{1,4}$"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

// A package pin that is only a number (QFP and QFN packages: 52); Xilinx balls always carry letters.
const QRegularExpression& NumberedPinPattern() {
    static const QRegularExpression re(QStringLiteral("^\\d{1,4}$"));
    return re;
}

const QRegularExpression& HeaderPattern() {
    static const QRegularExpression re(QStringLiteral("^(net|name|pin|number|signal|port|iostandard|direction)$"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

const QString kNoTable = QStringLiteral("# [提示] 当前内容不是有效的端口列表，请先拖入 Excel 或粘贴列对齐的端口表格");
const QString kUnknownVendor = QStringLiteral("# [错误] 未知厂商");
}  // namespace

XdcVendor XdcGenerator::CurrentVendor() { return g_vendor; }
void XdcGenerator::SetCurrentVendor(XdcVendor vendor) { g_vendor = vendor; }

QList<XdcGenerator::PortRow> XdcGenerator::ParsePortTable(const QString& text) {
    QList<PortRow> rows;
    bool headerTested = false;
    for (const QString& rawLine : text.split(QLatin1Char('\n'))) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty()) continue;
        QStringList cells = line.split(CellSeparator(), Qt::KeepEmptyParts);
        if (cells.size() < 2) continue;
        for (QString& cell : cells) cell = cell.trimmed();
        // Only the first line with two or more cells can be a header: a one-cell title above it
        // does not use up the test, and a later port called "signal" is kept as data.
        if (!headerTested) {
            headerTested = true;
            if (HeaderPattern().match(cells[0]).hasMatch()) continue;
        }
        PortRow row{cells[0], cells[1], std::nullopt};
        // The third cell can be empty when a blank stands between two tabs and a further cell
        // follows; it is stored as an empty text, not as nullopt.
        if (cells.size() >= 3) row.IoStandard = cells[2];
        rows.append(std::move(row));
    }
    return rows;
}

namespace {
// A name that may be a bit of a bus: its stem and the trailing number. Only digits right after a
// letter count (btn_1 names a scalar port), a number with a leading zero (LED01) is part of the
// name, and a name that already carries an index is never split.
struct BitName {
    QString Stem;
    QString Number;
};

std::optional<BitName> SplitBitName(const QString& name) {
    static const QRegularExpression trailingDigits(QStringLiteral("\\d+$"));
    if (name.contains(QLatin1Char('['))) return std::nullopt;
    const QRegularExpressionMatch m = trailingDigits.match(name);
    if (!m.hasMatch()) return std::nullopt;
    const qsizetype at = m.capturedStart();
    if (at > 0 && !name[at - 1].isLetter()) return std::nullopt;
    const QString number = m.captured();
    if (number.size() > 1 && number.front() == QLatin1Char('0')) return std::nullopt;
    return BitName{name.left(at), number};
}
}  // namespace

QSet<QString> XdcGenerator::BusStems(const QList<PortRow>& rows) {
    QHash<QString, QString> firstNumber;  // stem -> the first number seen with it
    QSet<QString> buses;
    for (const PortRow& row : rows) {
        const std::optional<BitName> bit = SplitBitName(row.Name);
        if (!bit) continue;
        // Keeping the first number is enough, because a bus is proven by any later number that
        // differs from it. LED0, LED0 stays a plain name listed twice; LED0, LED0, LED1 puts LED
        // into the set.
        const auto it = firstNumber.constFind(bit->Stem);
        if (it == firstNumber.cend())
            firstNumber.insert(bit->Stem, bit->Number);
        else if (*it != bit->Number)
            buses.insert(bit->Stem);
    }
    return buses;
}

QString XdcGenerator::PortToXdcFormat(const QString& name, const QSet<QString>& busStems) {
    const std::optional<BitName> bit = SplitBitName(name);
    // With an empty stem set every name comes back unchanged, which WrittenNames relies on for
    // NameForm::AsGiven.
    if (!bit || !busStems.contains(bit->Stem)) return name;
    return bit->Stem + QLatin1Char('[') + bit->Number + QLatin1Char(']');
}

QString XdcGenerator::SortKey(const PortRow& row, const QSet<QString>& busStems) {
    static const QRegularExpression index(QStringLiteral("\\[(\\d+)\\]"));
    const QString name = PortToXdcFormat(row.Name, busStems);
    QString key;
    qsizetype last = 0;
    // Copies the text between the indexes and pads each index, so that an ordinal comparison
    // follows the numbers: data[2] becomes data[02] and sorts before data[10]. The text after the
    // last index, or a whole name without one, is added below the loop.
    for (auto it = index.globalMatch(name); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        key += QStringView(name).mid(last, m.capturedStart() - last);
        key += QLatin1Char('[') + m.captured(1).rightJustified(2, QLatin1Char('0')) + QLatin1Char(']');
        last = m.capturedEnd();
    }
    key += QStringView(name).mid(last);
    return key;
}

QList<XdcGenerator::PortRow>& XdcGenerator::Sorted(QList<PortRow>& rows) {
    // The stems need the names of all rows, so they are collected before the loop below moves the
    // rows out.
    const QSet<QString> buses = BusStems(rows);
    QList<std::pair<QString, PortRow>> keyed;
    keyed.reserve(rows.size());
    // Each key is computed once, before its row is moved, and travels with the row through the
    // sort.
    for (PortRow& row : rows) keyed.append({SortKey(row, buses), std::move(row)});
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return QString::compare(a.first, b.first) < 0; });
    for (qsizetype i = 0; i < keyed.size(); ++i) rows[i] = std::move(keyed[i].second);
    return rows;
}

QStringList XdcGenerator::WrittenNames(const QList<PortRow>& rows, NameForm names) {
    const QSet<QString> buses = names == NameForm::Constraint ? BusStems(rows) : QSet<QString>();
    QStringList written;
    written.reserve(rows.size());
    for (const PortRow& row : rows) written.append(PortToXdcFormat(row.Name, buses));
    return written;
}

bool XdcGenerator::NumbersPins(XdcVendor vendor) {
    const XdcVendorInfo* v = FindXdcVendor(vendor);
    return v && v->NumbersPins;
}

bool XdcGenerator::IsPin(const QString& pin, XdcVendor vendor) {
    // The prefix is stripped before the test, so PIN_AB12 passes for every vendor, while PIN_52
    // passes only where the vendor numbers its pins.
    const QString bare = PackagePin(pin);
    return PinPattern().match(bare).hasMatch() ||
           (NumbersPins(vendor) && NumberedPinPattern().match(bare).hasMatch());
}

QString XdcGenerator::PackagePin(const QString& pin) {
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QString bare = pin;
    // Blanks go first, so that a prefix behind or split by blanks is still found at the start.
    bare.remove(blanks);
    if (bare.startsWith(QLatin1String("PIN_"), Qt::CaseInsensitive)) bare.remove(0, 4);
    return bare;
}

// Only a missing standard gets the default; an empty third cell stays empty.
QString XdcGenerator::IoStandardOf(const PortRow& row) { return row.IoStandard.value_or(kDefaultIoStandard); }

XdcGenerator::ColData XdcGenerator::PrepareColumns(QList<PortRow>& rows, NameForm names) {
    // Sorting has to come before the lists are filled, because the writers pair name, pin and
    // standard by position. The caller's rows are reordered too.
    Sorted(rows);
    ColData c;
    c.Names = WrittenNames(rows, names);
    for (const QString& name : c.Names) c.NameWidth = std::max(c.NameWidth, static_cast<int>(name.size()));
    for (const PortRow& row : rows) {
        c.Pins.append(PackagePin(row.Pin));
        c.IoStandards.append(IoStandardOf(row));
        c.PinWidth = std::max(c.PinWidth, static_cast<int>(c.Pins.last().size()));
        c.IoStandardWidth = std::max(c.IoStandardWidth, static_cast<int>(c.IoStandards.last().size()));
    }
    return c;
}

QString XdcGenerator::Generate(const QString& text, const std::optional<PortNameHelper::DeclaredPorts>& ports) {
    QList<PortRow> rows = ParsePortTable(text);
    // Read once, so that the pin test and the choice of writer use the same vendor.
    const XdcVendor vendor = CurrentVendor();
    // One valid pin is enough to accept the table; rows whose pin fails the test are still passed
    // to the writer.
    const bool anyValid =
        std::any_of(rows.cbegin(), rows.cend(), [vendor](const PortRow& r) { return IsPin(r.Pin, vendor); });
    if (!anyValid) return kNoTable;
    NameForm names = NameForm::Constraint;
    if (ports) {
        for (PortRow& row : rows) row.Name = PortNameHelper::DeclaredName(row.Name, *ports);
        // The names now follow the module's declaration, so the bus rule of the table must not be
        // applied to them again.
        names = NameForm::AsGiven;
    }
    if (const XdcVendorInfo* v = FindXdcVendor(vendor)) return v->Generate(rows, false, names);
    return kUnknownVendor;
}

#include "Tools/XdcGenerator.h"

#include "Tools/XdcVendors.h"

#include <QRegularExpression>

#include <algorithm>

namespace {
XdcVendor g_vendor = XdcVendor::Xilinx;

const QRegularExpression& CellSeparator() {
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
        if (!headerTested) {
            headerTested = true;
            if (HeaderPattern().match(cells[0]).hasMatch()) continue;
        }
        PortRow row{cells[0], cells[1], std::nullopt};
        if (cells.size() >= 3) row.IoStandard = cells[2];
        rows.append(std::move(row));
    }
    return rows;
}

QString XdcGenerator::PortToXdcFormat(const QString& name) {
    static const QRegularExpression trailingDigits(QStringLiteral("\\d+$"));
    if (name.contains(QLatin1Char('['))) return name;
    const QRegularExpressionMatch m = trailingDigits.match(name);
    if (!m.hasMatch()) return name;
    // btn_1 names a scalar port: only digits right after a letter are a bit index (led3).
    if (const qsizetype at = m.capturedStart(); at > 0 && !name[at - 1].isLetter()) return name;
    return name.left(m.capturedStart()) + QLatin1Char('[') + m.captured() + QLatin1Char(']');
}

QString XdcGenerator::SortKey(const PortRow& row) {
    static const QRegularExpression index(QStringLiteral("\\[(\\d+)\\]"));
    const QString name = PortToXdcFormat(row.Name);
    QString key;
    qsizetype last = 0;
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
    QList<std::pair<QString, PortRow>> keyed;
    keyed.reserve(rows.size());
    for (PortRow& row : rows) keyed.append({SortKey(row), std::move(row)});
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return QString::compare(a.first, b.first) < 0; });
    for (qsizetype i = 0; i < keyed.size(); ++i) rows[i] = std::move(keyed[i].second);
    return rows;
}

QString XdcGenerator::WrittenName(const QString& name, NameForm names) {
    return names == NameForm::Constraint ? PortToXdcFormat(name) : name;
}

bool XdcGenerator::NumbersPins(XdcVendor vendor) {
    const XdcVendorInfo* v = FindXdcVendor(vendor);
    return v && v->NumbersPins;
}

bool XdcGenerator::IsPin(const QString& pin, XdcVendor vendor) {
    const QString bare = PackagePin(pin);
    return PinPattern().match(bare).hasMatch() ||
           (NumbersPins(vendor) && NumberedPinPattern().match(bare).hasMatch());
}

QString XdcGenerator::PackagePin(const QString& pin) {
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QString bare = pin;
    bare.remove(blanks);
    if (bare.startsWith(QLatin1String("PIN_"), Qt::CaseInsensitive)) bare.remove(0, 4);
    return bare;
}

QString XdcGenerator::IoStandardOf(const PortRow& row) { return row.IoStandard.value_or(kDefaultIoStandard); }

XdcGenerator::ColData XdcGenerator::PrepareColumns(QList<PortRow>& rows, NameForm names) {
    Sorted(rows);
    ColData c;
    for (const PortRow& row : rows) {
        c.Names.append(WrittenName(row.Name, names));
        c.Pins.append(PackagePin(row.Pin));
        c.IoStandards.append(IoStandardOf(row));
        c.NameWidth = std::max(c.NameWidth, static_cast<int>(c.Names.last().size()));
        c.PinWidth = std::max(c.PinWidth, static_cast<int>(c.Pins.last().size()));
        c.IoStandardWidth = std::max(c.IoStandardWidth, static_cast<int>(c.IoStandards.last().size()));
    }
    return c;
}

QString XdcGenerator::Generate(const QString& text) {
    QList<PortRow> rows = ParsePortTable(text);
    const XdcVendor vendor = CurrentVendor();
    const bool anyValid =
        std::any_of(rows.cbegin(), rows.cend(), [vendor](const PortRow& r) { return IsPin(r.Pin, vendor); });
    if (!anyValid) return kNoTable;
    if (const XdcVendorInfo* v = FindXdcVendor(vendor)) return v->Generate(rows, false, NameForm::Constraint);
    return kUnknownVendor;
}

/*
 * Condenses a port check result into one coloured status text, testing the cases from the most
 * special to the most general.
 */
#include "Tools/PortCheckStatus.h"

PortCheckStatus PortCheckStatus::Of(const VerilogXdcCheckResult& r, const QString& label) {
    const QString matched = QString::number(r.Matched.size());
    const QString missing = QString::number(r.MissingCount);
    const QString declared = QString::number(r.VerilogPortCount);
    // Has to come first: with no constraint read at all, the later cases would judge the ports by
    // an empty list.
    if (r.XdcPortCount == 0)
        return {QStringLiteral("⚠️ 约束(") + label +
                    QStringLiteral(")中没有已知形式的约束行（F12 读取 get_ports、IO_LOC、set_location_assignment 与 "
                                   "define_attribute {p:…}），未做端口比对"),
                QColor(255, 180, 0)};
    if (!r.HasIssues())
        return {QStringLiteral("✅ 端口匹配(") + label + QStringLiteral("): ") + matched +
                    QStringLiteral(" 个端口均已约束"),
                QColor(0, 180, 0)};
    // Extra ports outrank missing ones: 1 extra and 2 missing give the red text with both counts,
    // while 2 missing alone fall through to the amber one.
    if (!r.Extra.isEmpty())
        return {QStringLiteral("❌ 端口超额(") + label + QStringLiteral("): ") + QString::number(r.Extra.size()) +
                    QStringLiteral(" 多余 + ") + missing + QStringLiteral(" 缺失（Verilog ") + declared +
                    QStringLiteral(" 端口）"),
                QColor(255, 60, 60)};
    return {QStringLiteral("⚠️ 端口缺少(") + label + QStringLiteral("): ") + missing + QStringLiteral(" 缺失（Verilog ") +
                declared + QStringLiteral(" 端口，XDC ") + matched + QStringLiteral(" 已约束）"),
            QColor(255, 180, 0)};
}

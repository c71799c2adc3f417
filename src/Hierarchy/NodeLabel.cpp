/*
 * Builds a node's label suffix: child count in parentheses, then a recursion mark.
 */
#include "Hierarchy/HierarchyNode.h"

QString NodeLabelSuffix(const HierarchyNode& node) {
    QString suffix;
    if (!node.Children.empty()) suffix = QStringLiteral("(%1)").arg(node.Children.size());
    if (node.Recursive) suffix += QStringLiteral(" ↻ 递归");
    return suffix;
}

#include "Hierarchy/DesignSourcesPanel.h"

DesignSourcesPanel::DesignSourcesPanel(QWidget* parent) : QWidget(parent) {}

void DesignSourcesPanel::RefreshColors() { update(); }

void DesignSourcesPanel::HighlightNodeByFile(const std::optional<QString>&) {}

void DesignSourcesPanel::CollectFiles(const HierarchyNode* node, QStringList& list) {
    if (!node) return;
    if (!node->File.isEmpty() && !list.contains(node->File)) list.append(node->File);
    for (const auto& child : node->Children) CollectFiles(child.get(), list);
}

void DesignSourcesPanel::NotifyFilesConverted(const QStringList&) {}

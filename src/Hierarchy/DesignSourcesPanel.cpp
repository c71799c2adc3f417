#include "Hierarchy/DesignSourcesPanel.h"

#include "Shell/UiPrefs.h"

DesignSourcesPanel::DesignSourcesPanel(QWidget* parent) : QWidget(parent) {
    // The preferences are loaded here, before the window applies the right-pane line numbers.
    Theme::UiPrefs::Load();
}

void DesignSourcesPanel::RefreshColors() { update(); }

void DesignSourcesPanel::HighlightNodeByFile(const std::optional<QString>&) {}

void DesignSourcesPanel::CollectFiles(const HierarchyNode* node, QStringList& list) {
    if (!node) return;
    if (!node->File.isEmpty() && !list.contains(node->File)) list.append(node->File);
    for (const auto& child : node->Children) CollectFiles(child.get(), list);
}

void DesignSourcesPanel::NotifyFilesConverted(const QStringList&) {}

bool DesignSourcesPanel::AcceptsDrop(const QStringList&, const QPoint&) const { return true; }
bool DesignSourcesPanel::HandleDrop(const QStringList&, const QPoint&) { return false; }

#pragma once

#include <optional>

// Pure layout arithmetic of the main window (sizes in pixels).
namespace MainLayout {

// Main splitter position that gives both editors equal widths, the tree panel counted into the
// left part. Empty when nothing should change (right pane closed, no width yet).
std::optional<int> EqualEditorsPosition(int clientWidth, bool rightCollapsed, bool treeVisible,
                                        int keptTreeWidth, int firstPanelMin, int secondPanelMin,
                                        int splitterWidth);

// Where the kept main splitter position goes after a resize of the window.
int ClampMainPosition(int keptPosition, int clientWidth, int secondPanelMin, int splitterWidth);

}  // namespace MainLayout

/*
 * Works out main splitter positions from widths alone, either to even out the two editors or to
 * keep room for the second panel.
 */
#include "Shell/MainLayout.h"

#include <algorithm>

namespace MainLayout {

std::optional<int> EqualEditorsPosition(int clientWidth, bool rightCollapsed, bool treeVisible,
                                        int keptTreeWidth, int firstPanelMin, int secondPanelMin,
                                        int splitterWidth) {
    if (rightCollapsed || clientWidth <= 0) return std::nullopt;
    const int b = treeVisible ? keptTreeWidth : 0;
    // With width 1200 and a tree of 200 the position is 700, leaving 500 for each editor. The
    // first panel's minimum is applied last, so it wins when both cannot fit.
    return std::max(firstPanelMin,
                    std::min((clientWidth + b) / 2, clientWidth - secondPanelMin - splitterWidth));
}

int ClampMainPosition(int keptPosition, int clientWidth, int secondPanelMin, int splitterWidth) {
    return std::min(keptPosition, clientWidth - secondPanelMin - splitterWidth);
}

}  // namespace MainLayout

#pragma once

#include "Shell/EditorControl.h"

#include <QString>

#include <functional>

class TabManager;

// The two-pane comparison. Created by the tool-bar builder with its seven callbacks.
class DiffService {
public:
    DiffService(std::function<EditorControl*()> leftEditor, std::function<EditorControl*()> rightEditor,
                std::function<TabManager*()> leftTabs, std::function<TabManager*()> rightTabs,
                std::function<void(const QString&)> setMainStatus,
                std::function<void(bool)> setCompareChecked,
                std::function<void(bool)> showStepButtons);

    // Toggles comparison mode.
    void DiffCompare();
    void GotoPrevDiff();
    void GotoNextDiff();
    // While comparison mode is on, a vertical scroll of source sets other's first visible line.
    void SyncScroll(EditorControl* source, EditorControl* other, int updated);

    bool IsCompareMode() const { return m_compareMode; }

private:
    std::function<EditorControl*()> m_leftEditor;
    std::function<EditorControl*()> m_rightEditor;
    std::function<TabManager*()> m_leftTabs;
    std::function<TabManager*()> m_rightTabs;
    std::function<void(const QString&)> m_setMainStatus;
    std::function<void(bool)> m_setCompareChecked;
    std::function<void(bool)> m_showStepButtons;
    bool m_compareMode = false;
    bool m_syncing = false;
};

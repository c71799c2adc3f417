#pragma once

#include "Text/TextDigest.h"
#include "Tools/DiffEngine.h"

#include <QString>

#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The editing control (Editor/EditorControl.h).
class Sci;
using EditorControl = Sci;

class TabManager;
struct TabInfo;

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
    // Ends comparison mode: both tabs get back their own documents with their histories, what
    // was typed into the aligned views added as one step each, and their saved state.
    void ClearDiff();
    // Ends comparison mode before a tab is saved, switched, closed, moved or reloaded; nothing
    // while the service itself changes the tabs.
    void EndBeforeChange();
    void GotoPrevDiff();
    void GotoNextDiff();
    // While comparison mode is on, a vertical scroll of source sets other's first visible line.
    void SyncScroll(EditorControl* source, EditorControl* other, int updated);

    bool IsCompareMode() const { return m_compareMode; }

    static constexpr int MarginWidthOn = 14;

private:
    // A compared tab as it was before the comparison, and the aligned view shown in its place.
    struct SetAside {
        const TabInfo* record = nullptr;
        TextDigest savedText;
        bool dirty = false;
        std::shared_ptr<void> view;
        QStringList shown;
        std::vector<bool> filler;
    };
    static void ShowView(TabManager* tabs, EditorControl* editor, std::optional<SetAside>& side,
                         const QStringList& lines, std::vector<bool> filler);
    void Status(const QString& text) const;
    void ShowAligned(const std::vector<DiffEngine::Row>& rows, const QString& leftText, const QString& rightText);
    void MarkRows(EditorControl* left, EditorControl* right, const std::vector<DiffEngine::Row>& rows);
    static void Restore(TabManager* tabs, EditorControl* editor, std::optional<SetAside>& side);
    void GotoDiff(bool forward);

    std::function<EditorControl*()> m_leftEditor;
    std::function<EditorControl*()> m_rightEditor;
    std::function<TabManager*()> m_leftTabs;
    std::function<TabManager*()> m_rightTabs;
    std::function<void(const QString&)> m_setMainStatus;
    std::function<void(bool)> m_setCompareChecked;
    std::function<void(bool)> m_showStepButtons;
    std::optional<SetAside> m_left;
    std::optional<SetAside> m_right;
    bool m_compareMode = false;
    // Busy: set while the service changes editor texts or scroll positions.
    bool m_syncing = false;
};

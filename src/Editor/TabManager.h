#pragma once

#include "Editor/TabInfo.h"

#include <QObject>
#include <QString>

#include <cstdint>

#include <functional>
#include <memory>
#include <vector>

struct LoadedDocument;
class QLabel;
class QScrollArea;
class QWidget;
class Sci;
class TabStrip;

// The documents of one pane over the pane's one shared editor, shown as labels in its strip.
class TabManager : public QObject {
    Q_OBJECT
public:
    // The strip (may be null) is a scroll area the manager's TabStrip fills with one label per tab;
    // the placeholder (may be null) is hidden whenever the strip is drawn.
    TabManager(Sci* editor, QScrollArea* strip, QLabel* placeholder = nullptr, QObject* parent = nullptr);
    ~TabManager() override;

    Sci* Editor() const { return m_editor; }

    // The manager whose tab the user last activated (null before any).
    static TabManager* LastActive();
    static void SetLastActive(TabManager* manager);

    // Options the host sets after construction.
    bool AllowMoveToOtherPane = true;
    bool DisableTabReuse = false;
    bool FixedTabSkipsLastActive = false;

    // Host callbacks; an unset one is skipped. Records are handed over as copies.
    std::function<void()> TabChanged;
    std::function<void()> ActiveTabChanged;
    std::function<void()> DirtyChanged;
    std::function<bool(int index)> FixedTabTest;
    std::function<void(bool freeze)> FreezeRequested;
    std::function<bool(int index, const TabInfo& tab)> CloseHook;
    // Runs before the manager switches, closes, removes, replaces or hands out a tab.
    std::function<void()> TabChanging;
    // Both report whether they took the tab; the strip removes it only then. The new window
    // may record in the tab what it did (a path, the saved state).
    std::function<bool(const TabInfo& tab)> TabDraggedOut;
    std::function<bool(TabInfo& tab)> NewWindowRequested;
    std::function<void(const TabInfo& tab)> SaveAsTemplateRequested;
    std::function<void(const TabInfo& tab)> SaveAsComponentRequested;
    std::function<void(const TabInfo& tab)> MoveBackRequested;
    std::function<void()> ReplaceSourceRequested;
    std::function<void()> CloseOutputRequested;
    std::function<void()> DragStarted;
    std::function<void()> DragEntered;
    // The module name of a text, proposed as file name when an untitled tab is saved on close.
    std::function<QString(const QString& text)> ModuleNameOf;

    int Count() const { return static_cast<int>(m_tabs.size()); }
    int ActiveIndex() const { return m_activeIndex; }
    bool Loading() const { return m_loading; }

    // Deferred first visible line: set by RestoreCurrent, applied by the host after the re-layout.
    int PendingFirstVisibleLine = -1;
    bool KeepFirstVisibleLine = false;
    // The host's posted step: applies the pending (or stored) first visible line when above 0 and
    // scrolling is allowed, then ends the protection of the stored line.
    void ApplyDeferredFirstVisibleLine(bool allowScroll = true);

    // A document given (a tab moved from another pane) is shown as it is, with its undo history;
    // it must hold `text`.
    int AddTab(const QString& title, const QString& text, const QString& path, bool isOutput,
               const std::shared_ptr<void>& document = {});
    // AddTab of a regular file's text, read into a document of its own (FileLoad). Throws
    // FileError, before any tab changes, when the file cannot be read.
    int AddTabFromFile(const QString& title, const QString& path);
    int AddReadOnlyTab(const QString& title, const QString& text, bool isOutput);
    // "new N", numbered by this strip.
    int AddUntitledTab();
    bool CloseTab(int index);
    void CloseAll();
    void CloseLeft(int index);
    void CloseRight(int index);
    void CloseOthers(int index);
    bool RemoveTabSilent(int index);

    void SwitchTo(int index, bool saveCurrent, bool force);
    void SwitchNext();
    void SwitchPrev();
    // Undoable: the replacement is one step of the tab's undo history instead of emptying it.
    void SwitchAndSetText(int index, const QString& text, bool undoable = false);
    // SwitchAndSetText of a text given as UTF-8 bytes, which the editor takes without a decoded
    // copy. Undoable, only the bytes that differ are replaced: the history keeps just those, and
    // the same text adds no step. The caret goes to the start, as with a text loaded anew.
    void SwitchAndSetTextUtf8(int index, const QByteArray& utf8, bool undoable = false);
    void SaveCurrent();
    void RestoreCurrent();
    // Shows another document, holding `text`, in place of the active tab's own: the tab keeps its
    // document, text, history and view untouched, and reads nothing from the editor meanwhile.
    void ShowAside(void* doc, const QString& text);
    // The active tab's own document again, as it was left.
    void ShowOwnDocument();
    bool ShowingAside() const { return m_aside; }
    void ClearSavedSelection();

    QString ActiveText();
    QString ActiveFile() const;
    QString ActiveTitle() const;
    bool ActiveDirty();
    // The modified rule of a tab; the active tab is judged by the editor's text.
    bool IsModified(int index);
    void SetActiveDirty(bool dirty);
    void MarkClean();
    // Gives a tab back the saved text and modified flag it had; the labels and the host follow.
    void RestoreSavedState(int index, const TextDigest& savedText, bool dirty);
    // Raises TabChanging; the strip calls it before it hands a tab on.
    void NotifyTabChanging();

    TabInfo* GetTabData(int index);
    TabInfo* GetTabDataNoSave(int index);
    const TabInfo* GetTabDataNoSave(int index) const;
    int GetScrollPosNoSave(int index) const;
    // The first tab of the file: its path equal after NormPath, else the same file reached
    // through a link.
    int FindTabByPath(const QString& path) const;
    static bool HasLongLine(const QString& text, int limit);
    // HasLongLine of the text the UTF-8 bytes hold, its lengths counted in UTF-16 units as there.
    static bool HasLongLineUtf8(QByteArrayView utf8, int limit);
    // The same of the bytes of `before` followed by those of `after`, read where they lie.
    static bool HasLongLineUtf8(QByteArrayView before, QByteArrayView after, int limit);
    // Whether the host holds the tab in its place; without a FixedTabTest none is.
    bool IsFixed(int index) const { return FixedTabTest && FixedTabTest(index); }

    // The strip.
    TabStrip* StripView() const { return m_view; }
    void UpdateTabLabels();
    void LightRefreshActiveTabLabel();
    void RefreshColors();
    void ScrollTabIntoView(int index);

private:
    void MarkActive(int index);
    // The record whose text the editor holds reads it from there; it takes a copy only when the
    // editor is about to show another text.
    void DetachShown();
    // Around a replacement of a tab's text: the tab made active, then the record bound to what the
    // editor shows, the history emptied unless kept.
    TabInfo& BeginReplacement(int index);
    void EndReplacement(TabInfo& t, bool keepHistory);
    // Unchanged: the editor shows the record's document as it was when the tab was hidden.
    void BindShown(TabInfo& t, bool unchanged = false);
    // Whether the text the record's document holds has a line too long for the fixed scroll
    // width, read where it lies; the answer is kept while the text stays.
    bool DocumentHasLongLine(const TabInfo& t);
    // A counted reference to an editor document, given back when the last holder lets go.
    std::shared_ptr<void> AdoptDocument(void* doc);
    // Shows the record's document, made on its first showing; true when it already holds the
    // record's text, false when the caller must load it.
    bool ShowDocumentOf(TabInfo& t);
    // Removes a record from the list.
    void Forget(int index);
    // Whether the editor's text equals the record's saved copy.
    bool EditorMatchesSaved(const TabInfo& t);
    void AfterTabRemoved(int index);
    // An untitled tab for the text about to be typed into the editor of an empty pane.
    void OpenTabForTyping();
    bool WriteOnClose(TabInfo& tab);
    QWidget* DialogParent() const;

    Sci* m_editor;
    // Records live on the heap so that a pointer from GetTabData survives changes of the list.
    std::vector<std::unique_ptr<TabInfo>> m_tabs;
    int m_activeIndex = -1;
    int m_untitledCounter = 0;
    bool m_loading = false;
    bool m_aside = false;
    TabStrip* m_view = nullptr;
    TabInfo* m_shown = nullptr;
    // The file's document the next AddTab takes (AddTabFromFile).
    const LoadedDocument* m_loaded = nullptr;
    struct Match {
        bool valid = false;
        const TabInfo* record = nullptr;
        std::uint64_t changes = 0;
        std::uint64_t saved = 0;
        bool equal = false;
    } m_match;
};

#pragma once

#include "Editor/DocumentWriter.h"

#include <QColor>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

class QMenu;
class QWidget;
class TabManager;
struct TabInfo;

// Untitled documents, the recent-files list and its menu, module-name file proposals, the save
// buttons' colours and the question about files another program changed. It reaches the window
// only through the callbacks it is given.
class FileService {
public:
    using ManagerFn = std::function<TabManager*()>;
    using StatusFn = std::function<void(const QString&)>;
    using OpenFn = std::function<void(const QString&)>;
    using MenuFn = std::function<QMenu*()>;

    // `recentFiles` is the window's list, shared with the settings; it must outlive the service.
    FileService(ManagerFn left, ManagerFn right, StatusFn setStatus, std::function<void()> settingsChanged,
                OpenFn open, MenuFn recentMenu, QStringList& recentFiles);

    static constexpr int kMaxRecent = 5;
    // The orange of the save buttons while something is unsaved.
    static QColor DirtyColor() { return QColor(255, 140, 0); }

    static bool IsVerilogFile(const QString& path);
    // The name of the first module declared in the text (keyword, name and one of "#(;" on a line).
    static QString GetModuleName(const QString& text);
    // The file name a save dialog proposes: the module name + ".v" for a document without a path,
    // else `proposal` unchanged.
    static QString AutoModuleFileName(const QString& proposal, const QString& text, const QString& currentPath);
    // A file name as a menu caption: "&" would otherwise mark a mnemonic.
    static QString MenuCaption(const QString& fileName);

    const QStringList& RecentFiles() const { return m_recent; }
    void AddRecent(const QString& path);
    void RefreshRecentMenu();
    // What choosing a recent entry does: opens it, or reports it missing and keeps it listed.
    void OpenRecent(const QString& path);

    void NewFile();

    struct SaveColors {
        bool SaveDirty = false;     // the Save button is orange
        bool SaveAllDirty = false;  // the Save-All button is orange
    };
    // From the active tabs' state and the number of modified tabs in both panes.
    static SaveColors ComputeSaveColors(bool activeDirty, int modifiedCount);
    SaveColors CurrentSaveColors() const;
    // Nothing when either button is missing.
    void UpdateSaveButtonColors(QWidget* saveButton, QWidget* saveAllButton) const;
    // Sets a button's text colour; an invalid colour restores the system's control-text colour.
    static void SetButtonTextColor(QWidget* button, const QColor& color);

    // The file's last write time in UTC; invalid when it cannot be read.
    static QDateTime LastWriteTimeUtc(const QString& path);
    // What a tab remembers of its file: last write time (UTC) and size. Invalid for a missing file.
    using FileStamp = DocumentStamp;
    static FileStamp StampOf(const QString& path);
    // After every read or write of the tab's file.
    static void RecordStamp(TabInfo& tab, const FileStamp& stamp);
    static void RecordStamp(TabInfo& tab);
    // The tab's file exists and differs in time or size from what the tab last read or wrote.
    static bool ChangedOnDisk(const TabInfo& tab);
    // Before a write of the tab's own file: true when it may be overwritten; asks when another
    // program changed it, with No (keep the disk's text) as the default. After No the change
    // counts as not yet offered: the next check offers the reload.
    static bool ConfirmOverwrite(TabInfo& tab, QWidget* parent);
    // Reads and decodes a regular file whole. Throws FileError (a FIFO, device or folder too).
    static QString ReadTextFile(const QString& path);

    // Asks once per change of the active file of `mgr` whether to reload it.
    void CheckExternalChange(TabManager* mgr);

private:
    ManagerFn m_left;
    ManagerFn m_right;
    StatusFn m_setStatus;
    std::function<void()> m_settingsChanged;
    OpenFn m_open;
    MenuFn m_recentMenu;
    QStringList& m_recent;
};

#pragma once

#include "Hierarchy/DesignSourcesConfig.h"
#include "Hierarchy/FileSet.h"
#include "Hierarchy/HierarchyRefresh.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class DesignSourcesPanel;
struct FilelistParseResult;

// The project of the design panel: the files added directly, one set per filelist and the top
// module of the direct files. It makes a filelist's set, hands its refresh copies of the lists,
// keeps what a build found out and gives the built tree to the panel. User-interface thread only.
class DesignProject {
public:
    // The window's side: the panel that shows the tree (may be none), the status line, the save.
    struct Host {
        std::function<DesignSourcesPanel*()> Panel;
        std::function<void(const QString&, std::optional<QColor>)> SetStatus;
        std::function<void(const QString&)> SetErrorStatus;
        std::function<void()> RepaintStatus;
        std::function<void()> Save;
    };
    // What reading a filelist into its set gave.
    struct FilelistLoad {
        int Added = 0;             // files newly added to the set
        QStringList MissingNames;  // file names of the missing entries
        QStringList Notes;         // what the list left unread
    };

    QStringList Files;    // directly added, in order
    QList<FileSet> Sets;  // one per filelist, in order
    QString Top;          // manual top of the direct files; empty: automatic
    QDateTime LastRefresh = QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);  // when the last build's copies were taken

    void SetHost(Host host) { m_host = std::move(host); }
    // What a refresh of this project is given; the project must outlive the refresh.
    HierarchyRefresh::Host RefreshHost();

    bool Empty() const { return Files.isEmpty() && Sets.isEmpty(); }
    // Copies of the lists, for a build.
    HierarchySnapshot Snapshot() const;
    // Appends the paths not yet among the direct files; the number appended.
    int AddFiles(const QStringList& paths);
    // Distinct files of the direct files and every set; missing files not counted.
    int CountFiles() const;
    // The direct files, then every set's files not yet listed.
    QStringList AllFiles() const;
    // Reads the filelist into its set: the set of that filelist emptied, or a new one.
    FilelistLoad LoadFilelist(const QString& path);
    // The live set a copy (a panel event's) stands for; null for the direct files or none.
    FileSet* LiveSet(const FileSet* shown);
    // Removes the set of that filelist.
    void RemoveSet(const QString& source);
    // Takes each path out of the set of the panel's group holding it, else out of the direct
    // files; the number of entries removed.
    int RemovePaths(const QStringList& paths, const DesignSourcesPanel* panel);
    void Clear();
    // From a stored configuration: the direct files, the top, and each filelist's set read afresh
    // (its stored files when the list is gone or gives nothing). What was taken before a failure stays.
    void Restore(const DesignSourcesConfig& config);
    // Into a configuration: the direct files, the top and the sets that have a filelist.
    void Store(DesignSourcesConfig& config) const;
    // An exported filelist: the header, then one full path a line, each line ended by CR LF.
    static QString ExportText(const QStringList& files);

private:
    static FilelistLoad Fill(FileSet& set, const FilelistParseResult& parsed);
    // Manual tops a build no longer found are forgotten.
    void ForgetLostTops(const HierarchySnapshot& snapshot, const QList<FileSetGroup>& groups);
    DesignSourcesPanel* Panel() const { return m_host.Panel ? m_host.Panel() : nullptr; }

    Host m_host;
};

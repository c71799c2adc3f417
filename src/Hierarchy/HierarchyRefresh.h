#pragma once

#include "Hierarchy/FileSet.h"
#include "Hierarchy/FileSetGroup.h"

#include <QColor>
#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

// What a build works on: copies of the project lists, taken on the user-interface thread.
struct HierarchySnapshot {
    QStringList GlobalFiles;
    QString GlobalTop;
    QList<FileSet> Sets;
    QDateTime TakenUtc;  // when the copies were made
};

// What a build hands back: one group per set (the direct files first) and the read failures.
struct HierarchyBuildOutput {
    QList<FileSetGroup> Groups;
    QStringList Failures;  // "<file name>(<reason>)"
    std::optional<QString> Error;  // the build as a whole failed
};

// Builds the project's hierarchy on a worker thread, one build at a time; a request during a
// build brings exactly one more. It sees the project only through the copies its host hands it
// and hands the built groups back; it reports the outcome in the status bar.
class HierarchyRefresh : public QObject {
    Q_OBJECT
public:
    // The project's side (DesignProject::RefreshHost) and the status line.
    struct Host {
        std::function<bool()> Empty;
        // An empty project: nothing is built.
        std::function<void()> Emptied;
        // The copies a build works on.
        std::function<HierarchySnapshot()> Snapshot;
        // A build's groups, before its status is shown.
        std::function<void(const HierarchySnapshot&, const QList<FileSetGroup>&)> Built;
        // After the status: the build has been shown; the time its copies were taken (UTC).
        std::function<void(const QDateTime&)> Shown;
        std::function<void(const QString&, std::optional<QColor>)> SetStatus;
        std::function<void(const QString&)> SetErrorStatus;
        std::function<void()> RepaintStatus;
    };
    using Builder = std::function<HierarchyBuildOutput(const HierarchySnapshot&)>;

    static constexpr int kLargeProject = 2000;

    HierarchyRefresh(Host host, QObject* parent = nullptr);
    // Waits for a running worker.
    ~HierarchyRefresh() override;

    void Refresh();
    // The next build's routine lines ("开始读取", "层次树已更新") do not replace the status an
    // action just set (a filelist's load count): its completion shows that text again, over
    // whatever was written meanwhile ("🔄 …正在刷新..."); its warnings still show.
    void HoldStatus(const QString& text) {
        m_held = true;
        m_heldText = text;
    }
    bool StatusHeld() const { return m_held; }
    // From now on completions do nothing (the window is closing).
    void SetClosing() { m_closing = true; }
    // Tests put a blocking builder here.
    void SetBuilder(Builder builder) { m_builder = std::move(builder); }

    bool Building() const { return m_building; }
    bool RerunPending() const { return m_rerun; }
    bool LargeProjectWarned() const { return m_largeWarned; }
    int BuildsStarted() const { return m_started; }

    // The worker's whole build.
    static HierarchyBuildOutput Build(const HierarchySnapshot& snapshot);
    // Reads the non-constraint files and builds one result; failures appended when a list is given.
    // The files are preprocessed with the set's include folders and macros.
    static std::shared_ptr<const HierarchyResult> BuildGroupResult(const QStringList& files,
                                                                   const QStringList& missing, const QString& top,
                                                                   QStringList* failures,
                                                                   const QStringList& includeDirs = {},
                                                                   const QList<QPair<QString, QString>>& defines = {});
    // Distinct files of the direct files and every set; missing files not counted.
    static int CountGlobalFiles(const QStringList& direct, const QList<FileSet>* sets);
    // The first existing file written after `since` (UTC), or -1.
    static int FirstChangedFile(const QStringList& files, const QDateTime& since);
    // The direct files, then every set's files not yet listed.
    static QStringList AllHierarchyFiles(const QStringList& direct, const QList<FileSet>& sets);

Q_SIGNALS:
    // After each completion has been shown (tests wait on it).
    void Completed();

private:
    void Complete(const HierarchySnapshot& snapshot, HierarchyBuildOutput output);
    void ShowOutcome(const HierarchySnapshot& snapshot, const HierarchyBuildOutput& output);

    Host m_host;
    Builder m_builder;
    QFuture<void> m_worker;
    bool m_building = false;
    bool m_rerun = false;
    bool m_largeWarned = false;
    bool m_closing = false;
    int m_started = 0;
    bool m_held = false;
    QString m_heldText;
};

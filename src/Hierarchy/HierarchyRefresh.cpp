/*
 * Rebuilds the module hierarchy on a worker thread and reports the outcome through the callbacks
 * of a host. A refresh takes a snapshot of the file lists, hands it with a copy of the builder to
 * the worker, and gets the result back as a queued call on the object's own thread, where status
 * and flags are updated. One build runs at a time: requests made meanwhile collapse into a single
 * rerun, started once the current outcome is shown. The static helpers count, merge and check file
 * lists without touching that state.
 */
#include "Hierarchy/HierarchyRefresh.h"

#include "Base/FileKinds.h"
#include "Text/FileUtil.h"
#include "Hierarchy/HierarchyBuilder.h"

#include <QFile>
#include <QSet>
#include <QtConcurrent>

#include <exception>

#include <sys/stat.h>

HierarchyRefresh::HierarchyRefresh(Host host, QObject* parent)
    : QObject(parent), m_host(std::move(host)), m_builder(&HierarchyRefresh::Build) {}

// Waiting keeps `this` valid for the worker's final post. A completion still queued after that is
// dropped by the QObject destructor, so Complete does not run on a dead object.
HierarchyRefresh::~HierarchyRefresh() { m_worker.waitForFinished(); }

void HierarchyRefresh::Refresh() {
    if (m_host.Empty()) {
        if (m_host.Emptied) m_host.Emptied();
        return;
    }
    // Five calls during one build lead to one further build, which takes a fresh snapshot and so
    // covers them all.
    if (m_building) {
        m_rerun = true;
        return;
    }
    m_building = true;
    try {
        HierarchySnapshot snapshot = m_host.Snapshot();
        // Counts list entries, not distinct files: a path added directly and also held by one set
        // gives 2 here but 1 in CountGlobalFiles.
        qsizetype n = snapshot.GlobalFiles.size();
        for (const FileSet& set : snapshot.Sets) n += set.Files.size();
        if (!m_held) {
            m_host.SetStatus(QStringLiteral("📂 开始读取 %1 个文件...").arg(n), std::nullopt);
            if (m_host.RepaintStatus) m_host.RepaintStatus();
        }
        ++m_started;
        Builder builder = m_builder;
        m_worker = QtConcurrent::run([this, builder, snapshot = std::move(snapshot)] {
            HierarchyBuildOutput output;
            try {
                output = builder(snapshot);
            } catch (const std::exception& e) {
                // The failure travels as text so that Complete is posted in every case; without
                // that post m_building would stay true and later refreshes would only set m_rerun.
                output.Error = QString::fromUtf8(e.what());
            } catch (...) {
                output.Error = QStringLiteral("未知错误");
            }
            // The destructor waits for this thread, so the object is still there to post to.
            QMetaObject::invokeMethod(
                this, [this, snapshot, output = std::move(output)]() mutable { Complete(snapshot, std::move(output)); },
                Qt::QueuedConnection);
        });
    } catch (const std::exception& e) {
        // No worker was started, so Complete will not clear the flag; it has to happen here for
        // the next refresh to run.
        m_building = false;
        m_host.SetErrorStatus(QStringLiteral("层次树构建失败: ") + QString::fromUtf8(e.what()));
    }
}

HierarchyBuildOutput HierarchyRefresh::Build(const HierarchySnapshot& snapshot) {
    HierarchyBuildOutput output;
    FileSet direct;
    direct.Name = QStringLiteral("直接添加");
    direct.ManualTop = snapshot.GlobalTop;
    for (const QString& f : snapshot.GlobalFiles) direct.AddFile(f);
    auto result = BuildGroupResult(snapshot.GlobalFiles, {}, snapshot.GlobalTop, &output.Failures);
    // The directly added files form the first group even when there are none; the sets follow in
    // snapshot order.
    output.Groups.append(FileSetGroup{direct, result});
    for (const FileSet& set : snapshot.Sets)
        output.Groups.append(FileSetGroup{set, BuildGroupResult(set.Files, set.Missing, set.ManualTop, &output.Failures,
                                                                        set.IncludeDirs, set.Defines)});
    return output;
}

std::shared_ptr<const HierarchyResult> HierarchyRefresh::BuildGroupResult(const QStringList& files,
                                                                          const QStringList& missing,
                                                                          const QString& top, QStringList* failures,
                                                                          const QStringList& includeDirs,
                                                                          const QList<QPair<QString, QString>>& defines) {
    std::vector<SourceUnit> units;
    units.reserve(files.size());
    for (const QString& f : files) {
        if (FileKinds::Is(FileKind::Xdc, f)) continue;
        try {
            units.push_back({f, FileUtil::ReadTextFile(f)});
        } catch (const FileError& e) {
            // An unreadable file drops out of this group's build but does not stop it. For
            // "/p/rtl/a.v" the last slash is at 6, so the entry starts with "a.v"; without a
            // slash, -1 + 1 keeps the whole path.
            if (failures) failures->append(f.mid(f.lastIndexOf(QLatin1Char('/')) + 1) + QLatin1Char('(') + e.Reason() + QLatin1Char(')'));
        }
    }
    HierarchyBuilder builder;
    builder.IncludeDirs = includeDirs;
    builder.Defines = defines;
    for (const QString& m : missing)
        if (!FileKinds::Is(FileKind::Xdc, m)) builder.MissingFiles.append(m);
    return std::make_shared<const HierarchyResult>(builder.Build(units, top));
}

int HierarchyRefresh::CountGlobalFiles(const QStringList& direct, const QList<FileSet>* sets) {
    QSet<QString> seen(direct.begin(), direct.end());
    if (sets)
        for (const FileSet& set : *sets)
            for (const QString& f : set.Files) seen.insert(f);
    return static_cast<int>(seen.size());
}

// Keeps the order of `direct`, then appends each set file at its first appearance.
QStringList HierarchyRefresh::AllHierarchyFiles(const QStringList& direct, const QList<FileSet>& sets) {
    QStringList all = direct;
    QSet<QString> seen(direct.begin(), direct.end());
    for (const FileSet& set : sets)
        for (const QString& f : set.Files)
            if (!seen.contains(f)) {
                seen.insert(f);
                all.append(f);
            }
    return all;
}

int HierarchyRefresh::FirstChangedFile(const QStringList& files, const QDateTime& since) {
    // One stat per file and no time-zone conversion: this runs on every activation of the window.
    const qint64 sinceMs = since.toMSecsSinceEpoch();
    for (int i = 0; i < files.size(); ++i) {
        struct stat st;
        // A file that cannot be examined, such as a deleted one, does not count as changed.
        if (::stat(QFile::encodeName(files.at(i)).constData(), &st) != 0) continue;
        // Whole milliseconds, cut off: 1 s and 999600000 ns give 1999. With the strict comparison
        // below, a time equal to `since` is unchanged.
        const qint64 ms = qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
        if (ms > sinceMs) return i;
    }
    return -1;
}

void HierarchyRefresh::Complete(const HierarchySnapshot& snapshot, HierarchyBuildOutput output) {
    // Cleared first, since the rerun at the end would otherwise only set m_rerun again.
    m_building = false;
    if (m_closing) return;
    try {
        if (output.Error) {
            m_host.SetErrorStatus(QStringLiteral("层次树构建失败: ") + *output.Error);
        } else {
            ShowOutcome(snapshot, output);
        }
    } catch (const std::exception& e) {
        m_host.SetErrorStatus(QStringLiteral("层次树构建失败: ") + QString::fromUtf8(e.what()));
    }
    if (!m_rerun) m_held = false;  // the build that follows the held status has shown its outcome
    Q_EMIT Completed();
    if (m_rerun) {
        m_rerun = false;
        Refresh();
    }
}

void HierarchyRefresh::ShowOutcome(const HierarchySnapshot& snapshot, const HierarchyBuildOutput& output) {
    if (m_host.Built) m_host.Built(snapshot, output.Groups);

    const int files = CountGlobalFiles(snapshot.GlobalFiles, &snapshot.Sets);
    int duplicates = 0;
    for (const FileSetGroup& group : output.Groups)
        if (group.Result) duplicates += group.Result->DuplicateModuleCount;
    const qsizetype failed = output.Failures.size();
    // Rearms the size warning, but only after a build without read failures that is back within
    // the limit.
    if (failed == 0 && files <= kLargeProject) m_largeWarned = false;
    if (failed > 0) {
        // Read failures outrank duplicates, and those outrank the size warning. With 5 failures
        // the text gives the count 5, three entries and an ellipsis.
        QString text = QStringLiteral("⚠️ 读取失败 %1 个：").arg(failed) + output.Failures.mid(0, 3).join(QStringLiteral(", "));
        if (failed > 3) text += QStringLiteral("…");
        m_host.SetStatus(text, QColor(255, 90, 90));
    } else if (duplicates > 0) {
        m_host.SetStatus(QStringLiteral("有同名文件"), QColor(180, 150, 40));
    } else if (files <= kLargeProject || m_largeWarned) {
        // A held text replaces only this ordinary success message; failures and duplicates are
        // shown regardless.
        if (!m_held)
            m_host.SetStatus(QStringLiteral("层次树已更新"), QColor(150, 150, 150));
        else
            m_host.SetStatus(m_heldText, std::nullopt);
    } else {
        m_host.SetStatus(QStringLiteral("文件数 %1 超过 %2，性能可能下降").arg(files).arg(kLargeProject),
                         QColor(180, 150, 40));
        m_largeWarned = true;
    }
    // The snapshot's time: a file written while the worker ran is newer and brings another build.
    if (m_host.Shown) m_host.Shown(snapshot.TakenUtc);
}

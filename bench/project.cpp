// The project's background build, its user-interface part, the change check, the filelist parse
// and the panel's display of a generated 1 000-file project on disk.
#include "Hierarchy/DesignSourcesPanel.h"
#include "Hierarchy/FilelistParser.h"
#include "Hierarchy/DesignProject.h"
#include "Hierarchy/HierarchyRefresh.h"
#include "common/Generators.h"
#include "common/QtBenchMain.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTemporaryDir>

namespace {

// Times one generated project at successive stages: parsing its filelist, building the hierarchy,
// starting a refresh, checking for changed files and showing the result in the panel. The stages
// share a single project on disk, parsed once into a FileSet. The build and refresh benchmarks
// take that set as input, and the panel benchmarks share the groups of one cached build. Waiting
// for events is kept out of the refresh and panel timings by pausing the clock.
constexpr int kFiles = 1000;

// One generated project on disk for the whole run.
struct Project {
    // Owns the generated folder and removes it when destroyed, so the paths in `list` and `set`
    // are good only while this object lives.
    QTemporaryDir dir;
    QString list;
    FileSet set;
    Project() {
        list = QString::fromStdString(BenchGen::Project(dir.path().toStdString(), kFiles));
        const FilelistParseResult parsed = FilelistParser::Parse(list);
        set.Name = QStringLiteral("project.f");
        set.SourcePath = list;
        for (const QString& f : parsed.Sources) set.AddFile(f);
        for (const QString& f : parsed.Missing) set.AddMissing(f);
    }
    HierarchySnapshot Snapshot() const {
        HierarchySnapshot s;
        s.Sets = {set};
        s.TakenUtc = QDateTime::currentDateTimeUtc();
        return s;
    }
};

// Generated on the first call, not at static initialisation. The callers ask for it before their
// timed loops, so generation is never measured.
Project& TheProject() {
    static Project p;
    return p;
}

// Counts the item itself and all its descendants: a leaf gives 1, an item with two leaves gives 3.
int CountItems(const QTreeWidgetItem* item) {
    int n = 1;
    for (int i = 0; i < item->childCount(); ++i) n += CountItems(item->child(i));
    return n;
}

void BM_FilelistParse(benchmark::State& state) {
    const Project& p = TheProject();
    for (auto _ : state) {
        const FilelistParseResult r = FilelistParser::Parse(p.list);
        if (r.Sources.size() != kFiles) {
            state.SkipWithError("not the generated project");
            break;
        }
        benchmark::DoNotOptimize(r.Sources.constData());
    }
}
BENCHMARK(BM_FilelistParse)->Unit(benchmark::kMillisecond);

void BM_WorkerBuild(benchmark::State& state) {
    const HierarchySnapshot snapshot = TheProject().Snapshot();
    for (auto _ : state) {
        const HierarchyBuildOutput out = HierarchyRefresh::Build(snapshot);
        // One set in the snapshot is expected to give two groups, with the set's own at index 1.
        // The size test must come first, as it guards that index.
        if (out.Groups.size() != 2 || !out.Failures.isEmpty() || !out.Groups[1].Result->Root()) {
            state.SkipWithError("build failed");
            break;
        }
        benchmark::DoNotOptimize(out.Groups.constData());
    }
}
// Wall time is used because this thread's CPU time would leave out work done on other threads.
BENCHMARK(BM_WorkerBuild)->Unit(benchmark::kMillisecond)->UseRealTime();

// What the user-interface thread does when a refresh starts: snapshot, status, worker start.
void BM_RefreshUiPart(benchmark::State& state) {
    DesignProject project;
    project.Sets = {TheProject().set};
    int completions = 0;
    DesignProject::Host host;
    host.SetStatus = [](const QString&, std::optional<QColor>) {};
    host.SetErrorStatus = [](const QString&) {};
    project.SetHost(std::move(host));
    HierarchyRefresh refresh(project.RefreshHost());
    QObject::connect(&refresh, &HierarchyRefresh::Completed, [&] { ++completions; });
    // An empty result replaces the real build, so the worker's job costs next to nothing. It must
    // be set before the first Refresh().
    refresh.SetBuilder([](const HierarchySnapshot&) { return HierarchyBuildOutput(); });
    for (auto _ : state) {
        refresh.Refresh();
        state.PauseTiming();
        // Relies on Completed arriving through the event loop, after Refresh() has returned: with
        // 0 completions so far, the wait ends at 1. Waiting here also keeps refreshes from
        // overlapping.
        const int want = completions + 1;
        while (completions < want) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RefreshUiPart)->Unit(benchmark::kMicrosecond);

void BM_CheckUnchangedFiles(benchmark::State& state) {
    const QStringList files = TheProject().set.Files;
    // A time one minute ahead is later than any generated file's modification time, so no file
    // counts as changed and the check has to go through the whole list.
    const QDateTime since = QDateTime::currentDateTimeUtc().addSecs(60);
    for (auto _ : state) {
        if (HierarchyRefresh::FirstChangedFile(files, since) >= 0) {
            state.SkipWithError("a file changed");
            break;
        }
    }
    state.counters["files"] = static_cast<double>(files.size());
}
BENCHMARK(BM_CheckUnchangedFiles)->Unit(benchmark::kMillisecond);

// The build runs once, and both panel benchmarks get the same groups.
QList<FileSetGroup> BuiltGroups() {
    static const QList<FileSetGroup> groups = HierarchyRefresh::Build(TheProject().Snapshot()).Groups;
    return groups;
}

void BM_DisplayFileSets(benchmark::State& state) {
    const QList<FileSetGroup> groups = BuiltGroups();
    DesignSourcesPanel panel;
    panel.resize(320, 800);
    panel.show();
    int items = 0;
    for (auto _ : state) {
        panel.DisplayFileSets(groups);
        // Events left by the display are handled off the clock, so they neither count here nor
        // pile up for the next pass.
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    for (int i = 0; i < panel.Tree()->topLevelItemCount(); ++i) items += CountItems(panel.Tree()->topLevelItem(i));
    state.counters["items"] = items;
}
BENCHMARK(BM_DisplayFileSets)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HighlightNodeByFile(benchmark::State& state) {
    const QList<FileSetGroup> groups = BuiltGroups();
    DesignSourcesPanel panel;
    panel.resize(320, 800);
    panel.show();
    panel.DisplayFileSets(groups);
    QCoreApplication::processEvents();
    const QStringList& files = groups[1].Set.Files;
    int i = 0;
    for (auto _ : state) {
        panel.HighlightNodeByFile(files.at(i));
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        // 397 shares no factor with 1000, so the steps 0, 397, 794, 191 reach all 1000 files
        // before one repeats, and successive look-ups land far apart.
        i = (i + 397) % files.size();
    }
}
BENCHMARK(BM_HighlightNodeByFile)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return BenchMain::RunQt(argc, argv); }

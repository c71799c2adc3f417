// Cross-file tracking of a signal and the design-document export over a generated 1000-file project.
#include "Tools/DesignDoc.h"
#include "Hierarchy/HierarchyBuilder.h"
#include "Hierarchy/SignalChain.h"
#include "Hierarchy/SignalTracker.h"
#include "common/Generators.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Writes a generated 1000-file project to a temporary folder, builds its hierarchy once, and times
// signal tracking and document export on it. Project() fills the shared Design on first use.
// Track() resolves the signal's chain from the top file, then searches the files with it, while
// the export benchmark starts from the hierarchy root.
struct Design {
    QTemporaryDir dir;
    QStringList files;
    HierarchyResult result;
    QString topFile;
};

Design& Project() {
    static Design d = [] {
        Design out;
        std::vector<SourceUnit> units;
        for (const BenchGen::ProjectFile& f : BenchGen::ProjectSources(1000).sources) {
            const QString path = out.dir.filePath(QString::fromStdString(f.path));
            // Opening a file for writing does not create its folder, so the folder has to be made
            // first.
            QDir().mkpath(QFileInfo(path).path());
            QFile file(path);
            if (file.open(QIODevice::WriteOnly)) file.write(QByteArray::fromStdString(f.text));
            out.files << path;
            // The builder gets the text from memory under the same path as the file on disk, so
            // the files named in the hierarchy match the entries in `files`.
            units.push_back({path, QString::fromStdString(f.text)});
        }
        out.result = HierarchyBuilder().Build(units, QString());
        // Without a root, topFile stays empty, which Track() takes as the sign to skip.
        if (const HierarchyNode* root = out.result.Root()) out.topFile = root->File;
        return out;
    }();
    return d;
}

// `inSet`: each file read with the macros in effect for it in the project's set.
void Track(benchmark::State& state, const QString& word, bool inSet = false) {
    Design& d = Project();
    if (d.topFile.isEmpty()) {
        state.SkipWithError("no top");
        return;
    }
    qsizetype files = 0;
    for (auto _ : state) {
        // Resolved anew in each pass, so the timing covers both the chain and the search.
        const SignalChainResult chain = SignalChainResolver::Resolve(&d.result.Modules, d.topFile, word);
        const QList<SignalTracker::TrackResult> r =
            SignalTracker::TrackCrossFile(word, d.files, &chain, d.topFile, inSet ? &d.result.Reading : nullptr);
        files = r.size();
        benchmark::DoNotOptimize(r.data());
    }
    state.counters["files"] = static_cast<double>(files);
}

void BM_TrackCrossFileClk(benchmark::State& state) { Track(state, QStringLiteral("clk")); }
BENCHMARK(BM_TrackCrossFileClk)->Unit(benchmark::kMillisecond);

// Differs from the run above only in passing the set's reading, so the gap between the two is the
// cost of applying the macros.
void BM_TrackCrossFileClkInSet(benchmark::State& state) { Track(state, QStringLiteral("clk"), true); }
BENCHMARK(BM_TrackCrossFileClkInSet)->Unit(benchmark::kMillisecond);

void BM_DesignDocOfTop(benchmark::State& state) {
    Design& d = Project();
    qsizetype modules = 0;
    for (auto _ : state) {
        const std::optional<DesignDocModel> m = DocModelBuilder::Build(d.result.Root(), &d.result, QStringLiteral("V1.42"));
        const QString text = MarkdownRenderer::Render(m);
        // No model counts as 0 modules.
        modules = m ? m->Modules.size() : 0;
        benchmark::DoNotOptimize(text.constData());
    }
    state.counters["modules"] = static_cast<double>(modules);
}
BENCHMARK(BM_DesignDocOfTop)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

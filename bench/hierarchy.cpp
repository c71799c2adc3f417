// The hierarchy build of a generated project and the module scan of one large file.
#include "Hierarchy/HierarchyBuilder.h"
#include "Hierarchy/HierarchyParser.h"
#include "common/Generators.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Sources are generated and converted to QString before the timed loops, so that cost stays out of
// the results. Each pass checks the shape of what the builder or parser returned and ends the run
// with an error on a mismatch; the counters carry the size found by the last good pass.
std::vector<SourceUnit> ProjectUnits(int files) {
    const BenchGen::ProjectTree tree = BenchGen::ProjectSources(files);
    std::vector<SourceUnit> units;
    for (const BenchGen::ProjectFile& f : tree.sources)
        units.push_back({QStringLiteral("/bench/project/") + QString::fromStdString(f.path),
                         QString::fromStdString(f.text)});
    return units;
}

// Counts the node itself plus its descendants by recursion: a leaf gives 1, a parent of two leaves
// gives 3.
int CountNodes(const HierarchyNode& node) {
    int n = 1;
    for (const auto& child : node.Children) n += CountNodes(*child);
    return n;
}

void BM_HierarchyBuild(benchmark::State& state) {
    const std::vector<SourceUnit> units = ProjectUnits(static_cast<int>(state.range(0)));
    int nodes = 0;
    for (auto _ : state) {
        const HierarchyResult result = HierarchyBuilder().Build(units, QString());
        // Checked before the root is dereferenced below.
        if (result.Top != QStringLiteral("mod_0") || result.Roots.size() != 1 || result.DuplicateModuleCount != 2) {
            state.SkipWithError("not the generated design");
            break;
        }
        // This walk runs inside the timed loop, so its cost is part of the reported time.
        nodes = CountNodes(*result.Root());
        benchmark::DoNotOptimize(result.Roots.data());
    }
    // The linear fit is made against the number of files requested, not the node count.
    state.SetComplexityN(state.range(0));
    state.counters["nodes"] = nodes;
}
BENCHMARK(BM_HierarchyBuild)->Arg(250)->Arg(500)->Arg(1000)->Arg(1300)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

void BM_ParseLargeModule(benchmark::State& state) {
    const QString text = QString::fromStdString(BenchGen::VerilogModule(static_cast<int>(state.range(0))));
    std::size_t instances = 0;
    for (auto _ : state) {
        const std::vector<ModuleDef> modules = HierarchyParser::Parse(text, QStringLiteral("/bench/gen_top.v"));
        // Guards the modules[0] access below against an empty result.
        if (modules.size() != 1) {
            state.SkipWithError("module not found");
            break;
        }
        instances = modules[0].Instances.size();
        benchmark::DoNotOptimize(modules.data());
    }
    state.counters["instances"] = static_cast<double>(instances);
}
BENCHMARK(BM_ParseLargeModule)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

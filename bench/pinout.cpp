// The shipped Xilinx pin data: opening the device menu (root and device list) and a device check's
// look-up and first load of one device.
#include "common/QtBenchMain.h"
#include "Platform/AppPaths.h"
#include "Tools/XilinxPinoutLoader.h"

#include <QDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

void BM_DeviceMenuOpening(benchmark::State& state) {
    XilinxPinoutLoader& loader = XilinxPinoutLoader::Shared();
    for (auto _ : state) benchmark::DoNotOptimize(loader.ListDevices(loader.ResolvePinoutRoot()));
}
BENCHMARK(BM_DeviceMenuOpening)->Unit(benchmark::kMillisecond);

void BM_FindCsvAndFirstLoad(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto loader = std::make_unique<XilinxPinoutLoader>();
        loader->GetEmbeddedJson();  // the text is held from the program's first use on
        state.ResumeTiming();
        const std::optional<QString> key =
            loader->FindCsv(QStringLiteral("xc7a100tfgg676"), QStringLiteral("embedded:"));
        benchmark::DoNotOptimize(loader->Load(*key));
    }
}
BENCHMARK(BM_FindCsvAndFirstLoad)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return BenchMain::RunQt(argc, argv, [](const QString& home) {
        // A program folder without pin-data folders beside or above it.
        const QString program = home + "/a/b/c/d/e/f/bin";
        QDir().mkpath(program);
        AppPaths::SetProgramDir(program);
        return 0;
    });
}

#pragma once

#include "Platform/Prompt.h"

#include <QApplication>
#include <QByteArray>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <utility>
#include <vector>

namespace BenchMain {

inline std::vector<std::function<void()>>& EndHooks() {
    static std::vector<std::function<void()>> hooks;
    return hooks;
}

// Runs `hook` once the benchmarks are done, while the application still exists: widgets kept
// across benchmarks go then, not at exit after the application.
inline void AtEnd(std::function<void()> hook) { EndHooks().push_back(std::move(hook)); }

// Runs the registered benchmarks inside a QApplication with a throw-away home (the user's settings
// are neither read nor written) and a prompt that aborts on any question. `setUp` runs once the
// application exists; a non-zero result ends the run with it.
inline int RunQt(int argc, char** argv, const std::function<int(const QString& home)>& setUp = {}) {
    QTemporaryDir home;
    if (!home.isValid()) return 1;
    qputenv("HOME", home.path().toUtf8());
    for (const char* var : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) qunsetenv(var);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ScriptedPrompt prompt([](const QString& what) {
        std::fprintf(stderr, "unexpected question: %s\n", qPrintable(what));
        std::abort();
    });
    prompt.Install();
    if (setUp) {
        if (const int rc = setUp(home.path())) return rc;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const auto& hook : EndHooks()) hook();
    EndHooks().clear();
    return 0;
}

}  // namespace BenchMain

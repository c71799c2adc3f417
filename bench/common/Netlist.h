#pragma once

// What the large-file benchmarks share: a generated netlist on disk per size and the process's
// resident memory.
#include "Generators.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

namespace BenchNetlist {

// A netlist of `lines` lines, written once per size.
inline const QString& NetlistFile(int lines) {
    static QTemporaryDir dir;
    static std::map<int, QString> paths;
    QString& path = paths[lines];
    if (path.isEmpty()) {
        path = dir.filePath(QStringLiteral("netlist_%1.v").arg(lines));
        const std::string text = BenchGen::Netlist(lines);
        QFile f(path);
        if (f.open(QIODevice::WriteOnly)) f.write(text.data(), qint64(text.size()));
    }
    return path;
}

// Resident ("VmRSS:") or peak resident ("VmHWM:") memory in MB, from /proc/self/status.
inline double StatusMb(const char* key) {
    double kb = 0;
    if (FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        const std::size_t n = std::strlen(key);
        while (std::fgets(line, sizeof line, f))
            if (std::strncmp(line, key, n) == 0) kb = std::atof(line + n + 1);
        std::fclose(f);
    }
    return kb / 1024.0;
}

// Starts a new peak of the resident memory from what is resident now.
inline void ResetPeak() {
    if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

}  // namespace BenchNetlist

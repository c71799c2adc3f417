#pragma once

#include <QString>
#include <QStringList>

// Sorts dropped files and folders by what the project takes of them: HDL sources, filelists and
// constraint files; the rest is left to open. A folder gives its HDL and constraint files (never
// its filelists) whatever the rules say.
struct ProjectDrop {
    // HDL and constraint files together are cut to this many.
    static constexpr int kLimit = 500;

    struct Rules {
        bool SortFiles = true;          // false: every dropped file is one to open
        bool StopAtLimit = false;       // cut at the first path that passes the limit and look no further
        bool RegularFilesOnly = false;  // false: any existing path that is no folder counts as a file
    };

    QStringList HdlFiles;
    QStringList Filelists;
    QStringList XdcFiles;
    QStringList Others;  // files to open
    bool Truncated = false;

    // Vanished paths are ignored.
    static ProjectDrop Sort(const QStringList& paths, const Rules& rules);
};

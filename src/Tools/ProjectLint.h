#pragma once

#include "Hierarchy/DesignUnits.h"
#include "Tools/IverilogRunner.h"
#include "Tools/LintResult.h"

#include <QStringList>

#include <utility>

// The compiler check of a set of files ("Lint 所有"). One run over all of them; when the compiler
// stopped before it elaborated them (it gave up on errors, or met an undefined module), every file
// without an error of its own is checked again on its own, the other such files given as library
// files so that its children are there. A file that needs a package, an interface or a macro of a
// file with errors is not run without it: it is listed as not checked. A file that no run checked
// is listed in `NotChecked` with the reason; it never counts as passed.
class ProjectLint {
public:
    // `text` reads a file as the compiler reads it and `source` as written (DesignUnits::ForPart);
    // without them the files are read from the disk.
    static LintResult Run(const IverilogRunner& runner, const QStringList& files, const IverilogOptions& options = {},
                          const DesignUnits::TextOf& text = {}, const DesignUnits::TextOf& source = {});

    enum class Outcome { Failed, Doubtful, Passed };
    // The status line of a project lint of `files` files: a run that failed or timed out, or
    // left files unchecked, never passes.
    static std::pair<QString, Outcome> Status(const LintResult& result, qsizetype files);

    // Whether the finding was made in the file (its source names that file).
    static bool Belongs(const LintResultItem& item, const QString& file);
};

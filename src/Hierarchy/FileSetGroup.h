#pragma once

#include "Hierarchy/FileSet.h"
#include "Hierarchy/HierarchyResult.h"

#include <memory>

// What the panel shows of one set: the set and the hierarchy built from it (may be none).
struct FileSetGroup {
    FileSet Set;
    std::shared_ptr<const HierarchyResult> Result;
};

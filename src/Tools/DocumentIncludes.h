#pragma once

#include "Tools/VerilogParser.h"

#include <QString>
#include <QStringList>

#include <optional>

// The `include files a generator reads for a document, found as the tree finds them (beside the
// including file, then in the include folders, else the set's file of that name), and read only
// from the document's folder or below it, from the include folders or below them, or from the
// set's own files. The check resolves links and ".."; the file read is the file checked. An
// untitled document reads none.
class DocumentIncludes {
public:
    static VerilogParser::IncludeSource For(const std::optional<QString>& file, const QStringList& includeDirs = {},
                                            const QStringList& setFiles = {});
};

#pragma once

#include "Tools/LintResult.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

// The lint report text of the output pane. Its line forms are read back by the pane's colouring
// and navigation, so they are written exactly; every line ends with CR LF.
class LintOutputFormatter {
public:
    // The report of one lint of one file; an empty name leaves out the file header.
    static QString FormatSingle(const LintResult& result, const QString& fileName);
    // The report of one compiler run over `files` (full paths, in the order shown). A given name
    // map is emptied and filled with each file's name and path; a later same-named file wins.
    static QString FormatMulti(const LintResult& result, const QStringList& files,
                               QHash<QString, QString>* nameMap);

    // Display columns of one UTF-16 unit: 2 for the wide CJK blocks, 1 otherwise.
    static int UnitWidth(char16_t unit);
    static int DisplayWidth(QStringView text);
    // The title centred in 47 columns of fill characters, a space on each side of it.
    static QString BuildDivider(const QString& title, QChar fill);

    static constexpr char16_t kHeaderFill = u'\u2550';   // "═"
    static constexpr char16_t kSectionFill = u'\u2014';  // "—"
};

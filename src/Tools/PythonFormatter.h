#pragma once

#include <QString>
#include <QStringList>

// The format command's Python formatter: sorts runs of import lines, puts a space after commas,
// trims line ends and ends the text with exactly one line end. Lines are joined with CR LF when
// the text holds one, else with LF. Strings
// are followed across lines (quotes, triple quotes, prefixes, escapes, f-string fields): nothing
// inside a string or a comment changes, and a line inside a string is never sorted or trimmed.
class PythonFormatter {
public:
    static QString Format(const QString& text);
    // Sorts each run of two or more consecutive import lines in place, ignoring case. An import
    // line that leaves a bracket open or ends in a backslash stays with its continuation lines.
    static void SortImports(QStringList& lines);
    // Comma spacing in the code of one line that starts outside any string.
    static QString FixCommaSpacing(const QString& line);
};

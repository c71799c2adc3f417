#pragma once

#include <QString>
#include <QStringList>

struct zip;

// The read-only table view of an .xlsx workbook: the first worksheet as aligned text columns.
class ExcelReader {
public:
    // No archive entry is inflated past this size.
    static constexpr qint64 kMaxEntryBytes = 64LL * 1024 * 1024;
    // The last column, XFD, is index 16383.
    static constexpr int kLastColumn = 16383;

    // The extension is ".xlsx", ignoring case.
    static bool IsExcelFile(const QString& path);
    // The rows of the first worksheet, CR LF after each; empty text when nothing is there.
    // Throws FileError for a file that is no archive, damaged XML or an oversized entry.
    static QString ReadAsTable(const QString& path);
    // One text per "si": its "t" texts outside phonetic runs, joined. Empty without the part.
    static QStringList ReadSharedStrings(zip* archive);
    // 0-based column of a reference such as B7; -1 without letters; kLastColumn + 1 past the last.
    static int GetColIndex(const QString& reference);
    // 2 per character above 127, 1 for others; 1 for an empty text.
    static int GetDisplayWidth(const QString& text);
    // The rows laid out in columns as the table shows them.
    static QString FormatTable(const QList<QStringList>& rows);
};

/*
 * Turns an .xlsx workbook, which is a zip archive of XML parts, into aligned plain text.
 * ReadAsTable opens the archive, loads the shared strings, parses one worksheet into rows and lays
 * them out. The strings have to come first, because cells refer to them by index. Inside the
 * archive, failures travel as EntryError, and ReadAsTable turns them into a FileError carrying the
 * workbook's path.
 */
#include "Shell/ExcelReader.h"

#include "Text/FileUtil.h"

#include <QFile>
#include <QXmlStreamReader>

#include <zip.h>

#include <algorithm>
#include <memory>

namespace {

// Errors inside the archive name the entry; FileError takes the workbook's path.
struct EntryError {
    QString reason;
};

QByteArray ReadEntry(zip_t* za, zip_uint64_t index, const QString& name) {
    zip_file_t* f = zip_fopen_index(za, index, 0);
    if (!f) throw EntryError{name + QStringLiteral(": ") + QString::fromUtf8(zip_error_strerror(zip_get_error(za)))};
    // Closes the entry on every way out, including the throws below.
    std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> guard(f, zip_fclose);
    QByteArray data;
    char buf[65536];
    for (;;) {
        const zip_int64_t n = zip_fread(f, buf, sizeof buf);
        if (n < 0) throw EntryError{name + QStringLiteral(": ") + QString::fromUtf8(zip_error_strerror(zip_file_get_error(f)))};
        if (n == 0) break;
        // Counted as inflated, whatever the archive claims the size to be.
        if (data.size() + n > ExcelReader::kMaxEntryBytes)
            throw EntryError{name + QStringLiteral(": 解压后超过 64 MiB")};
        // The check above runs before the append, so the buffer never passes the limit; exactly 64
        // MiB is still accepted.
        data.append(buf, qsizetype(n));
    }
    return data;
}

// The reader's atEnd() is also true after an error, so a loop over it ends the same way for
// damaged and complete XML. Calling this after the loop tells the two apart.
void ThrowIfDamaged(const QXmlStreamReader& xml, const QString& name) {
    if (xml.hasError()) throw EntryError{name + QStringLiteral(": ") + xml.errorString()};
}

// Moves to the root element and returns its namespace.
QString RootNamespace(QXmlStreamReader& xml, const QString& name) {
    while (!xml.atEnd() && !xml.isStartElement()) xml.readNext();
    ThrowIfDamaged(xml, name);
    return xml.namespaceUri().toString();
}

// Compares the resolved namespace, so the prefix a file chooses does not matter.
bool Is(const QXmlStreamReader& xml, const QString& ns, const char* local) {
    return xml.namespaceUri() == ns && xml.name() == QLatin1String(local);
}

// The column serves only to order the cells of a row; it is -1 when the reference has no letters.
struct Cell {
    int column;
    QString value;
};

QList<QStringList> ReadRows(const QByteArray& bytes, const QString& name, const QStringList& shared) {
    QXmlStreamReader xml(bytes);
    // The namespace is taken from the document itself, so no fixed URI has to match.
    const QString ns = RootNamespace(xml, name);
    QList<QStringList> rows;
    // Depth below the current row: 1 = a cell, 2 = a cell's child.
    int depth = -1;
    std::vector<Cell> cells;
    QString type;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (depth < 0) {
                if (Is(xml, ns, "row")) {
                    depth = 0;
                    cells.clear();
                }
                continue;
            }
            // Counts unknown elements too, so that their end tags balance. In row, c, v the depths
            // are 0, 1 and 2.
            ++depth;
            if (depth == 1 && Is(xml, ns, "c")) {
                // Set anew for each cell, so the type of the previous one cannot leak into this
                // one.
                type = xml.attributes().value(QLatin1String("t")).toString();
                cells.push_back({ExcelReader::GetColIndex(xml.attributes().value(QLatin1String("r")).toString()), {}});
            } else if (depth == 2 && Is(xml, ns, "v") && !cells.empty()) {
                QString v = xml.readElementText(QXmlStreamReader::IncludeChildElements);
                --depth;  // the end element has been read
                if (type == QLatin1String("s")) {
                    bool ok = false;
                    const qlonglong k = v.trimmed().toLongLong(&ok);
                    // An index that is malformed or outside the list leaves the raw text of the
                    // cell in place.
                    if (ok && k >= 0 && k < shared.size()) v = shared[qsizetype(k)];
                }
                cells.back().value = v;
            }
        } else if (token == QXmlStreamReader::EndElement && depth >= 0) {
            if (depth == 0) {
                // Cells may come in any order in the XML. The stable sort keeps file order among
                // those with equal columns.
                std::stable_sort(cells.begin(), cells.end(),
                                 [](const Cell& a, const Cell& b) { return a.column < b.column; });
                QStringList row;
                bool kept = false;
                for (const Cell& c : cells) {
                    row << c.value;
                    kept = kept || !c.value.trimmed().isEmpty();
                }
                // A row whose cells are all blank is dropped; in a kept row the blank cells stay,
                // untrimmed.
                if (kept) rows << row;
            }
            // Leaving the row itself takes the depth from 0 to -1, which makes the loop look for
            // the next row.
            --depth;
        }
    }
    ThrowIfDamaged(xml, name);
    return rows;
}

}  // namespace

bool ExcelReader::IsExcelFile(const QString& path) { return path.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive); }

int ExcelReader::GetColIndex(const QString& reference) {
    int value = 0;
    for (const QChar c : reference) {
        const char16_t u = c.toUpper().unicode();
        if (u < u'A' || u > u'Z') continue;
        // Letters are base-26 digits from 1 to 26: for AB7, A gives 1, B gives 1 * 26 + 2 = 28,
        // the 7 is skipped and the result is 27.
        value = value * 26 + (u - u'A' + 1);
        // Stopping here also keeps a long run of letters from overflowing the int. XFD reaches
        // 16384 and passes; XFE reaches 16385 and returns 16384.
        if (value > kLastColumn + 1) return kLastColumn + 1;
    }
    return value - 1;
}

int ExcelReader::GetDisplayWidth(const QString& text) {
    if (text.isEmpty()) return 1;
    int w = 0;
    for (const QChar c : text) w += c.unicode() > 127 ? 2 : 1;
    return w;
}

QStringList ExcelReader::ReadSharedStrings(zip* za) {
    const QString name = QStringLiteral("xl/sharedStrings.xml");
    const zip_int64_t index = zip_name_locate(za, "xl/sharedStrings.xml", 0);
    if (index < 0) return {};
    QXmlStreamReader xml(ReadEntry(za, zip_uint64_t(index), name));
    const QString ns = RootNamespace(xml, name);
    QStringList strings;
    QString current;
    bool inItem = false;
    int phonetic = 0;  // depth inside rPh
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (Is(xml, ns, "si")) {
                inItem = true;
                current.clear();
            } else if (Is(xml, ns, "rPh")) {
                // Phonetic runs hold their own "t" elements, which must not be mixed into the
                // visible text.
                ++phonetic;
            } else if (inItem && phonetic == 0 && Is(xml, ns, "t")) {
                // Appended, since rich text splits one string over several runs: "AB" and "CD"
                // become "ABCD".
                current += xml.readElementText(QXmlStreamReader::IncludeChildElements);
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (Is(xml, ns, "rPh")) {
                --phonetic;
            } else if (Is(xml, ns, "si")) {
                // Empty strings are added as well; skipping one would shift every later index.
                strings << current;
                inItem = false;
            }
        }
    }
    ThrowIfDamaged(xml, name);
    return strings;
}

QString ExcelReader::FormatTable(const QList<QStringList>& rows) {
    qsizetype columns = 0;
    for (const QStringList& r : rows) columns = std::max(columns, r.size());
    if (columns == 0) return {};
    // Starting at 1 matches the display width of an empty text.
    std::vector<int> widths(size_t(columns), 1);
    for (const QStringList& r : rows) {
        for (qsizetype c = 0; c < columns; ++c) {
            const QString v = c < r.size() ? r[c] : QString();
            widths[size_t(c)] = std::max(widths[size_t(c)], GetDisplayWidth(v));
        }
    }
    QString out;
    for (const QStringList& r : rows) {
        for (qsizetype c = 0; c < columns; ++c) {
            const QString v = c < r.size() ? r[c] : QString();
            if (c > 0) out += QStringLiteral("  ");
            out += v;
            // An empty text measures 1 but prints nothing, so it is padded by the full width. With
            // rows {a, bcd} and {empty, e} the widths are 1 and 3, and the second line starts with
            // one space for the empty cell.
            out += QString(widths[size_t(c)] - (v.isEmpty() ? 0 : GetDisplayWidth(v)), u' ');
        }
        out += QStringLiteral("\r\n");
    }
    return out;
}

QString ExcelReader::ReadAsTable(const QString& path) {
    int code = 0;
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!za) {
        zip_error_t err;
        zip_error_init_with_code(&err, code);
        // Copied into a QString before zip_error_fini releases what the message may point to.
        const QString reason = QString::fromUtf8(zip_error_strerror(&err));
        zip_error_fini(&err);
        throw FileError(path, reason);
    }
    // Discarding closes the archive without writing anything back.
    std::unique_ptr<zip_t, void (*)(zip_t*)> guard(za, zip_discard);
    try {
        const QStringList shared = ReadSharedStrings(za);
        const zip_int64_t count = zip_get_num_entries(za, 0);
        for (zip_int64_t i = 0; i < count; ++i) {
            const char* raw = zip_get_name(za, zip_uint64_t(i), 0);
            if (!raw) continue;
            const QString name = QString::fromUtf8(raw);
            if (!name.startsWith(QLatin1String("xl/worksheets/sheet"), Qt::CaseInsensitive) ||
                !name.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive))
                continue;
            // The first matching entry in archive order ends the loop; the guard still closes the
            // archive.
            return FormatTable(ReadRows(ReadEntry(za, zip_uint64_t(i), name), name, shared));
        }
        return {};
    } catch (const EntryError& e) {
        throw FileError(path, e.reason);
    }
}

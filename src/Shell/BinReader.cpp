/*
 * Makes the text of the hex view: ReadAsHexDump reads a file up to the size limit, and HexDump
 * formats those bytes. The real file length is passed along because the shortened data no longer
 * shows that something was cut.
 */
#include "Shell/BinReader.h"

#include "Text/FileUtil.h"

#include <QFile>

bool BinReader::IsBinFile(const QString& path) {
    return path.endsWith(QLatin1String(".bin"), Qt::CaseInsensitive);
}

QString BinReader::ReadAsHexDump(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) throw FileError(path, f.errorString());
    const qint64 length = f.size();
    QByteArray data;
    if (length > kMaxBytes) {
        data.resize(kMaxBytes);
        qint64 got = 0;
        // One read may return fewer bytes than asked for, so it repeats until the limit, the end
        // or an error.
        while (got < kMaxBytes) {
            const qint64 n = f.read(data.data() + got, kMaxBytes - got);
            if (n <= 0) break;
            got += n;
        }
        data.resize(got);
    } else {
        data = f.readAll();
    }
    if (f.error() != QFileDevice::NoError) throw FileError(path, f.errorString());
    return HexDump(data, length);
}

QString BinReader::HexDump(const QByteArray& data, qint64 fileLength) {
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    // A full line takes 8 + 2 + 48 + 1 + 16 + 2 = 77 bytes for 16 of data, just under 5 for each.
    out.reserve(qMin<qsizetype>(data.size(), kMaxLines * 16) * 5 + 128);
    if (fileLength > kMaxBytes) {
        out += QStringLiteral("// ⚠️ File too large (%1KB), showing first %2KB\r\n")
                   .arg(fileLength / 1024)
                   .arg(kMaxBytes / 1024)
                   .toUtf8();
    }
    out += "\r\n";
    int linesLeft = kMaxLines;
    for (qsizetype offset = 0; offset < data.size(); offset += 16) {
        // Reached only when data is left after 8192 lines, so exactly 131072 bytes end without the
        // note.
        if (linesLeft-- == 0) {
            out += QStringLiteral("// ... Showing %1 lines, remaining content omitted\r\n").arg(kMaxLines).toUtf8();
            break;
        }
        out += QByteArray::number(qulonglong(offset), 16).toUpper().rightJustified(8, '0');
        out += ": ";
        const qsizetype count = qMin<qsizetype>(16, data.size() - offset);
        for (qsizetype k = 0; k < 16; ++k) {
            if (k < count) {
                const auto b = static_cast<unsigned char>(data[offset + k]);
                out += hex[b >> 4];
                out += hex[b & 15];
                out += ' ';
            } else {
                // Blank cells keep the text column of a short last line under the others.
                out += "   ";
            }
        }
        out += ' ';
        for (qsizetype k = 0; k < count; ++k) {
            const auto b = static_cast<unsigned char>(data[offset + k]);
            // Bytes from 0x80 up also become dots, which keeps `out` valid UTF-8 for the
            // conversion at the end.
            out += b >= 0x20 && b <= 0x7E ? char(b) : '.';
        }
        out += "\r\n";
    }
    return QString::fromUtf8(out);
}

#pragma once

#include <QString>

// The read-only hex view of a .bin file: at most the first 1 MiB, at most 8192 lines of 16 bytes.
class BinReader {
public:
    static constexpr qint64 kMaxBytes = 1048576;
    static constexpr int kMaxLines = 8192;

    // The extension is ".bin", ignoring case.
    static bool IsBinFile(const QString& path);
    // Offset, 16 byte cells and the printable characters per line, CR LF after each line.
    // Throws FileError when the file cannot be read.
    static QString ReadAsHexDump(const QString& path);
    // The dump of bytes read from a file of the given length.
    static QString HexDump(const QByteArray& data, qint64 fileLength);
};

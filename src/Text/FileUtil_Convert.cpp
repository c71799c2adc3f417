/*
 * Turns files into UTF-8 without a mark. One read supplies the bytes both for detection and for a
 * strict decode, and the file is written over only once that decode has succeeded. The batch form
 * runs this on each path in turn, so one file's FileError becomes an entry in the failure list and
 * the rest still go ahead.
 */
#include "Text/FileUtil.h"

#include <QFileInfo>

// Rewriting files as UTF-8 without a mark, one or many.

QString FileUtil::ConvertToUtf8NoBom(const QString& path) {
    // Its destructor drops the cached encoding on every way out, the early return and the throws
    // included.
    struct Drop {
        const QString& p;
        ~Drop() { FileUtil::InvalidateEncodingCache(p); }
    } drop{path};
    const QByteArray bytes = ReadAllBytes(path);
    const TextEncoding enc = DetectEncoding(bytes);
    QString from;
    switch (enc) {
    case TextEncoding::Utf8:
    case TextEncoding::Ascii: return QStringLiteral("已经是 UTF-8，无需转码");
    case TextEncoding::Utf8Bom: from = QStringLiteral("UTF-8 BOM"); break;
    case TextEncoding::Utf16Le: from = QStringLiteral("UTF-16 LE"); break;
    case TextEncoding::Utf16Be: from = QStringLiteral("UTF-16 BE"); break;
    case TextEncoding::Gbk: from = QStringLiteral("GBK"); break;
    }
    // Replacing undecodable bytes would destroy the original for good: leave such a file alone.
    const std::optional<QString> text = DecodeExact(bytes, enc);
    if (!text) throw FileError(path, QStringLiteral("含有无法按 %1 解码的字节，文件未改动").arg(from));
    WriteText(path, *text);
    return QStringLiteral("已转为 UTF-8 无 BOM（原为 %1）").arg(from);
}

FileUtil::BatchResult FileUtil::ConvertBatch(const QStringList& paths) {
    BatchResult r;
    for (const QString& p : paths) {
        if (p.isEmpty() || !QFileInfo(p).isFile()) {
            r.Failed.append(p.isNull() ? QString(QLatin1String("")) : p);
            continue;
        }
        try {
            ConvertToUtf8NoBom(p);
            // A file that already was UTF-8 returns normally, so it is counted here too.
            ++r.Converted;
        } catch (const FileError&) {
            r.Failed.append(p);
        }
    }
    return r;
}

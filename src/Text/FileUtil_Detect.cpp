/*
 * Settles an encoding by elimination: a mark decides at once, then the UTF-8 check, and bytes that
 * fail it are taken as GBK. The path version tries to decide from the first block and reads the
 * whole file only when that leaves the answer open.
 */
#include "Text/FileUtil.h"

#include "Text/FileBytes.h"

#include <QFile>

// Which encoding bytes are in: a mark, then UTF-8 validity, else GBK.

using FileBytes::FirstHighByte;
using FileBytes::HasMark;

namespace {

constexpr qsizetype kPrefixSize = 4096;

}  // namespace

TextEncoding FileUtil::DetectEncoding(const QByteArray& bytes) {
    TextEncoding enc;
    if (HasMark(bytes, &enc)) return enc;
    switch (ClassifyUtf8(bytes)) {
    case Utf8Form::Ascii: return TextEncoding::Ascii;
    case Utf8Form::Invalid: return TextEncoding::Gbk;
    // Exact and Loose both count as UTF-8.
    default: return TextEncoding::Utf8;
    }
}

TextEncoding FileUtil::DetectEncodingSmart(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) throw FileError(path, f.errorString());
    QByteArray prefix(kPrefixSize, Qt::Uninitialized);
    qsizetype got = 0;
    while (got < kPrefixSize) {
        const qint64 r = f.read(prefix.data() + got, kPrefixSize - got);
        if (r < 0) throw FileError(path, f.errorString());
        if (r == 0) break;
        got += r;
    }
    // The file ended inside the buffer, so these bytes are all of it.
    if (got < kPrefixSize) {
        prefix.truncate(got);
        return DetectEncoding(prefix);
    }
    TextEncoding enc;
    if (HasMark(prefix, &enc)) return enc;
    const auto* p = reinterpret_cast<const unsigned char*>(prefix.constData());
    // Only 1 is final. A character cut at byte 4096 gives 2, and a valid or ASCII prefix may still
    // have GBK bytes after it.
    if (FirstHighByte(p, kPrefixSize) < kPrefixSize && ValidateUtf8Prefix(prefix, kPrefixSize) == 1)
        return TextEncoding::Gbk;
    f.close();
    return DetectEncoding(ReadAllBytes(path));
}

#include "Text/FileUtil.h"

#include "Platform/AtomicWrite.h"
#include "Platform/LargeBlocks.h"
#include "Text/FileBytes.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

// Reading a file's bytes and writing a text whole. The other concerns of FileUtil are in
// FileUtil_*.cpp: UTF-8 checks, encoding detection, decoding, the encoding cache, line ends and
// the conversion to UTF-8.

using FileBytes::AllBelow80;

FileError::FileError(const QString& path, const QString& reason)
    : std::runtime_error((path + QStringLiteral(": ") + reason).toStdString()), m_path(path), m_reason(reason) {}

QString FileError::Message() const { return m_path + QStringLiteral(": ") + m_reason; }

QByteArray FileUtil::ReadRegularFile(const QString& path, bool* ascii) {
    const QFileInfo info(path);
    if (!info.isFile()) {
        throw FileError(path, info.exists() ? QStringLiteral("不是普通文件") : QStringLiteral("文件不存在"));
    }
    return ReadAllBytes(path, ascii);
}

QString FileUtil::ReadTextFile(const QString& path) { return DecodeText(ReadRegularFile(path)); }

std::optional<QString> FileUtil::ReadAsciiText(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) throw FileError(path, f.errorString());
    const qint64 expected = f.size();
    if (expected <= 0 || f.isSequential()) {
        bool ascii = false;
        const QByteArray all = ReadAllBytes(path, &ascii);
        if (!ascii) return std::nullopt;
        return QString::fromLatin1(all);
    }
    const qint64 kPiece = std::min(qint64(1) << 20, expected + 1);
    QByteArray piece(qsizetype(kPiece), Qt::Uninitialized);
    QString text(qsizetype(expected), Qt::Uninitialized);
    qsizetype got = 0;
    for (;;) {
        const qint64 r = f.read(piece.data(), kPiece);
        if (r < 0) throw FileError(path, f.errorString());
        if (r == 0) break;
        const auto* in = reinterpret_cast<const unsigned char*>(piece.constData());
        if (!AllBelow80(in, r)) return std::nullopt;
        if (got + r > text.size()) text.resize(std::max(got + r, text.size() + text.size() / 4));  // it grew
        char16_t* out = reinterpret_cast<char16_t*>(text.data()) + got;
        for (qint64 i = 0; i < r; ++i) out[i] = in[i];
        got += r;
    }
    text.truncate(got);
    return text;
}

QByteArray FileUtil::ReadAllBytes(const QString& path, bool* ascii) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) throw FileError(path, f.errorString());
    if (ascii) *ascii = true;
    const qint64 expected = f.size();
    if (expected <= 0 || f.isSequential()) {
        QByteArray all = f.readAll();
        if (f.error() != QFileDevice::NoError) throw FileError(path, f.errorString());
        if (ascii) *ascii = AllBelow80(reinterpret_cast<const unsigned char*>(all.constData()), all.size());
        return all;
    }
    // Read in pieces into one block of the file's size; each piece is tested for bytes above
    // ASCII while it is still in the cache, so an ASCII file needs no further pass.
    constexpr qint64 kPiece = qint64(1) << 20;
    QByteArray all(qsizetype(expected), Qt::Uninitialized);
    LargeBlocks::PreferLargePages(all.data(), size_t(all.size()));
    qint64 got = 0;
    quint64 high = 0;
    for (;;) {
        if (got == all.size()) {
            // The file grew while being read: the rest comes in steps.
            char probe;
            const qint64 r = f.read(&probe, 1);
            if (r < 0) throw FileError(path, f.errorString());
            if (r == 0) break;
            all.resize(all.size() + std::max<qsizetype>(qsizetype(kPiece), all.size() / 4));
            all[got++] = probe;
            high |= static_cast<unsigned char>(probe);
            continue;
        }
        const qint64 r = f.read(all.data() + got, std::min<qint64>(kPiece, all.size() - got));
        if (r < 0) throw FileError(path, f.errorString());
        if (r == 0) break;
        if (ascii && !AllBelow80(reinterpret_cast<const unsigned char*>(all.constData() + got), r)) high |= 0x80;
        got += r;
    }
    all.truncate(qsizetype(got));
    if (ascii) *ascii = (high & 0x80) == 0;
    return all;
}

QByteArray FileUtil::Utf8NoBom(const QString& text) { return text.toUtf8(); }

void FileUtil::WriteText(const QString& path, const QString& text, bool withBom) {
    const QByteArray bytes = Utf8NoBom(text);
    if (withBom)
        WriteUtf8(path, {QByteArrayView("\xEF\xBB\xBF"), bytes});
    else
        WriteUtf8(path, {bytes});
}

QString FileUtil::WriteFailureReason(int fileError, int errnoValue, const QString& layerText) {
    return AtomicWrite::Reason({fileError, errnoValue, layerText});
}

void FileUtil::WriteUtf8(const QString& path, std::initializer_list<QByteArrayView> pieces) {
    struct Drop {
        const QString& p;
        ~Drop() { FileUtil::InvalidateEncodingCache(p); }
    } drop{path};
    if (const auto failure = AtomicWrite::Write(path, pieces)) throw FileError(path, AtomicWrite::Reason(*failure));
    // The file now holds exactly the text.
    SetLossyDecode(path, false);
    SetKnownUtf8(path, true);
}

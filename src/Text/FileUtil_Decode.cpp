#include "Text/FileUtil.h"

#include "Text/FileBytes.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QStringDecoder>

#include <atomic>

// Bytes to text in the encoding they were found in, and the files whose decode lost bytes.

using FileBytes::HasMark;

namespace {

// Decoders keep a mark at the start of what they are given: the caller already removed the one
// that chose the encoding, and any further one is text.
constexpr auto kKeepMark = QStringConverter::Flag::ConvertInitialBom | QStringConverter::Flag::Stateless;

QString DecodeWith(QStringConverter::Encoding e, QByteArrayView bytes, bool* error = nullptr) {
    QStringDecoder d(e, kKeepMark);
    QString s = d.decode(bytes);
    if (error) *error = d.hasError();
    return s;
}

std::atomic<bool> g_gbkWarned{false};

QString DecodeGbk(QByteArrayView bytes, bool* error = nullptr) {
    QStringDecoder d("GBK", QStringConverter::Flag::Stateless);
    if (!d.isValid()) {
        if (!g_gbkWarned.exchange(true)) {
            qWarning("GBK codec missing in this Qt build: GBK files cannot be decoded");
        }
        if (error) *error = true;
        return DecodeWith(QStringConverter::Utf8, bytes);
    }
    QString s = d.decode(bytes);
    if (error) *error = d.hasError();
    return s;
}

// Code page 936 gives 0xFF (and a lead byte without a proper second byte) a stand-in character;
// such bytes are not GBK text and would be lost on the way to UTF-8.
bool IsGbkStructure(QByteArrayView bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned char b = p[i];
        if (b <= 0x80) continue;  // 0x80 is the euro sign in code page 936
        if (b == 0xFF) return false;
        if (i + 1 >= n) return false;
        const unsigned char t = p[i + 1];
        if (t < 0x40 || t == 0x7F || t == 0xFF) return false;
        ++i;
    }
    return true;
}

bool HasLoneSurrogate(const QString& s) {
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = s[i];
        if (c.isHighSurrogate()) {
            if (i + 1 < n && s[i + 1].isLowSurrogate()) {
                ++i;
                continue;
            }
            return true;
        }
        if (c.isLowSurrogate()) return true;
    }
    return false;
}

struct PathSet {
    QMutex lock;
    QSet<QString> paths;

    void Set(const QString& path, bool in) {
        if (path.isEmpty()) return;
        const QString key = FileUtil::CacheKey(path);
        QMutexLocker hold(&lock);
        if (in)
            paths.insert(key);
        else
            paths.remove(key);
    }
    bool Has(const QString& path) {
        if (path.isEmpty()) return false;
        const QString key = FileUtil::CacheKey(path);
        QMutexLocker hold(&lock);
        return paths.contains(key);
    }
};

PathSet& Lossy() {
    static PathSet set;
    return set;
}

PathSet& KnownUtf8() {
    static PathSet set;
    return set;
}

}  // namespace

bool FileUtil::HasGbkCodec() { return QStringDecoder("GBK").isValid(); }

QString FileUtil::DecodeText(const QByteArray& bytes) {
    const QByteArrayView v(bytes);
    switch (DetectEncoding(bytes)) {
    case TextEncoding::Utf8Bom: return DecodeWith(QStringConverter::Utf8, v.sliced(3));
    case TextEncoding::Utf16Le: return DecodeWith(QStringConverter::Utf16LE, v.sliced(2));
    case TextEncoding::Utf16Be: return DecodeWith(QStringConverter::Utf16BE, v.sliced(2));
    case TextEncoding::Gbk: return DecodeGbk(v);
    case TextEncoding::Utf8:
    case TextEncoding::Ascii: break;
    }
    return DecodeWith(QStringConverter::Utf8, v);
}

QString FileUtil::DecodeText(const QByteArray& bytes, bool* lossy) {
    if (!lossy) return DecodeText(bytes);
    if (std::optional<QString> exact = DecodeExact(bytes, DetectEncoding(bytes))) {
        *lossy = false;
        return *std::move(exact);
    }
    *lossy = true;
    return DecodeText(bytes);
}

QByteArray FileUtil::DecodeToUtf8(const QByteArray& bytes, bool* lossy, bool ascii) {
    if (lossy) *lossy = false;
    // One pass over the bytes decides the encoding and whether they are already the editor's.
    if (ascii) return bytes;
    TextEncoding mark;
    if (!HasMark(bytes, &mark)) {
        const Utf8Form form = ClassifyUtf8(bytes);
        if (form == Utf8Form::Ascii || form == Utf8Form::Exact) return bytes;
    } else if (mark == TextEncoding::Utf8Bom) {
        const QByteArrayView rest = QByteArrayView(bytes).sliced(3);
        const Utf8Form form = ClassifyUtf8(rest);
        if (form == Utf8Form::Ascii || form == Utf8Form::Exact) return bytes.sliced(3);
    }
    return DecodeText(bytes, lossy).toUtf8();
}

void FileUtil::SetLossyDecode(const QString& path, bool lossy) { Lossy().Set(path, lossy); }

bool FileUtil::IsLossyDecode(const QString& path) { return Lossy().Has(path); }

void FileUtil::SetKnownUtf8(const QString& path, bool known) { KnownUtf8().Set(path, known); }

bool FileUtil::IsKnownUtf8(const QString& path) { return KnownUtf8().Has(path); }

std::optional<QString> FileUtil::DecodeExact(const QByteArray& bytes, TextEncoding encoding) {
    const QByteArrayView v(bytes);
    bool error = false;
    QString s;
    switch (encoding) {
    case TextEncoding::Utf8Bom:
        if (v.size() < 3) return std::nullopt;
        s = DecodeWith(QStringConverter::Utf8, v.sliced(3), &error);
        break;
    case TextEncoding::Utf16Le:
    case TextEncoding::Utf16Be:
        // An odd byte count leaves half a code unit.
        if (v.size() < 2 || v.size() % 2 != 0) return std::nullopt;
        s = DecodeWith(encoding == TextEncoding::Utf16Le ? QStringConverter::Utf16LE : QStringConverter::Utf16BE,
                       v.sliced(2), &error);
        // UTF-8 cannot hold a lone surrogate: writing it would replace it.
        if (!error && HasLoneSurrogate(s)) error = true;
        break;
    case TextEncoding::Gbk:
        if (!IsGbkStructure(v)) return std::nullopt;
        s = DecodeGbk(v, &error);
        // GBK has no U+FFFD of its own: one in the result stands for bytes the codec dropped.
        if (!error && s.contains(QChar(0xFFFD))) error = true;
        break;
    case TextEncoding::Utf8:
    case TextEncoding::Ascii:
        s = DecodeWith(QStringConverter::Utf8, v, &error);
        break;
    }
    if (error) return std::nullopt;
    return s;
}

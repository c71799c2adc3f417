#include "Text/FileUtil.h"

#include "Platform/AtomicWrite.h"
#include "Platform/LargeBlocks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QStringDecoder>
#include <QtGlobal>

#include <algorithm>
#include <atomic>

namespace {

constexpr qsizetype kPrefixSize = 4096;

// Bytes a UTF-8 sequence takes by its lead byte; 0 for a byte that cannot lead.
inline int SequenceLength(unsigned char b) {
    if (b < 0x80) return 1;
    if (b >= 0xC2 && b <= 0xDF) return 2;
    if (b >= 0xE0 && b <= 0xEF) return 3;
    if (b >= 0xF0 && b <= 0xF7) return 4;
    return 0;
}

inline bool IsContinuation(unsigned char b) { return b >= 0x80 && b <= 0xBF; }

// Index of the first byte >= 0x80, or n when there is none.
qsizetype FirstHighByte(const unsigned char* p, qsizetype n) {
    qsizetype i = 0;
    // 32 bytes a step, one test for all of them: the compiler keeps the loop in vector registers.
    for (; i + 32 <= n; i += 32) {
        quint64 w[4];
        std::memcpy(w, p + i, 32);
        if ((w[0] | w[1] | w[2] | w[3]) & 0x8080808080808080ULL) break;
    }
    for (; i + 8 <= n; i += 8) {
        quint64 w;
        std::memcpy(&w, p + i, 8);
        if (w & 0x8080808080808080ULL) break;
    }
    for (; i < n; ++i)
        if (p[i] >= 0x80) return i;
    return n;
}

// Whether every byte is below 0x80.
bool AllBelow80(const unsigned char* p, qsizetype n) {
    quint64 any = 0;
    qsizetype i = 0;
    for (; i + 32 <= n; i += 32) {
        quint64 w[4];
        std::memcpy(w, p + i, 32);
        any |= w[0] | w[1] | w[2] | w[3];
    }
    for (; i < n; ++i) any |= p[i];
    return (any & 0x8080808080808080ULL) == 0;
}

bool HasMark(const QByteArray& b, TextEncoding* enc) {
    const auto* p = reinterpret_cast<const unsigned char*>(b.constData());
    if (b.size() > 2 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) {
        *enc = TextEncoding::Utf8Bom;
        return true;
    }
    if (b.size() > 1 && p[0] == 0xFF && p[1] == 0xFE) {
        *enc = TextEncoding::Utf16Le;
        return true;
    }
    if (b.size() > 1 && p[0] == 0xFE && p[1] == 0xFF) {
        *enc = TextEncoding::Utf16Be;
        return true;
    }
    return false;
}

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

struct EncodingCache {
    QMutex lock;
    QHash<QString, TextEncoding> map;
};

EncodingCache& Cache() {
    static EncodingCache cache;
    return cache;
}

struct LossySet {
    QMutex lock;
    QSet<QString> paths;
};

LossySet& Lossy() {
    static LossySet set;
    return set;
}

}  // namespace

FileError::FileError(const QString& path, const QString& reason)
    : std::runtime_error((path + QStringLiteral(": ") + reason).toStdString()), m_path(path), m_reason(reason) {}

QString FileError::Message() const { return m_path + QStringLiteral(": ") + m_reason; }

bool FileUtil::HasGbkCodec() { return QStringDecoder("GBK").isValid(); }

FileUtil::Utf8Form FileUtil::ClassifyUtf8(QByteArrayView bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = FirstHighByte(p, n);
    if (i >= n) return Utf8Form::Ascii;
    bool exact = true;
    while (i < n) {
        const unsigned char b = p[i];
        const int len = SequenceLength(b);
        if (len == 0 || i + len > n) return Utf8Form::Invalid;
        for (int k = 1; k < len; ++k)
            if (!IsContinuation(p[i + k])) return Utf8Form::Invalid;
        const unsigned char c = p[i + 1];
        // Overlong three- and four-byte forms, surrogates, code points above U+10FFFF.
        if ((b == 0xE0 && c < 0xA0) || (b == 0xED && c > 0x9F) || (b == 0xF0 && c < 0x90) || b > 0xF4 ||
            (b == 0xF4 && c > 0x8F))
            exact = false;
        i += len;
        i += FirstHighByte(p + i, n - i);
    }
    return exact ? Utf8Form::Exact : Utf8Form::Loose;
}

qsizetype FileUtil::Utf16Length(QByteArrayView utf8) {
    qsizetype units = 0;
    for (const char c : utf8) {
        const auto b = static_cast<unsigned char>(c);
        if ((b & 0xC0) != 0x80) ++units;
        if (b >= 0xF0) ++units;  // a surrogate pair
    }
    return units;
}

bool FileUtil::IsValidUtf8(const QByteArray& bytes) { return ClassifyUtf8(bytes) != Utf8Form::Invalid; }

bool FileUtil::IsExactUtf8(QByteArrayView bytes) {
    const Utf8Form form = ClassifyUtf8(bytes);
    return form == Utf8Form::Ascii || form == Utf8Form::Exact;
}

int FileUtil::ValidateUtf8Prefix(const QByteArray& bytes, qsizetype length) {
    if (length <= 0) return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = qMin(length, bytes.size());
    qsizetype i = 0;
    while (i < n) {
        const unsigned char b = p[i];
        if (b < 0x80) {
            ++i;
            continue;
        }
        const int len = SequenceLength(b);
        if (len == 0) return 1;
        const qsizetype avail = qMin<qsizetype>(len, n - i);
        for (qsizetype k = 1; k < avail; ++k)
            if (!IsContinuation(p[i + k])) return 1;
        if (avail < len) return 2;
        i += len;
    }
    return 0;
}

TextEncoding FileUtil::DetectEncoding(const QByteArray& bytes) {
    TextEncoding enc;
    if (HasMark(bytes, &enc)) return enc;
    switch (ClassifyUtf8(bytes)) {
    case Utf8Form::Ascii: return TextEncoding::Ascii;
    case Utf8Form::Invalid: return TextEncoding::Gbk;
    default: return TextEncoding::Utf8;
    }
}

namespace {

// Whether the ASCII `word` occurs in the ASCII characters, ignoring case.
template <typename C>
bool HoldsAsciiWord(const C* p, qsizetype n, const QByteArray& w) {
    if constexpr (sizeof(C) == 1) {
        const auto lower = [](unsigned c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : char(c); };
        const auto at = [&](qsizetype i) {
            for (qsizetype k = 1; k < w.size(); ++k)
                if (lower(p[i + k]) != w[k]) return false;
            return true;
        };
        const char first = w[0];
        const char other = first >= 'a' && first <= 'z' ? char(first - 32) : first;
        for (const char c : {first, other}) {
            for (qsizetype i = 0; i + w.size() <= n;) {
                const void* hit = std::memchr(p + i, c, size_t(n - w.size() + 1 - i));
                if (!hit) break;
                i = static_cast<const C*>(hit) - p;
                if (at(i)) return true;
                ++i;
            }
            if (other == first) break;
        }
    } else {
        // Skips ahead by up to the word's length at a time (Horspool): most characters are never
        // looked at.
        const auto fold = [](unsigned c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
        const qsizetype m = w.size();
        qsizetype skip[128];
        std::fill(std::begin(skip), std::end(skip), m);
        for (qsizetype k = 0; k + 1 < m; ++k) {
            const unsigned c = static_cast<unsigned char>(w[k]);
            skip[c] = m - 1 - k;
            if (c >= 'a' && c <= 'z') skip[c - 32] = m - 1 - k;
        }
        for (qsizetype i = 0; i + m <= n;) {
            qsizetype k = m - 1;
            while (k >= 0 && fold(p[i + k]) == static_cast<unsigned char>(w[k])) --k;
            if (k < 0) return true;
            const unsigned last = p[i + m - 1];
            i += last < 128 ? skip[last] : m;
        }
    }
    return false;
}

// The word lower-cased, or empty when it is empty or not ASCII.
QByteArray AsciiLower(const QString& word) {
    for (QChar c : word)
        if (c.unicode() >= 0x80) return {};
    return word.toLatin1().toLower();
}

}  // namespace

bool FileUtil::AsciiWithout(const QByteArray& bytes, const QString& word) {
    const QByteArray w = AsciiLower(word);
    if (w.isEmpty()) return false;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    if (FirstHighByte(p, n) != n) return false;
    return !HoldsAsciiWord(p, n, w);
}

bool FileUtil::AsciiWithout(QStringView asciiText, const QString& word) {
    const QByteArray w = AsciiLower(word);
    if (w.isEmpty()) return false;
    return !HoldsAsciiWord(asciiText.utf16(), asciiText.size(), w);
}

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

void FileUtil::SetLossyDecode(const QString& path, bool lossy) {
    if (path.isEmpty()) return;
    const QString key = CacheKey(path);
    LossySet& l = Lossy();
    QMutexLocker lock(&l.lock);
    if (lossy)
        l.paths.insert(key);
    else
        l.paths.remove(key);
}

bool FileUtil::IsLossyDecode(const QString& path) {
    if (path.isEmpty()) return false;
    const QString key = CacheKey(path);
    LossySet& l = Lossy();
    QMutexLocker lock(&l.lock);
    return l.paths.contains(key);
}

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

QByteArray FileUtil::ReadRegularFile(const QString& path, bool* ascii) {
    const QFileInfo info(path);
    if (!info.isFile()) {
        throw FileError(path, info.exists() ? QStringLiteral("不是普通文件") : QStringLiteral("文件不存在"));
    }
    return ReadAllBytes(path, ascii);
}

QString FileUtil::ReadTextFile(const QString& path) { return DecodeText(ReadRegularFile(path)); }

bool FileUtil::IsAscii(QByteArrayView bytes) {
    return AllBelow80(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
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
    if (got < kPrefixSize) {
        prefix.truncate(got);
        return DetectEncoding(prefix);
    }
    TextEncoding enc;
    if (HasMark(prefix, &enc)) return enc;
    const auto* p = reinterpret_cast<const unsigned char*>(prefix.constData());
    if (FirstHighByte(p, kPrefixSize) < kPrefixSize && ValidateUtf8Prefix(prefix, kPrefixSize) == 1)
        return TextEncoding::Gbk;
    f.close();
    return DetectEncoding(ReadAllBytes(path));
}

QString FileUtil::CacheKey(const QString& path) {
    if (path.isEmpty() || path.contains(QChar(0))) return path;
    const QString full = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    return full.isEmpty() ? path : full;
}

TextEncoding FileUtil::DetectEncodingCached(const QString& path) {
    const QString key = CacheKey(path);
    EncodingCache& c = Cache();
    {
        QMutexLocker lock(&c.lock);
        const auto it = c.map.constFind(key);
        if (it != c.map.constEnd()) return it.value();
    }
    // Reading runs outside the lock; two threads missing the same key store the same value.
    const TextEncoding enc = DetectEncodingSmart(path);
    QMutexLocker lock(&c.lock);
    c.map.insert(key, enc);
    return enc;
}

void FileUtil::InvalidateEncodingCache(const QString& path) {
    if (path.isEmpty()) return;
    const QString key = CacheKey(path);
    EncodingCache& c = Cache();
    QMutexLocker lock(&c.lock);
    c.map.remove(key);
}

void FileUtil::ClearEncodingCache() {
    EncodingCache& c = Cache();
    QMutexLocker lock(&c.lock);
    c.map.clear();
}

QString FileUtil::LineEndOf(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\n') return QStringLiteral("\n");
        if (text[i] == u'\r') return i + 1 < text.size() && text[i + 1] == u'\n' ? QStringLiteral("\r\n") : QStringLiteral("\r");
    }
    return QStringLiteral("\n");
}

QString FileUtil::LineEndOfUtf8(QByteArrayView utf8) {
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        if (utf8[i] == '\n') return QStringLiteral("\n");
        if (utf8[i] == '\r') return i + 1 < utf8.size() && utf8[i + 1] == '\n' ? QStringLiteral("\r\n") : QStringLiteral("\r");
    }
    return QStringLiteral("\n");
}

QString FileUtil::WithLineEnds(const QString& text, const QString& eol) {
    if (!text.contains(u'\r') && (eol == QLatin1String("\n") || !text.contains(u'\n'))) return text;
    QString out;
    out.reserve(text.size() + text.size() / 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r') {
            if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
            out += eol;
        } else if (c == u'\n') {
            out += eol;
        } else {
            out += c;
        }
    }
    return out;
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
}

QString FileUtil::ConvertToUtf8NoBom(const QString& path) {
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
            ++r.Converted;
        } catch (const FileError&) {
            r.Failed.append(p);
        }
    }
    return r;
}

std::vector<int> FileUtil::BuildCharToByteMap(const QString& text) {
    const qsizetype n = text.size();
    std::vector<int> map(static_cast<size_t>(n) + 1);
    const char16_t* u = reinterpret_cast<const char16_t*>(text.utf16());
    int count = 0;
    for (qsizetype i = 0; i < n; ++i) {
        map[i] = count;
        bool pair = false;
        count += Utf8Width(u, n, i, &pair);
        if (pair) map[++i] = count;
    }
    map[n] = count;
    return map;
}

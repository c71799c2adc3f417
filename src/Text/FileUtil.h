#pragma once

#include "Text/TextEncoding.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <vector>

// A file could not be read, written or converted. Thrown by the FileUtil operations that touch
// the disk; callers catch it and report Message().
class FileError : public std::runtime_error {
public:
    FileError(const QString& path, const QString& reason);
    const QString& Path() const { return m_path; }
    const QString& Reason() const { return m_reason; }
    // "path: reason"
    QString Message() const;

private:
    QString m_path;
    QString m_reason;
};

// Where file bytes become editor text. All operations are static and thread-safe.
class FileUtil {
public:
    // Decodes by DetectEncoding. Bytes the codec cannot decode become U+FFFD.
    static QString DecodeText(const QByteArray& bytes);
    // The same text; *lossy tells whether some bytes could not be decoded (they became stand-ins).
    static QString DecodeText(const QByteArray& bytes, bool* lossy);
    // DecodeText's text as UTF-8 bytes, decoded once: bytes that already are that text come back
    // as they are (without their mark), others go through the codec. `ascii`: the caller knows
    // every byte to be below 0x80 (ReadAllBytes tells), and the bytes are not looked at.
    static QByteArray DecodeToUtf8(const QByteArray& bytes, bool* lossy = nullptr, bool ascii = false);

    // Files whose last decode for a document was lossy: writing the document over them would
    // replace the undecodable bytes. A write of the path (WriteText) ends the entry.
    static void SetLossyDecode(const QString& path, bool lossy);
    static bool IsLossyDecode(const QString& path);
    // Files last read for a document, or written, as exact UTF-8 (ASCII too): they hold no GBK,
    // so a save need not read them to tell. A decode of the path for a document ends the entry.
    static void SetKnownUtf8(const QString& path, bool known);
    static bool IsKnownUtf8(const QString& path);
    // Detection over the whole content: mark, then UTF-8 validity, then GBK.
    static TextEncoding DetectEncoding(const QByteArray& bytes);
    // Whether the bytes are plain ASCII text in which the ASCII `word` does not occur, ignoring case:
    // then no decoding of them holds it either.
    static bool AsciiWithout(const QByteArray& bytes, const QString& word);
    // The same for the text decoded from such bytes, which the caller knows to be ASCII only.
    static bool AsciiWithout(QStringView asciiText, const QString& word);
    // Reads only the first 4096 bytes when they decide; otherwise the whole file. Throws FileError.
    static TextEncoding DetectEncodingSmart(const QString& path);
    // 0: the first `length` bytes are valid UTF-8; 1: an invalid sequence starts within them;
    // 2: a multi-byte sequence is cut off by the end of the prefix.
    static int ValidateUtf8Prefix(const QByteArray& bytes, qsizetype length);
    static bool IsValidUtf8(const QByteArray& bytes);
    // Valid UTF-8 that the codec decodes without a stand-in: shortest forms only, no surrogates,
    // nothing above U+10FFFF.
    static bool IsExactUtf8(QByteArrayView bytes);
    // Every byte below 0x80.
    static bool IsAscii(QByteArrayView bytes);
    // The three answers above from one pass: ASCII only, exact UTF-8, valid by the rule but not
    // exact (an overlong form, a surrogate), or not UTF-8.
    enum class Utf8Form { Ascii, Exact, Loose, Invalid };
    static Utf8Form ClassifyUtf8(QByteArrayView bytes);
    // The UTF-16 units of UTF-8 bytes, counted byte by byte, so that a character may be split.
    static qsizetype Utf16Length(QByteArrayView utf8);

    // DetectEncodingSmart through the per-file cache. Throws FileError.
    static TextEncoding DetectEncodingCached(const QString& path);
    static void InvalidateEncodingCache(const QString& path);
    static void ClearEncodingCache();
    // The cache key of a path: its absolute, cleaned form (compared exactly).
    static QString CacheKey(const QString& path);

    // Rewrites one file as UTF-8 without a mark and returns the status text. A file whose bytes
    // cannot all be decoded is left untouched and throws, like any read or write error.
    static QString ConvertToUtf8NoBom(const QString& path);
    struct BatchResult {
        QStringList Failed;  // in input order
        int Converted = 0;
    };
    static BatchResult ConvertBatch(const QStringList& paths);

    // Entry i: UTF-8 byte offset of UTF-16 unit i; the last entry is the UTF-8 length Qt writes
    // (a lone surrogate becomes one byte).
    static std::vector<int> BuildCharToByteMap(const QString& text);
    // The UTF-8 bytes Qt writes for the character at unit i of u (n units): 1 to 4; a surrogate
    // pair (4 bytes) also sets *pair.
    static int Utf8Width(const char16_t* u, qsizetype n, qsizetype i, bool* pair) {
        const char16_t c = u[i];
        *pair = false;
        if (c < 0x80) return 1;
        if (c < 0x800) return 2;
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && u[i + 1] >= 0xDC00 && u[i + 1] <= 0xDFFF) {
            *pair = true;
            return 4;
        }
        return c >= 0xD800 && c <= 0xDFFF ? 1 : 3;  // a lone surrogate: Qt writes one '?'
    }

    // The line end a text was written with: that of its first line break (CR LF, LF or CR); LF
    // for a text without one.
    static QString LineEndOf(const QString& text);
    static QString LineEndOfUtf8(QByteArrayView utf8);
    // The text with every line break (CR LF, LF or a lone CR) written as `eol`.
    static QString WithLineEnds(const QString& text, const QString& eol);

    // The one encoding text files are written in: UTF-8 without a byte-order mark.
    static QByteArray Utf8NoBom(const QString& text);
    // Writes the text whole (temporary file renamed over the target) and drops the path's cache
    // entry; `withBom` puts the UTF-8 byte-order mark first. Throws FileError.
    static void WriteText(const QString& path, const QString& text, bool withBom = false);
    // WriteText of bytes given in pieces (UTF-8, or a file's own encoding), written in order as
    // they lie. Throws FileError.
    static void WriteUtf8(const QString& path, std::initializer_list<QByteArrayView> pieces);
    // The cause of a failed write in the window's words: a full device is named as such, whatever
    // the file layer made of it; else the layer's own text, or the system's for `errnoValue`.
    static QString WriteFailureReason(int fileError, int errnoValue, const QString& layerText);
    // Reads the whole file; `ascii`, when given, tells whether every byte is below 0x80 (found
    // while reading). Throws FileError.
    static QByteArray ReadAllBytes(const QString& path, bool* ascii = nullptr);
    // The text of a file whose bytes are all ASCII, read in pieces straight into it with no copy
    // of the bytes kept; nullopt as soon as a byte is not ASCII. Throws FileError.
    static std::optional<QString> ReadAsciiText(const QString& path);
    // The bytes of a regular file, as ReadAllBytes. Throws FileError: a FIFO or device would block
    // the window, and a folder is not a document.
    static QByteArray ReadRegularFile(const QString& path, bool* ascii = nullptr);
    // A regular file read whole and decoded. Throws FileError.
    static QString ReadTextFile(const QString& path);

    // Decodes without any loss: nullopt when some bytes cannot be decoded in `encoding`.
    static std::optional<QString> DecodeExact(const QByteArray& bytes, TextEncoding encoding);
    // Whether the GBK codec exists in this build.
    static bool HasGbkCodec();
};

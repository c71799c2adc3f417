/*
 * Picks a formatter by path or document kind, runs it, and carries a file through reading and
 * writing back without changing its encoding or line ends. Read records the encoding and whether
 * decoding was exact; WriteBack needs that same record, because it refuses a lossy source, takes
 * the line end from the source text and encodes into the source's encoding. Failures found here
 * are thrown as FormatError before the file is written.
 */
#include "Tools/FormatService.h"

#include "Text/DocType.h"
#include "Text/FileUtil.h"
#include "Base/CoreEngine.h"
#include "Tools/PythonFormatter.h"
#include "Tools/XdcFormatter.h"

#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>

namespace {

QString EncodingName(TextEncoding e) {
    switch (e) {
    case TextEncoding::Utf8: return "UTF-8";
    case TextEncoding::Utf8Bom: return "UTF-8 BOM";
    case TextEncoding::Utf16Le: return "UTF-16 LE";
    case TextEncoding::Utf16Be: return "UTF-16 BE";
    case TextEncoding::Gbk: return "GBK";
    case TextEncoding::Ascii: return "ASCII";
    }
    return "?";
}

}  // namespace

FormatService::Formatter FormatService::ForPath(const QString& path) {
    if (path.endsWith(".py", Qt::CaseInsensitive)) return Formatter::Python;
    if (IsConstraintPath(path)) return Formatter::Constraint;
    return Formatter::Verilog;
}

FormatService::Formatter FormatService::ForDocument(bool isPython, bool constraintMode) {
    if (isPython) return Formatter::Python;
    return constraintMode ? Formatter::Constraint : Formatter::Verilog;
}

bool FormatService::IsConstraintPath(const QString& path) { return DocType::IsConstraintFile(path); }

QString FormatService::Run(Formatter formatter, const QString& text) {
    switch (formatter) {
    case Formatter::Python: return PythonFormatter::Format(text);
    case Formatter::Constraint: return XdcFormatter::Format(text);
    case Formatter::Verilog: return CoreEngine::FormatVerilog(text);
    }
    // Reached only with a value outside the enum, since each named case returns.
    throw FormatError("unknown formatter");
}

FormatService::SourceFile FormatService::Read(const QString& path) {
    const QByteArray bytes = FileUtil::ReadAllBytes(path);
    SourceFile f;
    f.Encoding = FileUtil::DetectEncoding(bytes);
    if (auto exact = FileUtil::DecodeExact(bytes, f.Encoding)) {
        f.Text = *exact;
    } else {
        // This text is good enough to show or format, but the cleared flag makes WriteBack refuse
        // it, so bytes that did not decode are not lost from the file.
        f.Text = FileUtil::DecodeText(bytes);
        f.Lossless = false;
    }
    return f;
}

QString FormatService::MatchLineEnds(const QString& formatted, const QString& original) {
    // The file keeps the line end it was written with, whichever the formatter writes.
    QString s = formatted;
    // Everything goes to LF first, so that the second replacement cannot double a CR: "a\r\nb"
    // becomes "a\nb", then "a\r\nb" again for a CR LF file.
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QString eol = FileUtil::LineEndOf(original);
    if (eol != u'\n') s.replace(u'\n', eol);
    return s;
}

QByteArray FormatService::Encode(const QString& text, TextEncoding encoding) {
    QByteArray bytes;
    QStringConverter::Encoding qtEncoding = QStringConverter::Utf8;
    switch (encoding) {
    case TextEncoding::Utf8:
    // These return early without the read-back below. An ASCII file that gained other characters
    // becomes UTF-8.
    case TextEncoding::Ascii: return FileUtil::Utf8NoBom(text);
    case TextEncoding::Utf8Bom: bytes = "\xEF\xBB\xBF"; qtEncoding = QStringConverter::Utf8; break;
    case TextEncoding::Utf16Le: bytes = "\xFF\xFE"; qtEncoding = QStringConverter::Utf16LE; break;
    case TextEncoding::Utf16Be: bytes = "\xFE\xFF"; qtEncoding = QStringConverter::Utf16BE; break;
    case TextEncoding::Gbk: break;
    }
    QStringEncoder encoder = encoding == TextEncoding::Gbk ? QStringEncoder("GBK")
                                                           : QStringEncoder(qtEncoding, QStringConverter::Flag::Stateless);
    if (!encoder.isValid()) throw FormatError(QString("no %1 encoder").arg(EncodingName(encoding)));
    // The mark stays in bytes and out of body, so the read-back is compared with the text alone;
    // the two are joined at the return.
    const QByteArray body = encoder(text);
    // A character the encoding cannot hold would be replaced silently: read the bytes back to be sure.
    QStringDecoder decoder = encoding == TextEncoding::Gbk ? QStringDecoder("GBK")
                                                           : QStringDecoder(qtEncoding, QStringConverter::Flag::Stateless);
    const QString back = decoder(body);
    if (encoder.hasError() || decoder.hasError() || back != text)
        throw FormatError(QString("the formatted text cannot be written in %1").arg(EncodingName(encoding)));
    return bytes + body;
}

void FormatService::WriteBack(const QString& path, const SourceFile& source, const QString& formatted) {
    const QString name = QFileInfo(path).fileName();
    if (!source.Lossless)
        throw FormatError(QString("%1 cannot be decoded as %2 without loss; not written")
                              .arg(name, EncodingName(source.Encoding)));
    const QByteArray bytes = Encode(MatchLineEnds(formatted, source.Text), source.Encoding);
    // Through the one file writer: a failed flush never renames a cut file over the target.
    try {
        // The bytes are already in the file's own encoding here, whatever the writer's name says.
        // Its error is rethrown with the file name in front.
        FileUtil::WriteUtf8(path, {bytes});
    } catch (const FileError& e) {
        throw FormatError(QString("%1: %2").arg(name, e.Reason()));
    }
}

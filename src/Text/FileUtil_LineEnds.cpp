/*
 * Finds the first line break of a text, held as UTF-16 or as UTF-8 bytes, or rewrites every break
 * to one form.
 */
#include "Text/FileUtil.h"

// Line ends: which one a text uses, and a text written with another.

QString FileUtil::LineEndOf(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\n') return QStringLiteral("\n");
        if (text[i] == u'\r') return i + 1 < text.size() && text[i + 1] == u'\n' ? QStringLiteral("\r\n") : QStringLiteral("\r");
    }
    return QStringLiteral("\n");
}

QString FileUtil::LineEndOfUtf8(QByteArrayView utf8) {
    // Bytes can be compared singly because every byte of a multi-byte UTF-8 character is 0x80 or
    // above, never CR or LF.
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        if (utf8[i] == '\n') return QStringLiteral("\n");
        if (utf8[i] == '\r') return i + 1 < utf8.size() && utf8[i + 1] == '\n' ? QStringLiteral("\r\n") : QStringLiteral("\r");
    }
    return QStringLiteral("\n");
}

QString FileUtil::WithLineEnds(const QString& text, const QString& eol) {
    // Nothing would change, so the text is returned without being rebuilt.
    if (!text.contains(u'\r') && (eol == QLatin1String("\n") || !text.contains(u'\n'))) return text;
    QString out;
    out.reserve(text.size() + text.size() / 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r') {
            // CR LF is one break: with LF as `eol`, "a\r\n\rb" becomes "a\n\nb".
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

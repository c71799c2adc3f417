#pragma once

#include <QString>
#include <QStringList>

namespace TextLines {

// Splits at CR LF, a lone CR or a lone LF. A text ending in a line end gives a last empty line.
inline QStringList Split(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n') continue;
        lines.append(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n') ++i;
        start = i + 1;
    }
    lines.append(text.mid(start));
    return lines;
}

// True for an empty text or one of white space only.
inline bool IsBlank(const QString& text) { return text.trimmed().isEmpty(); }

}  // namespace TextLines

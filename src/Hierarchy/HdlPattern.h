#pragma once

#include <QRegularExpression>

// A pattern over HDL text: "\w" and "\b" take letters and digits of any script. Build each once
// (a function-local static) and share it; matching is safe from any thread.
inline QRegularExpression HdlPattern(const char* pattern, bool ignoreCase = false) {
    QRegularExpression::PatternOptions options = QRegularExpression::UseUnicodePropertiesOption;
    if (ignoreCase) options |= QRegularExpression::CaseInsensitiveOption;
    QRegularExpression re(QString::fromLatin1(pattern), options);
    re.optimize();
    return re;
}

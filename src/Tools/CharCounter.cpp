/*
 * Compares two texts by their number of non-space UTF-16 units, so a character beyond U+FFFF
 * counts as two and an added line break as none.
 */
#include "Tools/CharCounter.h"

qsizetype CharCounter::Count(const QString& text) {
    qsizetype n = 0;
    for (const QChar c : text)
        if (!c.isSpace()) ++n;
    return n;
}

CharCounter::Comparison CharCounter::Compare(const QString& input, const QString& output) {
    const qsizetype a = Count(input);
    const qsizetype b = Count(output);
    if (a == b) return {QString("非空字符: 输入%1个, 输出%1个, 相等").arg(b), true};
    return {QString("非空字符: 输入%1个, 输出%2个, ❌输出错误").arg(a).arg(b), false};
}

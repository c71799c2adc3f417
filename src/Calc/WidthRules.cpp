/*
 * Derives a bit width from the longest digit run in typed text, leading zeros included, after
 * refusing text with foreign characters.
 */
#include "Calc/WidthRules.h"

#include <QRegularExpression>

#include <algorithm>

int WidthRules::Extract(const QString& text, int radix) {
    if (radix != 16 && radix != 2) return 0;
    const QString allowed = radix == 16 ? QStringLiteral("0123456789ABCDEFabcdef_+-*/%&|^~<>() ")
                                        : QStringLiteral("01_+-*/%&|^~<>() ");
    if (!std::all_of(text.begin(), text.end(), [&](QChar c) { return allowed.contains(c); })) return 0;
    static const QRegularExpression hexRun(QStringLiteral("[0-9A-Fa-f_]+"));
    static const QRegularExpression binRun(QStringLiteral("[01_]+"));
    qsizetype longest = 0;
    for (const QRegularExpressionMatch& m : (radix == 16 ? hexRun : binRun).globalMatch(text)) {
        // Underscores join a run but do not count: 1F_00 is five characters, four digits, 16 bits.
        longest = std::max(longest, m.capturedLength() - m.captured().count(u'_'));
    }
    return static_cast<int>(radix == 16 ? longest * 4 : longest);
}

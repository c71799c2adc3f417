#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringView>

// How the text of a language compares its keywords. Verilog and SystemVerilog write them in lower
// case and tell names apart by case, so "Module", "Begin" and "Input" are names; VHDL and
// constraint text ignore case.
class HdlKeywordCase {
public:
    // Whether `word` is `keyword` (written in lower case) under the language's rule.
    static bool Is(QStringView word, QLatin1StringView keyword, Qt::CaseSensitivity cs = Qt::CaseSensitive) {
        return word.compare(keyword, cs) == 0;
    }
    static bool Is(QStringView word, const char* keyword, Qt::CaseSensitivity cs = Qt::CaseSensitive) {
        return Is(word, QLatin1StringView(keyword), cs);
    }
    // The options a pattern of keywords takes under that rule (names inside it keep their own).
    static QRegularExpression::PatternOptions Options(Qt::CaseSensitivity cs) {
        return cs == Qt::CaseSensitive ? QRegularExpression::NoPatternOption
                                       : QRegularExpression::CaseInsensitiveOption;
    }
};

#pragma once

#include "Editor/CondCompAnalyzer.h"
#include "Hierarchy/HdlName.h"

#include <QString>

// Whole-word hits of a word, case ignored by the name rule: no letter, digit or "_" right before
// or after a hit.
class WholeWords {
public:
    // `hay` is HdlName::Key(text); `take(position)` returns false to stop.
    template <typename Take>
    static void ForEach(const QString& text, const QString& hay, const QString& word, Take&& take) {
        if (text.isEmpty() || word.isEmpty()) return;
        const QString needle = HdlName::Key(word);
        const qsizetype len = word.size();
        for (qsizetype pos = hay.indexOf(needle); pos >= 0;) {
            const bool before = pos > 0 && CondCompAnalyzer::IsIdentChar(text[pos - 1]);
            const bool after = pos + len < text.size() && CondCompAnalyzer::IsIdentChar(text[pos + len]);
            if (before || after) {
                pos = hay.indexOf(needle, pos + 1);
                continue;
            }
            if (!take(pos)) return;
            pos = hay.indexOf(needle, pos + len);
        }
    }
    template <typename Take>
    static void ForEach(const QString& text, const QString& word, Take&& take) {
        if (!text.isEmpty() && !word.isEmpty()) ForEach(text, HdlName::Key(text), word, take);
    }
};

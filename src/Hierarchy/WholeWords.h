#pragma once

#include "Text/CondCompAnalyzer.h"
#include "Hierarchy/HdlName.h"

#include <QString>

// Whole-word hits of a word: no letter, digit or "_" right before or after a hit. ForEach ignores
// case by the name rule, ForEachExact does not.
class WholeWords {
public:
    // What ForEach searches in for `text`: HdlName::Key(text), or nothing for an ASCII text, which
    // is searched as it is.
    static QString HayOf(const QString& text) { return IsAscii(text) ? QString() : HdlName::Key(text); }

    // `hay` is HayOf(text) (or HdlName::Key(text)); `take(position)` returns false to stop.
    template <typename Take>
    static void ForEach(const QString& text, const QString& hay, const QString& word, Take&& take) {
        if (text.isEmpty() || word.isEmpty()) return;
        if (hay.isNull()) {
            // An ASCII text: the key of a letter is its upper case, and a word with other letters
            // is compared by its key all the same.
            if (!IsAscii(word)) return ForEach(text, HdlName::Key(text), word, take);
            return Walk(text, word, [&](qsizetype from) { return IndexOfAscii(text, word, from); }, take);
        }
        const QString needle = HdlName::Key(word);
        Walk(text, word, [&](qsizetype from) { return hay.indexOf(needle, from); }, take);
    }
    template <typename Take>
    static void ForEach(const QString& text, const QString& word, Take&& take) {
        if (!text.isEmpty() && !word.isEmpty()) ForEach(text, HayOf(text), word, take);
    }

    // Hits spelled exactly as `word`: Verilog and SystemVerilog names, where case tells names apart.
    template <typename Take>
    static void ForEachExact(const QString& text, const QString& word, Take&& take) {
        if (text.isEmpty() || word.isEmpty()) return;
        Walk(text, word, [&](qsizetype from) { return text.indexOf(word, from); }, take);
    }
    // Case ignored or kept as `cs` says.
    template <typename Take>
    static void ForEach(const QString& text, const QString& word, Qt::CaseSensitivity cs, Take&& take) {
        if (cs == Qt::CaseSensitive) ForEachExact(text, word, take);
        else ForEach(text, word, take);
    }

    static bool IsAscii(QStringView s) {
        char16_t high = 0;
        for (QChar c : s) high |= c.unicode();
        return high < 0x80;
    }

private:
    template <typename Find, typename Take>
    static void Walk(const QString& text, const QString& word, Find&& find, Take&& take) {
        const qsizetype len = word.size();
        for (qsizetype pos = find(0); pos >= 0;) {
            const bool before = pos > 0 && CondCompAnalyzer::IsIdentChar(text[pos - 1]);
            const bool after = pos + len < text.size() && CondCompAnalyzer::IsIdentChar(text[pos + len]);
            if (before || after) {
                pos = find(pos + 1);
                continue;
            }
            if (!take(pos)) return;
            pos = find(pos + len);
        }
    }

    static char16_t Upper(char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; }

    // The first place from `from` on where the ASCII `word` stands in the ASCII `text`, case ignored.
    static qsizetype IndexOfAscii(const QString& text, const QString& word, qsizetype from) {
        const char16_t* t = reinterpret_cast<const char16_t*>(text.constData());
        const char16_t* w = reinterpret_cast<const char16_t*>(word.constData());
        const qsizetype n = text.size(), len = word.size();
        const char16_t first = Upper(w[0]);
        for (qsizetype i = from; i + len <= n; ++i) {
            if (Upper(t[i]) != first) continue;
            qsizetype k = 1;
            while (k < len && Upper(t[i + k]) == Upper(w[k])) ++k;
            if (k == len) return i;
        }
        return -1;
    }
};

#pragma once

#include "Tools/SignalUsage.h"

#include <QChar>
#include <QStringView>

// The word and character tests that the usage scanner and the preprocessor of its text share.
namespace UsageWords {

// A Verilog keyword or a SystemVerilog word, ignoring ASCII case.
bool IsKeyword(QStringView w);
// A keyword that opens a declaration at module level (lower case); it is the declaration's kind.
bool IsDeclKeyword(QStringView w);
// A compiler directive: the rest of its line (of every line of a `define body) names nothing.
bool IsDirective(QStringView w);
// A gate or switch primitive (lower case).
bool IsPrimitive(QStringView w);
// A system function that asks about a declaration rather than a value ($bits, $size, ...).
bool IsQueryFunction(QStringView w);
// The arguments that the system task or function `w` (without its dollar) writes, as a bit
// per position (bit 0: the first); -1: every position from the third on ($fscanf, $sscanf).
// 0 for one that writes none.
int WrittenArguments(QStringView w);
// Of those, the positions also read (a seed that $random and $dist_* update).
int UpdatedArguments(QStringView w);
// A timing check of a specify block ($setuphold, $hold, ...): its notifier and delayed
// signals are written.
bool IsTimingCheck(QStringView w);
// parameter, localparam or genvar: a kind whose value is no driver.
bool IsParameterKind(QStringView w);
// always, initial, final and the SystemVerilog always words.
bool IsAlwaysWord(QStringView w);
// Every character is lower case (keywords are written so).
bool IsLower(QStringView w);

inline bool Is(QStringView word, const char* text) { return word == QLatin1StringView(text); }

inline bool IsAsciiLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
inline bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }
inline bool IsWordStart(QChar c) { return IsAsciiLetter(c) || c == u'_'; }
inline bool IsWordChar(QChar c) { return IsWordStart(c) || IsDigit(c); }
// A name goes on over digits and dollars after its first character.
inline bool IsNameChar(QChar c) { return IsWordChar(c) || c == u'$'; }
inline bool IsBlank(QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }
inline bool IsBaseLetter(QChar c) {
    const char16_t l = c.unicode() | 0x20;
    return l == u'b' || l == u'd' || l == u'h' || l == u'o';
}

// The words of `words`, cut at spaces, as a set ignoring ASCII case.
AsciiFoldSet WordSet(const char* words);
}  // namespace UsageWords

#pragma once

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

class Sci;

// Finds the partner of a Verilog block keyword (begin/end, case/endcase, fork/join, ...), marks
// the pair and remembers the last answer. Positions are UTF-8 byte offsets.
class BeginEndMatcher {
public:
    struct PairGroup {
        QStringList Opens;
        QStringList Closes;
    };
    struct Token {
        QString Word;
        int Start = 0;
        int End = 0;
        bool IsOpen = false;
    };
    struct PairResult {
        bool Matched = false;
        int Line = 0;
        bool IsOpen = false;
        int PartnerLine = 0;
        QString PartnerWord;
    };

    static const std::vector<PairGroup>& Groups();
    static bool IsBlockWord(const QString& word);

    static PairResult HighlightPair(Sci* editor, int start, int end, const QString& keyword);
    static bool JumpToPair(Sci* editor);
    // True while a partner start is remembered.
    static bool HasPartner();
    static QString GetPairCloseName(const QString& keyword);
    static void ClearPairHighlights(Sci* editor);
    static void InvalidateCache();

    static std::vector<Token> CollectTokens(Sci* editor, const PairGroup& group);
    // Character ranges (start, length) of the line that are code; inComment carries an open
    // block comment from line to line.
    static std::vector<std::pair<int, int>> GetValidRanges(const QString& lineText, bool& inComment);
    static int StackMatch(const std::vector<Token>& tokens, int index, bool isOpen);
};

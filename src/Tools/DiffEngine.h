#pragma once

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <vector>

// Line difference of two texts: a longest common subsequence of whole lines, compared exactly.
class DiffEngine {
public:
    enum Type : std::int32_t { Equal = 0, Inserted = 1, Deleted = 2, Changed = 3 };

    // One step in file order. An insertion's LeftIndex is the left line it follows, a deletion's
    // RightIndex the right line it follows; -1 at the start of the text.
    struct DiffLine {
        std::int32_t Type = Equal;
        std::int32_t LeftIndex = -1;
        std::int32_t RightIndex = -1;
        bool operator==(const DiffLine&) const = default;
    };

    // One aligned row: both sides' lines (a filler is empty) and their marks ' ', '!', '-' or '+'.
    struct Row {
        QString Left;
        QString Right;
        char LeftMark = ' ';
        char RightMark = ' ';
        bool LeftFiller = false;
        bool RightFiller = false;
        bool Differs() const { return LeftMark != ' ' || RightMark != ' '; }
    };

    struct Counts {
        int Deleted = 0;
        int Inserted = 0;
        int Changed = 0;
        int Total() const { return Deleted + Inserted + Changed; }
    };

    // The count table is used while its (n + 1) x (m + 1) 32-bit cells fit in this many bytes.
    static constexpr std::size_t TableBudget = std::size_t{64} << 20;

    // CR LF becomes LF, then the text is split at every LF.
    static QStringList SplitLines(const QString& text);

    // Beyond the budget a linear-space search finds a common subsequence of the same length.
    static std::vector<DiffLine> ComputeDiff(const QStringList& left, const QStringList& right,
                                             std::size_t tableBudget = TableBudget);

    static std::vector<Row> AlignRows(const QStringList& left, const QStringList& right,
                                      const std::vector<DiffLine>& steps);

    static Counts CountSteps(const std::vector<DiffLine>& steps);
};

#pragma once

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <optional>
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

    // One side's lines after its aligned view was edited: `shown` are the view's lines as they
    // were shown, `filler` marks its fillers, `edited` are its lines now. What the edit left of
    // the fillers goes; every other line stays as it is in `edited`.
    static QStringList WithoutFillers(const QStringList& shown, const std::vector<bool>& filler,
                                      const QStringList& edited);

    // The one replacement that turns `text` into `lines` (as SplitLines gives them) and leaves
    // every line it does not change, its line break included, as it was. `Start` and `End` are
    // UTF-16 offsets into `text`; new line breaks are `eol`.
    struct Replacement {
        qsizetype Start = 0;
        qsizetype End = 0;
        QString Text;
    };
    static std::optional<Replacement> LineReplacement(const QString& text, const QStringList& lines,
                                                      const QString& eol);
};

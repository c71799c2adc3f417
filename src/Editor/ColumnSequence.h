#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

// Number sequences over the rows of a column selection. Values are read as 32-bit integers and
// computed in 64 bits, so a sequence may run past the 32-bit range.
class ColumnSequence {
public:
    enum Mode { Increasing = 0, Decreasing = 1, Flip = 2 };

    // False for fewer than 2 segments or any segment that is not (after trimming) a non-empty run
    // of decimal digits within the 32-bit range. width = length of the longest trimmed segment.
    static bool TryParseValues(const QStringList& segments, std::vector<std::int64_t>& values, int& width);
    // Throws std::invalid_argument ("至少 2 行" for fewer than 2 values, one naming "mode" for an
    // unknown mode).
    static QStringList BuildSequence(const QStringList& segments, const std::vector<std::int64_t>& values, int mode,
                                     int width);
    // |v| zero-padded on the left to width digits, "-" in front of a negative value.
    static QString FormatValue(std::int64_t value, int width);
};

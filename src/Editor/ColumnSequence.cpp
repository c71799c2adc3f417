/*
 * Parses a column of digit strings into numbers and builds a new column from them. TryParseValues
 * supplies the values and the padding width that BuildSequence passes to FormatValue when
 * counting; flipping reorders the original strings instead.
 */
#include "Editor/ColumnSequence.h"

#include <limits>
#include <stdexcept>

bool ColumnSequence::TryParseValues(const QStringList& segments, std::vector<std::int64_t>& values, int& width) {
    values.clear();
    width = 0;
    if (segments.size() < 2) return false;
    std::vector<std::int64_t> parsed;
    int longest = 0;
    for (const QString& seg : segments) {
        const QString t = seg.trimmed();
        if (t.isEmpty()) return false;
        std::int64_t v = 0;
        for (const QChar c : t) {
            if (!c.isDigit()) return false;
            v = v * 10 + c.digitValue();
            // Checking after each digit keeps v at or below 2147483647 before the next
            // multiplication, so the 64-bit value can't overflow however long the run is.
            if (v > std::numeric_limits<std::int32_t>::max()) return false;
        }
        parsed.push_back(v);
        longest = std::max(longest, static_cast<int>(t.size()));
    }
    values = std::move(parsed);
    width = longest;
    return true;
}

QStringList ColumnSequence::BuildSequence(const QStringList& segments, const std::vector<std::int64_t>& values,
                                          int mode, int width) {
    if (values.size() < 2) throw std::invalid_argument("至少 2 行");
    const auto count = static_cast<std::int64_t>(values.size());
    QStringList out;
    switch (mode) {
    case Increasing:
        // Counts from the first value alone: 7, 3, 9 with width 2 become 07, 08, 09.
        for (std::int64_t k = 0; k < count; ++k) out << FormatValue(values[0] + k, width);
        break;
    case Decreasing:
        for (std::int64_t k = 0; k < count; ++k) out << FormatValue(values[0] - k, width);
        break;
    case Flip:
        for (qsizetype k = segments.size() - 1; k >= 0; --k) out << segments[k];
        break;
    default:
        throw std::invalid_argument("mode: unknown sequence mode " + std::to_string(mode));
    }
    return out;
}

QString ColumnSequence::FormatValue(std::int64_t value, int width) {
    // Subtracting in unsigned arithmetic also gives the right magnitude for the smallest 64-bit
    // value, whose signed negation would overflow.
    const std::uint64_t magnitude =
        value < 0 ? std::uint64_t(0) - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    // The width is a minimum: 100 at width 2 stays 100.
    const QString digits = QString::number(magnitude).rightJustified(width, u'0');
    return value < 0 ? QStringLiteral("-") + digits : digits;
}

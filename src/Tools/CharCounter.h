#pragma once

#include <QString>

// Counts the non-blank characters of a formatter's input and output: a formatter must never lose
// code, so the two counts must be equal.
class CharCounter {
public:
    struct Comparison {
        QString Message;
        bool Equal = false;
    };

    // Characters left after removing all white space; 0 for a null or empty text.
    static qsizetype Count(const QString& text);
    static Comparison Compare(const QString& input, const QString& output);
};

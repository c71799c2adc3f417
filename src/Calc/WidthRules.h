#pragma once

#include <QString>

// The width implied by how many digits were typed.
class WidthRules {
public:
    // Radix 16: 4 bits per digit of the longest digit run; radix 2: 1 bit per digit. 0 for any other
    // radix or when the text holds a character outside the radix's digits, operators and blanks.
    static int Extract(const QString& text, int radix);
};

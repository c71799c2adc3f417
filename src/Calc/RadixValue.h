#pragma once

#include <gmpxx.h>

// An integer result with the radix it was written in and the widest declared width (0 for none).
struct RadixValue {
    int Radix = 10;
    int Width = 0;
    mpz_class Value;

    bool operator==(const RadixValue&) const = default;
};

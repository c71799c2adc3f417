#pragma once

#include <QStringView>

#include <cstdint>
#include <vector>

// The identifiers of an ASCII text (maximal runs of letters, digits and "_"), case ignored, kept
// as a Bloom filter: a word that is none of them is told so without reading the text again. The
// answer errs only towards "may be one".
class AsciiIdentifiers {
public:
    explicit AsciiIdentifiers(QStringView asciiText);
    // True when `word`, of letters, digits and "_" only, is certainly no identifier of the text.
    // False for any other word.
    bool Lacks(QStringView word) const;

private:
    bool Holds(std::uint64_t hash) const;
    void Add(std::uint64_t hash);

    std::vector<std::uint64_t> m_bits;
    std::uint64_t m_mask = 0;
};

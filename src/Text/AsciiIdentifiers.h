#pragma once

#include <QByteArrayView>
#include <QStringView>

#include <cstdint>
#include <vector>

// The identifiers of a text (maximal runs of ASCII letters, digits and "_"; any other character
// ends one), case ignored, kept as a Bloom filter: a word that is none of them is told so without
// reading the text again. The answer errs only towards "may be one".
class AsciiIdentifiers {
public:
    explicit AsciiIdentifiers(QStringView text);
    // The same over a text's bytes in ASCII or UTF-8, as a file holds them.
    explicit AsciiIdentifiers(QByteArrayView utf8);
    // None yet, sized for a text of `bytes` bytes of UTF-8 that Add then gives in pieces. With the
    // same size, the pieces of a text give the filter of the whole.
    explicit AsciiIdentifiers(qsizetype bytes);
    // The identifiers of the next piece of the text; a piece ends where no identifier goes on.
    void Add(QByteArrayView utf8);
    // True when `word`, of letters, digits and "_" only, is certainly no identifier of the text.
    // False for any other word.
    bool Lacks(QStringView word) const;

private:
    template <typename Char>
    void AddAll(const Char* text, qsizetype size);
    bool Holds(std::uint64_t hash) const;

    std::vector<std::uint64_t> m_bits;
    std::uint64_t m_words = 0;  // the number of 64-bit words, a power of two
};

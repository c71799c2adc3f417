#include "Editor/AsciiIdentifiers.h"

#include <algorithm>
#include <array>
#include <bit>

namespace {

// Each identifier sets this many bits.
constexpr int kProbes = 4;

// 0 for a character outside identifiers, else the character in lower case.
const std::array<unsigned char, 128>& Folded() {
    static const auto table = [] {
        std::array<unsigned char, 128> t{};
        for (int c = 0; c < 128; ++c) {
            if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_') t[c] = static_cast<unsigned char>(c);
            if (c >= 'A' && c <= 'Z') t[c] = static_cast<unsigned char>(c + 32);
        }
        return t;
    }();
    return table;
}

constexpr std::uint64_t kSeed = 0xcbf29ce484222325ULL;
std::uint64_t Step(std::uint64_t h, unsigned char c) { return (h ^ c) * 0x100000001b3ULL; }
// Spreads the bits of a string's hash before the probes are taken from it.
std::uint64_t Mix(std::uint64_t h) {
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    return h;
}

}  // namespace

AsciiIdentifiers::AsciiIdentifiers(QStringView text) {
    // About a bit per four characters: with a few hundred thousand different names per 10 MB of
    // text, fewer than one absent word in a hundred is taken for one that may be there.
    const std::uint64_t bits = std::bit_ceil(std::max<std::uint64_t>(1 << 16, std::uint64_t(text.size()) / 4));
    m_bits.assign(bits / 64, 0);
    m_mask = bits - 1;
    const auto& folded = Folded();
    const char16_t* p = text.utf16();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        if (p[i] >= 128 || !folded[p[i]]) {
            ++i;
            continue;
        }
        std::uint64_t h = kSeed;
        for (; i < n && p[i] < 128 && folded[p[i]]; ++i) h = Step(h, folded[p[i]]);
        Add(h);
    }
}

bool AsciiIdentifiers::Lacks(QStringView word) const {
    if (word.isEmpty()) return false;
    const auto& folded = Folded();
    std::uint64_t h = kSeed;
    for (const QChar c : word) {
        if (c.unicode() >= 128 || !folded[c.unicode()]) return false;
        h = Step(h, folded[c.unicode()]);
    }
    return !Holds(h);
}

void AsciiIdentifiers::Add(std::uint64_t hash) {
    const std::uint64_t a = Mix(hash), b = Mix(a) | 1;
    for (int k = 0; k < kProbes; ++k) {
        const std::uint64_t bit = (a + std::uint64_t(k) * b) & m_mask;
        m_bits[bit >> 6] |= std::uint64_t(1) << (bit & 63);
    }
}

bool AsciiIdentifiers::Holds(std::uint64_t hash) const {
    const std::uint64_t a = Mix(hash), b = Mix(a) | 1;
    for (int k = 0; k < kProbes; ++k) {
        const std::uint64_t bit = (a + std::uint64_t(k) * b) & m_mask;
        if (!(m_bits[bit >> 6] & (std::uint64_t(1) << (bit & 63)))) return false;
    }
    return true;
}

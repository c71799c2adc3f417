#include "Editor/AsciiIdentifiers.h"

#include <algorithm>
#include <array>
#include <bit>

namespace {

// Each identifier sets this many bits, all in one 64-bit word: one memory access per identifier.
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
    h *= 0xc4ceb9fe1a85ec53ULL;
    h ^= h >> 33;
    return h;
}

// The word of a mixed hash (its high half) and the bits set in it (six bits of the low half each).
std::uint64_t WordOf(std::uint64_t mixed, std::uint64_t words) { return (mixed >> 32) & (words - 1); }
std::uint64_t BitsOf(std::uint64_t mixed) {
    std::uint64_t bits = 0;
    for (int k = 0; k < kProbes; ++k) bits |= std::uint64_t(1) << ((mixed >> (6 * k)) & 63);
    return bits;
}

// Folded() over every byte value: a byte beyond ASCII is no identifier character.
const std::array<unsigned char, 256>& FoldedBytes() {
    static const auto table = [] {
        std::array<unsigned char, 256> t{};
        std::copy(Folded().begin(), Folded().end(), t.begin());
        return t;
    }();
    return table;
}

unsigned FoldedAt(const std::array<unsigned char, 256>& table, char c) { return table[static_cast<unsigned char>(c)]; }
unsigned FoldedAt(const std::array<unsigned char, 256>& table, char16_t c) { return c < 128 ? table[c] : 0; }

std::vector<std::uint64_t>::size_type WordsFor(qsizetype chars) {
    // About a bit per four characters: with a few hundred thousand different names per 10 MB of
    // text, about one absent word in a hundred is taken for one that may be there.
    return std::bit_ceil(std::max<std::uint64_t>(1 << 16, std::uint64_t(chars) / 4)) / 64;
}

}  // namespace

AsciiIdentifiers::AsciiIdentifiers(QStringView text) {
    m_words = WordsFor(text.size());
    m_bits.assign(m_words, 0);
    AddAll(text.utf16(), text.size());
}

AsciiIdentifiers::AsciiIdentifiers(QByteArrayView bytes) {
    m_words = WordsFor(bytes.size());
    m_bits.assign(m_words, 0);
    AddAll(bytes.data(), bytes.size());
}

template <typename Char>
void AsciiIdentifiers::AddAll(const Char* p, qsizetype n) {
    // The filter is larger than the caches: each word is fetched ahead and set a few identifiers
    // later, so the fetches overlap.
    constexpr int kAhead = 16;
    std::array<std::uint64_t, kAhead> ring{};
    int next = 0, held = 0;
    std::uint64_t* const bits = m_bits.data();
    const std::uint64_t words = m_words;
    const auto& table = FoldedBytes();
    const auto set = [bits, words](std::uint64_t mixed) { bits[WordOf(mixed, words)] |= BitsOf(mixed); };
    for (qsizetype i = 0; i < n;) {
        unsigned c = FoldedAt(table, p[i]);
        if (!c) {
            ++i;
            continue;
        }
        std::uint64_t h = kSeed;
        for (; i < n && (c = FoldedAt(table, p[i])); ++i) h = Step(h, static_cast<unsigned char>(c));
        const std::uint64_t mixed = Mix(h);
        __builtin_prefetch(&bits[WordOf(mixed, words)], 1);
        if (held == kAhead) set(ring[next]);
        else ++held;
        ring[next] = mixed;
        next = (next + 1) % kAhead;
    }
    for (int k = 0; k < held; ++k) set(ring[k]);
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

bool AsciiIdentifiers::Holds(std::uint64_t hash) const {
    const std::uint64_t mixed = Mix(hash);
    const std::uint64_t bits = BitsOf(mixed);
    return (m_bits[WordOf(mixed, m_words)] & bits) == bits;
}

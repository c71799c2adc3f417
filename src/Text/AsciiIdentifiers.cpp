#include "Text/AsciiIdentifiers.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

bool IsIdentChar(unsigned c) {
    const unsigned lower = c | 0x20;
    return (lower - 'a' < 26) || (c - '0' < 10) || c == '_';
}

// An identifier is hashed as its characters with bit 5 set, which folds the letters' case and
// maps the digits and "_" to themselves and to 0x7f: eight characters to a 64-bit little-endian
// chunk, sixteen to a pair of chunks, the last pair padded with zero bytes.
constexpr std::uint64_t kFold = 0x2020202020202020ULL;
constexpr std::uint64_t kSeed = 0x243f6a8885a308d3ULL;
constexpr std::uint64_t kLoKey = 0x13198a2e03707344ULL;
constexpr std::uint64_t kHiKey = 0xa4093822299f31d0ULL;

__extension__ typedef unsigned __int128 Wide;
// The two halves of the full product folded together: every bit of either factor reaches most bits.
std::uint64_t Mum(std::uint64_t a, std::uint64_t b) {
    const Wide p = Wide(a) * b;
    return std::uint64_t(p) ^ std::uint64_t(p >> 64);
}

// Each identifier sets up to four bits, all in one 64-bit word: one memory access per identifier.
// The word comes from the hash's high half; the bits are two pairs of different bits out of two
// tables of 1024 pairs, each indexed by ten bits of the low half.
std::uint64_t WordOf(std::uint64_t hash, std::uint64_t words) { return (hash >> 32) & (words - 1); }

constexpr int kPairBits = 10;
constexpr std::array<std::uint64_t, 2 << kPairBits> kPairs = [] {
    std::array<std::uint64_t, 2 << kPairBits> t{};
    std::uint64_t x = 0x9e3779b97f4a7c15ULL;
    for (auto& bits : t) {
        do {
            x = x * 6364136223846793005ULL + 1442695040888963407ULL;
            const unsigned a = unsigned(x >> 58), b = unsigned(x >> 52) & 63;
            bits = a == b ? 0 : (std::uint64_t(1) << a) | (std::uint64_t(1) << b);
        } while (!bits);
    }
    return t;
}();

std::uint64_t BitsOf(std::uint64_t hash) {
    constexpr std::uint64_t low = (1 << kPairBits) - 1;
    return kPairs[hash & low] | kPairs[(1 << kPairBits) + ((hash >> kPairBits) & low)];
}

struct Chunks {
    std::uint64_t lo, hi;
};

// Sixteen characters as bytes; a character beyond ASCII becomes some byte (it is masked off).
Chunks Load16(const char* p) {
    Chunks c;
    std::memcpy(&c.lo, p, 8);
    std::memcpy(&c.hi, p + 8, 8);
    return c;
}
Chunks Load16(const char16_t* p) {
    Chunks c;
#if defined(__SSE2__)
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8));
    const __m128i packed = _mm_packus_epi16(a, b);
    c.lo = std::uint64_t(_mm_cvtsi128_si64(packed));
    c.hi = std::uint64_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(packed, packed)));
#else
    unsigned char bytes[16];
    for (int i = 0; i < 16; ++i) bytes[i] = static_cast<unsigned char>(p[i]);
    std::memcpy(&c, bytes, 16);
#endif
    return c;
}

// The same for the last `avail` (< 16) characters of a text, zero bytes after them.
template <typename Char>
Chunks LoadShort(const Char* p, std::int64_t avail) {
    Char padded[16] = {};
    std::copy(p, p + avail, padded);
    return Load16(padded);
}

// The first n bytes of a pair of chunks, for n = 0..16.
constexpr std::array<Chunks, 17> kHeads = [] {
    std::array<Chunks, 17> m{};
    for (int n = 0; n <= 16; ++n)
        for (int i = 0; i < n; ++i) (i < 8 ? m[n].lo : m[n].hi) |= std::uint64_t(0xff) << (8 * (i % 8));
    return m;
}();

Chunks Head(Chunks c, std::int64_t len) { return {c.lo & kHeads[len].lo, c.hi & kHeads[len].hi}; }

// The hash of the identifier of `len` (> 0) characters at `p`, of which `avail` can be read.
template <typename Char>
std::uint64_t HashRun(const Char* p, std::int64_t len, std::int64_t avail) {
    std::uint64_t acc = kSeed ^ std::uint64_t(len);
    for (;;) {
        Chunks c = avail >= 16 ? Load16(p) : LoadShort(p, avail);
        c.lo |= kFold;
        c.hi |= kFold;
        if (len < 16) c = Head(c, len);
        acc = Mum(c.lo ^ kLoKey ^ acc, c.hi ^ kHiKey);
        if (len <= 16) return acc;
        p += 16;
        len -= 16;
        avail -= 16;
    }
}

// The same for an identifier of at most 16 characters with 16 that can be read.
template <typename Char>
std::uint64_t HashShort(const Char* p, std::int64_t len) {
    Chunks c = Load16(p);
    c.lo |= kFold;
    c.hi |= kFold;
    c = Head(c, len);
    return Mum(c.lo ^ kLoKey ^ kSeed ^ std::uint64_t(len), c.hi ^ kHiKey);
}

#if defined(__SSE2__)
// 0xff in each byte that is an identifier character.
__m128i IdentBytes(__m128i v) {
    const __m128i letter = _mm_sub_epi8(_mm_or_si128(v, _mm_set1_epi8(0x20)), _mm_set1_epi8('a'));
    const __m128i digit = _mm_sub_epi8(v, _mm_set1_epi8('0'));
    const __m128i isLetter = _mm_cmpeq_epi8(_mm_min_epu8(letter, _mm_set1_epi8(25)), letter);
    const __m128i isDigit = _mm_cmpeq_epi8(_mm_min_epu8(digit, _mm_set1_epi8(9)), digit);
    const __m128i isUnderscore = _mm_cmpeq_epi8(v, _mm_set1_epi8('_'));
    return _mm_or_si128(_mm_or_si128(isLetter, isDigit), isUnderscore);
}

__m128i Bytes16(const char* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
// A character beyond ASCII packs to a byte beyond ASCII or to 0, neither of them an identifier character.
__m128i Bytes16(const char16_t* p) {
    return _mm_packus_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)),
                            _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8)));
}
#endif

// Bit i set when p[i] is an identifier character, for the 64 characters at p.
template <typename Char>
std::uint64_t IdentMask(const Char* p) {
    std::uint64_t m = 0;
#if defined(__SSE2__)
    for (int k = 0; k < 4; ++k)
        m |= std::uint64_t(unsigned(_mm_movemask_epi8(IdentBytes(Bytes16(p + 16 * k))))) << (16 * k);
#else
    for (int i = 0; i < 64; ++i) m |= std::uint64_t(IsIdentChar(p[i])) << i;
#endif
    return m;
}

// The same for the last `avail` (< 64) characters of a text.
template <typename Char>
std::uint64_t IdentMaskShort(const Char* p, std::int64_t avail) {
    Char padded[64] = {};
    std::copy(p, p + avail, padded);
    return IdentMask(padded);
}

// The end of the identifier characters from index i on.
template <typename Char>
std::int64_t RunEnd(const Char* p, std::int64_t i, std::int64_t n) {
    for (; n - i >= 64; i += 64) {
        const int ones = std::countr_one(IdentMask(p + i));
        if (ones < 64) return i + ones;
    }
    while (i < n && IsIdentChar(p[i])) ++i;
    return i;
}

// The length of a text in UTF-8 (well-formed UTF-16 assumed).
std::int64_t Utf8Size(QStringView text) {
    const char16_t* p = text.utf16();
    const std::int64_t n = text.size();
    std::int64_t size = n, i = 0;
#if defined(__SSE2__)
    // Eight characters at a time, counted in 16-bit lanes for up to 4096 characters.
    const __m128i flip = _mm_set1_epi16(short(0x8000));
    const __m128i over7f = _mm_set1_epi16(short(0x007f ^ 0x8000));
    const __m128i over7ff = _mm_set1_epi16(short(0x07ff ^ 0x8000));
    while (n - i >= 8) {
        __m128i lanes = _mm_setzero_si128();
        for (const std::int64_t stop = std::min(n - 7, i + 4096); i < stop; i += 8) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            const __m128i x = _mm_xor_si128(v, flip);
            const __m128i surrogate =
                _mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(short(0xf800))), _mm_set1_epi16(short(0xd800)));
            lanes = _mm_sub_epi16(lanes, _mm_cmpgt_epi16(x, over7f));
            lanes = _mm_sub_epi16(lanes, _mm_cmpgt_epi16(x, over7ff));
            lanes = _mm_add_epi16(lanes, surrogate);
        }
        alignas(16) std::int32_t sums[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(sums), _mm_madd_epi16(lanes, _mm_set1_epi16(1)));
        size += std::int64_t(sums[0]) + sums[1] + sums[2] + sums[3];
    }
#endif
    for (; i < n; ++i) {
        const char16_t c = p[i];
        size += (c >= 0x80) + (c >= 0x800) - (c >= 0xd800 && c < 0xe000);
    }
    return size;
}

std::uint64_t WordsFor(std::int64_t bytes) {
    // About a bit per four bytes of UTF-8: for a netlist of a million lines (113 MB, two and a half
    // million different names) about three absent names in a thousand are taken for ones that may be there.
    return std::bit_ceil(std::max<std::uint64_t>(1 << 16, std::uint64_t(bytes) / 4)) / 64;
}

}  // namespace

AsciiIdentifiers::AsciiIdentifiers(QStringView text) {
    // Sized by the text's UTF-8 length, so that both constructors give the same filter.
    m_words = WordsFor(Utf8Size(text));
    m_bits.assign(m_words, 0);
    AddAll(text.utf16(), text.size());
}

AsciiIdentifiers::AsciiIdentifiers(QByteArrayView bytes) : AsciiIdentifiers(bytes.size()) { Add(bytes); }

AsciiIdentifiers::AsciiIdentifiers(qsizetype bytes) {
    m_words = WordsFor(bytes);
    m_bits.assign(m_words, 0);
}

void AsciiIdentifiers::Add(QByteArrayView bytes) { AddAll(bytes.data(), bytes.size()); }

template <typename Char>
void AsciiIdentifiers::AddAll(const Char* p, qsizetype n) {
    // The filter is larger than the caches: the word of each hash is fetched when the hash is
    // made and set when a batch of hashes is full, so the fetches overlap.
    constexpr int kBatch = 1024;
    std::array<std::uint64_t, kBatch + 64> batch;
    int held = 0;
    std::uint64_t* const bits = m_bits.data();
    const std::uint64_t words = m_words;
    const auto flush = [&] {
        for (int k = 0; k < held; ++k) bits[WordOf(batch[k], words)] |= BitsOf(batch[k]);
        held = 0;
    };
    // Blocks of 64 characters: the starts of identifiers from a mask of their characters; an
    // identifier that goes on past its block is hashed whole from its start. Up to `safe` every
    // start has 16 characters after it.
    const std::int64_t safe = n - 64 - 16;
    std::uint64_t carry = 0;  // 1 when the character before the block is an identifier character
    for (std::int64_t base = 0; base < n; base += 64) {
        const std::uint64_t mask = n - base >= 64 ? IdentMask(p + base) : IdentMaskShort(p + base, n - base);
        std::uint64_t starts = mask & ~((mask << 1) | carry);
        carry = mask >> 63;
        const bool roomy = base < safe;
        for (; starts; starts &= starts - 1) {
            const int s = std::countr_zero(starts);
            const std::int64_t start = base + s;
            const int ones = std::countr_one(mask >> s);
            std::uint64_t hash;
            if (s + ones < 64 && ones <= 16 && roomy) [[likely]] {
                hash = HashShort(p + start, ones);
            } else {
                const std::int64_t len = s + ones < 64 ? ones : RunEnd(p, base + 64, n) - start;
                hash = HashRun(p + start, len, n - start);
            }
            __builtin_prefetch(bits + WordOf(hash, words), 1);
            batch[held++] = hash;
        }
        if (held >= kBatch) flush();
    }
    flush();
}

bool AsciiIdentifiers::Lacks(QStringView word) const {
    if (word.isEmpty()) return false;
    for (const QChar c : word)
        if (!IsIdentChar(c.unicode())) return false;
    return !Holds(HashRun(word.utf16(), word.size(), word.size()));
}

bool AsciiIdentifiers::Holds(std::uint64_t hash) const {
    const std::uint64_t bits = BitsOf(hash);
    return (m_bits[WordOf(hash, m_words)] & bits) == bits;
}

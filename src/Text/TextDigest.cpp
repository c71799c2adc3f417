/*
 * Hashes UTF-8 bytes with 128-bit XXH3, either at once or piece by piece through a Builder that
 * owns its hash state from construction to destruction. Default and byte construction draw a new
 * generation from one shared counter, while copies keep theirs.
 */
#include "Text/TextDigest.h"

#include <xxhash.h>

#include <new>

TextDigest::TextDigest(const QByteArray& utf8) : m_size(utf8.size()) {
    const XXH128_hash_t h = XXH3_128bits(utf8.constData(), size_t(utf8.size()));
    m_low = h.low64;
    m_high = h.high64;
    Touch();
}

TextDigest::Builder::Builder() : m_state(XXH3_createState()) {
    if (!m_state) throw std::bad_alloc();
    XXH3_128bits_reset(static_cast<XXH3_state_t*>(m_state));
}

TextDigest::Builder::~Builder() { XXH3_freeState(static_cast<XXH3_state_t*>(m_state)); }

void TextDigest::Builder::Add(const char* data, qsizetype size) {
    XXH3_128bits_update(static_cast<XXH3_state_t*>(m_state), data, size_t(size));
    m_size += size;
}

TextDigest TextDigest::Builder::Finish() const {
    TextDigest d;
    const XXH128_hash_t h = XXH3_128bits_digest(static_cast<XXH3_state_t*>(m_state));
    d.m_size = m_size;
    d.m_low = h.low64;
    d.m_high = h.high64;
    return d;
}

TextDigest TextDigest::None() {
    TextDigest d;
    d.m_size = -1;
    return d;
}

bool TextDigest::operator==(const QString& text) const {
    // UTF-8 needs at least one and at most three bytes per UTF-16 unit.
    const qsizetype u = text.size();
    // The length alone can rule a text out before it is encoded and hashed: 10 units need 10 to 30
    // bytes. None() has size -1 and fails here.
    if (m_size < u || m_size > 3 * u) return m_size == 0 && u == 0;
    return *this == TextDigest(text);
}

void TextDigest::Touch() {
    static std::uint64_t counter = 0;
    m_generation = ++counter;
}

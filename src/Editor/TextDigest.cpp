/*
 * Hashes a text's UTF-8 bytes with 128-bit XXH3 and keeps hash and byte count, so that texts can
 * be compared without a second copy. A bound editor is hashed in place, a document-backed text
 * supplies its own digest, and other text is encoded first. Equality tests try the size before
 * they hash.
 */
#include "Editor/TextDigest.h"

#include "Editor/Sci.h"
#include "Editor/TabInfo.h"

#include <xxhash.h>

#include <memory>

namespace {

struct StateFree {
    void operator()(XXH3_state_t* s) const { XXH3_freeState(s); }
};

}  // namespace

TextDigest::TextDigest(const QByteArray& utf8) : m_size(utf8.size()) {
    const XXH128_hash_t h = XXH3_128bits(utf8.constData(), size_t(utf8.size()));
    m_low = h.low64;
    m_high = h.high64;
    Touch();
}

TextDigest::TextDigest(const DocText& text) {
    if (Sci* editor = text.BoundEditor()) {
        *this = Of(editor);
        return;
    }
    if (text.ReadFromDocument()) {
        *this = text.Digest();
        return;
    }
    *this = TextDigest(text.toUtf8());
}

TextDigest TextDigest::Of(Sci* editor) {
    std::unique_ptr<XXH3_state_t, StateFree> state(XXH3_createState());
    XXH3_128bits_reset(state.get());
    TextDigest d;
    // The bytes arrive in pieces; streaming them gives the same hash as one call over the whole
    // text.
    editor->ReadBytesInPlace([&](const char* data, qsizetype size) {
        XXH3_128bits_update(state.get(), data, size_t(size));
        d.m_size += size;
    });
    const XXH128_hash_t h = XXH3_128bits_digest(state.get());
    d.m_low = h.low64;
    d.m_high = h.high64;
    return d;
}

TextDigest TextDigest::None() {
    TextDigest d;
    // No text has a negative size, so the range test against a QString rejects this digest before
    // hashing.
    d.m_size = -1;
    return d;
}

bool TextDigest::operator==(const QString& text) const {
    // UTF-8 needs at least one and at most three bytes per UTF-16 unit.
    const qsizetype u = text.size();
    // Four UTF-16 units make 4 to 12 bytes, so a 13-byte digest differs without encoding the text.
    if (m_size < u || m_size > 3 * u) return m_size == 0 && u == 0;
    return *this == TextDigest(text);
}

bool TextDigest::operator==(const DocText& text) const {
    if (Sci* editor = text.BoundEditor()) return editor->TextLength() == m_size && *this == Of(editor);
    if (text.ReadFromDocument()) return text.Matches(*this);
    return *this == text.ToString();
}

void TextDigest::Touch() {
    static std::uint64_t counter = 0;
    m_generation = ++counter;
}

/*
 * Makes and compares digests of a DocText where its bytes lie: a bound editor comes first, then
 * the document, and only other text is encoded.
 */
#include "Text/TextDigest.h"

#include "Editor/Sci.h"
#include "Editor/TabInfo.h"

// The digests of a text an editor or a document holds, read where it lies.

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
    Builder b;
    editor->ReadBytesInPlace([&](const char* data, qsizetype size) { b.Add(data, size); });
    return b.Finish();
}

bool TextDigest::operator==(const DocText& text) const {
    // The length is compared first, so an editor text of another size is not hashed.
    if (Sci* editor = text.BoundEditor()) return editor->TextLength() == m_size && *this == Of(editor);
    if (text.ReadFromDocument()) return text.Matches(*this);
    return *this == text.ToString();
}

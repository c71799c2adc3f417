// Character offsets from the start of the document in constant time.
//
// The component's accessibility support converts the caret and every inserted or deleted range to
// a character offset with SCI_COUNTCHARACTERS from position 0, on every change and every caret
// update, whether or not an assistive tool is listening: a walk over the whole text before the
// caret on each keystroke. It sends these messages through the exported SendScintilla, so this
// definition takes its place in the process and answers offsets measured from 0 from the
// document's line character index (allocated on first need), walking only the caret's own line;
// a document known to be ASCII needs no index at all.
// Every other message goes to the component unchanged.
#include "Editor/Sci.h"

#include "Text/FileUtil.h"

#include <dlfcn.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <unordered_map>

namespace {

using SB = QsciScintillaBase;
using Send = long (*)(const SB*, unsigned int, unsigned long, long);

Send Component() {
    static const Send send = [] {
        auto f = reinterpret_cast<Send>(dlsym(RTLD_NEXT, "_ZNK17QsciScintillaBase13SendScintillaEjml"));
        if (!f) {
            std::fprintf(stderr, "tarvik: the editing component's SendScintilla was not found\n");
            std::abort();
        }
        return f;
    }();
    return send;
}

// Below this distance from the start a plain walk is as cheap as the index.
constexpr long kShortWalk = 4096;

// Whether the document has a UTF-32 line index, making one when it lacks it. False where the
// component keeps none (a document that is not UTF-8).
bool HasLineIndex(const SB* sb, Send send) {
    if (send(sb, SB::SCI_GETLINECHARACTERINDEX, 0, 0) & SB::SC_LINECHARACTERINDEX_UTF32) return true;
    send(sb, SB::SCI_ALLOCATELINECHARACTERINDEX, SB::SC_LINECHARACTERINDEX_UTF32, 0);
    return send(sb, SB::SCI_GETLINECHARACTERINDEX, 0, 0) & SB::SC_LINECHARACTERINDEX_UTF32;
}

// Documents of ASCII only, on the user-interface thread. An insertion into one is announced
// without its text, and the component may count offsets before the text is told: until then the
// document is ASCII when the inserted bytes are, read where they lie. An address of a freed
// document may come back for a new one: a new document is empty, and so ASCII.
struct AsciiDocument {
    bool inserting = false;
    long at = 0, length = 0;  // the insertion announced
    long before = 0;          // the document's length then
};
std::unordered_map<const void*, AsciiDocument>& AsciiDocuments() {
    static std::unordered_map<const void*, AsciiDocument> docs;
    return docs;
}

// Whether the document shown by `sb` holds ASCII only, settling an announced insertion.
bool ShowsAscii(const SB* sb, Send send) {
    auto& docs = AsciiDocuments();
    const auto it = docs.find(reinterpret_cast<const void*>(send(sb, SB::SCI_GETDOCPOINTER, 0, 0)));
    if (it == docs.end()) return false;
    AsciiDocument& d = it->second;
    if (!d.inserting) return true;
    const long length = send(sb, SB::SCI_GETLENGTH, 0, 0);
    if (length == d.before) return true;  // not inserted yet
    if (length == d.before + d.length) {
        const auto* p = reinterpret_cast<const char*>(send(sb, SB::SCI_GETRANGEPOINTER, static_cast<unsigned long>(d.at), d.length));
        if (p && FileUtil::IsAscii(QByteArrayView(p, d.length))) {
            d.inserting = false;
            return true;
        }
    }
    docs.erase(it);
    return false;
}

}  // namespace

void Sci::NoteAsciiDocument(const void* doc, bool ascii) {
    if (!doc) return;
    if (ascii) AsciiDocuments()[doc] = AsciiDocument{};
    else AsciiDocuments().erase(doc);
}

void Sci::NoteInsertion(const void* doc, long at, long length, const char* text, long documentLength) {
    auto& docs = AsciiDocuments();
    const auto it = docs.find(doc);
    if (it == docs.end()) return;
    if (!text && documentLength >= 0) it->second = AsciiDocument{true, at, length, documentLength};
    else if (text && FileUtil::IsAscii(QByteArrayView(text, std::max(length, 0L)))) it->second = AsciiDocument{};
    else docs.erase(it);
}

bool Sci::IsAsciiDocument(const void* doc) {
    const auto it = AsciiDocuments().find(doc);
    return it != AsciiDocuments().end() && !it->second.inserting;
}

long QsciScintillaBase::SendScintilla(unsigned int msg, unsigned long wParam, long lParam) const {
    const Send send = Component();
    if (wParam == 0 && lParam > kShortWalk && (msg == SCI_COUNTCHARACTERS || msg == SCI_POSITIONRELATIVE) &&
        ShowsAscii(this, send)) {
        // One character a byte: the count is the distance, clipped to the text as the component clips it.
        const long length = send(this, SCI_GETLENGTH, 0, 0);
        if (msg == SCI_COUNTCHARACTERS) return std::min(lParam, length);
        return lParam <= length ? lParam : 0;
    }
    if (wParam == 0 && lParam > kShortWalk) {
        if (msg == SCI_COUNTCHARACTERS && HasLineIndex(this, send)) {
            const long line = send(this, SCI_LINEFROMPOSITION, static_cast<unsigned long>(lParam), 0);
            const long start = send(this, SCI_POSITIONFROMLINE, static_cast<unsigned long>(line), 0);
            return send(this, SCI_INDEXPOSITIONFROMLINE, static_cast<unsigned long>(line), SC_LINECHARACTERINDEX_UTF32) +
                   send(this, SCI_COUNTCHARACTERS, static_cast<unsigned long>(start), lParam);
        }
        if (msg == SCI_POSITIONRELATIVE && HasLineIndex(this, send)) {
            const long line = send(this, SCI_LINEFROMINDEXPOSITION, static_cast<unsigned long>(lParam),
                                   SC_LINECHARACTERINDEX_UTF32);
            const long first = send(this, SCI_INDEXPOSITIONFROMLINE, static_cast<unsigned long>(line),
                                    SC_LINECHARACTERINDEX_UTF32);
            const long start = send(this, SCI_POSITIONFROMLINE, static_cast<unsigned long>(line), 0);
            return send(this, SCI_POSITIONRELATIVE, static_cast<unsigned long>(start), lParam - first);
        }
    }
    return send(this, msg, wParam, lParam);
}

// Character offsets from the start of the document in constant time.
//
// The component's accessibility support converts the caret and every inserted or deleted range to
// a character offset with SCI_COUNTCHARACTERS from position 0, on every change and every caret
// update, whether or not an assistive tool is listening: a walk over the whole text before the
// caret on each keystroke. It sends these messages through the exported SendScintilla, so this
// definition takes its place in the process and answers offsets measured from 0 from the
// document's line character index (allocated on first need), walking only the caret's own line.
// Every other message goes to the component unchanged.
#include "Editor/Sci.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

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

}  // namespace

long QsciScintillaBase::SendScintilla(unsigned int msg, unsigned long wParam, long lParam) const {
    const Send send = Component();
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

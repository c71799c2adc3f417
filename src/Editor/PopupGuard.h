#pragma once

#include "Editor/Sci.h"

#include <QGuiApplication>
#include <QPoint>

// The component places a completion list or call tip by the screen under the text position and
// does not cope with a point on no screen. True when the position's global point lies on one.
inline bool PopupPointOnScreen(Sci* editor, int position) {
    if (!editor || !editor->viewport()) return false;
    const auto x = static_cast<int>(editor->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL,
                                                          static_cast<long>(position)));
    const auto y = static_cast<int>(editor->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL,
                                                          static_cast<long>(position)));
    return QGuiApplication::screenAt(editor->viewport()->mapToGlobal(QPoint(x, y))) != nullptr;
}

// A list shown for the text typed before the caret is placed at the start of that text.
inline bool PopupFitsAtCaret(Sci* editor, int typedLength) {
    if (!editor) return false;
    const int caret = editor->CurrentPosition();
    return PopupPointOnScreen(editor, caret) && PopupPointOnScreen(editor, caret - typedLength);
}

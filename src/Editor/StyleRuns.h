#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

class QsciScintillaBase;

// Writes style arrays into an editor: one styling call per run of equal styles.
namespace StyleRuns {

using Styler = QByteArray (*)(const QString& text);
// Whether the styler's result from this position on depends only on the text from it on, and
// its result before it only on the text before it. Positions are line starts or the end.
using SafeStart = bool (*)(QsciScintillaBase* editor, long position);

// Above this many lines a change restyles the lines about it at once and the whole text once
// typing pauses.
constexpr int kLargeLines = 10000;
constexpr int kPauseMs = 150;
// Lines styled on either side of a change when the window is not exact.
constexpr int kContextLines = 40;
// A change spanning more lines than this gets no immediate window: the whole pass follows.
constexpr int kMaxWindowLines = 4000;

// Restyles from position 0; byte k of the array gets style base + styles[k].
void Apply(QsciScintillaBase* editor, const QByteArray& styles, int base = 0);

// Restyles the editor's whole text with the styles the function gives for it (one per byte,
// written as base + style); nothing for an empty document or an array of another length.
void Restyle(QsciScintillaBase* editor, Styler styler, int base = 0);

// Restyles after edits, ending with the styles Restyle gives. With a safe-start rule only the
// lines from a safe start before the edits to one after them are styled again; without one a
// small document is restyled whole, a large one about the edits now and whole after a pause.
void RestyleChange(QsciScintillaBase* editor, Styler styler, int base = 0, SafeStart safe = nullptr);

// Styles the lines the edits since the last restyle touched, with context lines about them (the
// styles there may differ from a whole restyle's). False when nothing was styled.
bool RestyleWindow(QsciScintillaBase* editor, Styler styler, int base = 0);

// Forgets what is known about the editor's styles and drops a pending whole pass.
void Forget(QsciScintillaBase* editor);

// Whether a whole pass waits for typing to pause.
bool PassPending(QsciScintillaBase* editor);

// Lays one style per UTF-16 unit of the text onto its UTF-8 bytes (a surrogate pair takes the
// style of its first unit).
QByteArray CharsToBytes(const std::vector<unsigned char>& charStyles, const QString& text);

}  // namespace StyleRuns

#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

class QsciScintillaBase;

// Writes style arrays into an editor: one styling call per run of equal styles.
namespace StyleRuns {

// Restyles from position 0; byte k of the array gets style base + styles[k].
void Apply(QsciScintillaBase* editor, const QByteArray& styles, int base = 0);

// Restyles the editor's whole text with the styles the function gives for it (one per byte,
// written as base + style); nothing for an empty document or an array of another length.
void Restyle(QsciScintillaBase* editor, QByteArray (*styler)(const QString& text), int base = 0);

// Lays one style per UTF-16 unit of the text onto its UTF-8 bytes (a surrogate pair takes the
// style of its first unit).
QByteArray CharsToBytes(const std::vector<unsigned char>& charStyles, const QString& text);

}  // namespace StyleRuns

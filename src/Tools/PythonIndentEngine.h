#pragma once

#include <QString>

#include <array>
#include <optional>

class Sci;

// The indentation Enter gives the next line of a Python document. One step is four spaces.
class PythonIndentEngine {
public:
    // Indentation for the line after `line` of the editor; empty for none, for a blank line and
    // for a line index outside the document.
    static QString GetEnterIndent(Sci& editor, int line);
    // The same for one line of text without its line end.
    static QString EnterIndentFor(const QString& line);
    // Spaces up to the column after the line's first opening bracket when some bracket is left
    // open, the indentation plus one step when nothing follows that bracket, none otherwise.
    static std::optional<QString> GetBracketAlign(const QString& line, const QString& indentation);
    // The indentation one step shorter (empty when it has four characters or fewer).
    static QString Dedent(const QString& indentation);

    // Net openers of ( [ { in the line, outside strings and before a "#" comment.
    static std::array<int, 3> OpenBrackets(const QString& line);
};

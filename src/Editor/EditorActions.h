#pragma once

#include <QString>

#include <functional>

class Sci;

// Line and selection commands on the focused editor: indent, case, line and block comments.
class EditorActions {
public:
    std::function<Sci*()> FocusedEditor;
    // True while the active document is constraint text.
    std::function<bool()> HashComments;
    std::function<void(const QString&)> Status;

    void Indent();
    void Unindent();
    void ToUpper();
    void ToLower();
    void ToggleLineComment();
    void BlockComment();

private:
    Sci* Writable() const;
    void ChangeCase(bool upper);
};

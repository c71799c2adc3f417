#pragma once

#include <QString>

// Settings keep font names as given (often Windows names). This is the one place that turns a
// name into a family that is installed here.
class FontResolver {
public:
    // For editor text: the name when installed, else an installed monospace font.
    static QString EditorFamily(const QString& requested);
    // For captions, menus and trees: the name when installed, else an installed CJK font, so
    // Chinese text never shows as boxes.
    static QString UiFamily(const QString& requested);
    static bool IsInstalled(const QString& family);
};

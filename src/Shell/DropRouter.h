#pragma once

#include <QString>

// Classifies dropped and listed files by extension.
struct DropRouter {
    // The extension, lower-cased, is ".v", ".sv", ".svh", ".vh" or ".vhd".
    static bool IsHdlFile(const QString& path);
    // The extension is ".xdc" ignoring case.
    static bool IsXdcFile(const QString& path);
};

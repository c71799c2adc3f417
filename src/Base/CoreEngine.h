#pragma once

#include "Base/LintIssueCpp.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <stdexcept>
#include <string>

// A failure of the engine library: it cannot be loaded, lacks a function, or reports an error
// the caller must see. what() is UTF-8.
class CoreEngineError : public std::runtime_error {
public:
    explicit CoreEngineError(const QString& message);
    QString Message() const { return QString::fromUtf8(what()); }
};

// The editor's only door to the engine library. Text crosses as UTF-8 with an explicit byte length;
// every buffer and engine string is released on every path. The library is loaded on the first
// call that needs it, and each function is bound on its own first call, once, from any thread.
class CoreEngine {
public:
    // The engine's version text; "unknown" when it returns none. Throws when it cannot be loaded.
    static QString GetVersion();

    // The formatted text. A null or empty text comes back as it is without loading the library.
    // Throws CoreEngineError when the library cannot be used or the formatter fails.
    static QString FormatVerilog(const QString& text);

    // The engine's lint result as JSON text, "[]" for an empty text or a null answer.
    // Throws when the library cannot be loaded.
    static QString LintCheckJson(const QString& text);

    // The engine's findings in the order of its JSON array; empty when the JSON cannot be read
    // (all or nothing). A library that cannot be loaded is a failure passed to the caller.
    static QList<LintIssueCpp> LintCheck(const QString& text);

    // One style byte per UTF-8 byte of the text, or none (empty text, engine failure, no library).
    static std::optional<QByteArray> XdcHighlight(const QString& text);

    // Size of the formatter's one output buffer for an input of so many bytes and line ends: the
    // engine's bound, which its output never exceeds; none when past int.
    static std::optional<int> FormatBufferSize(qint64 inputBytes, qint64 lineEnds);

    // The absolute path the library is loaded from: liborvane.so in the program's folder.
    static QString LibraryPath();
    // Points the binding at another library file (tests); an empty path restores the default.
    // Drops every bound function, so the next call loads afresh; a library already loaded stays
    // loaded, so calls still running in it finish safely.
    static void SetLibraryPath(const QString& absolutePath);
    // Whether a library is loaded now.
    static bool IsLoaded();
};

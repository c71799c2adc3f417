#pragma once

#include <QString>

// One finding of the engine's lint, as read from its JSON result. A key missing from the
// JSON leaves its field at the default below.
struct LintIssueCpp {
    QString Severity;  // "severity"
    int Line = 0;      // "line", 0-based
    QString Check;     // "check", the check id ("multi-driver", "cpp-exception", ...)
    QString Message;   // "message"

    // "severity: line: [check] message", the line shown 1-based.
    QString ToString() const {
        return Severity + ": " + QString::number(qint64(Line) + 1) + ": [" + Check + "] " + Message;
    }
};

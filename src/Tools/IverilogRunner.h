#pragma once

#include <QString>

// Runs the Icarus Verilog compiler for syntax and elaboration checks. An empty executable path
// means the compiler is not configured.
class IverilogRunner {
public:
    IverilogRunner(QString executablePath, int timeoutMs, bool implicitNetCheck);

    const QString& ExecutablePath() const { return m_path; }
    void SetIverilogPath(const QString& path) { m_path = path; }
    bool IsConfigured() const { return !m_path.isEmpty(); }

    int TimeoutMs() const { return m_timeoutMs; }

    bool ImplicitNetCheck() const { return m_implicitNet; }
    void SetImplicitNetCheck(bool on) { m_implicitNet = on; }

private:
    QString m_path;
    int m_timeoutMs;
    bool m_implicitNet;
};

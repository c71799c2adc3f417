/*
 * Records whether the variable was set and its value before overwriting it, then on destruction
 * restores that value or unsets the variable.
 */
#pragma once

#include <QByteArray>
#include <QtGlobal>

// Sets an environment variable for the life of the guard.
class EnvGuard {
public:
    EnvGuard(const char* name, const QByteArray& value) : m_name(name), m_had(qEnvironmentVariableIsSet(name)) {
        m_old = qgetenv(name);
        qputenv(name, value);
    }
    ~EnvGuard() {
        if (m_had) qputenv(m_name, m_old);
        else qunsetenv(m_name);
    }
    EnvGuard(const EnvGuard&) = delete;
    EnvGuard& operator=(const EnvGuard&) = delete;

private:
    // Held as a bare pointer, so the caller's string must outlive the guard.
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

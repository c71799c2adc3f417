#include "Tools/IverilogRunner.h"

IverilogRunner::IverilogRunner(QString executablePath, int timeoutMs, bool implicitNetCheck)
    : m_path(std::move(executablePath)), m_timeoutMs(timeoutMs), m_implicitNet(implicitNetCheck) {}

#pragma once

#include "Tools/IverilogRunner.h"

#include <memory>

// The lint front end: owns the Icarus Verilog runner for the life of the process.
class LintService {
public:
    explicit LintService(std::unique_ptr<IverilogRunner> runner);

    IverilogRunner& Runner() { return *m_runner; }
    const IverilogRunner& Runner() const { return *m_runner; }

private:
    std::unique_ptr<IverilogRunner> m_runner;
};

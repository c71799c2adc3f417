#include "Tools/LintService.h"

LintService::LintService(std::unique_ptr<IverilogRunner> runner) : m_runner(std::move(runner)) {}

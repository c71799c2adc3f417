#pragma once

#include <QString>

// The throw-away home every Qt test executable runs in.
namespace TestEnv {
// The temporary folder that HOME and the XDG folders point into.
QString Home();
// Points HOME and the XDG config, data, cache and runtime folders at a fresh temporary folder.
// Called by the test main before the QApplication exists.
void SetUp();
}  // namespace TestEnv

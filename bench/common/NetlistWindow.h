#pragma once

// The real window with a large file opened from disk and its left editor focused, for the
// large-file benchmarks.
#include "Editor/Sci.h"
#include "Shell/MainForm.h"
#include "Typing.h"

#include <QString>

#include <memory>

namespace BenchNetlist {

struct Session {
    std::unique_ptr<MainForm> w;
    Sci* ed = nullptr;
};

inline Session OpenInWindow(const QString& path) {
    Session s;
    s.w = std::make_unique<MainForm>();
    s.w->resize(1200, 800);
    s.w->show();
    s.w->activateWindow();
    BenchTyping::Settle(100);
    s.w->OpenOrSwitchFile(path);
    s.ed = s.w->LeftEditor();
    BenchTyping::Settle();
    s.ed->setFocus();
    return s;
}

}  // namespace BenchNetlist

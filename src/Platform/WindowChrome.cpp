#include "Platform/WindowChrome.h"

namespace {
std::optional<WindowChrome::Request> g_last;
}

void WindowChrome::SetAttribute(QWidget* window, int attribute, std::uint32_t value) {
    g_last = Request{window, attribute, value};
}

std::optional<WindowChrome::Request> WindowChrome::LastRequest() { return g_last; }

void WindowChrome::ClearLastRequest() { g_last.reset(); }

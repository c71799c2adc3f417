/*
 * Keeps the requests and the caption-colour flag in variables shared by the whole process, so they
 * last from one window or test to the next until cleared or set again.
 */
#include "Platform/WindowChrome.h"

namespace {
std::vector<WindowChrome::Request> g_requests;
bool g_captionColors = false;
}  // namespace

void WindowChrome::SetAttribute(QWidget* window, int attribute, std::uint32_t value) {
    g_requests.push_back(Request{window, attribute, value});
}

std::optional<WindowChrome::Request> WindowChrome::LastRequest() {
    if (g_requests.empty()) return std::nullopt;
    return g_requests.back();
}

std::vector<WindowChrome::Request> WindowChrome::Requests() { return g_requests; }

// Empties the whole list, not only its last entry.
void WindowChrome::ClearLastRequest() { g_requests.clear(); }

bool WindowChrome::CaptionColorsSupported() { return g_captionColors; }

void WindowChrome::SetCaptionColorsSupported(bool supported) { g_captionColors = supported; }

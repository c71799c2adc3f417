#pragma once

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <vector>

// Window-frame attributes (dark title bar, caption colours). The window manager draws the frame on
// Linux, so a request changes nothing; the requests are kept so callers can be tested.
class WindowChrome {
public:
    enum Attribute : int { DarkMode = 20, CaptionColor = 35, TextColor = 36 };

    struct Request {
        QPointer<QWidget> window;
        int attribute = 0;
        std::uint32_t value = 0;
    };

    static void SetAttribute(QWidget* window, int attribute, std::uint32_t value);
    static std::optional<Request> LastRequest();
    // Every request since the last clear, oldest first.
    static std::vector<Request> Requests();
    static void ClearLastRequest();

    // Whether the system takes caption colours (Windows build 22621 and later); never on Linux,
    // tests set it.
    static bool CaptionColorsSupported();
    static void SetCaptionColorsSupported(bool supported);
};

#pragma once

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <optional>

// Window-frame attributes (dark title bar, caption colours). The window manager draws the frame on
// Linux, so a request changes nothing; the last one is kept so callers can be tested.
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
    static void ClearLastRequest();
};

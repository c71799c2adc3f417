/*
 * Checks the record that WindowChrome keeps of attribute requests, and its switch for caption
 * colours. Both are static state shared by the tests, so those that read the record clear it
 * first.
 */
#include "Platform/WindowChrome.h"

#include <QWidget>

#include <gtest/gtest.h>

TEST(WindowChrome, RecordsTheLastRequestOnly) {
    WindowChrome::ClearLastRequest();
    EXPECT_FALSE(WindowChrome::LastRequest().has_value());
    QWidget w;
    WindowChrome::SetAttribute(&w, WindowChrome::DarkMode, 1);
    WindowChrome::SetAttribute(&w, WindowChrome::CaptionColor, 0x302D2D);
    const auto last = WindowChrome::LastRequest();
    ASSERT_TRUE(last.has_value());
    EXPECT_EQ(last->window, &w);
    EXPECT_EQ(last->attribute, WindowChrome::CaptionColor);
    EXPECT_EQ(last->value, 0x302D2Du);
}

TEST(WindowChrome, KeepsEveryRequestSinceTheLastClear) {
    WindowChrome::ClearLastRequest();
    QWidget w;
    WindowChrome::SetAttribute(&w, WindowChrome::DarkMode, 1);
    WindowChrome::SetAttribute(&w, WindowChrome::TextColor, 0xFFFFFF);
    const auto all = WindowChrome::Requests();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].attribute, WindowChrome::DarkMode);
    EXPECT_EQ(all[1].attribute, WindowChrome::TextColor);
    // Clearing the last request empties the whole list too, not just its newest entry.
    WindowChrome::ClearLastRequest();
    EXPECT_TRUE(WindowChrome::Requests().empty());
}

TEST(WindowChrome, CaptionColoursAreNotSupportedUnlessSet) {
    EXPECT_FALSE(WindowChrome::CaptionColorsSupported());
    WindowChrome::SetCaptionColorsSupported(true);
    EXPECT_TRUE(WindowChrome::CaptionColorsSupported());
    // Switched back off because the setting outlives this test, and the first check above expects
    // it off.
    WindowChrome::SetCaptionColorsSupported(false);
}

// The main window following the live colour theme.
#include "PanesFixture.h"

#include "Editor/DocTypeHighlighter.h"
#include "Editor/SciResources.h"
#include "Platform/Prompt.h"
#include "Platform/WindowChrome.h"
#include "Base/ColorTheme.h"
#include "Shell/MainForm.h"
#include "Editor/HighlightConfig.h"

#include <QFile>
#include <QLabel>
#include <QSplitter>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using Theme::ColorTheme;
using SB = QsciScintillaBase;

using panes_test::Window;

// Checks what the main window does with the live theme at its first start, at a restart and while
// it is shown. A test shows a window, changes the theme and then compares palettes, editor
// colours, saved files and the requests recorded by WindowChrome for the title bar. That record
// has to be cleared right before the change under test, or requests from the start would be
// counted too. Theme and caption capability are process-wide and are put back after each test.
QString ReadFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Returns when the window reports its first showing as done, for which it waits up to five
// seconds. A timeout is recorded as a failure, but the window is still returned.
std::unique_ptr<Window> ShowWindow() {
    auto w = std::make_unique<Window>();
    w->show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->FirstShowDone(); }, 5000));
    return w;
}

// A start as after a first run was never recorded: the default colours, no active-theme record.
void ForgetActiveTheme() {
    ColorTheme::Current().ResetToDefault();
    QFile::remove(ColorTheme::ActivePath());
}

// Windows keeps red in the lowest byte, the reverse of QColor's own number: red 1, green 2, blue 3
// give 0x030201.
std::uint32_t WindowsColour(const QColor& c) {
    return static_cast<std::uint32_t>(c.red() | (c.green() << 8) | (c.blue() << 16));
}

class ThemeWindow : public ::testing::Test {
protected:
    void SetUp() override { prompt.Install(); }
    void TearDown() override {
        // The window goes first so that it does not react to the reset below.
        w.reset();
        WindowChrome::SetCaptionColorsSupported(false);
        ColorTheme::Current().ResetToDefault();
        EXPECT_TRUE(prompt.Done());
    }
    ScriptedPrompt prompt;
    std::unique_ptr<Window> w;
};

}  // namespace

TEST_F(ThemeWindow, FirstStartAppliesTheFreshThemeOnceAndSavesItsDifferences) {
    ForgetActiveTheme();
    w = ShowWindow();
    const ColorTheme fresh = ColorTheme::CreateVscodeTheme();
    const ColorTheme defaults = ColorTheme::CreateDefault();
    EXPECT_EQ(ColorTheme::Current().PanelBg, fresh.PanelBg);
    EXPECT_EQ(w->MainSplit()->palette().color(QPalette::Window), fresh.PanelBg);
    EXPECT_EQ(ReadFile(ColorTheme::ActivePath()).trimmed(), QStringLiteral("清新主题"));
    QMap<QString, QString> differences;
    // Only colours that differ from the defaults are expected in the file, so an unchanged
    // property must not appear there.
    for (const auto& p : ColorTheme::AllProps())
        if (p.Get(fresh) != p.Get(defaults)) differences.insert(p.PropertyName, ColorTheme::ToHex(p.Get(fresh)));
    EXPECT_FALSE(differences.isEmpty());
    EXPECT_EQ(ColorTheme::ParseCustom(ReadFile(ColorTheme::ConfigPath())), differences);

    // The second start finds the record and applies nothing.
    w.reset();
    int raised = 0;
    // Subscribed before the window exists, so that a theme applied during its start would be
    // counted.
    const int token = ColorTheme::Current().ThemeChanged.Subscribe([&raised] { ++raised; });
    w = ShowWindow();
    ColorTheme::Current().ThemeChanged.Unsubscribe(token);
    EXPECT_EQ(raised, 0);
}

TEST_F(ThemeWindow, AThemeChangeRecoloursTheWindow) {
    w = ShowWindow();
    Sci* left = w->LeftEditor();
    Sci* right = w->RightEditor();
    left->SetText(QStringLiteral("module m; endmodule\n"));
    right->SetLexer(SciRes::LexerPython);
    right->SetText(QStringLiteral("x = 1\n"));
    QTest::qWait(50);
    // After the wait no shading may be pending. Otherwise the pending state expected after the
    // theme change could stem from SetText.
    ASSERT_FALSE(w->DocHighlighter()->PreprocPending(left));
    WindowChrome::ClearLastRequest();

    ASSERT_TRUE(ColorTheme::ApplyBuiltin(QStringLiteral("亮色主题")));
    const ColorTheme light = ColorTheme::CreateLightTheme();
    EXPECT_EQ(w->MainSplit()->palette().color(QPalette::Window), light.PanelBg);
    QWidget* leftPane = w->TreeSplit()->widget(1);
    QWidget* rightPane = w->MainSplit()->widget(1);
    EXPECT_EQ(leftPane->palette().color(QPalette::Window), light.PanelBg);
    EXPECT_EQ(rightPane->palette().color(QPalette::Window), light.PanelBg);
    int dividers = 0;
    // Dividers are recognised by their shape: a fixed height of one pixel and a filled background.
    // At least one must turn up, or the loop would have checked nothing.
    for (QWidget* d : w->findChildren<QWidget*>())
        if (d->minimumHeight() == 1 && d->maximumHeight() == 1 && d->autoFillBackground()) {
            EXPECT_EQ(d->palette().color(QPalette::Window), light.DividerBg());
            ++dividers;
        }
    EXPECT_GE(dividers, 1);
    EXPECT_TRUE(w->StatusLabel(MainForm::StatusSlot::Cursor)->styleSheet().contains(light.StatusFg.name()));
    EXPECT_EQ(Sci::FromColorref(left->DF(SB::SCI_STYLEGETBACK, SB::STYLE_DEFAULT)), light.EditorBg);
    // Shading is redone only for a non-empty document of the C-family lexer.
    EXPECT_TRUE(w->DocHighlighter()->PreprocPending(left));
    EXPECT_FALSE(w->DocHighlighter()->PreprocPending(right));

    // Without the caption capability only the dark attribute is asked for.
    std::vector<int> attributes;
    for (const auto& r : WindowChrome::Requests()) attributes.push_back(r.attribute);
    EXPECT_EQ(attributes, std::vector<int>{WindowChrome::DarkMode});
    // The dark attribute stays 1 although the light colour theme was applied: it follows the
    // highlighting scheme, which has not been changed here.
    EXPECT_EQ(WindowChrome::Requests().front().value, 1u);
}

TEST_F(ThemeWindow, CaptionColoursOnlyWithTheCapabilityAndALightSchemeAsksForALightCaption) {
    w = ShowWindow();
    // The capability is switched on after the window is shown and before the record is cleared, so
    // the three requests below come from the theme change alone.
    WindowChrome::SetCaptionColorsSupported(true);
    WindowChrome::ClearLastRequest();
    ASSERT_TRUE(ColorTheme::ApplyBuiltin(QStringLiteral("亮色主题")));
    const ColorTheme light = ColorTheme::CreateLightTheme();
    const auto requests = WindowChrome::Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].attribute, WindowChrome::DarkMode);
    EXPECT_EQ(requests[1].attribute, WindowChrome::CaptionColor);
    EXPECT_EQ(requests[1].value, WindowsColour(light.MainTitleBarBg));
    EXPECT_EQ(requests[2].attribute, WindowChrome::TextColor);
    EXPECT_EQ(requests[2].value, WindowsColour(light.MainTitleBarFg));
    for (const auto& r : requests) EXPECT_EQ(r.window, w.get());

    w->m_highlight->ApplyLightTheme();
    WindowChrome::ClearLastRequest();
    // Raising the event by hand changes no colour. The value 0 therefore comes from the light
    // highlighting scheme set just before.
    ColorTheme::Current().ThemeChanged.Raise();
    ASSERT_FALSE(WindowChrome::Requests().empty());
    EXPECT_EQ(WindowChrome::Requests().front().attribute, WindowChrome::DarkMode);
    EXPECT_EQ(WindowChrome::Requests().front().value, 0u);
    EXPECT_FALSE(w->DarkFlag());
    // The light editor colours stay.
    EXPECT_EQ(Sci::FromColorref(w->LeftEditor()->DF(SB::SCI_STYLEGETBACK, SB::STYLE_DEFAULT)), QColor(Qt::white));
}

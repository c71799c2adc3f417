// Highlighting set-up and theme application in the main window.
#include "Shell/MainForm.h"

#include "Editor/HighlightConfig.h"
#include "Editor/MiniMap.h"
#include "Editor/SciResources.h"
#include "Editor/TabManager.h"
#include "Hierarchy/DesignSourcesPanel.h"
#include "Platform/WindowChrome.h"
#include "Base/ColorTheme.h"

#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QSplitter>
#include <QToolBar>

#include <exception>

namespace {

void SetBackground(QWidget* w, const QColor& colour) {
    if (!w) return;
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, colour);
    w->setPalette(pal);
    w->setAutoFillBackground(true);
}

// 0x00BBGGRR, as the caption attributes take a colour.
std::uint32_t WindowsColour(const QColor& c) {
    return static_cast<std::uint32_t>(c.red()) | (static_cast<std::uint32_t>(c.green()) << 8) |
           (static_cast<std::uint32_t>(c.blue()) << 16);
}

void RepaintAll(QWidget* w) {
    if (!w) return;
    w->update();
    for (QWidget* child : w->findChildren<QWidget*>()) child->update();
}

}  // namespace

void MainForm::ApplyCommentItalic() {
    if (m_highlight) m_highlight->ApplyCommentItalic();
}

void MainForm::ApplyCommentFont() {
    if (m_highlight) m_highlight->ApplyCommentFont();
    // Every change of the editor fonts ends here; the numbers are measured in the new one.
    UpdateLineNumberMargins();
}

void MainForm::SubscribeThemeChanged() {
    if (m_themeChangedToken) return;
    QPointer<MainForm> self(this);
    m_themeChangedToken = Theme::ColorTheme::Current().ThemeChanged.Subscribe([self] {
        if (self) self->OnThemeChanged();
    });
    const int token = m_themeChangedToken;
    connect(this, &QObject::destroyed, [token] { Theme::ColorTheme::Current().ThemeChanged.Unsubscribe(token); });
}

void MainForm::OnThemeChanged() {
    if (!testAttribute(Qt::WA_WState_Created)) return;
    const Theme::ColorTheme& theme = Theme::ColorTheme::Current();
    // A failing step ends the refresh; what was done stays.
    try {
        ApplyTitleBarColors();
        if (m_highlight) {
            if (m_dark)
                m_highlight->ApplyDarkTheme();
            else
                m_highlight->ApplyLightTheme();
        }
        // The window's own background shows through the tool-bar row and around the menu
        // captions; the menu strip is filled with its own colour.
        ApplyPanelBackground();
        SetBackground(m_mainSplit, theme.PanelBg);
        RefreshPaneBg(m_leftPane);
        RefreshPaneBg(m_rightPane);
        for (TabManager* mgr : {m_leftTabs, m_rightTabs})
            if (mgr) mgr->RefreshColors();
        if (m_minimap && m_minimap->Panel()) m_minimap->Panel()->update();
        if (m_designSources) m_designSources->RefreshColors();
        for (EditorControl* ed : {m_leftEditor, m_rightEditor}) RepaintAll(ed);
        const std::vector<EditorControl*> editors = get_Editors();
        for (EditorControl* ed : editors) {
            if (!ed) continue;
            ed->SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0UL, -1L);
            RepaintAll(ed);
        }
        for (EditorControl* ed : editors)
            if (ed && ed->TextLength() > 0 && ed->Lexer() == SciRes::LexerCFamily) SchedulePreprocRefresh(ed);
        // The report colours of the output tab are its own styles, which the re-styling reset.
        if (m_outputColouring && m_rightTabs && m_rightTabs->ActiveIndex() == 0) m_outputColouring();
        RepaintAll(m_toolBar);
        RepaintAll(m_menuBar);
        for (QWidget* d : m_dividers) SetBackground(d, theme.DividerBg());
        ApplyStatusBarColors();
    } catch (const std::exception&) {
    }
}

void MainForm::RefreshPaneBg(QWidget* pane) {
    if (!pane) return;
    const QColor bg = Theme::ColorTheme::Current().PanelBg;
    SetBackground(pane, bg);
    // The title: a label of the pane itself or of its header row.
    for (QLabel* label : pane->findChildren<QLabel*>()) {
        QWidget* parent = label->parentWidget();
        if (parent == pane || (parent && parent->parentWidget() == pane)) SetBackground(label, bg);
    }
}

void MainForm::ApplyTitleBarColors() {
    if (!testAttribute(Qt::WA_WState_Created)) return;
    DwmSetWindowAttribute(this, WindowChrome::DarkMode, m_dark ? 1u : 0u, 4);
    if (!WindowChrome::CaptionColorsSupported()) return;
    const Theme::ColorTheme& theme = Theme::ColorTheme::Current();
    DwmSetWindowAttribute(this, WindowChrome::CaptionColor, WindowsColour(theme.MainTitleBarBg), 4);
    DwmSetWindowAttribute(this, WindowChrome::TextColor, WindowsColour(theme.MainTitleBarFg), 4);
}

void MainForm::ApplyFirstRunTheme() {
    if (!QFileInfo::exists(Theme::ColorTheme::ActivePath()))
        Theme::ColorTheme::ApplyBuiltin(QStringLiteral("清新主题"));
}

void MainForm::ApplyPanelBackground() {
    const Theme::ColorTheme& theme = Theme::ColorTheme::Current();
    SetBackground(this, theme.PanelBg);
    SetBackground(m_menuBar, theme.ToolbarBg);
}

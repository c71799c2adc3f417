// Menu bar and tool bar.
#include "Shell/MainForm.h"

#include "Tools/DiffService.h"

#include <QMenuBar>
#include <QToolBar>

void MainForm::BuildMenuBar() { m_menuBar = new QMenuBar(this); }

void MainForm::ApplyMenuFont() {}

void MainForm::BuildToolBar() {
    m_toolBar = new QToolBar(this);
    m_diff = std::make_unique<DiffService>(
        [this] { return m_leftEditor; }, [this] { return m_rightEditor; }, [] { return (TabManager*)nullptr; },
        [] { return (TabManager*)nullptr; }, [this](const QString& text) { SetMainLabel(text); },
        [](bool) {}, [](bool) {});
}

void MainForm::ApplyToolBarRenderer() {}

void MainForm::UpdateCommentItalicCheck() {}

void MainForm::UpdateDesignSourcesToggle(bool) {}

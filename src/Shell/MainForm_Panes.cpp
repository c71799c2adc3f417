// Editor panes. A small stand-in: one bare editor per pane and the two splitters, until the panes
// with their tab strips and tab managers are built here.
#include "Shell/MainForm.h"

#include "Hierarchy/DesignSourcesPanel.h"

#include <QSplitter>
#include <QVBoxLayout>

void MainForm::BuildEditors() {
    m_mainSplit = new QSplitter(Qt::Horizontal, centralWidget());
    m_mainSplit->setHandleWidth(kSplitterWidth);
    m_mainSplit->setChildrenCollapsible(false);

    m_leftPane = new QWidget;
    auto* leftLayout = new QVBoxLayout(m_leftPane);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    m_leftEditor = CreateEditor(false, true);
    leftLayout->addWidget(m_leftEditor);

    m_designSources = new DesignSourcesPanel;
    m_treeSplit = new QSplitter(Qt::Horizontal);
    m_treeSplit->setHandleWidth(kSplitterWidth);
    m_treeSplit->setChildrenCollapsible(false);
    m_treeSplit->addWidget(m_designSources);
    m_treeSplit->addWidget(m_leftPane);
    m_treeSplit->setStretchFactor(0, 0);
    m_treeSplit->setStretchFactor(1, 1);
    m_designSources->hide();
    connect(m_treeSplit, &QSplitter::splitterMoved, this, [this] { OnLeftOuterSplitterMoved(); });
    connect(m_mainSplit, &QSplitter::splitterMoved, this, [this] {
        OnMainSplitterMoving();
        OnMainSplitterMoved();
    });
    m_mainSplit->addWidget(m_treeSplit);

    m_rightPane = new QWidget;
    auto* rightLayout = new QVBoxLayout(m_rightPane);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    m_rightEditor = CreateEditor(false, true);
    rightLayout->addWidget(m_rightEditor);
    m_mainSplit->addWidget(m_rightPane);
    m_mainSplit->setStretchFactor(0, 1);
    m_mainSplit->setStretchFactor(1, 1);
    m_rightPane->hide();

    centralWidget()->layout()->addWidget(m_mainSplit);

    // The go-to mark: a grey line background.
    m_leftEditor->SendScintilla(QsciScintillaBase::SCI_MARKERDEFINE, static_cast<unsigned long>(kGoToMarker),
                                static_cast<long>(QsciScintillaBase::SC_MARK_BACKGROUND));
    m_leftEditor->SendScintilla(QsciScintillaBase::SCI_MARKERSETBACK, static_cast<unsigned long>(kGoToMarker),
                                static_cast<long>(0x5A5A5A));
}

EditorControl* MainForm::CreateEditor(bool, bool) { return new EditorControl; }

EditorControl* MainForm::EditorShowingPath(const QString&) const { return m_leftEditor; }

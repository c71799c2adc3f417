// Text, caret, focus and mouse handlers of the editor panes.
#include "Shell/MainForm.h"

#include "Text/DocType.h"
#include "Editor/DocTypeHighlighter.h"
#include "Editor/JsonHighlighter.h"
#include "Editor/SciResources.h"
#include "Editor/TabManager.h"
#include "Editor/VhdlHighlighter.h"
#include "Editor/XdcHighlighter.h"
#include "Shell/FileService.h"

#include <QApplication>
#include <QDateTime>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>

#include <cstdlib>

using SB = QsciScintillaBase;

// ---------------------------------------------------------------------------------------------
// Text and caret handlers

void MainForm::OnLeftTextChanged() {
    InvalidateBeginEndCache();
    m_leftTabs->SetActiveDirty(true);
    UpdateTitle();
    SizeLineNumberMargin(m_leftEditor);
    if (m_docIsConstraint) {
        if (DocTypeHighlighter* d = DocHighlighter()) d->QueueXdcHighlightAfterChange(m_leftEditor);
    } else {
        // After the component's change notification has returned.
        QTimer::singleShot(0, this, [this] {
            if (!m_leftEditor || m_leftEditor->TextLength() == 0) return;
            if (m_docIsJson) {
                HighlightJson(m_leftEditor);
            } else if (m_docIsVhdl) {
                HighlightVhdl(m_leftEditor);
            } else if (!m_docIsConstraint && m_leftEditor->Lexer() == SciRes::LexerCFamily) {
                SchedulePreprocRefresh(m_leftEditor);
            }
        });
    }
    RedetectLeftContent();
}

void MainForm::OnRightTextChanged() {
    InvalidateBeginEndCache();
    if (m_rightTabs->ActiveIndex() != 0) m_rightTabs->SetActiveDirty(true);
    // The caption follows the right pane's document as it does the left one's.
    UpdateTitle();
    SizeLineNumberMargin(m_rightEditor);
    if (m_rightEditor->Lexer() == SciRes::LexerCFamily) {
        QTimer::singleShot(0, this, [this] {
            if (m_rightEditor && m_rightEditor->Lexer() == SciRes::LexerCFamily && m_rightEditor->TextLength() > 0)
                SchedulePreprocRefresh(m_rightEditor);
        });
    } else if (m_rightEditor->Lexer() == SciRes::LexerContainer && m_rightTabs->ActiveIndex() > 0 &&
               !m_rightTabs->Loading()) {
        // A document the program styles itself is restyled after an edit, as in the left pane.
        QTimer::singleShot(0, this, [this] { RestyleRightDocument(); });
    }
}

void MainForm::RestyleRightDocument() {
    if (!m_rightEditor || !m_rightTabs || m_rightTabs->ActiveIndex() <= 0) return;
    if (m_rightEditor->Lexer() != SciRes::LexerContainer || m_rightEditor->TextLength() == 0) return;
    const TabInfo* r = m_rightTabs->GetTabDataNoSave(m_rightTabs->ActiveIndex());
    if (!r || r->IsOutput) return;
    using H = DocType::Highlight;
    switch (DocType::ChooseOnActivation(r->FilePath, false, m_rightEditor->TextHead(DocType::kContentHeadChars))) {
    case H::Json: JsonHighlighter::HighlightChange(m_rightEditor); break;
    case H::Vhdl: VhdlHighlighter::HighlightChange(m_rightEditor); break;
    case H::Constraint: XdcHighlighter::HighlightChange(m_rightEditor); break;
    default: break;
    }
}

void MainForm::OnEditorUpdateUI(EditorControl* editor) {
    UpdateCursorStatus();
    ScheduleTrackSignal(editor);
    if (editor == m_leftEditor && m_goToMarkLine >= 0) {
        const int caretLine = editor->LineFromPosition(editor->CurrentPosition());
        if (caretLine != m_goToMarkLine) {
            editor->DF(SB::SCI_MARKERDELETE, m_goToMarkLine, kGoToMarker);
            m_goToMarkLine = -1;
        }
    }
}

void MainForm::ScheduleTrackSignal(EditorControl* editor) {
    if (!editor) return;
    bool& pending = editor == m_rightEditor ? m_trackRightPending : m_trackLeftPending;
    // What tracking skips (a held Alt, a drag, a jump) is judged when the caret moves.
    if (m_jumpInProgress || m_mouse.Dragged || (QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier)) {
        pending = false;
        TrackSignal(editor);
        return;
    }
    if (m_mouse.MultiClick == editor) ClearMultiClickLineSelection(editor);
    pending = true;
    if (!m_trackTimer) {
        m_trackTimer = new QTimer(this);
        m_trackTimer->setSingleShot(true);
        m_trackTimer->setInterval(kTrackDelayMs);
        connect(m_trackTimer, &QTimer::timeout, this, &MainForm::FlushTrackSignal);
    }
    m_trackTimer->start();
}

void MainForm::FlushTrackSignal() {
    if (m_trackTimer) m_trackTimer->stop();
    if (std::exchange(m_trackLeftPending, false) && m_leftEditor) TrackSignal(m_leftEditor);
    if (std::exchange(m_trackRightPending, false) && m_rightEditor) TrackSignal(m_rightEditor);
}

// ---------------------------------------------------------------------------------------------
// Focus and mouse

void MainForm::OnEditorFocusIn(EditorControl* editor) {
    m_caretEditor = editor;
    m_trackedIndex = -1;
    m_trackedPositions.clear();
    if (editor == m_leftEditor) {
        TabManager::SetLastActive(m_leftTabs);
    } else if (editor == m_rightEditor && m_rightTabs->ActiveIndex() > 0) {
        TabManager::SetLastActive(m_rightTabs);
    }
    InvalidateBeginEndCache();
    UpdateFileTypeHint(true);
    UpdateStatusFileName();
    UpdateTitle();
}

bool MainForm::OnEditorMousePress(EditorControl* editor, QMouseEvent* e) {
    ClearJumpHighlight(editor);
    // The left button selects while it is held.
    if (e->button() == Qt::LeftButton) m_mouse.Held = true;
    if (editor == m_leftEditor) {
        TabManager::SetLastActive(m_leftTabs);
        QueueExternalCheck(m_leftTabs);
    } else {
        if (m_rightTabs->ActiveIndex() > 0) TabManager::SetLastActive(m_rightTabs);
        if (m_rightTabs->ActiveIndex() != 0) QueueExternalCheck(m_rightTabs);
    }
    const QPoint pt = e->position().toPoint();
    const bool left = e->button() == Qt::LeftButton;
    const Qt::KeyboardModifiers mods = e->modifiers();
    if (left) {
        m_mouse.Dragged = false;
        m_mouse.Down = pt;
        // The third press of a triple click keeps the multi-click; any other press ends it.
        const bool third = m_mouse.MultiClick == editor && m_mouse.DoubleClickAt &&
                           QDateTime::currentMSecsSinceEpoch() - m_mouse.DoubleClickMs <=
                               QApplication::doubleClickInterval() &&
                           (pt - *m_mouse.DoubleClickAt).manhattanLength() <= QApplication::startDragDistance();
        if (!third) m_mouse.MultiClick = nullptr;
        m_mouse.DoubleClickAt.reset();
    } else {
        m_mouse.MultiClick = nullptr;
    }
    if (e->button() == Qt::RightButton) m_mouse.LastRightClick = pt;
    if (left && (mods & Qt::ShiftModifier)) m_mouse.ShiftClick = pt;
    if (left && (mods & Qt::ControlModifier)) {
        // The jump may show another document: the press must not put a caret into it.
        if (m_navigation.JumpClick) m_navigation.JumpClick(editor, true, pt.x(), pt.y());
        return true;
    }
    if (left && (mods & Qt::AltModifier)) m_mouse.AltClick = pt;
    return false;
}

void MainForm::QueueExternalCheck(TabManager* mgr) {
    if (mgr && mgr == m_leftTabs) m_externalCheckLeft = true;
    if (mgr && mgr == m_rightTabs) m_externalCheckRight = true;
    if (m_externalCheckPosted) return;
    m_externalCheckPosted = true;
    QTimer::singleShot(0, this, &MainForm::RunExternalChecks);
}

void MainForm::RunExternalChecks() {
    m_externalCheckPosted = false;
    if (!m_externalCheckLeft && !m_externalCheckRight) {
        m_externalCheckWaits = 0;
        return;
    }
    if (m_mouse.Held) return;  // the editor's release queues the check again
    // Never inside the loop of an open question: a check queued before it runs once it has been
    // answered, and reads what the answer left.
    if (QApplication::activeModalWidget()) {
        m_externalCheckPosted = true;
        QTimer::singleShot(kExternalCheckRetryMs, this, &MainForm::RunExternalChecks);
        return;
    }
    // Held on another control (the design tree): asked after its release. A button state that a
    // lost release left behind holds the question up for a while only.
    if (QGuiApplication::mouseButtons() != Qt::NoButton && m_externalCheckWaits < kExternalCheckMaxWaits) {
        ++m_externalCheckWaits;
        m_externalCheckPosted = true;
        QTimer::singleShot(kExternalCheckRetryMs, this, &MainForm::RunExternalChecks);
        return;
    }
    m_externalCheckWaits = 0;
    if (std::exchange(m_externalCheckLeft, false) && m_leftTabs) Files().CheckExternalChange(m_leftTabs);
    if (std::exchange(m_externalCheckRight, false) && m_rightTabs) Files().CheckExternalChange(m_rightTabs);
    // A check may have marked the tab unsaved (its file is gone).
    UpdateTitle();
}

void MainForm::OnEditorMouseDoubleClick(EditorControl* editor, QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    m_mouse.MultiClick = editor;
    m_mouse.DoubleClickAt = e->position().toPoint();
    m_mouse.DoubleClickMs = QDateTime::currentMSecsSinceEpoch();
}

void MainForm::OnEditorMouseMove(EditorControl*, QMouseEvent* e) {
    if (!(e->buttons() & Qt::LeftButton) || !m_mouse.Down || m_mouse.Dragged) return;
    const QPoint pt = e->position().toPoint();
    if (std::abs(pt.x() - m_mouse.Down->x()) > 4 || std::abs(pt.y() - m_mouse.Down->y()) > 4) m_mouse.Dragged = true;
}

void MainForm::OnEditorMouseRelease(EditorControl* editor, QMouseEvent* e) {
    m_mouse.Dragged = false;
    m_mouse.Down.reset();
    if (e->button() != Qt::LeftButton) return;
    m_mouse.Held = false;
    // A check waiting for the click runs once the editor has taken the release.
    if (m_externalCheckLeft || m_externalCheckRight) QueueExternalCheck(nullptr);
    const QPoint pt = e->position().toPoint();
    const auto near = [&pt](const QPoint& p) { return std::abs(pt.x() - p.x()) < 8 && std::abs(pt.y() - p.y()) < 8; };
    const Qt::KeyboardModifiers mods = e->modifiers();
    // The jumps run after the editor has taken the release, so its own caret and selection
    // handling does not undo them.
    const QPointer<EditorControl> ed(editor);
    if ((mods & Qt::AltModifier) && m_mouse.AltClick) {
        const QPoint p = *m_mouse.AltClick;
        m_mouse.AltClick.reset();
        if (near(p))
            QTimer::singleShot(0, this, [this, ed, pt] {
                if (ed && m_navigation.JumpClick) m_navigation.JumpClick(ed, false, pt.x(), pt.y());
            });
    }
    if ((mods & Qt::ShiftModifier) && m_mouse.ShiftClick) {
        const QPoint p = *m_mouse.ShiftClick;
        m_mouse.ShiftClick.reset();
        if (near(p))
            QTimer::singleShot(0, this, [this, ed, pt] {
                if (!ed || !m_navigation.WordAt) return;
                QString word;
                int start = 0;
                if (m_navigation.WordAt(ed, ed->PositionFromPoint(pt.x(), pt.y()), word, start) &&
                    m_navigation.JumpHorizontalAt)
                    m_navigation.JumpHorizontalAt(ed, word, start, false);
            });
    }
}

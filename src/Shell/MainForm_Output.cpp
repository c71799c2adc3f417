// Output pane, status bar and the host operations through which commands find the editor, tab
// manager, text and path they act on.
#include "Shell/MainForm.h"

#include "Editor/DocumentWriter.h"

#include "Text/DocType.h"
#include "Text/FileUtil.h"
#include "Editor/HighlightConfig.h"
#include "Editor/SciResources.h"
#include "Editor/TabManager.h"
#include "Editor/XdcHighlighter.h"
#include "Platform/Prompt.h"
#include "Base/ColorTheme.h"
#include "Base/UIHelpers.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QSplitter>
#include <QStatusBar>

#include <algorithm>

using SB = QsciScintillaBase;

namespace {

const QColor kGrey(150, 150, 150);
const QColor kSignal(160, 100, 255);

void SetLabelColour(QLabel* label, const QColor& c) {
    if (label) label->setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(c.name()));
}

// A label's new text asks the status bar to lay its items out again, and the bar then repaints
// every item. The layout is redone here; the bar only hears of it when its height may change.
class StatusRelayout : public QObject {
public:
    // The bar is both parent and watched object, so the filter is deleted with it and nobody has
    // to hold the pointer.
    explicit StatusRelayout(QStatusBar* bar) : QObject(bar), m_bar(bar) { bar->installEventFilter(this); }

    // Returning true ends the event here, so the bar never sees that LayoutRequest; returning
    // false passes it on as usual.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != m_bar || event->type() != QEvent::LayoutRequest || !m_bar->layout()) return false;
        const int height = ItemsHeight();
        // A changed height goes to the bar, which then makes room for it. The first request takes
        // this way too, since m_height starts at -1 and no real height equals that.
        if (height != m_height) {
            m_height = height;
            return false;
        }
        // The items still need their new widths for the changed text, so the layout is run by hand
        // before the event is swallowed.
        m_bar->layout()->activate();
        return true;
    }

private:
    // What the height the bar makes room for comes from: the font and its items' heights.
    int ItemsHeight() const {
        int h = m_bar->fontMetrics().height();
        // Children that are windows of their own take no room in the bar and must not raise its
        // height.
        for (QWidget* w : m_bar->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (w->isWindow()) continue;
            // The largest of the three lower bounds counts, but never above the item's maximum.
            // With hints of 14 and 18, a minimum of 0 and a maximum of 16, the item asks for 16.
            const int least = std::max({w->minimumSizeHint().height(), w->sizeHint().height(), w->minimumHeight()});
            h = std::max(h, std::min(least, w->maximumHeight()));
        }
        return h;
    }

    QStatusBar* m_bar;
    int m_height = -1;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Status bar

void MainForm::BuildStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setSizeGripEnabled(false);
    bar->setContentsMargins(4, 1, 4, 1);
    struct LabelDef {
        StatusSlot slot;
        int rightPadding;
        QString text;
    };
    // Rows are in display order, left to right. The slot value, not the row, is the index into
    // m_statusLabels, so rows can be moved without touching the lookups.
    const LabelDef labels[] = {
        {StatusSlot::Language, 12, {}}, {StatusSlot::FileName, 8, {}},  {StatusSlot::Main, 0, {}},
        {StatusSlot::Signal, 0, {}},    {StatusSlot::CrossFile, 0, {}}, {StatusSlot::Format, 12, {}},
        {StatusSlot::Cursor, 0, QStringLiteral("行:1  列:1")},
    };
    for (const LabelDef& s : labels) {
        auto* label = new QLabel(s.text, bar);
        label->setContentsMargins(0, 0, s.rightPadding, 0);
        label->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
        bar->addWidget(label);
        m_statusLabels[static_cast<int>(s.slot)] = label;
    }
    m_mainLabel = m_statusLabels[static_cast<int>(StatusSlot::Main)];
    new StatusRelayout(bar);
    // Colours come last because SetLabelColour skips labels that do not exist yet.
    ApplyStatusBarColors();
}

// Reads the current theme afresh, so calling it again after a theme change recolours the bar and
// its labels.
void MainForm::ApplyStatusBarColors() {
    QStatusBar* bar = statusBar();
    const Theme::ColorTheme& c = Theme::ColorTheme::Current();
    bar->setStyleSheet(QStringLiteral("QStatusBar { background: %1; color: %2; } QStatusBar::item { border: none; }")
                           .arg(c.StatusBg.name(), c.StatusFg.name()));
    for (int i = 0; i < 7; ++i) {
        const auto slot = static_cast<StatusSlot>(i);
        // The main label is left to the end: a standing text keeps the colour it was given,
        // whatever the theme.
        if (slot == StatusSlot::Main) continue;
        SetLabelColour(m_statusLabels[i], slot == StatusSlot::Signal ? kSignal : c.StatusFg);
    }
    SetLabelColour(m_mainLabel, m_standingText.isEmpty() ? c.StatusFg : m_standingColour);
}

QLabel* MainForm::StatusLabel(StatusSlot slot) const { return m_statusLabels[static_cast<int>(slot)]; }

void MainForm::ClearStatusLabel(StatusSlot slot) {
    // Clearing an empty label still lays the bar out and repaints it, and the window behind it.
    if (QLabel* l = StatusLabel(slot); l && !l->text().isEmpty()) l->clear();
}

// Changes only what is visible. m_standingText stays as it was, which lets RestoreFormatStatus
// bring it back after a passing message.
void MainForm::SetMainLabel(const QString& text) {
    if (m_mainLabel) m_mainLabel->setText(text);
}

QString MainForm::MainLabelText() const { return m_mainLabel ? m_mainLabel->text() : QString(); }

void MainForm::SetErrorStatus(const QString& message) { SetMainLabel(QStringLiteral("❌ ") + message); }

// Makes the text the standing one, remembered with its colour (grey if none is given) until
// ClearStatusIf or SetOutput drops it.
void MainForm::SetTimedStatus(const QString& text, std::optional<QColor> colour) {
    m_standingText = text;
    m_standingColour = colour.value_or(kGrey);
    SetMainLabel(text);
    SetLabelColour(m_mainLabel, m_standingColour);
}

// Takes a message down only if it is still the one concerned. If A stands while the label shows B,
// clearing A forgets it and leaves B visible; clearing B empties the label and keeps A for
// RestoreFormatStatus.
void MainForm::ClearStatusIf(const QString& text) {
    if (text.isEmpty()) return;
    if (m_standingText == text) m_standingText.clear();
    if (MainLabelText() == text) {
        ClearStatusLabel(StatusSlot::Main);
        SetLabelColour(m_mainLabel, m_standingText.isEmpty() ? Theme::ColorTheme::Current().StatusFg : m_standingColour);
    }
}

void MainForm::RestoreFormatStatus() {
    if (m_standingText.isEmpty()) return;
    SetMainLabel(m_standingText);
    SetLabelColour(m_mainLabel, m_standingColour);
}

// ---------------------------------------------------------------------------------------------
// Output tab

void MainForm::SetOutput(const QString& text, int style) {
    // State tied to the previous output is dropped before the pane is checked, so the status bar
    // is reset even when there is no right pane to write to.
    m_reportDocument.reset();
    m_outputColouring = nullptr;
    m_standingText.clear();
    ClearStatusLabel(StatusSlot::Format);
    ClearStatusLabel(StatusSlot::Main);
    SetLabelColour(m_mainLabel, kGrey);
    if (!m_rightTabs || !m_rightEditor) return;

    // ToggleRightPanel flips the state, so it may be called only while the pane is closed.
    if (!m_rightPaneOpen) ToggleRightPanel();
    m_rightTabs->SwitchTo(0, true, false);
    ShowInOutputTab(text);

    Sci* ed = m_rightEditor;
    // Style 1 forces constraint colouring, 0 follows the kind of the current document, and any
    // other value gives Verilog colouring.
    if (style == 1 || (style == 0 && m_docIsConstraint)) {
        XdcHighlighter::ShowAsConstraintText(ed);
    } else {
        ed->SetLexer(SciRes::LexerCFamily);
        HighlightConfig::SetupVerilogKeywords(ed);
        // The range 0 to -1 restyles the whole document, so text already in place takes up the new
        // lexer and keywords.
        ed->DF(SB::SCI_COLOURISE, 0, -1);
        if (!text.isEmpty()) SchedulePreprocRefresh(ed);
    }
}

// Puts a report in tab 0 while keeping texts the user typed there as undo steps. It clears
// m_formatSource, so a command that sets that field must do so after this call.
void MainForm::ShowInOutputTab(const QString& text) {
    // A new output: whatever it was made from, the command that made it says.
    m_formatSource = {};
    if (!m_rightTabs) return;
    if (m_rightTabs->Count() == 0) {
        m_rightTabs->AddReadOnlyTab(kOutputTitle, text, true);
        m_outputTyped.clear();
        const TabInfo* made = m_rightTabs->GetTabDataNoSave(0);
        // Kept to recognise the document by its address; a plain pointer does not keep it alive.
        m_outputDocument = made ? made->Document.get() : nullptr;
        m_outputWritten = TextDigest(text);
        return;
    }
    TabInfo& output = *m_rightTabs->GetTabDataNoSave(0);
    if (output.Title != kOutputTitle) {
        output.Title = kOutputTitle;
        m_rightTabs->UpdateTabLabels();
    }
    if (output.Document.get() != m_outputDocument || !output.Document) {
        // Another document in the tab: nothing of the history before belongs to it.
        m_outputTyped.clear();
        // With empty text taken as last written, whatever text the new document already holds
        // counts as typed below and is kept.
        m_outputWritten = TextDigest(QString());
    }
    // Typed over the last report (and not undone): kept as the step before this report.
    if (!(m_outputWritten == output.Text)) {
        const QString typed = output.Text;
        // The same text twice in a row is stored once. Beyond kOutputUndoDepth the oldest entries
        // are dropped first.
        if (m_outputTyped.empty() || m_outputTyped.back() != typed) m_outputTyped.push_back(typed);
        while (int(m_outputTyped.size()) > kOutputUndoDepth) m_outputTyped.pop_front();
    }
    if (m_outputTyped.empty()) {
        m_rightTabs->SwitchAndSetText(0, text);
    } else {
        // The history holds the typed texts and the report, and no report before it: a report
        // can be made again, and each one would keep a copy of a long text.
        m_rightTabs->SwitchAndSetText(0, m_outputTyped.front());
        for (size_t i = 1; i < m_outputTyped.size(); ++i) m_rightTabs->SwitchAndSetText(0, m_outputTyped[i], true);
        m_rightTabs->SwitchAndSetText(0, text, true);
    }
    const TabInfo* shown = m_rightTabs->GetTabDataNoSave(0);
    // Read again after the switch, because setting the text may have left the tab with another
    // document.
    m_outputDocument = shown ? shown->Document.get() : nullptr;
    // A digest is enough to tell later whether the text was changed, without holding a second copy
    // of a long report.
    m_outputWritten = TextDigest(text);
}

void MainForm::SetErrorOutput(const QString& message, const QString& prefix) {
    // SetOutput must run first: it clears the main label and would wipe the error. The prefix goes
    // to the pane only.
    SetOutput(prefix + message, 0);
    SetErrorStatus(message);
}

void MainForm::SaveOutput() {
    if (!m_rightEditor) return;
    const QString path = Prompt::Current().SaveFile(
        this, QStringLiteral("MyTarvik"), QStringLiteral("output.txt"),
        QStringLiteral("Verilog (*.v *.sv *.svh);;XDC 约束 (*.xdc);;文本文件 (*.txt);;所有文件 (*)"), QStringLiteral("v"));
    if (path.isEmpty()) return;
    const QString name = QFileInfo(path).fileName();
    // A copy of what the pane shows: the document it came from stays as it is.
    TabInfo shown;
    shown.Text = m_rightEditor->Text();
    const DocumentWriter::Result written = DocumentWriter::Write(shown, path, DocumentWriter::Why::SaveAs, this);
    // Failure and success are asked separately: a result that is neither returns on the next line
    // without any message.
    if (written.Failed()) SetErrorStatus(name + QStringLiteral(": ") + written.reason);
    if (!written) return;
    SetMainLabel(QStringLiteral("💾 输出已保存: ") + name);
}

void MainForm::CopyOutput() {
    if (!m_rightEditor) return;
    const QString text = m_rightEditor->Text();
    // An empty pane leaves the clipboard's present content alone.
    if (text.isEmpty()) return;
    QApplication::clipboard()->setText(text);
    SetMainLabel(QStringLiteral("📋 输出已复制到剪贴板"));
}

// ---------------------------------------------------------------------------------------------
// Host operations

EditorControl* MainForm::GetFocusedEditor() const {
    // The left editor is the answer whenever the right one lacks focus, even if neither has it.
    return m_rightEditor && m_rightEditor->hasFocus() ? m_rightEditor : m_leftEditor;
}

EditorControl* MainForm::CaretEditor() const {
    if (m_rightEditor && m_rightEditor->hasFocus()) return m_rightEditor;
    if (m_leftEditor && m_leftEditor->hasFocus()) return m_leftEditor;
    // With focus in neither editor, the remembered one decides, but the right editor counts only
    // while it is visible.
    if (m_caretEditor == m_rightEditor && m_rightEditor && m_rightEditor->isVisible()) return m_rightEditor;
    return m_leftEditor;
}

TabManager* MainForm::ActiveTabMgr() const {
    // Index 0 on the right is the output tab, so commands go to the left tabs when that one is
    // active.
    if (m_rightTabs && TabManager::LastActive() == m_rightTabs && m_rightTabs->ActiveIndex() > 0) return m_rightTabs;
    return m_leftTabs;
}

QString MainForm::GetActiveSource() {
    TabManager* mgr = ActiveTabMgr();
    return mgr ? mgr->ActiveText() : QString();
}

std::optional<QString> MainForm::GetActiveFilePath() const {
    TabManager* mgr = ActiveTabMgr();
    const QString path = mgr ? mgr->ActiveFile() : QString();
    if (path.isEmpty()) return std::nullopt;
    return path;
}

const TabInfo* MainForm::ActiveTabInfo() const {
    const TabManager* mgr = ActiveTabMgr();
    return mgr ? mgr->GetTabDataNoSave(mgr->ActiveIndex()) : nullptr;
}

bool MainForm::IsActivePython() {
    const std::optional<QString> path = GetActiveFilePath();
    // A path settles the matter by its extension: notes.txt holding Python code gives false.
    // Content is examined only for a tab without a path.
    if (path) return path->size() > 2 && path->endsWith(QStringLiteral(".py"), Qt::CaseInsensitive);
    return DocType::DetectByContent(GetActiveSource()) == QLatin1String("Python");
}

std::vector<EditorControl*> MainForm::get_Editors() const { return {m_leftEditor, m_rightEditor}; }

void MainForm::FreezeEditor(EditorControl* editor, bool freeze) {
    if (!editor) return;
    editor->setUpdatesEnabled(!freeze);
    // Painting was held back while frozen, so the text area is drawn at once rather than at the
    // next paint event.
    if (!freeze) editor->viewport()->repaint();
}

// ---------------------------------------------------------------------------------------------
// Right pane

void MainForm::ToggleRightPanel() {
    if (!m_mainSplit || !m_rightPane) return;
    m_rightPaneOpen = !m_rightPaneOpen;
    // The tree's position is read before the pane is shown or hidden, since that makes the
    // splitters share out space anew. 0 means there is nothing to restore.
    const int tree = m_treeSplit && m_treeVisible ? SplitterPosition(m_treeSplit) : 0;
    // Holds m_suppressLayout true until the function returns, so it also covers the splitter moves
    // at the end.
    struct Suppress {
        bool& flag;
        explicit Suppress(bool& f) : flag(f) { flag = true; }
        ~Suppress() { flag = false; }
    } suppress(m_suppressLayout);
    m_rightPane->setVisible(m_rightPaneOpen);
    UpdateRightToggleButton();
    AdjustSplitterForEqualEditors();
    // Runs after the editors are evened out, which could otherwise leave the tree at a different
    // width.
    if (m_treeVisible && tree > 0) SetSplitterPosition(m_treeSplit, tree);
}

void MainForm::UpdateRightToggleButton() {
    if (!m_rightToggleButton) return;
    m_rightToggleButton->setText(m_rightPaneOpen ? QStringLiteral("❮") : QStringLiteral("❯"));
    m_rightToggleButton->HoverText = m_rightPaneOpen ? QStringLiteral("关闭右窗") : QStringLiteral("打开右窗");
    m_rightToggleButton->setToolTip(m_rightToggleButton->HoverText);
}

// Can be called repeatedly: an open pane stays open, and tab 0 is brought forward either way.
void MainForm::EnsureRightPanelOpen() {
    if (!m_rightPaneOpen) ToggleRightPanel();
    if (m_rightTabs) m_rightTabs->SwitchTo(0, true, false);
}

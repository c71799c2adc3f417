#pragma once

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

class HighlightConfig;
class QLabel;
class Sci;
class TabManager;
class XdcHighlightQueue;
struct TabInfo;

// The main window's highlighting choice: when a tab of either pane becomes active or the text of
// an untitled left document changes, it picks the lexer and highlighter, keeps the window's three
// document-mode flags (left pane only), runs the background constraint styling of the left editor
// and the deferred preprocessor refresh, and writes the language, file-name and cursor labels.
class DocTypeHighlighter : public QObject {
    Q_OBJECT
public:
    struct Host {
        Sci* Left = nullptr;
        Sci* Right = nullptr;
        TabManager* LeftTabs = nullptr;
        TabManager* RightTabs = nullptr;
        HighlightConfig* Highlight = nullptr;
        // The main window's document-mode flags.
        bool* Constraint = nullptr;
        bool* Json = nullptr;
        bool* Vhdl = nullptr;
        // Status bar labels, looked up at each write; any may be missing or answer null.
        std::function<QLabel*()> LanguageLabel;
        std::function<QLabel*()> FileNameLabel;
        std::function<QLabel*()> CursorLabel;
        // The editor that has (or last had) the keyboard focus.
        std::function<Sci*()> FocusedEditor;
    };

    explicit DocTypeHighlighter(Host host, QObject* parent = nullptr);
    ~DocTypeHighlighter() override;

    // Status bar.
    QString GetFileTypeLabel() const;
    void UpdateFileTypeHint(bool force);
    void UpdateStatusFileName();
    void UpdateCursorStatus();
    const QString& LastLanguageShown() const { return m_lastLanguage; }

    // Collapses a plain selection that spans lines (signal tracking's multi-click clean-up).
    static void ClearMultiClickLineSelection(Sci* editor);

    // Highlighting when a tab becomes active, and after a change of the left editor's text.
    void HighlightLeftActivation();
    void HighlightRightActivation();
    void RedetectLeftContent();

    // Background restyle of the left editor's constraint text.
    void QueueXdcHighlight(Sci* editor);
    // The same after an edit of the text: a large text waits for edits to pause.
    void QueueXdcHighlightAfterChange(Sci* editor);
    XdcHighlightQueue& XdcQueue() { return *m_queue; }

    // Deferred preprocessor refresh: at most one queued request per editor.
    void SchedulePreprocRefresh(Sci* editor);
    void DoPreprocRefresh(Sci* editor);
    void RefreshPreprocForMgr(TabManager* mgr);
    bool PreprocPending(Sci* editor) const { return m_preprocPending.contains(editor); }

private:
    enum class Pane { Left, Right };
    void ApplyActivation(Pane pane);
    TabInfo* ActiveRecord(TabManager* mgr) const;
    bool RightFocused() const;
    void SetFlag(bool* flag, bool value) { if (flag) *flag = value; }
    bool Flag(const bool* flag) const { return flag && *flag; }
    void SetVerilogLexer(Sci* editor);
    static QLabel* Label(const std::function<QLabel*()>& get) { return get ? get() : nullptr; }

    Host m_host;
    QString m_lastLanguage;
    QSet<Sci*> m_preprocPending;
    QSet<Sci*> m_watched;
    std::unique_ptr<XdcHighlightQueue> m_queue;
};

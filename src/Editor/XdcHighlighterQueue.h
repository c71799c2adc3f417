#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>

// Background styling of the source pane's constraint text: one run at a time, requests during a
// run collapse into one rerun, and a result for a text that has changed since is never applied.
// Everything but the style computation runs on the thread the queue lives on.
class XdcHighlightQueue : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        // The main window's constraint-text flag.
        std::function<bool()> IsConstraintMode;
        // The editor's text; empty when the editor is gone.
        std::function<QString()> Text;
        // Whether the editor holds text, without copying it; from Text() when not set.
        std::function<bool()> HasText;
        // The source pane's active file ("" when none): the cache key.
        std::function<QString()> ActiveFile;
        // Writes an array into the editor.
        std::function<void(const QByteArray&)> Apply;
        // The styling itself; XdcHighlighter::GetStyles when not set.
        std::function<QByteArray(const QString&)> Compute;
        // Starts a job off this thread; QtConcurrent::run when not set. False when it could not start.
        std::function<bool(std::function<void()>)> RunInBackground;
        // Whether the text is long enough that an edit waits for typing to pause; never when not set.
        std::function<bool()> IsLarge;
        // Styles the lines about the edits at once while the whole restyle waits.
        std::function<void()> StyleNearChange;
    };

    // The pause after the last edit of a large text before its restyle starts.
    static constexpr int kPauseMs = 150;

    explicit XdcHighlightQueue(Hooks hooks, QObject* parent = nullptr);

    // Asks for a restyle of the editor's text.
    void Request();
    // Asks for a restyle after an edit: a large text is styled about the edit at once and whole
    // once edits pause; any result for the text before the edit is dropped.
    void RequestAfterChange();
    bool XdcWaiting() const { return m_pause.isActive(); }

    bool XdcStyling() const { return m_styling->load(); }
    bool XdcRestyle() const { return m_restyle; }
    qint32 XdcGeneration() const { return m_generation; }

private:
    void Run();
    void Start(qint32 generation);
    void Finish(qint32 generation, const QString& path, const QString& text, const QByteArray& styles);
    bool Active() const;
    void ServePendingRestyle();

    Hooks m_hooks;
    // Shared with the running job, which may clear it when it cannot post back.
    std::shared_ptr<std::atomic<bool>> m_styling = std::make_shared<std::atomic<bool>>(false);
    bool m_restyle = false;
    qint32 m_generation = 0;
    QTimer m_pause;
};

/*
 * Turns restyle requests into background runs and applies a result only if no later request or
 * edit has overtaken it. Run claims the m_styling flag and posts Start, which answers from the
 * cache or hands the text to a background job; Finish then stores and applies the codes. A result
 * is current only while its number equals m_generation. Start and Finish clear the flag before
 * serving a postponed restyle, as Run would otherwise just postpone it again.
 */
#include "Editor/XdcHighlighterQueue.h"

#include "Editor/XdcHighlighter.h"

#include <QCoreApplication>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

XdcHighlightQueue::XdcHighlightQueue(Hooks hooks, QObject* parent) : QObject(parent), m_hooks(std::move(hooks)) {
    if (!m_hooks.Compute) m_hooks.Compute = &XdcHighlighter::GetStyles;
    if (!m_hooks.RunInBackground)
        m_hooks.RunInBackground = [](std::function<void()> job) {
            (void)QtConcurrent::run(std::move(job));
            return true;
        };
    m_pause.setSingleShot(true);
    m_pause.setInterval(kPauseMs);
    connect(&m_pause, &QTimer::timeout, this, [this] { Run(); });
}

bool XdcHighlightQueue::Active() const {
    if (!m_hooks.IsConstraintMode || !m_hooks.IsConstraintMode()) return false;
    if (m_hooks.HasText) return m_hooks.HasText();
    return m_hooks.Text && !m_hooks.Text().isEmpty();
}

void XdcHighlightQueue::Request() {
    m_pause.stop();
    Run();
}

void XdcHighlightQueue::RequestAfterChange() {
    if (!Active()) return;
    if (!m_hooks.IsLarge || !m_hooks.IsLarge()) {
        Request();
        return;
    }
    // The text has changed: a run under way or queued is now for an old text.
    ++m_generation;
    if (m_hooks.StyleNearChange) {
        try {
            m_hooks.StyleNearChange();
        } catch (...) {
        }
    }
    // Starting a running timer begins its interval again, so a burst of edits ends in one Run.
    m_pause.start();
}

void XdcHighlightQueue::Run() {
    if (!Active()) return;
    // Several requests during a run leave one mark and so one rerun; the raised generation makes
    // the result on its way stale.
    if (m_styling->load()) {
        m_restyle = true;
        ++m_generation;
        return;
    }
    m_styling->store(true);
    const qint32 generation = ++m_generation;
    // Start waits for the event loop. If run 5 is posted and another request comes first, the
    // generation becomes 6, Start(5) sees the mismatch, and the rerun goes out as 7.
    QMetaObject::invokeMethod(this, [this, generation] { Start(generation); }, Qt::QueuedConnection);
}

void XdcHighlightQueue::ServePendingRestyle() {
    if (!m_restyle) return;
    m_restyle = false;
    // A restyle already waiting for the pause serves it.
    if (!m_pause.isActive()) Run();
}

void XdcHighlightQueue::Start(qint32 generation) {
    if (!Active()) {
        m_styling->store(false);
        m_restyle = false;
        return;
    }
    if (generation != m_generation) {
        m_styling->store(false);
        ServePendingRestyle();
        return;
    }
    const QString text = m_hooks.Text();
    const QString path = m_hooks.ActiveFile ? m_hooks.ActiveFile() : QString();
    const QByteArray cached = XdcHighlightCache::Get(path, text);
    if (!cached.isEmpty()) {
        m_styling->store(false);
        try {
            m_hooks.Apply(cached);
        } catch (...) {
        }
        ServePendingRestyle();
        return;
    }
    QPointer<XdcHighlightQueue> self(this);
    // The job works on copies and its own share of the flag, since the queue may be destroyed
    // while it runs.
    auto styling = m_styling;
    auto compute = m_hooks.Compute;
    auto job = [self, styling, compute, generation, path, text] {
        QByteArray styles;
        try {
            styles = compute(text);
        } catch (...) {
            // Empty stands for failure: Finish neither caches nor applies it.
            styles.clear();
        }
        // The queue is checked on its own thread; the application object outlives every window.
        const bool posted = QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, generation, path, text, styles] {
                if (self) self->Finish(generation, path, text, styles);
            },
            Qt::QueuedConnection);
        // Finish will not come, so the flag is given back here; left set, it would reduce each
        // later Run to a mark.
        if (!posted) styling->store(false);
    };
    bool started = false;
    try {
        started = m_hooks.RunInBackground(std::move(job));
    } catch (...) {
        started = false;
    }
    if (!started) m_styling->store(false);
}

void XdcHighlightQueue::Finish(qint32 generation, const QString& path, const QString& text, const QByteArray& styles) {
    m_styling->store(false);
    if (!Active()) {
        m_restyle = false;
        return;
    }
    if (generation == m_generation && !styles.isEmpty()) {
        XdcHighlightCache::Set(path, text, styles);
        try {
            m_hooks.Apply(styles);
        } catch (...) {
        }
    }
    ServePendingRestyle();
}

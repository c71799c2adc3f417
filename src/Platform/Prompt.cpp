#include "Platform/Prompt.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>

namespace {
// Not owned. Null means that the Qt dialogs are in use.
Prompt* g_current = nullptr;
// Copied by a scripted prompt when it is constructed without a hook of its own, so a later change
// does not reach existing prompts.
std::function<void(const QString&)> g_defaultFailure;

// The widget that has the keyboard, or would have it were its window active.
QWidget* KeyboardOwner(QWidget* parent) {
    // The application has a focus widget only while one of its windows is active; a window
    // remembers its own even when inactive, hence the second step.
    if (QWidget* w = QApplication::focusWidget()) return w;
    if (parent && parent->window()->focusWidget()) return parent->window()->focusWidget();
    if (QWidget* active = QApplication::activeWindow()) return active->focusWidget();
    return nullptr;
}

// Gives the keyboard back to the widget that had it when the dialog opened: the window system may
// hand the activation back late or to no widget at all.
class FocusReturn {
public:
    // Has to be constructed before the dialog opens, since the dialog takes the focus for itself.
    explicit FocusReturn(QWidget* parent) : m_owner(KeyboardOwner(parent)) {}
    ~FocusReturn() {
        if (!m_owner || !m_owner->isVisible() || !m_owner->isEnabled()) return;
        // Asked for even when the window seems active: the closed dialog's deactivation may
        // still be on its way.
        m_owner->window()->activateWindow();
        m_owner->setFocus(Qt::ActiveWindowFocusReason);
    }
    FocusReturn(const FocusReturn&) = delete;
    FocusReturn& operator=(const FocusReturn&) = delete;

private:
    // A dialog runs an event loop in which the widget may be deleted; the pointer then turns null
    // and the destructor does nothing.
    QPointer<QWidget> m_owner;
};

QMessageBox::Icon ToQt(Prompt::Icon icon) {
    switch (icon) {
    case Prompt::Icon::Information: return QMessageBox::Information;
    case Prompt::Icon::Question: return QMessageBox::Question;
    case Prompt::Icon::Warning: return QMessageBox::Warning;
    case Prompt::Icon::Error: return QMessageBox::Critical;
    case Prompt::Icon::None: break;
    }
    return QMessageBox::NoIcon;
}
}  // namespace

// The reference may point to a scripted prompt that is later destroyed, so ask again for each
// dialog rather than keep it.
Prompt& Prompt::Current() {
    static QtPrompt qtPrompt;
    return g_current ? *g_current : qtPrompt;
}

void Prompt::SetCurrent(Prompt* prompt) { g_current = prompt; }

namespace {
QMessageBox::StandardButton ToQt(Prompt::Answer a) {
    switch (a) {
    case Prompt::Answer::Ok: return QMessageBox::Ok;
    case Prompt::Answer::Cancel: return QMessageBox::Cancel;
    case Prompt::Answer::Yes: return QMessageBox::Yes;
    case Prompt::Answer::No: return QMessageBox::No;
    }
    return QMessageBox::NoButton;
}

// What Enter answers: the named default, else the first of Yes or Ok, as the box itself picks.
Prompt::Answer EnterAnswer(Prompt::Buttons buttons, std::optional<Prompt::Answer> defaultAnswer) {
    // Without a named default, OkCancel gives Ok and YesNoCancel gives Yes.
    if (defaultAnswer) return *defaultAnswer;
    return buttons == Prompt::Buttons::Ok || buttons == Prompt::Buttons::OkCancel ? Prompt::Answer::Ok
                                                                                  : Prompt::Answer::Yes;
}
}  // namespace

Prompt::Answer QtPrompt::Ask(QWidget* parent, const QString& caption, const QString& text,
                             Buttons buttons, Icon icon, std::optional<Answer> defaultAnswer) {
    // Declared before the box, so it is destroyed after it: the keyboard goes back once the dialog
    // is gone.
    const FocusReturn focus(parent);
    QMessageBox box(ToQt(icon), caption, text, QMessageBox::NoButton, parent);
    switch (buttons) {
    case Buttons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case Buttons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case Buttons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case Buttons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }
    if (defaultAnswer) box.setDefaultButton(ToQt(*defaultAnswer));
    switch (box.exec()) {
    case QMessageBox::Ok: return Answer::Ok;
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    // Any other result, such as a closed box, counts as Cancel; a Yes/No box offers no Cancel, so
    // there it counts as No.
    default: return buttons == Buttons::YesNo ? Answer::No : Answer::Cancel;
    }
}

void QtPrompt::Message(QWidget* parent, const QString& caption, const QString& text, Icon icon) {
    const FocusReturn focus(parent);
    QMessageBox box(ToQt(icon), caption, text, QMessageBox::Ok, parent);
    box.exec();
}

QString QtPrompt::OpenFile(QWidget* parent, const QString& caption, const QString& dir,
                           const QString& filter) {
    const FocusReturn focus(parent);
    return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

QStringList QtPrompt::OpenFiles(QWidget* parent, const QString& caption, const QString& dir,
                                const QString& filter) {
    const FocusReturn focus(parent);
    return QFileDialog::getOpenFileNames(parent, caption, dir, filter);
}

QString QtPrompt::SaveFile(QWidget* parent, const QString& caption, const QString& proposal,
                           const QString& filter, const QString& defaultSuffix) {
    const FocusReturn focus(parent);
    QFileDialog dlg(parent, caption, proposal, filter);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    // Qt adds the suffix only to a name typed without one: with "v", "top" becomes "top.v" and
    // "top.sv" stays.
    if (!defaultSuffix.isEmpty()) dlg.setDefaultSuffix(defaultSuffix);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return {};
    return dlg.selectedFiles().first();
}

QString QtPrompt::Folder(QWidget* parent, const QString& caption, const QString& dir) {
    const FocusReturn focus(parent);
    return QFileDialog::getExistingDirectory(parent, caption, dir);
}

std::optional<QColor> QtPrompt::Color(QWidget* parent, const QColor& initial, const QString& caption) {
    const FocusReturn focus(parent);
    const QColor c = QColorDialog::getColor(initial, parent, caption);
    // Qt reports a cancelled colour dialog as an invalid colour.
    if (!c.isValid()) return std::nullopt;
    return c;
}

ScriptedPrompt::ScriptedPrompt(std::function<void(const QString&)> onUnexpected)
    : m_onUnexpected(onUnexpected ? std::move(onUnexpected) : g_defaultFailure) {}

ScriptedPrompt::~ScriptedPrompt() {
    // Restores the earlier prompt only while this one is still current; a prompt installed since
    // then keeps its place.
    if (m_installed && g_current == this) g_current = m_previous;
}

void ScriptedPrompt::Install() {
    // A repeated call keeps the first saved prompt. Saving again could store this object as its
    // own predecessor, and the destructor would then leave it current.
    if (!m_installed) m_previous = g_current;
    Prompt::SetCurrent(this);
    m_installed = true;
}

void ScriptedPrompt::SetDefaultFailureHook(std::function<void(const QString&)> hook) {
    g_defaultFailure = std::move(hook);
}

ScriptedPrompt& ScriptedPrompt::ExpectAnswer(Answer a) {
    m_steps.push_back({Step::AnswerStep, a, {}, {}});
    return *this;
}

ScriptedPrompt& ScriptedPrompt::ExpectEnter() {
    // The Cancel here is only a filler: the enter flag makes Ask work out the answer from the
    // buttons and the default.
    Step s{Step::AnswerStep, Answer::Cancel, {}, {}};
    s.enter = true;
    m_steps.push_back(s);
    return *this;
}

ScriptedPrompt& ScriptedPrompt::ExpectPath(const QString& path) {
    // One path step serves whichever comes next of opening a file, saving a file or choosing a
    // folder; opening several files needs a step of its own kind.
    m_steps.push_back({Step::PathStep, Answer::Ok, {path}, {}});
    return *this;
}

ScriptedPrompt& ScriptedPrompt::ExpectPaths(const QStringList& paths) {
    m_steps.push_back({Step::PathsStep, Answer::Ok, paths, {}});
    return *this;
}

// An empty optional scripts a cancelled colour dialog.
ScriptedPrompt& ScriptedPrompt::ExpectColor(std::optional<QColor> c) {
    m_steps.push_back({Step::ColorStep, Answer::Ok, {}, c});
    return *this;
}

// False after a run means that some expected prompt was not shown, or came out of order.
bool ScriptedPrompt::Done() const { return m_steps.empty(); }

std::optional<ScriptedPrompt::Step> ScriptedPrompt::Take(Step::Kind kind, const QString& what) {
    // A mismatch leaves the queue untouched, so the waiting step can still serve a later call of
    // its kind.
    if (m_steps.empty() || m_steps.front().kind != kind) {
        if (m_onUnexpected) m_onUnexpected("unexpected prompt: " + what);
        return std::nullopt;
    }
    Step s = m_steps.front();
    m_steps.pop_front();
    return s;
}

Prompt::Answer ScriptedPrompt::Ask(QWidget*, const QString& caption, const QString& text, Buttons buttons,
                                   Icon, std::optional<Answer> defaultAnswer) {
    // Logged before the step is taken, so unexpected questions appear in the log too.
    m_log.push_back({"ask", caption, text, defaultAnswer});
    auto s = Take(Step::AnswerStep, "question \"" + text + "\"");
    if (!s) return Answer::Cancel;
    // With ExpectEnter, a YesNo question whose default is No is answered No; without a default it
    // is answered Yes.
    return s->enter ? EnterAnswer(buttons, defaultAnswer) : s->answer;
}

void ScriptedPrompt::Message(QWidget*, const QString& caption, const QString& text, Icon) {
    // Only logged: a message has no answer to script, so it uses up no step.
    m_log.push_back({"message", caption, text});
}

QString ScriptedPrompt::OpenFile(QWidget*, const QString& caption, const QString& dir, const QString&) {
    m_log.push_back({"open", caption, dir});
    auto s = Take(Step::PathStep, "open dialog \"" + caption + "\"");
    // An empty path, scripted or from a mismatch, reads as a cancelled dialog.
    return s ? s->paths.value(0) : QString();
}

QStringList ScriptedPrompt::OpenFiles(QWidget*, const QString& caption, const QString& dir,
                                      const QString&) {
    m_log.push_back({"open-many", caption, dir});
    auto s = Take(Step::PathsStep, "open dialog \"" + caption + "\"");
    return s ? s->paths : QStringList();
}

QString ScriptedPrompt::SaveFile(QWidget*, const QString& caption, const QString& proposal,
                                 const QString&, const QString&) {
    m_log.push_back({"save", caption, proposal});
    auto s = Take(Step::PathStep, "save dialog \"" + caption + "\"");
    return s ? s->paths.value(0) : QString();
}

QString ScriptedPrompt::Folder(QWidget*, const QString& caption, const QString& dir) {
    m_log.push_back({"folder", caption, dir});
    auto s = Take(Step::PathStep, "folder dialog \"" + caption + "\"");
    return s ? s->paths.value(0) : QString();
}

std::optional<QColor> ScriptedPrompt::Color(QWidget*, const QColor&, const QString& caption) {
    m_log.push_back({"color", caption, {}});
    auto s = Take(Step::ColorStep, "colour dialog \"" + caption + "\"");
    // A scripted cancel and a mismatch both return nullopt; only the failure hook tells them
    // apart.
    return s ? s->color : std::nullopt;
}

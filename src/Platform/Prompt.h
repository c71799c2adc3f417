#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <optional>

class QWidget;

// Every question, message and file dialog the program shows goes through the current Prompt.
class Prompt {
public:
    enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
    enum class Icon { None, Information, Question, Warning, Error };
    enum class Answer { Ok, Cancel, Yes, No };

    virtual ~Prompt() = default;

    // The default answer is what Enter gives; without one it is the first of Yes or Ok.
    virtual Answer Ask(QWidget* parent, const QString& caption, const QString& text, Buttons buttons,
                       Icon icon = Icon::Question, std::optional<Answer> defaultAnswer = std::nullopt) = 0;
    virtual void Message(QWidget* parent, const QString& caption, const QString& text,
                         Icon icon = Icon::Information) = 0;
    // Each returns an empty text (or list) when the user cancels.
    virtual QString OpenFile(QWidget* parent, const QString& caption, const QString& dir,
                             const QString& filter) = 0;
    virtual QStringList OpenFiles(QWidget* parent, const QString& caption, const QString& dir,
                                  const QString& filter) = 0;
    virtual QString SaveFile(QWidget* parent, const QString& caption, const QString& proposal,
                             const QString& filter, const QString& defaultSuffix) = 0;
    virtual QString Folder(QWidget* parent, const QString& caption, const QString& dir) = 0;
    virtual std::optional<QColor> Color(QWidget* parent, const QColor& initial, const QString& caption) = 0;

    static Prompt& Current();
    // Installs another prompt (tests); null restores the Qt one. The caller keeps ownership.
    static void SetCurrent(Prompt* prompt);
};

// The real dialogs.
class QtPrompt : public Prompt {
public:
    Answer Ask(QWidget* parent, const QString& caption, const QString& text, Buttons buttons,
               Icon icon, std::optional<Answer> defaultAnswer) override;
    void Message(QWidget* parent, const QString& caption, const QString& text, Icon icon) override;
    QString OpenFile(QWidget* parent, const QString& caption, const QString& dir,
                     const QString& filter) override;
    QStringList OpenFiles(QWidget* parent, const QString& caption, const QString& dir,
                          const QString& filter) override;
    QString SaveFile(QWidget* parent, const QString& caption, const QString& proposal,
                     const QString& filter, const QString& defaultSuffix) override;
    QString Folder(QWidget* parent, const QString& caption, const QString& dir) override;
    std::optional<QColor> Color(QWidget* parent, const QColor& initial, const QString& caption) override;
};

// Answers from a script, in order. Anything asked that the script has no answer for is
// reported to the failure hook (tests fail on it) and answered with Cancel or an empty text.
class ScriptedPrompt : public Prompt {
public:
    struct Seen {
        QString kind;     // "ask", "message", "open", "open-many", "save", "folder", "color"
        QString caption;
        QString text;     // question or message text, or the dialog's proposal / folder
        std::optional<Answer> defaultAnswer{};  // a question's answer on Enter, when it names one
    };

    explicit ScriptedPrompt(std::function<void(const QString&)> onUnexpected = {});
    ~ScriptedPrompt() override;

    // Installs itself as the current prompt until it is destroyed, then restores the one before.
    void Install();

    ScriptedPrompt& ExpectAnswer(Answer a);
    // The question answered by Enter: its default answer.
    ScriptedPrompt& ExpectEnter();
    ScriptedPrompt& ExpectPath(const QString& path);          // open / save / folder
    ScriptedPrompt& ExpectPaths(const QStringList& paths);    // open-many
    ScriptedPrompt& ExpectColor(std::optional<QColor> c);
    // Messages are recorded, never scripted.

    const std::vector<Seen>& Log() const { return m_log; }
    bool Done() const;  // every scripted answer was used

    Answer Ask(QWidget* parent, const QString& caption, const QString& text, Buttons buttons,
               Icon icon, std::optional<Answer> defaultAnswer) override;
    void Message(QWidget* parent, const QString& caption, const QString& text, Icon icon) override;
    QString OpenFile(QWidget* parent, const QString& caption, const QString& dir,
                     const QString& filter) override;
    QStringList OpenFiles(QWidget* parent, const QString& caption, const QString& dir,
                          const QString& filter) override;
    QString SaveFile(QWidget* parent, const QString& caption, const QString& proposal,
                     const QString& filter, const QString& defaultSuffix) override;
    QString Folder(QWidget* parent, const QString& caption, const QString& dir) override;
    std::optional<QColor> Color(QWidget* parent, const QColor& initial, const QString& caption) override;

    // Default hook for every ScriptedPrompt made without one (the test main sets it).
    static void SetDefaultFailureHook(std::function<void(const QString&)> hook);

private:
    struct Step {
        enum Kind { AnswerStep, PathStep, PathsStep, ColorStep } kind;
        Answer answer = Answer::Cancel;
        QStringList paths;
        std::optional<QColor> color;
        bool enter = false;
    };
    std::optional<Step> Take(Step::Kind kind, const QString& what);

    std::function<void(const QString&)> m_onUnexpected;
    std::deque<Step> m_steps;
    std::vector<Seen> m_log;
    bool m_installed = false;
    Prompt* m_previous = nullptr;
};

#pragma once

#include "Editor/TemplateDefinition.h"

#include <QList>
#include <QString>

#include <stdexcept>

namespace Templates {

// A template file that cannot be read whole, or a template that may not be saved. The message is
// meant for the user.
class TemplateError : public std::runtime_error {
public:
    explicit TemplateError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& Message() const { return m_message; }

private:
    QString m_message;
};

// The process-wide template list: the built-ins, then the template files of the shipped templates
// folder in name order, then the user's custom.json, later triggers replacing earlier ones.
class TemplateLibrary {
public:
    // Loads the list when it is absent.
    static const QList<TemplateDefinition>& Templates();
    static void Load();
    // Drops the list; the next read loads it again.
    static void Unload();

    // Adds or replaces one template in custom.json. Throws TemplateError on a refusal and FileError
    // when the file cannot be written; nothing is written then.
    static void SaveUserTemplate(const TemplateDefinition& t);

    // The trigger comment («// v#name - description») among the first three non-blank lines.
    static bool TryParseTriggerComment(const QString& text, QString& trigger, QString& name);
    static QString StripTriggerCommentLine(const QString& text);

    static QList<TemplateDefinition> GetBuiltInTemplates();
    // The templates of one file's text. Throws TemplateError when a caret offset exceeds int32.
    static QList<TemplateDefinition> ParseUserTemplates(const QString& text);
    // As ParseUserTemplates; `complete` is false when the array holds an object the reader skips.
    static QList<TemplateDefinition> ParseUserTemplates(const QString& text, bool& complete);
    // custom.json written in its fixed layout (CR LF lines, no byte-order mark).
    static QString WriteUserTemplates(const QList<TemplateDefinition>& list);
    static QString EscapeJson(const QString& text);
    static QString UnescapeJson(const QString& text);

    // The shipped templates folder, and the user's template file.
    static QString TemplatesFolder();
    static QString CustomFilePath();
};

}  // namespace Templates

#pragma once

#include "Editor/TemplateDefinition.h"

#include <QList>
#include <QString>

#include <optional>

namespace Templates {

// Lookup of templates by trigger, in list order; triggers compare ignoring case.
class TemplateManager {
public:
    // The trigger-like word ending at character index `column` of the line: "v#..." of at least
    // two characters or "sv#..." of at least three, as typed.
    // A letter, a decimal digit, "_" or "#".
    static bool IsTriggerChar(QChar c);
    static std::optional<QString> ExtractPrefix(const QString& lineText, int column);
    static QList<TemplateDefinition> Match(const QString& prefix);
    static std::optional<TemplateDefinition> Find(const QString& trigger);
};

}  // namespace Templates

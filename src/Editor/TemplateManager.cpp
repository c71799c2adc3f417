/*
 * Finds templates by trigger: ExtractPrefix cuts out the word left of the caret, Match collects
 * the templates whose trigger begins with a prefix, and Find returns the one whose whole trigger
 * is equal, the last two loading the library list on first use.
 */
#include "Editor/TemplateManager.h"

#include "Editor/TemplateLibrary.h"

namespace Templates {

bool TemplateManager::IsTriggerChar(QChar c) { return c.isLetter() || (c >= u'0' && c <= u'9') || c == u'_' || c == u'#'; }

std::optional<QString> TemplateManager::ExtractPrefix(const QString& lineText, int column) {
    if (lineText.isEmpty() || column <= 0) return std::nullopt;
    // A column past the end counts as the end: for "  x v#al" and column 20 the walk goes back
    // from 8 to 4 and yields "v#al". The prefix must open the run, so "av#m1" is refused.
    const int end = std::min<int>(column, static_cast<int>(lineText.size()));
    int start = end;
    while (start > 0 && IsTriggerChar(lineText[start - 1])) --start;
    const QString prefix = lineText.mid(start, end - start);
    if (prefix.size() < 2) return std::nullopt;
    const QString lower = prefix.toLower();
    if ((lower.size() > 2 && lower.startsWith(QLatin1String("sv#"))) ||
        (lower.size() > 1 && lower.startsWith(QLatin1String("v#"))))
        return prefix;
    return std::nullopt;
}

QList<TemplateDefinition> TemplateManager::Match(const QString& prefix) {
    QList<TemplateDefinition> out;
    if (prefix.isEmpty()) return out;
    for (const TemplateDefinition& t : TemplateLibrary::Templates())
        if (t.Trigger.startsWith(prefix, Qt::CaseInsensitive)) out.append(t);
    return out;
}

std::optional<TemplateDefinition> TemplateManager::Find(const QString& trigger) {
    if (trigger.isEmpty()) return std::nullopt;
    for (const TemplateDefinition& t : TemplateLibrary::Templates())
        if (t.Trigger.compare(trigger, Qt::CaseInsensitive) == 0) return t;
    return std::nullopt;
}

}  // namespace Templates

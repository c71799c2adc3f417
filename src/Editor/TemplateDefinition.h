#pragma once

#include <QString>

#include <cstdint>

namespace Templates {

// One code template: a trigger word ("v#..." or "sv#...") and the text it inserts.
struct TemplateDefinition {
    QString Trigger;
    QString Name;
    QString Category;
    // Lines separated by LF.
    QString Body;
    // Caret position after insertion, in characters from the start of the body; negative: at the end.
    std::int32_t CaretOffset = 0;
    // False for the built-ins.
    bool IsUser = false;
};

}  // namespace Templates

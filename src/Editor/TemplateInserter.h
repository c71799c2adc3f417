#pragma once

#include "Editor/TemplateDefinition.h"

class Sci;

namespace Templates {

// Puts a template's body at an editor's caret.
class TemplateInserter {
public:
    // Removes the typed trigger before the caret (only a prefix of this template's trigger),
    // indents the body to the caret's line and inserts it in one undo step.
    static void Insert(Sci* editor, const TemplateDefinition* t);
    static void Insert(Sci* editor, const TemplateDefinition& t) { Insert(editor, &t); }
    // Deletes the run of letters, digits, "_" and "#" before the caret within its line.
    static void DeleteTriggerPrefix(Sci* editor);
};

}  // namespace Templates

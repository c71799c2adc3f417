// One walk over the statements of a procedural body for the readers that follow its writes
// through the branches: the walker finds the statements, a visitor keeps what it needs.
#pragma once

#include "lint/LintModel.h"

#include <string_view>
#include <vector>

namespace orvane::lint {

class BodyVisitor {
public:
    virtual ~BodyVisitor() = default;
    // A statement gives `name` a value; `selects` is the text between the name and the operator
    // (its bit, part and element selects and members).
    virtual void write(std::string_view name, std::string_view selects) = 0;
    // A statement reads the names in `text` (for a write: its selects and its value, told before
    // the write). Conditions, case subjects and labels and loop headers come with their constructs.
    virtual void read(std::string_view /*text*/) {}
    // The write that follows is non-blocking: statements after it still read the old value.
    virtual void deferred(std::string_view /*name*/) {}
    // A construct of alternatives opens: an if (its condition; the else is the second
    // alternative), a case (its subject, and the items' labels, empty for default, when
    // wants_labels asked for them) or a statement that may run no time (a loop, a fork). Each
    // alternative begins with branch(index); close tells whether one of them runs on every path
    // (an else, a default item).
    virtual void open_if(std::string_view /*condition*/) {}
    virtual bool wants_labels(std::string_view /*keyword*/, std::string_view /*subject*/) { return false; }
    virtual void open_case(std::string_view /*subject*/, const std::vector<std::string_view>* /*labels*/) {}
    virtual void open_optional() {}
    // A loop: its keyword and the text inside its header's parentheses (empty for forever, do).
    virtual void open_loop(std::string_view /*keyword*/, std::string_view /*header*/) { open_optional(); }
    // A statement leaves the paths it stands on early (break, continue, return, disable).
    virtual void jump() {}
    virtual void branch(int /*index*/) {}
    virtual void close(bool /*complete*/) {}
};

// Reads the statements of the body (from a begin, or the statements inside one, a leading
// ": label" skipped); false when it could not read them all: nested too deep, or a construct
// whose shape it does not know.
bool walk_body(std::string_view body, LintBudget& budget, BodyVisitor& visitor);

}  // namespace orvane::lint

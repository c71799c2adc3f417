// Shapes of statements that give a value on every path although they hold no default: a loop
// that visits every index of a dimension, and a case whose labels hold every value of its subject.
#pragma once

#include "lint/LintModel.h"

#include <string>
#include <string_view>
#include <vector>

namespace orvane::lint {

// The texts inside the bracket groups of a name's declaration, in the order selects step
// through them: the unpacked dimensions after the name, then the packed ones before it. Empty
// when the name has no declaration of its own in the module.
std::vector<std::string> declared_dims(const LintModel& m, std::string_view name, int module);

// The loop variables of a loop header that visits every index of the dimensions it names: a for
// loop counting its variable one by one over the bounds of `dim`, or a foreach over an array
// (its array text, blanks removed, in `array`). Empty when the header is of no such shape.
struct LoopIndices {
    std::vector<std::string> vars;
    std::string array;  // foreach only
    std::string first, last;  // for: the bounds its variable runs through, blanks removed
    int step = 0;             // for: 1 counting up, -1 down
};
LoopIndices loop_indices(std::string_view keyword, std::string_view header);

// The for loop runs its variable through every index of the dimension `dim` (the text inside
// its brackets).
bool loop_spans(const LoopIndices& loop, std::string_view dim);

// The values a for loop's variable takes, when its bounds are numbers and they are few.
std::vector<std::int64_t> loop_values(const LoopIndices& loop);

// The labels of a case statement (`keyword` case, casez or casex) hold every value of a subject
// of `width` bits; the labels are read as numbers, wildcard digits where the keyword allows.
bool labels_cover(std::string_view keyword, const std::vector<std::string_view>& labels, int width, LintBudget& budget);

// The places of each word of the model's text, found once.
class WordPlaces {
public:
    explicit WordPlaces(const LintModel& m);
    // The positions of the word, in text order, or null.
    const std::vector<std::size_t>* of(std::string_view w) const { return places_.find_name(w); }

private:
    NameMap<std::vector<std::size_t>> places_;
};

// The module holding `body` (a view into the model's text) names `name` outside the body other
// than in a declaration of it; true also where that is not worked out.
bool read_elsewhere(const LintModel& m, const WordPlaces& words, std::string_view body, std::string_view name,
                    int module);

}  // namespace orvane::lint

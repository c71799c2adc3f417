// The extractors that fill a LintModel from the cleaned text, in the order lint_check runs them.
#pragma once

#include "lint/LintModel.h"
#include "lint/LintText.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::lint {

// Inactive lines blanked, then comments blanked, TABs turned into spaces and assertions blanked.
std::string clean_text(std::string_view blanked);
// Concurrent and deferred assertion statements (labelled or not, with their action blocks) become
// spaces ended by a null statement's ';'; property and sequence declarations become spaces.
// Positions and line breaks stay.
void blank_assertions(std::string& text);

std::string find_module_name(std::string_view text);
void extract_decls(std::string_view text, LintModel& model);
void extract_params(std::string_view text, LintModel& model);
// The struct and union types written out in the text: their members leave the declarations, and
// the names declared with such a type are kept with it.
void extract_structs(std::string_view text, LintModel& model);
// The define, undef and undefineall directives become blanks and are kept in the model's defines;
// an invocation of a macro defined before it becomes the macro's body with its arguments put in,
// followed by the line breaks it spanned. Invocations of unknown macros stay as written.
std::string expand_macros(std::string text, LintModel& model);

// Values of constant expressions over numbers, parameters of one module and text macros, where
// every name they use has a value that can be worked out; bounded in depth and in total work.
class LintConstants {
public:
    explicit LintConstants(const LintModel& model);
    // The value of the whole text as an expression, read at `pos` inside module `module`.
    std::optional<std::int64_t> value(std::string_view expr, int module, std::size_t pos) const;
    // [a:b] with constant bounds: its width, or 0 when a bound is unknown or the width too large;
    // `parametric` tells whether a parameter's value took part.
    int range_width(std::string_view range, int module, std::size_t pos, bool* parametric = nullptr) const;
    // A further constant with its value's text, declared at `pos` in module `module`; added before
    // any value is asked for.
    void add_constant(std::string_view name, std::string_view value, int module, std::size_t pos);

private:
    friend class ConstExprReader;
    // A parameter with its default value: one of the model's, or a further name of its list.
    struct Constant {
        std::string_view value;
        int module;
        std::size_t pos;
    };
    void add_list_rest(std::string_view text, const LintParam& p);

    const LintModel& m_;
    std::vector<Constant> consts_;
    NameMap<std::vector<std::size_t>> params_;   // name -> indexes into consts_
    NameMap<std::vector<std::size_t>> defines_;  // name -> indexes into the model's defines
    std::vector<std::size_t> clears_;            // positions of undefineall
    // Per parameter: 0 not yet read, 1 being read, 2 known, 3 unknown.
    mutable std::vector<std::uint8_t> state_;
    mutable std::vector<std::int64_t> values_;
    mutable std::uint64_t work_left_;
    mutable bool parametric_ = false;
};

// Width of a declaration's range: 1 without a range or with a single index, 0 when above
// 32-bit range or when its bounds are not numbers that `constants` can work out.
int range_bit_width(const LintDecl& decl, const LintConstants* constants = nullptr, bool* parametric = nullptr);

// The select and member steps at the start of the text after a target's name: bracket groups and
// .name, with spaces between them.
LintSelectPath select_path(std::string_view rest);
// The names a left-hand side assigns; with `selects`, also their select paths, by index of the
// name (names past the end of `selects` are assigned whole).
std::vector<std::string> split_targets(std::string_view lhs, std::vector<LintSelectPath>* selects = nullptr);
void extract_assigns(std::string_view text, LintModel& model);
// `literal`: the same text with the contents of its string literals, which the conditions of
// generate constructs are read from.
void scan_branch_groups(std::string_view text, std::string_view literal, LintModel& model);
// Drops the assignments that stand in an always, initial or final body or in a function or
// task: procedural continuous assignments, statements of their block (the scopes must be known).
void drop_procedural_assigns(LintModel& model);
// The guards of the branches of a generate if chain, from their conditions (an empty view stands
// for the final else), and of the items of a generate case on `subject`, from their labels (an
// empty view stands for default). A condition on a variable of `loop_vars`, the loops holding the
// construct, holds in some iteration: it guards nothing.
std::vector<LintGuard> if_chain_guards(const std::vector<std::string_view>& conditions,
                                       const std::vector<std::string_view>& loop_vars = {});
std::vector<LintGuard> case_guards(std::string_view subject, const std::vector<std::string_view>& labels,
                                   const std::vector<std::string_view>& loop_vars = {});
// No elaboration can enter both alternatives.
bool guards_exclude(const LintGuard& a, const LintGuard& b);
// The guard that the terms say together, keyed as a generate condition that says the same.
LintGuard guard_of_terms(std::vector<LintTerm> terms);
// What holds wherever one of two guards holds: the subjects both constrain, with the values either allows.
LintGuard either_guard(const LintGuard& a, const LintGuard& b);
// Reads the declarations of any data type that start a statement inside a block: their names
// become locals of that block (the model's scopes must be known).
class BlockLocalsReader {
public:
    BlockLocalsReader(std::string_view text, LintModel& model) : t_(text), n_(text.size()), m_(model) {}
    // The statement whose first non-blank byte is at or after k.
    void statement(std::size_t k);
    // After a begin word ending at j: past its ": label" when one follows.
    std::size_t after_label(std::size_t j) const;

private:
    std::size_t string_end(std::size_t pos) const;
    std::size_t skip_ws(std::size_t k) const;
    std::string_view word_at(std::size_t k) const;
    std::size_t bracket_end(std::size_t k, std::size_t limit) const;
    std::size_t skip_dims(std::size_t k, std::size_t limit) const;

    std::string_view t_;
    std::size_t n_;
    LintModel& m_;
};
// Fills targets, counts, items, the latch verdict and first uses of one block; body is a view into text.
void analyze_always_body(std::string_view text, const LineIndex& lines, std::string_view body, LintAlways& rec,
                         int body_line, LintModel& model);
void extract_always_blocks(std::string_view text, LintModel& model);
// Takes the latch verdict back from the combinational blocks that give every place they write
// (a name, a member, a select) a value on every path, whole or by all its parts, or where the
// parts of a place written are given and its layout is not known (the scopes, declarations and
// struct layouts must be known).
void clear_covered_latches(LintModel& model);
void extract_instances(std::string_view text, LintModel& model);
void collect_used_identifiers(LintModel& model);
// Fills the module and generate alternative of every record from the model's scopes.
void place_records(LintModel& model);
// Declarations of a module's ports as variables of another type than reg or logic (a type word,
// var or a typedef name) outside every block, placed and kept in text order (the scopes and the
// port declarations must be known).
void extract_port_variables(std::string_view text, LintModel& model);

// Moves the cleaned text into the model's buffers and runs every extractor in order.
void build_model(std::string cleaned, LintModel& model);

}  // namespace orvane::lint

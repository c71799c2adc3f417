// The lint's findings and the flat model of one module that the extractors fill and the checks read.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace orvane::lint {

struct LintDiagnostic {
    std::string severity;
    int line = 0;
    std::string check;
    std::string message;
};

// Name keys: Verilog names are case-sensitive, so names compare byte by byte; the hash is
// h = h*131 + byte.
std::uint64_t name_hash(std::string_view name);
bool name_equal(std::string_view a, std::string_view b);

struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return static_cast<std::size_t>(name_hash(s)); }
};
struct NameEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return name_equal(a, b); }
};
// A name within a numbered scope (a block, a module).
struct ScopedName {
    int scope;
    std::string_view name;
    bool operator==(const ScopedName& o) const { return scope == o.scope && name_equal(name, o.name); }
};
struct ScopedNameHash {
    std::size_t operator()(const ScopedName& k) const {
        return static_cast<std::size_t>(name_hash(k.name) * 31 + static_cast<std::uint64_t>(k.scope + 1));
    }
};

// A name map that keeps names in the order (and spelling) of their first entry.
template <class V>
class NameMap {
public:
    struct Entry {
        std::string name;
        V value;
    };

    NameMap() = default;
    // The index views the names of its own entries: a copy indexes its copies of them.
    NameMap(const NameMap& other) : entries_(other.entries_) { reindex(); }
    NameMap& operator=(const NameMap& other) {
        if (this != &other) {
            entries_ = other.entries_;
            reindex();
        }
        return *this;
    }
    // A move keeps the entries where they are.
    NameMap(NameMap&&) = default;
    NameMap& operator=(NameMap&&) = default;

    const V* find_name(std::string_view name) const {
        auto it = index_.find(Key{name, name_hash(name)});
        return it == index_.end() ? nullptr : &entries_[it->second].value;
    }
    V* find_name(std::string_view name) {
        auto it = index_.find(Key{name, name_hash(name)});
        return it == index_.end() ? nullptr : &entries_[it->second].value;
    }
    // Enters the name when new; returns its value slot and whether it was new.
    std::pair<V*, bool> insert(std::string_view name, V value) { return insert(name, name_hash(name), std::move(value)); }
    // The same with the name's hash already worked out.
    std::pair<V*, bool> insert(std::string_view name, std::uint64_t hash, V value) {
        const Key probe{name, hash};
        if (auto it = index_.find(probe); it != index_.end()) return {&entries_[it->second].value, false};
        entries_.push_back(Entry{std::string(name), std::move(value)});
        index_.emplace(Key{entries_.back().name, probe.hash}, entries_.size() - 1);
        return {&entries_.back().value, true};
    }
    const std::deque<Entry>& entries() const { return entries_; }
    std::size_t size() const { return entries_.size(); }
    // Room for `n` names in the index.
    void reserve(std::size_t n) { index_.reserve(n); }

private:
    // A name with its hash, worked out once per lookup.
    struct Key {
        std::string_view name;
        std::uint64_t hash;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const { return static_cast<std::size_t>(k.hash); }
    };
    struct KeyEqual {
        bool operator()(const Key& a, const Key& b) const { return name_equal(a.name, b.name); }
    };
    void reindex() {
        index_.clear();
        index_.reserve(entries_.size());
        for (std::size_t i = 0; i < entries_.size(); ++i)
            index_.emplace(Key{entries_[i].name, name_hash(entries_[i].name)}, i);
    }

    std::deque<Entry> entries_;  // stable addresses: the index keys view these names
    std::unordered_map<Key, std::size_t, KeyHash, KeyEqual> index_;
};

// Work that the extraction rules can make grow faster than the text is charged here; running out
// ends the lint with the failure result.
class LintBudget {
public:
    void reset(std::size_t text_len) { left_ = 64u * static_cast<std::uint64_t>(text_len) + (1u << 16); }
    void charge(std::uint64_t units) {
        if (units > left_) {
            left_ = 0;
            throw std::runtime_error("lint budget exceeded");
        }
        left_ -= units;
    }
    std::uint64_t left() const { return left_; }

private:
    std::uint64_t left_ = 1u << 16;
};

// Where a record stands: its byte offset, and the module, innermost generate alternative and
// innermost block that hold it (indexes into LintScopes, -1 for none), filled once the scopes are known.
struct LintPlace {
    std::size_t pos = 0;
    int module = -1;
    int alternative = -1;
    int block = -1;
};

// One step of a target after its name: a bit, part or element select whose bounds are constant
// ([lo, hi]), a select that is not constant, or a member (.name).
struct LintSelect {
    enum Kind : std::uint8_t { Range, Variable, Member };
    Kind kind = Variable;
    std::int64_t lo = 0, hi = 0;
    std::string member;
    bool operator==(const LintSelect& o) const;
};
// The steps of one target occurrence; empty for the whole name.
using LintSelectPath = std::vector<LintSelect>;

struct LintDecl {
    std::string name;
    std::string range;
    int line = 0;
    int kind = 0;  // 0 wire, 1 reg, 2 logic, 3 input, 4 output, 5 inout
    bool is_reg = false;
    bool is_logic = false;
    LintPlace place;  // at the statement's keyword
    int type_width = 1;  // the width its data type gives it without a range; 0 for a real or a user type
};

struct LintParam {
    std::string name;
    int line = 0;
    LintPlace place;         // at the keyword
    std::string_view value;  // the default value's text, up to the next ';' or ','
};

// A text macro defined (or undefined) by a directive that is compiled.
struct LintDefine {
    std::string name;
    std::string body;       // the directive's text after the name, continued lines joined, trimmed
    std::size_t pos = 0;    // of the backtick, in the text with the macros expanded
    bool usable = false;    // an object-like define with a body
};

// Text fields are views into the model's own cleaned text or item buffers.
struct LintAssign {
    int line = 0;
    std::string target;
    std::string_view lhs;
    std::string_view rhs;
    std::vector<std::string> targets;
    std::vector<LintSelectPath> selects;  // by target index; targets past its end are assigned whole
    bool lhs_select = false;  // lhs holds a '[' or '{' (answered once per call, lhs views overlap)
    LintPlace place;          // at the keyword
};

struct LintAlwaysItem {
    std::string target;  // the first name of a member target
    std::string_view rhs;
    int line = 0;
    bool indexed = false;
    std::string member;  // a member target as written without spaces (s.mie), else empty
    LintSelectPath path;  // the target's selects when indexed (and no member)
};

struct LintAlways {
    int line = 0;
    std::string_view sensitivity;
    bool sequential = false;
    bool combinational = false;
    std::vector<std::string> targets;
    std::vector<std::vector<LintSelectPath>> selects;  // per target: the paths it is assigned through, or
                                                       // one empty path when the whole name is
    std::vector<LintAlwaysItem> items;
    int blocking_count = 0;
    int nonblocking_count = 0;
    bool latch_risk = false;
    std::string latch_detail;
    std::vector<int> target_blocks;  // per target: the innermost block at its first assignment
    // Names given a procedural continuous assignment (assign name = ...) in the body, each once;
    // they are no targets of the block. Forced names are not kept.
    std::vector<std::string> assign_targets;
    LintPlace place;                 // at the keyword
    std::string_view body;           // the body statement, a view into the text
};

// A name declared inside a block by a declaration of any type; it belongs to that block.
struct LintLocal {
    std::string name;
    int block = -1;
};

struct LintInstance {
    std::string name;
    int line = 0;
    LintPlace place;  // at the head
};

struct LintBranchGroup {
    std::vector<std::pair<int, int>> ranges;  // (start line, end line) per branch
};

// What must hold inside one generate alternative, as far as its condition can be read: each
// term is a constant expression (written without blanks) and the values it can take there.
struct LintTerm {
    std::string subject;
    bool text = false;                                           // compared with string literals
    std::vector<std::pair<std::int64_t, std::int64_t>> ranges;  // integers: sorted disjoint ranges
    std::vector<std::string> texts;                              // texts: one of these, or none of them
    bool negated = false;                                        // (texts) none of them
};
struct LintGuard {
    std::vector<LintTerm> terms;
    std::string key;  // equal keys: the same condition
    // Whether it holds at the parameters' declared values: 1 yes, 0 no, -1 unknown or not read.
    std::int8_t at_defaults = -1;
};

// Where places of the text can exist together: the module spans and the alternatives of generate
// if/else-if/else chains and generate case statements, as byte ranges [begin, end). The blocks
// are the scopes that can hold declarations and instances of their own: begin-end blocks,
// generate loop bodies, generate alternatives, function and task bodies.
struct LintScopes {
    struct Block {
        std::size_t begin = 0, end = 0;
        int parent = -1;  // the innermost block holding this one, or -1
    };
    struct Alternative {
        std::size_t begin = 0, end = 0;
        int construct = 0;  // alternatives of one construct exclude each other
        int parent = -1;    // the innermost alternative holding this one, or -1
        int branch = 0;     // its place among the construct's alternatives
    };
    // A generate if chain (the branches' conditions, empty for the else) or case statement (its
    // subject and the items' labels, empty for default), read into guards when they are compared.
    struct Construct {
        bool is_case = false;
        std::string_view subject;
        std::vector<std::string_view> conditions;
        std::vector<std::string_view> loop_vars{};  // of the generate loops holding it
    };
    std::vector<std::pair<std::size_t, std::size_t>> modules;  // in text order, disjoint
    std::vector<std::pair<int, int>> module_lines;              // by module: its first and last line
    std::vector<Alternative> alternatives;                      // by begin; nested ones after their parent
    std::vector<Construct> constructs;                          // by the alternatives' construct
    std::vector<Block> blocks;                                  // by begin; nested ones after their parent
    // The always, initial and final keywords, in text order, each with the
    // position after the one statement that is its body.
    std::vector<std::pair<std::size_t, std::size_t>> procedures;
    // The function and task bodies, in text order, from their keyword to their end.
    std::vector<std::pair<std::size_t, std::size_t>> routines;

    // Index of the module holding the position, or -1 outside every module.
    int module_of(std::size_t pos) const;
    // Index of the module holding the line, or -1; a line two modules share belongs to the later one.
    int module_of_line(int line) const;
    // Index of the innermost alternative holding the position, or -1.
    int alternative_of(std::size_t pos) const;
    // Index of the innermost block holding the position, or -1.
    int block_of(std::size_t pos) const;
};

// A struct or union type written out in the text: its members declared with a net or variable
// keyword (other members have no known width), which are no declarations of the module.
struct LintStruct {
    std::vector<LintDecl> fields;
    // Every member, in order, with the shape it has as far as its declaration tells: a struct or
    // union written out in the text (type), a vector of bits with constant bounds, a single bit,
    // or unknown.
    struct Member {
        enum Shape : std::uint8_t { Unknown, Bit, Vector, Compound };
        std::string name;
        Shape shape = Unknown;
        std::int64_t lo = 0, hi = 0;  // Vector
        int type = -1;                // Compound: index into the model's structs
    };
    std::vector<Member> members;
    bool members_read = false;  // every member statement was read
    bool is_union = false;
    bool packed = false;
};
// A name declared with a struct or union type written out in the text: inline, or by the name a
// typedef gives it.
struct LintStructVar {
    std::string name;
    int type = 0;  // index into the model's structs
    LintPlace place;
};

// A run of word bytes [pos, end) of a text.
struct LintWord {
    std::uint32_t pos = 0;
    std::uint32_t end = 0;
};
// The words, the bytes '"', '(', ')' and ';' (marks) and the LF positions of one text, in text
// order, found once for all extractors, and the words that extractors look for, by kind.
struct LintTextIndex {
    enum Kind : std::uint8_t {
        Procedure,    // always, always_comb, always_ff, always_latch (any case), initial, final
        BeginEnd,     // begin, end (any case)
        Parameter,    // parameter, localparam (any case)
        StructUnion,  // struct, union
        Typedef,      // typedef
        Event,        // event
        Assign,       // assign
        Block,        // the words that open or close blocks and scopes (the branch scanner's)
        Declaration,  // input, output, inout, wire, reg, logic (any case)
        kKinds
    };
    std::string_view text;
    std::vector<LintWord> words;
    std::vector<std::uint32_t> marks;
    std::vector<std::size_t> line_feeds;
    std::array<std::vector<std::uint32_t>, kKinds> kinds;  // indexes into words, in text order
};

struct LintModel {
    std::string module_name;
    std::vector<LintDecl> decls;
    std::vector<LintParam> params;
    std::vector<LintDefine> defines;  // in text order
    std::vector<LintAssign> assigns;
    std::vector<LintBranchGroup> branch_groups;
    LintScopes scopes;
    std::vector<LintAlways> always_blocks;
    std::vector<LintInstance> instances;
    std::vector<LintLocal> locals;
    std::vector<LintStruct> structs;
    std::vector<LintStructVar> struct_vars;  // in text order
    NameMap<int> first_use;  // name -> smallest line of use; gathered from the maps below at the end
    // The same per module, by module index + 1 (0: outside every module); filled once the module
    // spans are known.
    std::vector<NameMap<int>> module_first_use;
    // Per module map, by entry: the count of entries made in all of them before it.
    std::vector<std::vector<std::uint32_t>> module_first_order;
    std::uint32_t first_use_entries = 0;
    LintTextIndex index;     // of the text the extractors read

    mutable LintBudget budget;  // the checks read a const model and still pay for their work
    // Owns the texts that the views above point into.
    std::deque<std::string> buffers;
};

}  // namespace orvane::lint

// Struct and union types written out in the text, their members and the names declared with them.
#include "lint/LintExtract.h"
#include "lint/LintText.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace orvane::lint {

namespace {

struct Body {
    std::size_t open = 0, close = 0;  // the braces
    int parent = -1;
    bool is_union = false, packed = false;
};

// The members of the body at `index`: statements up to ';' outside braces, each a type and a
// list of names. A name with unpacked dimensions, and a type other than a bit vector or a struct
// written out in the text, have an unknown shape.
void read_members(std::string_view t, const std::vector<Body>& bodies, std::size_t index, const NameMap<int>& types,
                  LintStruct& out, LintBudget& budget) {
    const Body& body = bodies[index];
    budget.charge(body.close - body.open + 1);
    out.is_union = body.is_union;
    out.packed = body.packed;
    bool ok = true;
    std::size_t s = body.open + 1;
    while (ok && (s = skip_spaces(t, s)) < body.close) {
        // The statement [s, e) and its pieces, cut at ',' outside groups.
        std::vector<std::pair<std::size_t, std::size_t>> pieces;
        long depth = 0;
        std::size_t e = s, from = s;
        for (; e < body.close; ++e) {
            const char c = t[e];
            if (c == '(' || c == '[' || c == '{') ++depth;
            else if (c == ')' || c == ']' || c == '}') --depth;
            else if (depth == 0 && (c == ',' || c == ';')) {
                pieces.emplace_back(from, e);
                from = e + 1;
                if (c == ';') break;
            }
        }
        if (e >= body.close) break;  // no ';': nothing more to read
        // The type at the statement's start.
        LintStruct::Member shape;
        std::size_t k = s;
        for (std::string_view q; (q = ident_at(t, k)) == "rand" || q == "randc";) k = skip_spaces(t, k + q.size());
        const std::string_view w = ident_at(t, k);
        std::size_t type_end = k + w.size();
        if (w == "struct" || w == "union") {
            const std::size_t open = t.find('{', type_end);
            const auto it = std::lower_bound(bodies.begin(), bodies.end(), open,
                                             [](const Body& b, std::size_t p) { return b.open < p; });
            if (open < e && it != bodies.end() && it->open == open) {
                shape.shape = LintStruct::Member::Compound;
                shape.type = static_cast<int>(it - bodies.begin());
                type_end = it->close + 1;
            } else {
                ok = false;
            }
        } else if (w == "logic" || w == "bit" || w == "reg") {
            std::size_t q = skip_spaces(t, type_end);
            for (const std::string_view sw : {"signed", "unsigned"})
                if (ident_at(t, q) == sw) q = skip_spaces(t, q + sw.size());
            type_end = skip_brackets(t, q);
            const LintSelectPath dims = select_path(t.substr(q, type_end - q));
            if (dims.empty()) {
                shape.shape = LintStruct::Member::Bit;
            } else if (dims.size() == 1 && dims[0].kind == LintSelect::Range) {
                shape.shape = LintStruct::Member::Vector;
                shape.lo = dims[0].lo;
                shape.hi = dims[0].hi;
            }
        } else if (const int* type = types.find_name(w); type && skip_brackets(t, type_end) == type_end &&
                                                      t.substr(skip_spaces(t, type_end), 2) != "::") {
            shape.shape = LintStruct::Member::Compound;
            shape.type = *type;
        }
        // Each piece names one member: its last name, before unpacked dimensions and a value.
        for (auto [a, b] : pieces) {
            if (a < type_end) a = std::min(type_end, b);
            const std::size_t eq = t.substr(a, b - a).find('=');
            if (eq != std::string_view::npos) b = a + eq;
            std::size_t end = skip_spaces_back(t, b);
            bool dims = false;
            while (end > a && t[end - 1] == ']') {
                long d = 0;
                while (end > a) {
                    const char c = t[--end];
                    if (c == ']') ++d;
                    else if (c == '[' && --d == 0) break;
                }
                end = skip_spaces_back(t, end);
                dims = true;
            }
            std::size_t begin = end;
            while (begin > a && is_word_byte(t[begin - 1])) --begin;
            const std::string_view name = t.substr(begin, end - begin);
            if (name.empty() || !is_ident_start(name[0]) || is_lint_keyword(name)) {
                ok = false;
                break;
            }
            LintStruct::Member m = shape;
            m.name = std::string(name);
            if (dims) m.shape = LintStruct::Member::Unknown;
            out.members.push_back(std::move(m));
        }
        s = e + 1;
    }
    out.members_read = ok;
}

}  // namespace

void extract_structs(std::string_view text, LintModel& model) {
    const std::size_t n = text.size();
    std::vector<Body> bodies;
    NameMap<int> types;  // typedef names -> struct index
    std::vector<LintStructVar> vars;
    model.budget.charge(n / 4 + 1);
    // The closing brace of every '{', found in one pass when first needed (n: none).
    std::vector<std::pair<std::size_t, std::size_t>> braces;
    bool matched = false;
    const auto brace_close = [&](std::size_t open) {
        if (!matched) {
            matched = true;
            std::vector<std::size_t> stack;
            for (std::size_t q = 0; q < n; ++q) {
                if (text[q] == '{') {
                    stack.push_back(braces.size());
                    braces.emplace_back(q, n);
                } else if (text[q] == '}' && !stack.empty()) {
                    braces[stack.back()].second = q;
                    stack.pop_back();
                }
            }
        }
        const auto it = std::lower_bound(braces.begin(), braces.end(), std::make_pair(open, std::size_t{0}));
        return it != braces.end() && it->first == open ? it->second : n;
    };
    // The struct or union word at [i, j): its body, and the names or type it declares.
    const auto type_at = [&](std::size_t i, std::size_t j) -> std::size_t {
        std::size_t k = skip_spaces(text, j);
        bool packed = false;
        for (std::string_view q; !(q = ident_at(text, k)).empty() &&
                                 (q == "packed" || q == "signed" || q == "unsigned" || q == "tagged" || q == "soft");) {
            packed = packed || q == "packed";
            k = skip_spaces(text, k + q.size());
        }
        if (k >= n || text[k] != '{') return j;
        const std::size_t e = brace_close(k);
        if (e >= n) return j;
        Body b{k, e, -1, text.substr(i, j - i) == "union", packed};
        for (int p = static_cast<int>(bodies.size()) - 1; p >= 0; p = bodies[static_cast<std::size_t>(p)].parent)
            if (bodies[static_cast<std::size_t>(p)].close > k) {
                b.parent = p;
                break;
            }
        const int index = static_cast<int>(bodies.size());
        bodies.push_back(b);
        // "typedef struct ... { } name;" names the type; otherwise the names after the brace are
        // declared with it (a member of an enclosing struct when nested).
        std::size_t d = i;
        while (d > 0 && is_space(text[d - 1])) --d;
        const bool typed = d >= 7 && text.substr(d - 7, 7) == "typedef" && (d == 7 || !is_word_byte(text[d - 8]));
        const std::size_t after = skip_spaces(text, e + 1);
        if (skip_brackets(text, after) != after) return k + 1;  // packed arrays of it: not kept
        if (typed) {
            const std::string_view name = ident_at(text, after);
            if (!name.empty()) types.insert(name, index);
        } else if (b.parent < 0) {
            for_each_declared(text, after, model.budget, [&](std::string_view name, std::size_t at) {
                vars.push_back(LintStructVar{std::string(name), index, {at}});
            });
        }
        return k + 1;  // nested bodies are found too
    };
    // The words struct and union.
    LintTextIndex own_index;
    const LintTextIndex& index = index_of(text, model, own_index);
    for_each_word_of_kind(index, LintTextIndex::StructUnion,
                          [&](std::size_t i, std::size_t j) { return std::max(type_at(i, j), j); });
    if (bodies.empty()) return;
    model.structs.resize(bodies.size());
    for (std::size_t b = 0; b < bodies.size(); ++b) read_members(text, bodies, b, types, model.structs[b], model.budget);

    // Members: the declarations inside a body, each given to its innermost body.
    std::erase_if(model.decls, [&](LintDecl& d) {
        const std::size_t pos = d.place.pos;
        auto it = std::upper_bound(bodies.begin(), bodies.end(), pos,
                                   [](std::size_t p, const Body& b) { return p < b.open; });
        int k = static_cast<int>(it - bodies.begin()) - 1;
        while (k >= 0 && bodies[static_cast<std::size_t>(k)].close <= pos) k = bodies[static_cast<std::size_t>(k)].parent;
        if (k < 0) return false;
        model.structs[static_cast<std::size_t>(k)].fields.push_back(std::move(d));
        return true;
    });

    // Names declared by a typedef name: "name_t a, b;", "output name_t q", "var name_t v". A name
    // after "::", "." or a cast's quote, or followed by "::", is no such declaration.
    if (types.size() > 0) {
        // Only words that begin like a type name and have the length of one are looked up.
        std::array<bool, 256> first{};
        std::uint64_t lengths = 0;
        for (const auto& e : types.entries()) {
            first[static_cast<unsigned char>(e.name[0])] = true;
            lengths |= std::uint64_t{1} << std::min<std::size_t>(e.name.size(), 63);
        }
        for_each_word(text, index, [&](std::size_t i, std::size_t j) {
            if (!first[static_cast<unsigned char>(text[i])] || !(lengths >> std::min<std::size_t>(j - i, 63) & 1)) return j;
            const int* type = types.find_name(text.substr(i, j - i));
            if (!type) return j;
            if (i > 0 && (text[i - 1] == ':' || text[i - 1] == '.' || text[i - 1] == '\'')) return j;
            std::size_t d = i;
            while (d > 0 && is_space(text[d - 1])) --d;
            if (d >= 7 && text.substr(d - 7, 7) == "typedef") return j;  // another name for the type
            std::size_t k = skip_spaces(text, j);
            if (k < n && (text[k] == ':' || text[k] == '\'')) return j;
            if (skip_brackets(text, k) != k) return j;
            for_each_declared(text, k, model.budget, [&](std::string_view name, std::size_t at) {
                vars.push_back(LintStructVar{std::string(name), *type, {at}});
            });
            return j;
        });
    }
    std::stable_sort(vars.begin(), vars.end(),
                     [](const LintStructVar& a, const LintStructVar& b) { return a.place.pos < b.place.pos; });
    model.struct_vars = std::move(vars);
}

}  // namespace orvane::lint

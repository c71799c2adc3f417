// A port of a non-ANSI header declared again as a variable of another type than reg or logic
// ("output o; int o;", "output s; state_t s;", "output v; var v;"): the port is that variable.
#include "lint/LintExtract.h"
#include "lint/LintText.h"

#include <algorithm>

namespace orvane::lint {

namespace {

// The names that typedefs give types: the last name before the ';' that ends each typedef.
NameMap<char> typedef_names(std::string_view t, const LintTextIndex& index, LintBudget& budget) {
    NameMap<char> out;
    for_each_word_of_kind(index, LintTextIndex::Typedef, [&](std::size_t, std::size_t j) {
        long depth = 0;
        std::size_t k = j;
        for (; k < t.size(); ++k) {
            const char c = t[k];
            if (c == '(' || c == '[' || c == '{') ++depth;
            else if (c == ')' || c == ']' || c == '}') --depth;
            else if (c == ';' && depth <= 0) break;
        }
        budget.charge(k - j + 1);
        // Back over unpacked dimensions to the name.
        std::size_t e = k;
        for (;;) {
            while (e > j && is_space(t[e - 1])) --e;
            if (e <= j || t[e - 1] != ']') break;
            long d = 0;
            while (e > j) {
                const char c = t[--e];
                if (c == ']') ++d;
                else if (c == '[' && --d == 0) break;
            }
        }
        std::size_t b = e;
        while (b > j && is_word_byte(t[b - 1])) --b;
        const std::string_view name = t.substr(b, e - b);
        if (!name.empty() && is_ident_start(name[0]) && !is_lint_keyword(name)) out.insert(name, 1);
        return k + 1;
    });
    return out;
}

}  // namespace

void extract_port_variables(std::string_view text, LintModel& model) {
    // The ports of each module declared outside every block, by name.
    std::vector<NameMap<char>> ports(model.scopes.modules.size());
    bool any = false;
    for (const LintDecl& d : model.decls)
        if (d.kind >= 3 && d.place.block < 0 && d.place.module >= 0) {
            ports[static_cast<std::size_t>(d.place.module)].insert(d.name, 1);
            any = true;
        }
    if (!any) return;
    LintTextIndex own_index;
    const NameMap<char> typedefs = typedef_names(text, index_of(text, model, own_index), model.budget);
    std::vector<LintDecl> found;
    // Statements that start after a ';'.
    // The ';' bytes: from the index's marks when it is of the text.
    std::vector<std::uint32_t> own_semis;
    const bool indexed = text.data() == model.index.text.data() && text.size() == model.index.text.size();
    if (!indexed)
        for (std::size_t k = text.find(';'); k != std::string_view::npos; k = text.find(';', k + 1))
            own_semis.push_back(static_cast<std::uint32_t>(k));
    for (const std::uint32_t semi : indexed ? model.index.marks : own_semis) {
        if (text[semi] != ';') continue;
        const std::size_t i = skip_spaces(text, semi + 1);
        const std::string_view w = ident_at(text, i);
        if (w.empty()) continue;
        const std::size_t j = i + w.size();
        const bool var = w == "var";
        const VariableType* vt = variable_type(w);
        if (!var && !vt && (typedefs.size() == 0 || !typedefs.find_name(w))) continue;
        const int module = model.scopes.module_of(i);
        if (module < 0 || model.scopes.block_of(i) >= 0) continue;
        std::size_t k = skip_spaces(text, j);
        if (var) {
            // var, then a data type or none.
            const std::string_view t = ident_at(text, k);
            if (!t.empty() && (variable_type(t) || typedefs.find_name(t) || t == "logic" || t == "reg")) {
                vt = variable_type(t);
                k = skip_spaces(text, k + t.size());
            }
        }
        for (const std::string_view sw : {"signed", "unsigned"})
            if (ident_at(text, k) == sw) k = skip_spaces(text, k + sw.size());
        const std::size_t dims = skip_brackets(text, k);
        const std::string range(dims > k ? text.substr(k, dims - k) : std::string_view());
        std::string packed;
        for (char c : range)
            if (!is_space(c)) packed.push_back(c);
        const NameMap<char>& own = ports[static_cast<std::size_t>(module)];
        const bool is_reg = vt && !vt->sv;
        const int width = vt ? vt->width : 1;
        for_each_declared(text, dims, model.budget, [&](std::string_view name, std::size_t) {
            if (!own.find_name(name)) return;
            LintDecl d{std::string(name), packed, 0, is_reg ? 1 : 2, is_reg, !is_reg, {i}, width};
            d.place.module = module;
            d.place.alternative = model.scopes.alternative_of(i);
            found.push_back(std::move(d));
        });
    }
    if (found.empty()) return;
    const LineIndex lines(text, model.index);
    for (LintDecl& d : found) d.line = lines.line_of(d.place.pos);
    // Declarations stay in text order.
    const std::size_t old = model.decls.size();
    model.decls.insert(model.decls.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
    std::inplace_merge(model.decls.begin(), model.decls.begin() + static_cast<std::ptrdiff_t>(old), model.decls.end(),
                       [](const LintDecl& a, const LintDecl& b) { return a.place.pos < b.place.pos; });
}

}  // namespace orvane::lint

// Names declared or instantiated more than once where both can exist together.
#include "lint/CheckPairing.h"

#include <string>

namespace orvane::lint::checks {

// Both checks collect the places of each name and pass them to for_each_paired_group, whose
// callback turns a set of kept places into at most one finding. Signals, parameters and instances
// are gathered in separate maps, so a signal and a parameter of one name are not compared. The
// callbacks read the second kept entry, which is where the finding is put, and so rely on
// receiving at least two.
void check_dupli_define(const LintModel& m, Findings& out) {
    const Elaboration el(m);
    NameMap<std::vector<const LintDecl*>> decls;
    for (const LintDecl& d : m.decls) decls.insert(d.name, {}).first->push_back(&d);
    for (const auto& e : decls.entries()) {
        const std::vector<const LintDecl*>& list = e.value;
        if (list.size() < 2) continue;
        Places p;
        // The index i leads from a kept place back to its declaration, whose kind the callback
        // needs.
        for (std::size_t i = 0; i < list.size(); ++i)
            p.push_back({&list[i]->place, list[i]->line, i, list[i]->place.block});
        for_each_paired_group(el, m, p, [&](PlaceSpan kept) {
            bool any_port = false;
            // Kinds from 3 up count as ports. Kinds 3 then 1 give no finding, while 1 then 3, or 3
            // twice, are reported.
            for (const Place& x : kept) any_port |= list[x.index]->kind >= 3;
            if (any_port && list[kept.back().index]->kind <= 2) return;  // a port and then its net or variable
            out.push_back({"warning", kept[1].line, "dupli-define",
                           "signal " + quoted(e.name) + " defined " + std::to_string(kept.size()) + " times"});
        });
    }
    NameMap<Places> params;
    for (const LintParam& p : m.params)
        params.insert(p.name, {}).first->push_back({&p.place, p.line, 0, p.place.block});
    for (const auto& e : params.entries())
        for_each_paired_group(el, m, e.value, [&](PlaceSpan kept) {
            out.push_back({"warning", kept[1].line, "dupli-define",
                           "parameter " + quoted(e.name) + " defined " + std::to_string(kept.size()) + " times"});
        });
}

void check_dupli_inst(const LintModel& m, Findings& out) {
    const Elaboration el(m);
    NameMap<Places> places;
    for (const LintInstance& i : m.instances)
        places.insert(i.name, {}).first->push_back({&i.place, i.line, 0, i.place.block});
    for (const auto& e : places.entries())
        for_each_paired_group(el, m, e.value, [&](PlaceSpan kept) {
            // A repeated instance is an error, where repeated declarations are warnings, and its
            // message lists the lines.
            const std::vector<int> lines = lines_of(kept);
            out.push_back({"error", lines[1], "dupli-inst",
                           "instance " + quoted(e.name) + " instantiated " + std::to_string(lines.size()) +
                               " times (lines: " + line_list(lines) + ")"});
        });
}

}  // namespace orvane::lint::checks

/*
 * Keeps one frame per open conditional on a stack: `ifdef and `ifndef push, `elsif and `else
 * rewrite the top frame, `endif pops.
 */
#include "Text/IfdefEvaluator.h"

IfdefEvaluator::Kind IfdefEvaluator::KindOf(QStringView word) {
    if (word == u"ifdef") return Kind::Ifdef;
    if (word == u"ifndef") return Kind::Ifndef;
    if (word == u"elsif") return Kind::Elsif;
    if (word == u"else") return Kind::Else;
    if (word == u"endif") return Kind::Endif;
    return Kind::None;
}

bool IfdefEvaluator::Step(Kind kind, bool defined) {
    switch (kind) {
    case Kind::Ifdef:
    case Kind::Ifndef: {
        const bool test = kind == Kind::Ifdef ? defined : !defined;
        // Read before the push, as Active() looks at the top frame.
        const bool outer = Active();
        m_stack.push_back({outer && test, test, outer});
        return true;
    }
    case Kind::Elsif:
    case Kind::Else: {
        if (m_stack.empty()) return false;
        Frame& f = m_stack.back();
        const bool test = kind == Kind::Else || defined;
        // Uses the Taken of the earlier branches, so it comes before the update: after a true
        // `ifdef, `else gets Active false.
        f.Active = f.Outer && !f.Taken && test;
        f.Taken = f.Taken || test;
        return true;
    }
    case Kind::Endif:
        if (m_stack.empty()) return false;
        m_stack.pop_back();
        return true;
    case Kind::None: break;
    }
    return false;
}

/*
 * Follows a module's text through small state handlers, which take the position of a character and
 * return the position to read next, and counts names as written, read, used in a condition or
 * connected through RecordAt. Sensitivity leads into AlwaysBody, which holds the last name in
 * m_target until the character after it tells whether it is assigned or read. An assignment passes
 * to AssignRhs and a parenthesis to Condition; both then return to the state noted when they were
 * entered. StatementEnds and the begin and case depths decide when a block is over, and EndBlock
 * then clears what the block held.
 */
#include "Tools/SignalUsageCounter.h"

#include "Tools/UsageWords.h"

// Drivers and reads: assignments, always and initial blocks, conditions, instance connections and
// the expressions whose names are read.

#include <algorithm>

using namespace UsageWords;

namespace {

const QString& Blocking() {
    static const QString s = QStringLiteral("blocking");
    return s;
}
const QString& Nonblocking() {
    static const QString s = QStringLiteral("nonblocking");
    return s;
}

}  // namespace

// Settles the ".*" connections that InstPort put aside. A child with known ports adds one
// connection per matching port, so the call belongs once after the instances are read: the list is
// not emptied here, and a second call would count these ports again.
void SignalUsageCounter::ConnectWildcards() {
    for (const Wildcard& w : m_wildcards) {
        if (const auto known = m_modulePorts.find(w.type); known != m_modulePorts.end()) {
            // ".*" connects each port of the child that is not named and that the module has.
            for (const QString& port : known->second) {
                if (std::find(w.named.begin(), w.named.end(), port) != w.named.end()) continue;
                if (SignalUsage* u = m_unit->Signals.Find(port)) ++u->Inst;
            }
            continue;
        }
        // A child defined elsewhere may connect any port of the module and any signal it uses.
        for (size_t i = 0; i < size_t(m_unit->Signals.size()); ++i) {
            SignalUsage& u = m_unit->Signals.At(i);
            const bool parameter = u.DeclKind && IsParameterKind(*u.DeclKind);
            // The test for zero keeps this guess from adding to a signal that is already
            // connected, even with several such children. A signal that has nothing but its
            // declaration, say Decl 1 and Total 1, stays unconnected.
            if (u.Inst == 0 && !parameter && (u.Port > 0 || (u.Decl > 0 && u.Total() > u.Decl))) ++u.Inst;
        }
    }
}

// Looks backwards from p for the start of a statement: the start of the text, a ";", or a begin or
// fork with or without a label. BodyWord needs this to take two names in a row for a declaration.
// Text after any other word, "end" included, gives false.
bool SignalUsageCounter::StatementStartsAt(qsizetype p) const {
    const auto back = [this](qsizetype q) {
        while (q > 0 && IsBlank(m_s[q - 1])) --q;
        return q;
    };
    const auto wordBefore = [this](qsizetype q) {
        qsizetype b = q;
        while (b > 0 && IsWordChar(m_s[b - 1])) --b;
        // An empty result still points into m_s, which the pointer subtractions below rely on.
        return QStringView(m_s + b, q - b);
    };
    qsizetype q = back(p);
    while (q >= 2 && m_s[q - 1] == u':' && m_s[q - 2] == u':') q = back(wordBefore(back(q - 2)).data() - m_s);  // pkg::type_t
    if (q == 0 || m_s[q - 1] == u';') return true;
    QStringView w = wordBefore(q);
    if (w.isEmpty()) return false;
    if (Is(w, "begin") || Is(w, "fork")) return true;
    // "begin : label"
    q = back(w.data() - m_s);
    // In "begin : init" q has moved back over init and now follows the colon; the word before that
    // colon has to be begin or fork.
    if (q == 0 || m_s[q - 1] != u':') return false;
    w = wordBefore(back(q - 1));
    return Is(w, "begin") || Is(w, "fork");
}

// True when only blanks lie between p and the begin, end, fork or join that BodyWord saw last.
// This tells the colon of a block label from that of a case item.
bool SignalUsageCounter::LabelAt(qsizetype p) const { return m_labelNext && SkipBlanks(m_labelAfter) == p; }

// Starts a body with nothing open and no name held. m_locals is left alone on purpose: Header has
// by then added the subroutine's own name and its ports, and the body needs them.
void SignalUsageCounter::EnterBody(int beginDepth) {
    m_state = State::AlwaysBody;
    m_context = Context::None;
    m_beginDepth = beginDepth;
    m_caseDepth = 0;
    m_target = {};
}

// Forgets the block's local names along with its keyword and depths, so that a name of the same
// spelling further on is not taken for a local of this block.
void SignalUsageCounter::EndBlock() {
    m_locals.clear();
    m_state = State::Normal;
    m_context = Context::None;
    m_alwaysKeyword.clear();
    m_subroutine = false;
    m_target = {};
    m_beginDepth = m_caseDepth = 0;
}

// Called with the position after a statement; returns true if that statement ended the whole
// block. In "if (a) x = 1; else y = 1;" without begin, the first ";" is followed by else and keeps
// the block open, and the second closes it. A subroutine is closed by endfunction or endtask
// instead, however many statements it has.
bool SignalUsageCounter::StatementEnds(qsizetype p) {
    if (m_subroutine || m_beginDepth > 0 || m_caseDepth > 0) return false;
    const qsizetype q = SkipBlanks(p);
    if (QStringView(m_s + q, SkipWord(q) - q) == QLatin1StringView("else")) return false;
    EndBlock();
    return true;
}

void SignalUsageCounter::Assignment(const QString& kind, qsizetype p) {
    if (!m_target.isEmpty()) {
        const SignalUsage* u = RecordAt(m_target, Use::Lhs, m_targetPos);
        // Writes in a function or task count as Lhs but are not listed, as they belong to no
        // always block. The line is that of the operator, not of the name.
        if (u && !m_subroutine) m_unit->Assignments.append({u->Name, kind, m_alwaysKeyword, LineAt(p)});
        m_target = {};
    }
    // Entered even when no name was held, so that the names on the right are still read up to the
    // ";".
    EnterRhs(RhsOwner::Body);
}

// The owner decides where AssignRhs goes on after a "," or ";". The depth starts at zero because
// commas inside brackets must not end an item.
void SignalUsageCounter::EnterRhs(RhsOwner owner) {
    m_rhsOwner = owner;
    m_rhsDepth = 0;
    m_state = State::AssignRhs;
}

// Expects p on a "[" and returns the position after its match, or the end of the text if there is
// none. In "[W-1:0]" W is read. One pair is handled per call, so "[3:0][7:0]" takes two.
qsizetype SignalUsageCounter::ReadRange(qsizetype p) {
    int depth = 0;
    while (p < m_n) {
        QStringView name;
        if (const qsizetype end = SkipOperand(p, name); end != p) {
            if (!name.isEmpty()) RecordAt(name, Use::Rhs, p);
            p = end;
            continue;
        }
        const QChar c = m_s[p];
        if (c == u'[') ++depth;
        else if (c == u']' && --depth == 0) return p + 1;
        ++p;
    }
    return m_n;
}

// Reads the header from its "(" to past the matching ")". Part is 0 for the start, 1 for the
// condition and 2 for the step: "(i = 0; i < N; i++)" writes i, reads i and N, then writes i
// again.
qsizetype SignalUsageCounter::ReadForHeader(qsizetype p) {
    int depth = 0;
    int part = 0;
    // "for (int i = 0; ...)" in a procedural block declares its loop variables there.
    const bool inBody = m_state == State::AlwaysBody;
    bool typed = false;
    while (p < m_n) {
        QStringView name;
        if (const qsizetype end = SkipOperand(p, name); end != p) {
            if (name.isEmpty() && inBody && part == 0 && depth == 1 && IsWordStart(m_s[p]) &&
                OpensBodyDecl(QStringView(m_s + p, end - p), end))
                typed = true;
            if (!name.isEmpty()) {
                const qsizetype q = SkipBlanks(end);
                const QChar a = At(q), b = At(q + 1);
                // The second character tells "=" from "==", and "i += 2" is found by the "=" after
                // its operator. In the condition, part 1, every name is read.
                const bool written =
                    part != 1 && depth == 1 &&
                    ((a == u'=' && b != u'=') || (a == u'+' && b == u'+') || (a == u'-' && b == u'-') ||
                     (b == u'=' && QStringView(u"+-*/%&|^").contains(a)));
                // The loop variable becomes local before it is recorded, so it is already known as
                // the block's own at that point.
                if (typed && written && part == 0) AddLocal(name);
                RecordAt(name, written ? Use::Lhs : Use::Rhs, p);
            }
            p = end;
            continue;
        }
        const QChar c = m_s[p];
        if (c == u'.' && IsWordStart(At(p + 1))) {
            p = SkipWord(p + 1);
            continue;
        }
        if (c == u'(') ++depth;
        else if (c == u')' && --depth == 0) return p + 1;
        else if (c == u';' && depth == 1) ++part;
        ++p;
    }
    return m_n;
}

// Reads everything from the opening bracket at p to past its match; the three kinds of bracket
// share one depth. With connects set, a name counts twice, as read and as connected.
qsizetype SignalUsageCounter::ReadBracketed(qsizetype p, bool connects) {
    int depth = 0;
    while (p < m_n) {
        QStringView name;
        if (const qsizetype end = SkipOperand(p, name); end != p) {
            if (!name.isEmpty()) RecordAt(name, Use::Rhs, p);
            if (!name.isEmpty() && connects) RecordAt(name, Use::Inst, p);
            p = end;
            continue;
        }
        const QChar c = m_s[p];
        if (c == u'.' && IsWordStart(At(p + 1))) {
            p = SkipWord(p + 1);  // a member: the name before it is the one used
            continue;
        }
        if (c == u'(' || c == u'[' || c == u'{') ++depth;
        else if ((c == u')' || c == u']' || c == u'}') && --depth == 0) return p + 1;
        ++p;
    }
    return m_n;
}

// Looks ahead from a "{" to see whether it is the left side of an assignment. Names are only
// collected until the operator is known, so a result of -1 leaves nothing recorded and the caller
// can read the same text in another way. For "{c, s} <= a + b;" c and s are written, and the
// returned position leaves a and b to AssignRhs.
qsizetype SignalUsageCounter::ConcatTarget(qsizetype p) {
    std::vector<std::pair<qsizetype, qsizetype>> names;  // start, end
    int depth = 0;
    qsizetype q = p;
    while (q < m_n) {
        QStringView name;
        if (const qsizetype end = SkipOperand(q, name); end != q) {
            if (!name.isEmpty()) names.emplace_back(q, end);
            q = end;
            continue;
        }
        const QChar c = m_s[q];
        if (c == u'[') {
            q = SkipGroup(q, u'[', u']');
            continue;
        }
        // A ";" inside the braces means statements, not a list of targets.
        if (c == u';') return -1;
        if (c == u'{') ++depth;
        else if (c == u'}' && --depth == 0) {
            ++q;
            break;
        }
        ++q;
    }
    const qsizetype r = SkipBlanks(q);
    const bool nonblocking = At(r) == u'<' && At(r + 1) == u'=';
    const bool blocking = At(r) == u'=' && At(r + 1) != u'=';
    if (!nonblocking && !blocking) return -1;
    for (const auto& [start, end] : names) {
        const QStringView name(m_s + start, end - start);
        const SignalUsage* u = RecordAt(name, Use::Lhs, start);
        if (u && !m_subroutine)
            m_unit->Assignments.append({u->Name, nonblocking ? Nonblocking() : Blocking(), m_alwaysKeyword, LineAt(r)});
    }
    EnterRhs(RhsOwner::Body);
    return r + (nonblocking ? 2 : 1);
}

qsizetype SignalUsageCounter::AssignRhs(qsizetype p) {
    const QChar c = m_s[p];
    RecordToken(Use::Rhs);
    if (c == u'(' || c == u'[' || c == u'{') {
        ++m_rhsDepth;
    } else if (c == u')' || c == u']' || c == u'}') {
        // A closing bracket without an opening one leaves the depth at zero; below zero, the
        // commas that follow would no longer separate items.
        if (m_rhsDepth > 0) --m_rhsDepth;
    } else if (c == u',' && m_rhsDepth == 0 && m_rhsOwner != RhsOwner::Body) {
        // The next name of the declaration or of the assignment list.
        if (m_rhsOwner == RhsOwner::DeclInit) {
            // In "wire a = b, c = d;" the comma returns to Decl, which then declares c under the
            // same kind.
            m_state = State::Decl;
        } else if (m_rhsOwner == RhsOwner::BodyDeclInit) {
            m_state = State::BodyDecl;
        } else {
            // For "assign a = b, c = d;" the context is set again so that c is taken as the next
            // target.
            m_state = State::Normal;
            m_context = Context::Assign;
        }
    } else if (c == u';') {
        // A ";" ends the right side at any bracket depth, so an unclosed bracket cannot swallow
        // the next statement.
        m_target = {};
        if (m_rhsOwner == RhsOwner::Body || m_rhsOwner == RhsOwner::BodyDeclInit) {
            m_state = State::AlwaysBody;
            StatementEnds(p + 1);
        } else {
            m_state = State::Normal;
            m_context = Context::None;
            // A direction holds for one declaration; kept, it would pass to the names of the next
            // one.
            m_declDir.reset();
        }
    }
    return p + 1;
}

qsizetype SignalUsageCounter::Sensitivity(qsizetype p) {
    const QChar c = m_s[p];
    if (m_depth == 0 && !Token().isEmpty()) {
        RecordToken(Use::Cond);  // "@name" is a whole list
        EnterBody(0);
        // The character after the name is already part of the body, so it is returned unread.
        return p;
    }
    RecordToken(Use::Cond);
    // The star of "@(*)" lies inside the parentheses, so that list ends at its ")" instead.
    if (ListCloses(c) || (c == u'*' && m_depth == 0)) EnterBody(0);  // "@*" is a whole list
    return p + 1;
}

// Reads statements by holding a name in m_target and letting the next operator settle its use. The
// order of the tests matters: "==" must be ruled out before "=", and each two-character operator
// is consumed whole so its second half is not read as an operator of its own.
qsizetype SignalUsageCounter::AlwaysBody(qsizetype p) {
    const QChar c = m_s[p];
    if (!Token().isEmpty()) {
        const bool ended = BodyWord(Token(), p);
        ClearToken();
        // The text after the block, or the declaration the word opened, reads this character.
        if (ended || m_state != State::AlwaysBody) return p;
    }
    const QChar next = At(p + 1);
    // Conditions and right-hand sides are read in other states, so a "<=" that reaches this point
    // is taken as an assignment.
    if (c == u'<' && next == u'=') {
        Assignment(Nonblocking(), p);
        return p + 2;
    }
    // A name before a comparison, a logical or bitwise operator or a "," is read: an operand of a
    // case item's expression or one item of its list.
    const auto read = [this] {
        if (m_target.isEmpty()) return;
        RecordAt(m_target, Use::Rhs, m_targetPos);
        m_target = {};
    };
    if ((c == u'=' || c == u'!') && next == u'=') {
        read();
        return At(p + 2) == u'=' ? p + 3 : p + 2;  // "==", "!=", "===", "!=="
    }
    if (c == u'=') {
        Assignment(Blocking(), p);
        return p + 1;
    }
    // Outside a case a comma settles nothing. In the item "A, B: x = 1;" A is read here and B at
    // the colon further down.
    if ((c == u'>' && next == u'=') || (c == u',' && m_caseDepth > 0) ||
        ((c == u'&' || c == u'|') && next == c)) {
        read();
        return p + (c == u',' ? 1 : 2);
    }
    if (next == u'=' && !m_target.isEmpty() && QStringView(u"+-*/%&|^").contains(c)) {
        Assignment(Blocking(), p);  // an operator assignment
        return p + 2;
    }
    if (c == u'-' && next == u'>') return Trigger(p);
    if (c == u'@') {
        // "@name" waits on the name: it is read. A parenthesised control is read below.
        const qsizetype q = SkipBlanks(p + 1);
        if (!IsWordStart(At(q))) return p + 1;
        QStringView name;
        const qsizetype end = SkipOperand(q, name);
        if (!name.isEmpty()) RecordAt(name, Use::Rhs, q);
        m_target = {};
        return end;
    }
    if ((c == u'+' && next == u'+') || (c == u'-' && next == u'-')) {
        if (!m_target.isEmpty()) {
            RecordAt(m_target, Use::Lhs, m_targetPos);
            RecordAt(m_target, Use::Rhs, m_targetPos);
            // The name is settled as both written and read; left in place, it could be counted
            // again by what follows.
            m_target = {};
            return p + 2;
        }
        // "++x": the name after it
        const qsizetype q = SkipBlanks(p + 2);
        QStringView name;
        const qsizetype end = SkipOperand(q, name);
        if (name.isEmpty()) return p + 2;
        RecordAt(name, Use::Lhs, q);
        RecordAt(name, Use::Rhs, q);
        return end;
    }
    if (c == u'#') {
        m_target = {};
        return Delay(p);
    }
    if (c == u'(') {
        if (m_context == Context::For) {
            m_context = Context::None;
            return ReadForHeader(p);
        }
        // A condition, or the arguments of a call, a delay or an event control, which are read.
        m_condReads = m_context != Context::If && m_context != Context::Case;
        m_context = Context::None;
        // A name before "(" is that of a call, neither written nor read here.
        m_target = {};
        // The "(" is consumed here, so Condition starts one level deep and leaves at the matching
        // ")".
        m_depth = 1;
        m_condReturn = State::AlwaysBody;
        m_state = State::Condition;
    } else if (c == u'[') {
        // The held name survives the index: in "mem[i] <= d" i is read now, and mem is still the
        // target when "<=" arrives.
        return ReadRange(p);  // an index of the target is read
    } else if (c == u'{') {
        // If the braces are no target, reading goes on inside them as ordinary body text.
        if (const qsizetype q = ConcatTarget(p); q >= 0) return q;
    } else if (c == u':' && LabelAt(p) && m_target.isEmpty()) {
        m_labelNext = false;
        return SkipWord(SkipBlanks(p + 1));  // a block label
    } else if (c == u':' && !m_target.isEmpty()) {
        RecordAt(m_target, Use::Rhs, m_targetPos);  // a case item label
        m_target = {};
    } else if (c == u';') {
        // A name alone before ";" is a call without arguments and is dropped uncounted.
        m_target = {};
        StatementEnds(p + 1);
    }
    return p + 1;
}

// Triggering an event counts as writing it. p is at the "->", and q is at least two further on, so
// reading advances even when no name follows.
qsizetype SignalUsageCounter::Trigger(qsizetype p) {
    m_target = {};
    qsizetype q = p + 2;
    if (At(q) == u'>') ++q;
    // The delay or event control of a nonblocking trigger: "->> #5 e", "->> repeat (2) @(c) e".
    while (true) {
        q = SkipBlanks(q);
        const QChar c = At(q);
        if (c == u'#' || c == u'@') {
            q = SkipBlanks(q + 1);
            if (At(q) == u'(') q = ReadBracketed(q);
            else if (At(q) == u'*') ++q;
            else q = SkipWord(q);
        } else if (QStringView(m_s + q, SkipWord(q) - q) == QLatin1StringView("repeat")) {
            q = SkipBlanks(SkipWord(q));
            if (At(q) == u'(') q = ReadBracketed(q);
        } else {
            break;
        }
    }
    QStringView name;
    const qsizetype end = SkipOperand(q, name);
    // "-> top.u.e" triggers an event of another scope (see RemoteTriggers).
    if (!name.isEmpty() && At(end) != u'.') RecordAt(name, Use::Lhs, q);
    return end;
}

// Scans the whole text for triggers with a dotted path and keeps the last part, the event's own
// name. "-> top.u[2].done" has three parts and gives done; a path of one part is an event of this
// scope, which Trigger handles.
void SignalUsageCounter::RemoteTriggers() {
    for (qsizetype p = 0; p + 1 < m_n; ++p) {
        if (m_s[p] != u'-' || m_s[p + 1] != u'>' || (p > 0 && m_s[p - 1] == u'|')) continue;  // no "|->"
        qsizetype q = SkipBlanks(p + (At(p + 2) == u'>' ? 3 : 2));
        QStringView last;
        int parts = 0;
        while (IsWordStart(At(q))) {
            const qsizetype end = SkipWord(q);
            last = QStringView(m_s + q, end - q);
            ++parts;
            q = end;
            while (At(q) == u'[') q = SkipGroup(q, u'[', u']');
            if (At(q) != u'.') break;
            ++q;
        }
        if (parts > 1) m_remoteEvents.insert(last.toString());
    }
}

// Takes a word of the body and returns true when it ended the block. The caller then leaves the
// character at p unread for the next state. w must be a view into m_s, since its position is
// worked out from its pointer.
bool SignalUsageCounter::BodyWord(QStringView w, qsizetype p) {
    const qsizetype start = w.data() - m_s;
    m_labelNext = Is(w, "begin") || Is(w, "end") || Is(w, "fork") || Is(w, "join");
    m_labelAfter = start + w.size();
    if (Is(w, "join") || Is(w, "join_any") || Is(w, "join_none")) {
        --m_beginDepth;
        PopLocals();
        return StatementEnds(p);
    }
    if (!IsKeyword(w) && !Is(w, "final")) {
        // Two names in a row are a declaration only when nothing but blanks separates them and the
        // first one starts a statement. Otherwise the newer name simply replaces the held one.
        if (!m_target.isEmpty() && SkipBlanks(m_targetPos + m_target.size()) == start &&
            StatementStartsAt(m_targetPos)) {
            // "type name": a variable of a named type, local to the block.
            m_target = {};
            m_localWord = w;
            // AlwaysBody notices the changed state and gives the character at p to BodyDecl, which
            // needs it: a ",", ";", "=" or "[" is what declares the name.
            m_state = State::BodyDecl;
            return false;
        }
        m_target = w;
        m_targetPos = start;
        return false;
    }
    m_target = {};  // a keyword ends any target candidate
    if (Is(w, "return")) {
        EnterRhs(RhsOwner::Body);  // the value is read, a "<=" in it compares
        return false;
    }
    if (OpensBodyDecl(w, start + w.size())) {
        m_localWord = {};
        m_state = State::BodyDecl;
        return false;
    }
    if (m_subroutine) {
        if (Is(w, "endfunction") || Is(w, "endtask")) {
            EndBlock();
            return true;
        }
    } else if (IsAlwaysWord(w) || Is(w, "generate") || Is(w, "endgenerate") || Is(w, "function") ||
               Is(w, "task")) {
        // A block left open ends where the next one starts.
        EndBlock();
        // The old block has to be closed first, because EndBlock resets the state, context and
        // keyword and would undo what this call sets up for the new one.
        ModuleLevelWord(w);
        return true;
    }
    if (Is(w, "if") || Is(w, "while") || Is(w, "wait")) {
        m_context = Context::If;
    } else if (Is(w, "case") || Is(w, "casez") || Is(w, "casex") || Is(w, "randcase")) {
        m_context = Context::Case;
        // While a case is open, the ";" of its items cannot end the block.
        ++m_caseDepth;
    } else if (Is(w, "for") || Is(w, "foreach")) {
        m_context = Context::For;
    } else if (Is(w, "endcase")) {
        if (m_caseDepth > 0) --m_caseDepth;
        return StatementEnds(p);
    } else if (Is(w, "begin") || Is(w, "fork")) {
        ++m_beginDepth;
    } else if (Is(w, "end")) {
        --m_beginDepth;
        // The depth is lowered first, since PopLocals drops names stored with a greater one: going
        // from 2 to 1 removes those declared at 2.
        PopLocals();
        return StatementEnds(p);
    }
    return false;
}

qsizetype SignalUsageCounter::Condition(qsizetype p) {
    const QChar c = m_s[p];
    RecordToken(m_condReads ? Use::Rhs : Use::Cond);
    if (ListCloses(c)) {
        // Whoever opened the parenthesis chose the state to return to.
        m_state = m_condReturn;
        m_condReads = false;
    }
    return p + 1;
}

// Reads an instance's list of parameters or ports. Names in parameter values count as reads, names
// in port connections as connections.
qsizetype SignalUsageCounter::InstPort(qsizetype p) {
    const QChar c = m_s[p];
    const Use use = m_instParams ? Use::Rhs : Use::Inst;
    if (c == u'.' && IsWordStart(At(p + 1))) {
        // The formal port name; ".name" alone connects the signal of that name.
        const qsizetype end = SkipWord(p + 1);
        const QStringView formal(m_s + p + 1, end - p - 1);
        if (!m_instParams) m_instNamed.push_back(formal);
        // ".clk" uses the signal clk itself. In ".clk(c)" the formal name is only passed over, and
        // c is recorded when the parentheses are read.
        if (At(SkipBlanks(end)) != u'(') RecordAt(formal, use, p + 1);
        return end;
    }
    if (c == u'.' && At(p + 1) == u'*' && !m_instParams) {
        m_instWildcard = true;  // resolved when the module ends, with the ports known by then
        return p + 2;
    }
    RecordToken(use);
    if (ListCloses(c)) {
        m_state = State::Normal;
        if (m_instWildcard && !m_instParams) m_wildcards.push_back({m_instType, std::move(m_instNamed)});
        // A moved-from container has no promised contents, so it is emptied before the next
        // instance collects its names.
        m_instNamed.clear();
        m_instWildcard = false;
    }
    return p + 1;
}

// Walks back in m_src over the name that ends at marker. The result leaves out the first character
// of the run and includes the one at marker: with k at 10 and marker at 16 it is the six
// characters 11 to 16.
QStringView SignalUsageCounter::SystemName(qsizetype marker) const {
    qsizetype k = marker;
    while (k > 0 && IsNameChar(m_src[k - 1])) --k;
    return QStringView(m_src + k + 1, marker - k);
}

// Counts the arguments of a system task or function from 0. The two results are bit masks: with
// written = 2 only bit 1 is set, so in "(a, b)" a is read and b is written. A negative written
// means that each argument from the third on is a target.
qsizetype SignalUsageCounter::SystemArguments(QStringView name, qsizetype p) {
    const int written = WrittenArguments(name);
    const int updated = UpdatedArguments(name);
    // The limit of 31 keeps the shift within an int; a shift by its full width or more is
    // undefined.
    const auto writes = [written](int arg) { return written < 0 ? arg >= 2 : arg < 31 && ((written >> arg) & 1); };
    int depth = 0;
    int arg = 0;
    bool named = false;  // the argument has had its first name
    while (p < m_n) {
        QStringView n;
        if (const qsizetype end = SkipOperand(p, n); end != p) {
            if (!n.isEmpty()) {
                // Only the first name at the argument's top level is the target. In "mem[i]" mem
                // is written, while i lies one bracket deeper and is read.
                const bool target = depth == 1 && !named && writes(arg);
                // A member or a hierarchical name ("u_mem.memory") may be another scope's: read too.
                const bool dotted = At(end) == u'.';
                if (target) RecordAt(n, Use::Lhs, p);
                if (!target || dotted || (arg < 31 && ((updated >> arg) & 1))) RecordAt(n, Use::Rhs, p);
                named = true;
            }
            p = end;
            continue;
        }
        const QChar c = m_s[p];
        if (c == u'.' && IsWordStart(At(p + 1))) {
            p = SkipWord(p + 1);  // a member: the name before it is the one used
            continue;
        }
        if (c == u'(' || c == u'[' || c == u'{') {
            ++depth;
        } else if (c == u')' || c == u']' || c == u'}') {
            if (--depth == 0) return p + 1;
        } else if (c == u',' && depth == 1) {
            // Commas within nested brackets do not count, so "{a, b}" stays one argument.
            ++arg;
            named = false;
        }
        ++p;
    }
    return m_n;
}

// Adds the write that "++" or "--" at p makes outside AlwaysBody, which handles its own. The name
// may stand on either side, so the text before p is tried first.
void SignalUsageCounter::Increment(qsizetype p) {
    if (!Token().isEmpty()) {  // "x++": the state reads the name as well
        if (!IsKeyword(Token())) RecordAt(Token(), Use::Lhs, m_tokenStart);
        return;
    }
    // "x ++", "a[i]++": the name before it, else "++x": the name after it.
    qsizetype b = p;
    while (b > 0 && IsBlank(m_s[b - 1])) --b;
    if (b > 0 && m_s[b - 1] == u']') {
        // Walks backwards to the "[" that matches the last "]", so in "a[i]++" the name found is
        // a, not i.
        for (int depth = 0; b > 0; --b) {
            if (m_s[b - 1] == u']') ++depth;
            else if (m_s[b - 1] == u'[' && --depth == 0) {
                --b;
                break;
            }
        }
        while (b > 0 && IsBlank(m_s[b - 1])) --b;
    }
    qsizetype a = b;
    while (a > 0 && IsNameChar(m_s[a - 1])) --a;
    // The word before must be a real name: in "return ++x" it is a keyword, so the search goes on
    // to x after the operator.
    if (a < b && IsWordStart(m_s[a]) && !IsKeyword(QStringView(m_s + a, b - a))) {
        RecordAt(QStringView(m_s + a, b - a), Use::Lhs, a);
        return;
    }
    const qsizetype q = SkipBlanks(p + 2);
    QStringView name;
    SkipOperand(q, name);
    if (!name.isEmpty()) RecordAt(name, Use::Lhs, q);
}

// Reads the delay at p and returns the position after it. "#(D)" and "#D" both read D, and
// "##[1:N]" reads N. The result is at least p + 1, so the caller moves on whatever follows the
// "#".
qsizetype SignalUsageCounter::Delay(qsizetype p) {
    qsizetype q = p + 1;
    if (At(q) == u'#') ++q;  // a cycle delay
    q = SkipBlanks(q);
    if (At(q) == u'(') return ReadBracketed(q);
    if (At(q) == u'[') return ReadRange(q);
    QStringView name;
    const qsizetype end = SkipOperand(q, name);
    if (!name.isEmpty()) RecordAt(name, Use::Rhs, q);
    return std::max(end, p + 1);
}

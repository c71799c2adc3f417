/*
 * Counts how the names of Verilog source are used, in one pass over preprocessed text in which
 * non-code has been blanked. Run gathers word characters into a token, and at the next other
 * character the handler of the current state decides what the token was and where to go on.
 * RecordAt adds each use to the current unit, which is the open module's or the one for text
 * outside modules. RegionWord and CloseRegion switch between the two, and a finished module goes
 * to the sink at once. Uses of names a module does not declare are set aside and added to the
 * outside declarations at the end. Reset has to run before each text, as all of this lives in
 * members.
 */
#include "Tools/SignalUsageCounter.h"

#include "Tools/SystemVerilogSupport.h"
#include "Tools/UsageWords.h"
#include "Tools/VerilogPreprocessor.h"

// The scan itself: the main loop, the regions (modules and the text outside them), the records
// of each use, and the statements at module level.

#include <algorithm>

using namespace UsageWords;

bool SignalUsageCounter::IsKeyword(QStringView word) { return UsageWords::IsKeyword(word); }

bool SignalUsageCounter::IsNetType(QStringView word) {
    for (const char* t : {"wire", "tri", "wand", "wor", "supply0", "supply1"})
        if (word == QLatin1StringView(t)) return true;
    return false;
}

std::vector<ModuleUsage> SignalUsageCounter::Analyze(const QString& text) {
    std::vector<ModuleUsage> modules;
    // The copy is needed: the sink gets a reference to a unit that is cleared and used again for
    // the next module.
    Analyze(text, [&modules](const ModuleUsage& m) { modules.push_back(m); });
    return modules;
}

void SignalUsageCounter::Analyze(const QString& text, const ModuleSink& sink) { Analyze(text, {}, sink); }

void SignalUsageCounter::Analyze(const QString& text, const CondCompContext& context, const ModuleSink& sink) {
    // Resetting before the test for empty text drops what an earlier call left behind; for empty
    // text the sink is not called at all.
    Reset();
    if (text.isEmpty()) return;
    const PreprocessedText source = VerilogPreprocessor::Run(text, context);
    // The blanked text is a temporary that lives until this call returns, which is long enough
    // because Scan keeps pointers to it just for its own duration.
    Scan(source, BlankNonCode(source.Text), sink);
}

void SignalUsageCounter::Scan(const PreprocessedText& source, const QString& scanned, const ModuleSink& sink) {
    m_sink = &sink;
    m_s = scanned.constData();
    m_src = source.Text.constData();
    m_n = scanned.size();
    m_lineMap = source.Lines.empty() ? nullptr : &source.Lines;
    m_unreadIncludes = &source.UnreadIncludes;
    RemoteTriggers();
    Run();
    // The pointers refer to the arguments of this call and would dangle after it.
    m_s = m_src = nullptr;
    m_n = 0;
    m_lineMap = nullptr;
    m_unreadIncludes = nullptr;
    m_sink = nullptr;
}

// Clears what lasts for a whole text, such as the outside unit and the ports of earlier modules.
// ResetState clears what lasts for one region and also runs between modules, so a new member
// belongs in the one that matches its lifetime.
void SignalUsageCounter::Reset() {
    m_regionUnit.Signals.Clear();
    m_regionUnit.Assignments.clear();
    m_outside = {};
    m_unit = &m_outside;
    m_region = Region::Outside;
    m_regionEnd.clear();
    m_typeNames.clear();
    m_remoteEvents.clear();
    m_modulePorts.clear();
    m_unitUses.Clear();
    m_moduleSeen = false;
    m_regionStart = 0;
    ResetState();
    m_p = m_counted = 0;
    m_newlines = 0;
}

// Brings the state machine back to module level. Among the members are views into the scanned
// text, such as m_firstWord; CloseRegion at the end of Run clears them through this call before
// the text goes away.
void SignalUsageCounter::ResetState() {
    ClearToken();
    m_state = m_condReturn = State::Normal;
    m_rhsOwner = RhsOwner::Body;
    m_context = Context::None;
    m_declKind.clear();
    m_declDir.reset();
    m_portDir.reset();
    m_portType.reset();
    m_paramKind.clear();
    m_paramValue = false;
    m_lastWord = {};
    m_words = 0;
    m_firstWord = {};
    m_declTarget = {};
    m_target = {};
    m_alwaysKeyword.clear();
    m_labelNext = false;
    m_labelAfter = 0;
    m_locals.clear();
    m_scopes.clear();
    m_scopeCount = 0;
    m_scopedNames.clear();
    m_scopedEntries.clear();
    m_localWord = {};
    m_headerDefault = m_skipKeepsContext = m_skipReadsValues = m_skipValue = false;
    m_skipBegins = 0;
    m_plainPorts.clear();
    m_routineName = {};
    m_portWords = 0;
    m_portOwnDir = m_portInterface = m_portInit = m_portScoped = false;
    m_typeParams.clear();
    m_interfacePorts.clear();
    m_paramIsType = false;
    m_skipEnd.clear();
    m_anonKind.clear();
    m_depth = m_rhsDepth = m_beginDepth = m_caseDepth = 0;
    m_subroutine = m_instParams = m_condReads = false;
    m_moduleName.clear();
    m_instType = {};
    m_instTypeKept = m_instWildcard = false;
    m_instNamed.clear();
    m_wildcards.clear();
}

// A handler returns the position to go on at. One that returns the position it was given has to
// have changed the state or context first, so that the same character is read differently the next
// time; otherwise the loop would not end.
void SignalUsageCounter::Run() {
    qsizetype p = 0;
    while (p < m_n) {
        m_p = p;
        const QChar c = m_s[p];
        if (IsWordChar(c)) {
            // A digit that starts a token begins a number, which is skipped whole. Otherwise the
            // "hFF" of 8'hFF would be taken for a name.
            if (IsDigit(c) && Token().isEmpty()) {
                p = SkipNumber(p);
            } else {
                if (m_tokenLength == 0) m_tokenStart = p;
                ++m_tokenLength;
                ++p;
            }
            continue;
        }
        if (c == u'$' && Token().isEmpty() && p > 0 && m_s[p - 1] == u' ') {
            // A system name left by BlankNonCode: a declaration query, whose names are used, or a
            // task that writes some of its arguments. In a specify block only the timing checks'
            // notifiers and delayed signals count.
            const bool specify = m_state == State::SkipBlock && Is(m_skipEnd, "endspecify");
            if (const qsizetype q = SkipBlanks(p + 1); At(q) == u'(' && (ReadsNames() || specify)) {
                const QStringView name = SystemName(p);
                if (specify) {
                    // For any other system call in a specify block just its name is passed over,
                    // and the scan goes on at the parenthesis.
                    p = IsTimingCheck(name) ? SystemArguments(name, q) : q;
                    continue;
                }
                if (m_state == State::AlwaysBody) m_target = {};
                p = WrittenArguments(name) != 0 ? SystemArguments(name, q) : ReadBracketed(q);
                continue;
            }
        }
        if (c == u'$' && !Token().isEmpty()) {  // a dollar inside a name
            ++m_tokenLength;
            ++p;
            continue;
        }
        // A quote after a word character is left alone, as in the cast "mode_t'(x)", where the
        // word before it still has to be dealt with. Sized literals do not get here, since
        // SkipNumber takes them whole.
        if (c == u'\'' && (p == 0 || !IsWordChar(m_s[p - 1]))) {
            p = SkipLiteral(p);
            continue;
        }
        // A type parameter is used wherever it names a type (a port's, a declaration's, a cast's).
        if (!m_typeParams.empty() && m_tokenLength > 0 && m_typeParams.contains(Token()))
            RecordAt(Token(), Use::Rhs, m_tokenStart);
        // Tested ahead of the state handlers, so "endmodule" closes its module from any state,
        // even when a parenthesis was left open. A syntax error in one module thus does not
        // swallow the next.
        if (!Token().isEmpty() && RegionWord(Token())) ClearToken();
        if (c == u'`' && Token().isEmpty()) {
            // A macro use: the names of its arguments are read where a "(" would be taken for a
            // port list, a declaration or a statement.
            qsizetype q = p + 1;
            while (q < m_n && (m_s[q] == u' ' || m_s[q] == u'\t')) ++q;
            // A macro still there is not known: it may drive or read what is passed to it.
            const bool args = At(q) == u'(' && (ReadsNames() || m_state == State::PortList);
            if (!args) {
                ++p;
                continue;
            }
            if (m_state == State::AlwaysBody) m_target = {};
            p = ReadBracketed(q, true);
            continue;
        }
        if (c == u':' && At(p + 1) == u':') {
            // A package or class scope: the name after it is the one used; in a declaration
            // ("parameter pkg::mode_e MODE = ...") that name is the type, no name of the module.
            ClearToken();
            // For "parameter pkg::mode_e MODE = A" the token "pkg" has been dropped, "mode_e"
            // becomes the declaration's kind if none is set yet, and "MODE" is then read as the
            // declared name.
            p += 2;
            if (m_state == State::PortList) m_portScoped = true;
            if (m_state == State::Decl) {
                const qsizetype w = SkipBlanks(p);
                p = SkipWord(w);
                if (m_declKind.isEmpty() && p > w) m_declKind = QStringView(m_s + w, p - w).toString();
            }
            continue;
        }
        // In "bus.valid" the token "bus" stays pending and ".valid" is skipped, so the use falls
        // to "bus". The test for an operand keeps the named connection ".clk(c)" out, because its
        // dot follows a comma or a parenthesis.
        if (c == u'.' && IsWordStart(At(p + 1)) && FollowsOperand(p)) {
            // A member or a modport: the name before it is the one used. A method called on a
            // name in a statement or an expression reads it.
            const qsizetype end = SkipWord(p + 1);
            if (!Token().isEmpty() && MethodCall(p + 1, end))
                RecordToken(Use::Rhs);
            p = end;
            continue;
        }
        // There is no continue after this, so the state's own handler still sees the operator's
        // first character.
        if (((c == u'+' && At(p + 1) == u'+') || (c == u'-' && At(p + 1) == u'-')) &&
            (m_state == State::Condition || m_state == State::AssignRhs))
            Increment(p);
        switch (m_state) {
        case State::Normal: p = Normal(p); break;
        case State::PortList: p = PortList(p); break;
        case State::ParamList: p = ParamList(p); break;
        case State::Decl: p = Decl(p); break;
        case State::AssignRhs: p = AssignRhs(p); break;
        case State::Sensitivity: p = Sensitivity(p); break;
        case State::AlwaysBody: p = AlwaysBody(p); break;
        case State::Condition: p = Condition(p); break;
        case State::InstPort: p = InstPort(p); break;
        case State::Header: p = Header(p); break;
        case State::BodyDecl: p = BodyDecl(p); break;
        case State::Typedef: p = Typedef(p); break;
        case State::AnonType: p = AnonType(p); break;
        case State::Skip: p = Skip(p); break;
        case State::SkipBlock: p = SkipBlock(p); break;
        }
    }
    // CloseRegion takes m_p as the end of the region, so it has to stand at the end of the text
    // for a module left open.
    m_p = m_n;
    // The last word has no character after it to trigger a handler. It may still be the closing
    // "endmodule", so it is tried as a region word before it is read at module level.
    if (!Token().isEmpty() && !RegionWord(Token()) && m_state == State::Normal) FlushToken();
    ClearToken();
    CloseRegion();  // a module left open ends with the text
    // A name declared outside the modules gets the uses the modules made of it without declaring
    // it. With "wire clk;" outside and two modules reading clk once each, its Rhs grows by 2. This
    // has to wait until the last region is closed.
    if (!m_unitUses.isEmpty())
        for (size_t i = 0; i < size_t(m_outside.Signals.size()); ++i) {
            SignalUsage& u = m_outside.Signals.At(i);
            if (u.Decl == 0) continue;
            if (const SignalUsage* w = m_unitUses.Find(u.Name)) {
                u.Lhs += w->Lhs;
                u.Rhs += w->Rhs;
                u.Inst += w->Inst;
                u.Cond += w->Cond;
            }
        }
    m_outside.Header = !m_moduleSeen;
    // The outside unit is reported last, after the modules, and not at all when it holds neither
    // names nor assignments.
    if (!m_outside.Signals.isEmpty() || !m_outside.Assignments.isEmpty()) (*m_sink)(m_outside);
}

// The states in which names inside the parentheses of a system call or a macro count as used. The
// port list is missing here because Run admits it for macros alone.
bool SignalUsageCounter::ReadsNames() const {
    switch (m_state) {
    case State::Normal:
    case State::Decl:
    case State::AssignRhs:
    case State::AlwaysBody:
    case State::Condition:
    case State::InstPort:
    case State::ParamList:
    case State::BodyDecl: return true;
    default: return false;
    }
}

bool SignalUsageCounter::MethodCall(qsizetype member, qsizetype end) const {
    // Built-in methods of arrays, queues, enums, strings and events, which may go without "()".
    static const AsciiFoldSet bare = WordSet("size num name next prev first last len exists triggered");
    const bool expression = m_state == State::Condition || m_state == State::AssignRhs;
    // A bare member is enough in an expression, so "if (q.size > 0)" reads q. In a block's
    // statements the parenthesis is required, since "s.size = 3" writes a member and calls
    // nothing.
    if (!expression && m_state != State::AlwaysBody) return false;
    return At(SkipBlanks(end)) == u'(' || (expression && bare.contains(QStringView(m_s + member, end - member)));
}

bool SignalUsageCounter::FollowsOperand(qsizetype p) const {
    while (p > 0 && IsBlank(m_s[p - 1])) --p;
    // A closing bracket or parenthesis counts as well, so the member in "a[3].b" is recognised; in
    // "(.b(x))" the dot follows an opening parenthesis and the answer is no.
    return p > 0 && (IsWordChar(m_s[p - 1]) || m_s[p - 1] == u']' || m_s[p - 1] == u')');
}

// Opens or closes a region when the word calls for it. True means the word is used up and the
// caller has to drop the token.
bool SignalUsageCounter::RegionWord(QStringView w) {
    // Cheap test first: every region word has five or more letters and starts with one of these.
    if (w.size() < 5) return false;
    const char16_t first = w[0].unicode();
    if (first != u'm' && first != u'p' && first != u'e' && first != u'i' && first != u'c') return false;

    const auto open = [this](Region region, const char* end) {
        // A module that starts while another region is open ends that region first, so a missing
        // "endmodule" costs no more than the boundary between the two.
        if (m_region != Region::Outside) CloseRegion();
        m_unit = &m_regionUnit;
        m_region = region;
        m_regionStart = m_p;
        m_regionEnd = QString::fromLatin1(end);
        if (region == Region::Module) m_moduleSeen = true;
        // This sets the context to None, so the callers set Context::Module after it and not
        // before.
        ResetState();
    };
    if (Is(w, "module") || Is(w, "macromodule")) {
        open(Region::Module, "endmodule");
        m_context = Context::Module;
        return true;
    }
    if (Is(w, "program")) {
        open(Region::Module, "endprogram");
        m_context = Context::Module;
        return true;
    }
    // Inside a module these words open nothing; "interface" may stand there as the type of a port.
    // A hidden region is scanned like a module, but CloseRegion drops its counts.
    if (m_region == Region::Outside) {
        for (const char* opener : {"package", "interface", "class", "primitive"})
            if (Is(w, opener)) {
                open(Region::Hidden, (QByteArray("end") + opener).constData());
                return true;
            }
    }
    // Just the end word of the open region closes it: within a package, "endclass" passes by and
    // "endpackage" is awaited.
    if (m_region != Region::Outside && w == m_regionEnd) {
        CloseRegion();
        return true;
    }
    return false;
}

// Ends the current region. The corrections to a module's counts have to come before the sink gets
// it, and the clearing after. With no region open just the scan state is reset.
void SignalUsageCounter::CloseRegion() {
    if (m_region == Region::Module) {
        ConnectWildcards();
        // An event that a hierarchical name triggers elsewhere in the text is driven.
        if (!m_remoteEvents.empty())
            for (size_t i = 0; i < size_t(m_regionUnit.Signals.size()); ++i) {
                SignalUsage& u = m_regionUnit.Signals.At(i);
                if (u.DeclKind && Is(*u.DeclKind, "event") && m_remoteEvents.contains(u.Name)) ++u.Lhs;
            }
        if (m_unreadIncludes) {
            // The positions have to be sorted for this search. It finds the first include at or
            // after the module's start, and the next line checks that it lies before the module's
            // end: for a module from 100 to 500 and includes at 40, 300 and 700 it finds 300.
            const auto it = std::lower_bound(m_unreadIncludes->begin(), m_unreadIncludes->end(), m_regionStart);
            if (it != m_unreadIncludes->end() && *it < m_p) UsedByUnreadInclude();
        }
        // The names it uses without declaring them may be the compilation unit's.
        for (const SignalUsage& u : m_regionUnit.Signals) {
            if (u.Port > 0 || u.Decl > 0 || u.Total() == 0) continue;
            SignalUsage& w = m_unitUses.FindOrAdd(u.Name, 0);
            w.Lhs += u.Lhs;
            w.Rhs += u.Rhs;
            w.Inst += u.Inst;
            w.Cond += u.Cond;
        }
        (*m_sink)(m_regionUnit);
        // The port names are kept for the rest of the text, because the unit they stand in is
        // cleared below. A later module of the same name replaces the list.
        if (!m_moduleName.isEmpty()) {
            std::vector<QString>& ports = m_modulePorts[m_moduleName];
            ports.clear();
            for (const SignalUsage& u : m_regionUnit.Signals)
                if (u.Port > 0) ports.push_back(u.Name);
        }
    }
    if (m_region != Region::Outside) {
        m_regionUnit.Signals.Clear();
        m_regionUnit.Assignments.clear();
        m_unit = &m_outside;
        m_region = Region::Outside;
        m_regionEnd.clear();
    }
    ResetState();
}

void SignalUsageCounter::TakeModuleName() {
    // The first word that is no keyword wins, so a later call at "#", "(" or ";" does not replace
    // a name already taken.
    if (m_moduleName.isEmpty() && !Token().isEmpty() && !IsKeyword(Token())) m_moduleName = Token().toString();
    ClearToken();
}

// Moves a running newline count from the last position asked for to this one, forward or back, so
// nearby questions are cheap. With two newlines before pos the result is 3, or the third entry of
// the line map when the preprocessor gave one.
int SignalUsageCounter::LineAt(qsizetype pos) {
    for (; m_counted < pos; ++m_counted)
        if (m_s[m_counted] == u'\n') ++m_newlines;
    for (; m_counted > pos; --m_counted)
        if (m_s[m_counted - 1] == u'\n') --m_newlines;
    return m_lineMap && size_t(m_newlines) < m_lineMap->size() ? (*m_lineMap)[size_t(m_newlines)] : m_newlines + 1;
}

// Counts one use of a name and returns its entry, or null for an empty name or a local one. The
// pointer holds until the next name is added, since the entries lie in a vector that may move.
SignalUsage* SignalUsageCounter::RecordAt(QStringView name, Use use, qsizetype pos) {
    if (name.isEmpty() || (!m_locals.empty() && IsLocal(name))) return nullptr;
    SignalUsage* found = nullptr;
    // A name declared in an inner block has an entry of its own per scope, kept apart from a
    // module-level name of the same spelling. The map stores an index, which stays valid when the
    // vector grows.
    if (const int scope = m_scopedNames.empty() ? 0 : ScopeOf(name); scope != 0) {
        const auto [it, added] = m_scopedEntries.try_emplace(ScopedName{name, scope}, 0);
        if (added) it->second = m_unit->Signals.AddUnindexed(name, LineAt(pos));
        found = &m_unit->Signals.At(it->second);
    } else {
        found = m_unit->Signals.Find(name);
    }
    SignalUsage& u = found ? *found : m_unit->Signals.FindOrAdd(name, LineAt(pos));
    // A member written through an interface port writes the interface: the port is used.
    if (use == Use::Lhs && !m_interfacePorts.empty() && m_interfacePorts.contains(name)) {
        // Any subscripts are stepped over before looking for the dot, so "bus[0].data <= x" counts
        // as a read of bus when bus is an interface port.
        qsizetype q = pos + name.size();
        while (At(q) == u'[') q = SkipGroup(q, u'[', u']');
        if (At(q) == u'.') use = Use::Rhs;
    }
    switch (use) {
    case Use::Port: ++u.Port; break;
    case Use::Decl: ++u.Decl; break;
    case Use::Lhs: ++u.Lhs; break;
    case Use::Rhs: ++u.Rhs; break;
    case Use::Inst: ++u.Inst; break;
    case Use::Cond: ++u.Cond; break;
    }
    return &u;
}

void SignalUsageCounter::RecordToken(Use use) {
    if (Token().isEmpty()) return;
    // A keyword is not counted, but its token is dropped all the same, so it cannot run into the
    // next word.
    if (!IsKeyword(Token())) RecordAt(Token(), use, m_tokenStart);
    ClearToken();
}

void SignalUsageCounter::FlushToken() {
    if (Token().isEmpty()) return;
    ModuleLevelWord(Token());
    ClearToken();
}

// Decides at module level what a word begins. The word has to be a view into m_s, because its
// position in the text is worked out from its address.
void SignalUsageCounter::ModuleLevelWord(QStringView w) {
    if (m_context == Context::Always && !IsAlwaysWord(w)) {
        // The statement that is the block's body.
        if (Is(w, "begin") || Is(w, "fork")) {
            // The opening word is used up here, and a label may follow it. Any other word already
            // belongs to the body's first statement, so it is passed on to BodyWord below.
            EnterBody(1);
            m_labelNext = true;
            m_labelAfter = (w.data() - m_s) + w.size();
        } else {
            EnterBody(0);
            BodyWord(w, m_p);
        }
        return;
    }
    const bool keyword = IsKeyword(w);
    m_labelNext = keyword && (Is(w, "begin") || Is(w, "end"));
    m_labelAfter = (w.data() - m_s) + w.size();
    if (IsAlwaysWord(w)) {
        m_context = Context::Always;
        // Words that are not SystemVerilog's own forms, "initial" among them, are all stored as
        // "always".
        m_alwaysKeyword = SystemVerilogSupport::IsSvAlwaysBlock(w) ? w.toString() : QStringLiteral("always");
        return;
    }
    // The word is taken as an assertion just when "property" follows, so a signal or type called
    // "restrict" still works as a name.
    if (!keyword && Is(w, "restrict")) {
        const qsizetype q = SkipBlanks((w.data() - m_s) + w.size());
        if (QStringView(m_s + q, SkipWord(q) - q) == QLatin1StringView("property")) {
            // An assertion statement: it reads the names it tests.
            m_state = State::Skip;
            m_skipKeepsContext = m_skipReadsValues = false;
            m_skipValue = true;
            m_depth = 0;
            return;
        }
    }
    if (!keyword) {
        if (m_context == Context::Module && m_moduleName.isEmpty()) m_moduleName = w.toString();
        if (m_context == Context::None) {
            if (IsTypeName(w)) {
                EnterDecl(w.toString());
                return;
            }
            // The module name of an instance, or the type of a declaration.
            m_context = Context::Instantiation;
            // For "sub u1 (" the count reaches 2, with "sub" as first and "u1" as last word.
            // Normal decides at the next character whether that is an instance or a variable.
            m_words = 1;
            m_firstWord = w;
        } else if (m_context == Context::Instantiation && m_words > 0) {
            ++m_words;
            m_lastWord = w;
            m_lastWordPos = m_tokenStart;
        }
        return;
    }
    if (Is(w, "begin")) {
        // Each block gets a fresh number that is not used again in the region, so equal names in
        // two generate blocks do not share an entry.
        m_scopes.push_back(++m_scopeCount);
    } else if (Is(w, "end")) {
        if (!m_scopes.empty()) m_scopes.pop_back();
    } else if (Is(w, "input") || Is(w, "output") || Is(w, "inout") || Is(w, "ref")) {
        EnterDecl(QString());
        m_declDir = w.toString();
    } else if (Is(w, "if") || Is(w, "while") || Is(w, "case") || Is(w, "casez") || Is(w, "casex")) {
        m_context = Context::If;
    } else if (Is(w, "for")) {
        m_context = Context::For;
    } else if (IsDeclKeyword(w)) {
        EnterDecl(w.toString());
    } else if (Is(w, "assign")) {
        m_context = Context::Assign;
    } else if (IsPrimitive(w) && m_context == Context::None) {
        m_context = Context::Instantiation;
        // A gate such as "and g1 (y, a, b)" has no type name in front. A negative count is not
        // raised by further words, so it cannot reach the 2 that marks a variable declaration.
        m_words = -1;
    } else if (Is(w, "function") || Is(w, "task")) {
        m_state = State::Header;
        m_depth = 0;
        m_localWord = m_routineName = {};
        m_headerDefault = false;
    } else if (Is(w, "typedef")) {
        m_state = State::Typedef;
        m_depth = 0;
        m_lastWord = {};
    } else if (Is(w, "enum") || Is(w, "struct") || Is(w, "union")) {
        m_state = State::AnonType;
        m_anonKind = w.toString();
        m_depth = 0;
    } else if (Is(w, "import") || Is(w, "export") || Is(w, "defparam")) {
        m_state = State::Skip;
        // With "module m import p::*; #(" the semicolon of the import would otherwise end the
        // module header, and the parameter list would be missed.
        m_skipKeepsContext = true;  // an import may stand in a module header
        // In "defparam u1.W = N;" the name N is read, while the path on the left is no use of a
        // name in this module.
        m_skipReadsValues = Is(w, "defparam");
        m_skipValue = false;
        m_depth = 0;
    } else if (Is(w, "assert") || Is(w, "assume") || Is(w, "cover") || Is(w, "disable")) {
        // An assertion statement, labelled or not, or "default disable iff": it reads the names
        // it tests, and drives, declares and connects nothing.
        m_state = State::Skip;
        m_skipKeepsContext = m_skipReadsValues = false;
        m_skipValue = true;
        m_depth = 0;
    } else if (Is(w, "specify") || Is(w, "property") || Is(w, "sequence")) {
        m_state = State::SkipBlock;
        // "specify" is thus skipped up to "endspecify" and "property" up to "endproperty".
        m_skipEnd = QStringLiteral("end") + w.toString();
    }
}

// The depth includes the list's own parenthesis, which the code that enters the state has already
// counted as 1. In "(a, (b))" the inner pair goes to 2 and back to 1, and the last one returns
// true.
bool SignalUsageCounter::ListCloses(QChar c) {
    if (c == u'(') ++m_depth;
    else if (c == u')' && m_depth-- == 1) return true;
    return false;
}

qsizetype SignalUsageCounter::SkipNumber(qsizetype p) const {
    while (p < m_n && (IsDigit(m_s[p]) || m_s[p] == u'_')) ++p;
    // A digit has to follow the dot and, below, the exponent letter, so 1.5 and 2e-9 are taken
    // whole while a dot before a name is left for the caller.
    if (At(p) == u'.' && IsDigit(At(p + 1)))
        for (++p; p < m_n && (IsDigit(m_s[p]) || m_s[p] == u'_');) ++p;
    if ((At(p) == u'e' || At(p) == u'E') &&
        (IsDigit(At(p + 1)) || ((At(p + 1) == u'+' || At(p + 1) == u'-') && IsDigit(At(p + 2)))))
        for (p += 2; p < m_n && IsDigit(m_s[p]);) ++p;
    if (At(p) == u'\'') return SkipLiteral(p);
    return SkipWord(p);  // a time unit
}

// Passes a literal that starts at the quote: all of 'sh3F, two characters for '0 or 'x, and just
// the quote for '{ or a cast, whose contents are then read normally.
qsizetype SignalUsageCounter::SkipLiteral(qsizetype p) const {
    qsizetype q = p + 1;
    if (At(q) == u's' || At(q) == u'S') ++q;
    if (IsBaseLetter(At(q))) return SkipWord(q + 1);
    // Setting this bit turns X and Z into lower case and leaves the digits 0 and 1 as they are.
    const char16_t bit = At(p + 1).unicode() | 0x20;
    if ((bit == u'0' || bit == u'1' || bit == u'x' || bit == u'z') && !IsWordChar(At(p + 2))) return p + 2;
    return p + 1;
}

qsizetype SignalUsageCounter::SkipWord(qsizetype p) const {
    while (p < m_n && IsNameChar(m_s[p])) ++p;
    return p;
}

qsizetype SignalUsageCounter::SkipBlanks(qsizetype p) const {
    while (p < m_n && IsBlank(m_s[p])) ++p;
    return p;
}

// Steps over one number, literal or word. The same position coming back means that no operand
// starts there; name stays empty for numbers, literals and keywords.
qsizetype SignalUsageCounter::SkipOperand(qsizetype p, QStringView& name) const {
    name = {};
    const QChar c = m_s[p];
    if (IsDigit(c)) return SkipNumber(p);
    if (c == u'\'') return SkipLiteral(p);
    if (!IsWordStart(c)) return p;
    const qsizetype end = SkipWord(p);
    if (const QStringView word(m_s + p, end - p); !IsKeyword(word)) name = word;
    return end;
}

// Starts on the opening character and returns the position after its match, counting nested pairs.
// A group left open gives a position past the end of the text, which also ends the loop in Run.
qsizetype SignalUsageCounter::SkipGroup(qsizetype p, QChar open, QChar close) const {
    int depth = 0;
    for (; p < m_n; ++p) {
        if (m_s[p] == open) ++depth;
        else if (m_s[p] == close && --depth == 0) break;
    }
    return p + 1;
}

// Handles module level, where the pending context tells what the character means. The "assign" and
// module header contexts come first, because there a word is a target or a name and not the start
// of a statement.
qsizetype SignalUsageCounter::Normal(qsizetype p) {
    const QChar c = m_s[p];
    if (m_context == Context::Assign) {
        if (c == u'#' && Token().isEmpty()) return Delay(p);  // "assign #D y = x;"
        if (c == u'=') {
            RecordToken(Use::Lhs);
            m_context = Context::None;
            EnterRhs(RhsOwner::ContinuousAssign);
        } else if (IsBlank(c) && !Token().isEmpty() && !IsKeyword(Token())) {
            // The target stays pending up to its "=".
        } else if (c == u'[') {
            // The target is counted here, in front of its index. The token is then empty when "="
            // comes, so "assign y[3:0] = x" counts y once.
            RecordToken(Use::Lhs);
            return ReadRange(p);
        } else if (c == u'{' || c == u'}' || c == u',') {
            // In "assign {c, s} = x" the comma records c and the brace records s, so both are
            // driven.
            RecordToken(Use::Lhs);
        } else if (c == u';') {
            ClearToken();
            m_context = Context::None;
        } else {
            FlushToken();
        }
        return p + 1;
    }
    if (m_context == Context::Module) {
        if (c == u'#') {
            const qsizetype q = SkipBlanks(p + 1);
            if (At(q) != u'(') return q;
            TakeModuleName();
            m_state = State::ParamList;
            // The parenthesis is stepped over below, so the depth starts at 1.
            m_depth = 1;
            // A list may leave the keyword out, as in "#(W = 8)", and its names are then
            // parameters all the same.
            m_paramKind = QStringLiteral("parameter");
            m_paramValue = m_paramIsType = false;
            m_lastWord = {};
            return q + 1;
        }
        if (c == u'(') {
            TakeModuleName();
            m_context = Context::None;
            m_portDir.reset();
            m_portType.reset();
            m_lastWord = {};
            m_portWords = 0;
            m_portOwnDir = m_portInterface = m_portInit = m_portScoped = false;
            m_depth = 1;
            m_state = State::PortList;
            return p + 1;
        }
        if (c == u';') {
            // A module without a port list, such as "module tb;", gets its name here.
            TakeModuleName();
            m_context = Context::None;
            return p + 1;
        }
    }
    // The word is handled before the character after it, so that its effect already shows below:
    // in "if(" the word sets the context and the parenthesis then opens the condition in the same
    // call.
    FlushToken();
    if (m_state != State::Normal) return p;  // the word opened another state, which reads this character
    if (c == u'(' && m_context == Context::If) {
        m_context = Context::None;
        m_depth = 1;
        m_condReturn = State::Normal;
        m_condReads = false;
        m_state = State::Condition;
    } else if (c == u'(' && m_context == Context::For) {
        m_context = Context::None;
        return ReadForHeader(p);
    } else if (c == u'@' && m_context == Context::Always) {
        m_context = Context::None;
        m_depth = 0;
        m_state = State::Sensitivity;
    } else if (c == u'#' && m_context == Context::Always) {
        // A delay, then the body.
        const qsizetype q = Delay(p);
        // In "always #5 clk = ~clk;" the statement after the delay is the body.
        EnterBody(0);
        return q;
    } else if (m_context == Context::Always && !IsBlank(c)) {
        EnterBody(0);  // a body without sensitivity list, such as a system task call
        return p;
    } else if (c == u'(' && m_context == Context::Instantiation) {
        // In "sub #(8) u1 (" the type was taken at the "#", and by now the first word is "u1". The
        // flag keeps "sub" as the type.
        if (!m_instTypeKept) m_instType = m_firstWord;
        m_instTypeKept = m_instWildcard = false;
        m_instNamed.clear();
        m_context = Context::None;
        m_depth = 1;
        m_instParams = false;
        m_state = State::InstPort;
    } else if (c == u'#' && m_context == Context::Instantiation) {
        const qsizetype q = SkipBlanks(p + 1);
        if (At(q) != u'(') return q;
        m_instType = m_firstWord;  // the instance's name follows the parameters
        m_instTypeKept = true;
        m_context = Context::None;
        m_depth = 1;
        m_instParams = true;
        m_state = State::InstPort;
        return q + 1;
    } else if (m_context == Context::Instantiation && m_words == 2 && (c == u';' || c == u',' || c == u'=')) {
        // "type name": a variable of a type defined elsewhere.
        EnterDecl(m_firstWord.toString());
        DeclareName(m_lastWord, m_lastWordPos);
        // After "state_t a, b;" has declared a, the comma leaves the declaration open for b, while
        // a semicolon closes it at once.
        if (c == u';') {
            m_state = State::Normal;
            m_context = Context::None;
        } else if (c == u'=') {
            RecordAt(m_lastWord, Use::Lhs, m_lastWordPos);  // the initial value drives it
            EnterRhs(RhsOwner::DeclInit);
        }
        m_words = 0;
    } else if (c == u';') {
        m_context = Context::None;
        m_target = {};
        m_words = 0;
    } else if (c == u':' && m_context == Context::None && m_labelNext && SkipBlanks(m_labelAfter) == p) {
        // The label is skipped, so in "begin : gen_a" the name is not taken for a type. The colon
        // has to follow the word directly, blanks aside, which keeps other colons out.
        return SkipWord(SkipBlanks(p + 1));  // a block label
    } else if (m_context == Context::Instantiation && !IsBlank(c)) {
        // Any other character rules out the plain "type name" form. The context stays, so "sub u1
        // [3:0] (" still becomes an instance at its parenthesis.
        m_words = -1;
    }
    return p + 1;
}

// Passes over a statement up to its semicolon, or up to the "end" of an assertion's action block.
// It records names as read while m_skipValue is set: from the start for assertions, and after each
// "=" for a defparam.
qsizetype SignalUsageCounter::Skip(qsizetype p) {
    const QChar c = m_s[p];
    // An assertion's action block, "else begin ... end", ends with its end.
    bool ends = false;
    if (Is(Token(), "begin")) ++m_skipBegins;
    else if (Is(Token(), "end") && m_skipBegins > 0) ends = --m_skipBegins == 0;
    // The value of a defparam and the names an assertion tests are read.
    if (m_skipValue) RecordToken(Use::Rhs);
    ClearToken();
    // The switch comes after the token was handled, so in "W = N, D = 2" the comma first records N
    // and then turns reading off for D. Commas inside parentheses or braces do not end a value.
    if (m_skipReadsValues && m_depth <= 0) {
        if (c == u'=') m_skipValue = true;
        else if (c == u',' || c == u';') m_skipValue = false;
    }
    if (ends) {
        m_state = State::Normal;
        m_context = Context::None;
        m_words = 0;
        m_skipValue = false;
        // The character after "end" is not used up; the module-level handler reads it next.
        return p;
    }
    if (c == u'(' || c == u'{') ++m_depth;
    else if (c == u')' || c == u'}') --m_depth;
    else if (c == u';' && m_depth <= 0 && m_skipBegins == 0) {
        m_state = State::Normal;
        m_skipReadsValues = m_skipValue = false;
        // For an import or a defparam the context in force before the statement goes on; after an
        // assertion the next word starts afresh.
        if (!m_skipKeepsContext) {
            m_context = Context::None;
            m_words = 0;
        }
    }
    return p + 1;
}

// Drops the words of the block until its end word comes. Timing checks in a specify block do not
// depend on this, since Run reads their arguments before the state handler is called.
qsizetype SignalUsageCounter::SkipBlock(qsizetype p) {
    if (!Token().isEmpty()) {
        if (Token() == m_skipEnd) {
            m_state = State::Normal;
            m_context = Context::None;
        }
        ClearToken();
    }
    return p + 1;
}

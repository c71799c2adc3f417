#include "Tools/SignalUsageCounter.h"

#include "Tools/UsageWords.h"

// Declarations and ports: the header's port and parameter lists, declarations at module level
// and in procedural blocks, and the names local to a block.

#include <algorithm>

using namespace UsageWords;

bool SignalUsageCounter::IsLocal(QStringView name) const {
    for (const auto& local : m_locals)
        if (local.first == name) return true;
    return false;
}

int SignalUsageCounter::ScopeOf(QStringView name) const {
    const auto it = m_scopedNames.find(name);
    if (it == m_scopedNames.end()) return 0;
    for (auto s = it->second.rbegin(); s != it->second.rend(); ++s)
        if (std::find(m_scopes.begin(), m_scopes.end(), *s) != m_scopes.end()) return *s;
    return 0;
}

void SignalUsageCounter::DeclareLocalWord() {
    if (!m_localWord.isEmpty()) AddLocal(m_localWord);
    m_localWord = {};
}

void SignalUsageCounter::PopLocals() {
    while (!m_locals.empty() && m_locals.back().second > m_beginDepth) m_locals.pop_back();
}

bool SignalUsageCounter::OpensBodyDecl(QStringView w, qsizetype end) const {
    static const AsciiFoldSet words = WordSet(
        "reg logic bit byte shortint int longint integer real realtime shortreal time string event chandle "
        "automatic static var const input output inout ref");
    // Most words of a block are if, else, begin, end or case: pass them over cheaply.
    if (w.size() < 3 || Is(w, "end") || Is(w, "else") || Is(w, "begin") || Is(w, "case") || Is(w, "endcase") ||
        !words.contains(w) || !IsLower(w))
        return false;
    return At(SkipBlanks(end)) != u'\'';  // int'(x) is a cast
}

void SignalUsageCounter::EnterDecl(const QString& kind) {
    m_context = Context::Declaration;
    m_declKind = kind;
    m_paramIsType = false;
    m_declDir.reset();
    m_declTarget = {};
    m_state = State::Decl;
}

void SignalUsageCounter::DeclareName(QStringView name, qsizetype pos) {
    if (m_declDir) {
        // A direction in the body completes a port of a non-ANSI header.
        if (SignalUsage* u = m_unit->Signals.Find(name); u && u->Port > 0) {
            u->PortDir = *m_declDir;
            if (!m_declKind.isEmpty()) {
                u->DeclKind = m_declKind;
                if (!m_plainPorts.empty()) m_plainPorts.erase(name.toString());
            }
            return;
        }
        if (m_declKind.isEmpty()) return;
    }
    // So does its first declaration with a net type or a data type ("tri1 clock;", "int o;").
    if (!m_plainPorts.empty() && !IsParameterKind(m_declKind) && m_scopes.empty()) {
        if (const auto it = m_plainPorts.find(name); it != m_plainPorts.end()) {
            m_plainPorts.erase(it);
            if (SignalUsage* u = m_unit->Signals.Find(name); u && u->Port > 0) {
                if (!m_declKind.isEmpty()) u->DeclKind = m_declKind;
                return;
            }
        }
    }
    // A name declared in a generate block is that block's own.
    if (!m_scopes.empty()) {
        std::vector<int>& scopes = m_scopedNames[name];
        if (scopes.empty() || scopes.back() != m_scopes.back()) scopes.push_back(m_scopes.back());
    }
    SignalUsage* u = RecordAt(name, Use::Decl, pos);
    if (!u) return;
    if (!m_declKind.isEmpty()) u->DeclKind = m_declKind;
    else u->DeclKind.reset();
}

qsizetype SignalUsageCounter::PortList(qsizetype p) {
    const QChar c = m_s[p];
    if (!Token().isEmpty()) {
        const QStringView w = Token();
        if (Is(w, "input") || Is(w, "output") || Is(w, "inout") || Is(w, "ref")) {
            m_portDir = w.toString();
            m_portType.reset();
            m_lastWord = {};
            m_portOwnDir = true;
        } else if (IsDeclKeyword(w) && !IsParameterKind(w)) {
            m_portType = w.toString();  // "output byte a, b": the type of every name that follows
        } else if (Is(w, "interface")) {
            m_portInterface = true;
        } else if (!IsKeyword(w)) {
            // The last name before "," or ")" is the port; a name before it is its type.
            if (m_portWords++ == 0) m_portFirstWord = w;
            m_lastWord = w;
            m_lastWordPos = m_tokenStart;
            if (At(m_tokenStart + m_tokenLength) == u'.') m_portInterface = true;  // "bus_if.master"
        }
        ClearToken();
    }
    if (c == u'=') {  // a default value; an output's initial value drives it
        m_portInit = m_portDir && Is(*m_portDir, "output");
        qsizetype q = p + 1;
        for (int depth = 0; q < m_n; ++q) {
            const QChar d = m_s[q];
            if (d == u'(' || d == u'[' || d == u'{') ++depth;
            else if (d == u')' || d == u']' || d == u'}') {
                if (depth-- == 0) break;
            } else if (d == u',' && depth == 0) break;
        }
        return q;
    }
    if (c == u'[') return ReadRange(p);
    if ((c == u',' || c == u')') && m_depth == 1) {
        // A port typed by a name that is no known type, without a direction of its own, is an
        // interface port: it has no direction, and passes none on.
        const bool typed = m_portWords >= 2 && !IsTypeName(m_portFirstWord);
        if (!m_portOwnDir && (m_portInterface || typed)) {
            m_portDir.reset();
            m_portType.reset();
        }
        // "input bus_if b": an interface port with a direction.
        if (m_portOwnDir && (m_portInterface || (typed && !m_portScoped)) && !m_lastWord.isEmpty() && m_portDir &&
            Is(*m_portDir, "input"))
            m_interfacePorts.insert(m_lastWord.toString());
        if (!m_lastWord.isEmpty()) {
            SignalUsage* u = RecordAt(m_lastWord, Use::Port, m_lastWordPos);
            u->PortDir = m_portDir;
            u->DeclKind = m_portType;
            if (m_portInit) ++u->Lhs;
            // A bare name of a non-ANSI header: the body gives its direction and its type.
            if (!m_portDir && !m_portType && m_portWords == 1 && !m_portInterface) m_plainPorts.insert(m_lastWord.toString());
        }
        m_lastWord = {};
        m_portWords = 0;
        m_portOwnDir = m_portInterface = m_portInit = m_portScoped = false;
    }
    if (ListCloses(c)) {
        m_state = State::Normal;
        m_portDir.reset();
        m_portType.reset();
    }
    return p + 1;
}

qsizetype SignalUsageCounter::ParamList(qsizetype p) {
    const QChar c = m_s[p];
    if (!Token().isEmpty()) {
        const QStringView w = Token();
        if (IsKeyword(w)) {
            if (Is(w, "parameter") || Is(w, "localparam")) {
                m_paramKind = w.toString();
                m_paramValue = m_paramIsType = false;
            } else if (!m_paramValue && m_depth == 1 && IsDeclKeyword(w)) {
                m_paramIsType = false;  // "type T = int, int W = 8"
            }
        } else if (!m_paramValue && m_depth == 1 && w == u"type") {
            m_paramIsType = true;
        } else if (m_paramValue) {
            RecordAt(w, Use::Rhs, m_tokenStart);
        } else {
            m_lastWord = w;
            m_lastWordPos = m_tokenStart;
        }
        ClearToken();
    }
    const auto declare = [this] {
        if (m_lastWord.isEmpty()) return;
        if (SignalUsage* u = RecordAt(m_lastWord, Use::Decl, m_lastWordPos)) u->DeclKind = m_paramKind;
        if (m_paramIsType) m_typeParams.insert(m_lastWord.toString());
        m_lastWord = {};
    };
    if (c == u'[' && !m_paramValue) return ReadRange(p);
    if (c == u'(' || c == u'{') {
        ++m_depth;
    } else if (c == u')' || c == u'}') {
        if (--m_depth == 0) {
            if (!m_paramValue) declare();
            m_paramValue = false;
            m_state = State::Normal;  // the context is still the module header
        }
    } else if (m_depth == 1 && c == u'=' && !m_paramValue && At(p + 1) != u'=') {
        declare();
        m_paramValue = true;
    } else if (m_depth == 1 && c == u',') {
        if (!m_paramValue) declare();
        m_paramValue = false;
    }
    return p + 1;
}

qsizetype SignalUsageCounter::Decl(qsizetype p) {
    const QChar c = m_s[p];
    if (!Token().isEmpty()) {
        const QStringView w = Token();
        if (IsKeyword(w) || IsTypeName(w)) {
            // "output reg", "input state_t": the kind follows the direction.
            if (m_declKind.isEmpty() && (IsDeclKeyword(w) || !IsKeyword(w))) m_declKind = w.toString();
        } else if (w == u"type" && IsParameterKind(m_declKind)) {
            m_paramIsType = true;  // "localparam type T = ...": its names are types
        } else if (const qsizetype q = SkipBlanks(p); IsWordStart(At(q)) || (At(q) == u'[' && [&] {
                       qsizetype r = q;
                       while (At(r) == u'[') r = SkipBlanks(SkipGroup(r, u'[', u']'));
                       return IsWordStart(At(r));
                   }())) {
            // A name another name follows is a type defined elsewhere ("parameter mode_t M = A;").
            if (m_declKind.isEmpty()) m_declKind = w.toString();
            ClearToken();
            if (c == u'[') return ReadRange(p);
            return p + 1;
        } else {
            DeclareName(w, m_tokenStart);
            if (m_paramIsType && IsParameterKind(m_declKind)) m_typeParams.insert(w.toString());
            // A net's declaration assignment and a variable's initial value drive the name; a
            // parameter's value does not, nor does an input's.
            const bool input = m_declDir && (Is(*m_declDir, "input") || Is(*m_declDir, "inout"));
            if (!IsParameterKind(m_declKind) && !input) {
                if (c == u'=') RecordAt(w, Use::Lhs, m_tokenStart);
                else {
                    m_declTarget = w;
                    m_declTargetPos = m_tokenStart;
                }
            }
        }
        ClearToken();
    }
    if (c == u'[') return ReadRange(p);
    if (c == u'#') return Delay(p);  // "wire #(D) w"
    if (c == u'=') {
        if (!m_declTarget.isEmpty()) RecordAt(m_declTarget, Use::Lhs, m_declTargetPos);
        m_declTarget = {};
        EnterRhs(RhsOwner::DeclInit);
    } else if (c == u';') {
        m_state = State::Normal;
        m_context = Context::None;
        m_declTarget = {};
        m_declDir.reset();
    } else if (c == u',') {
        m_declTarget = {};
    }
    return p + 1;
}

qsizetype SignalUsageCounter::Header(qsizetype p) {
    const QChar c = m_s[p];
    // The last name of each port in the parenthesised list is local to the subroutine, and so is
    // its own name, which a function's body assigns its result to.
    if (!Token().isEmpty() && m_depth == 1 && !m_headerDefault && !IsKeyword(Token())) m_localWord = Token();
    if (!Token().isEmpty() && m_depth == 0 && !IsKeyword(Token())) m_routineName = Token();
    ClearToken();
    if (m_depth == 0 && !m_routineName.isEmpty() && (c == u'(' || c == u';')) {
        AddLocal(m_routineName);
        m_routineName = {};
    }
    if (c == u'[' && !m_headerDefault) return ReadRange(p);  // the bounds of the result and the ports are read
    if (c == u'(') {
        ++m_depth;
    } else if (c == u')') {
        if (m_depth == 1) {
            if (!m_headerDefault) DeclareLocalWord();
            m_headerDefault = false;
        }
        --m_depth;
    } else if (m_depth == 1 && c == u',') {
        if (!m_headerDefault) DeclareLocalWord();
        m_headerDefault = false;
    } else if (m_depth == 1 && c == u'=' && !m_headerDefault) {
        DeclareLocalWord();
        m_headerDefault = true;
    } else if (c == u';' && m_depth <= 0) {
        // The body reads like an always block's, up to endfunction or endtask.
        EnterBody(0);
        m_subroutine = true;
    }
    return p + 1;
}

qsizetype SignalUsageCounter::BodyDecl(qsizetype p) {
    const QChar c = m_s[p];
    // The last name before ",", ";", "=" or an unpacked range is declared; a name before it is
    // its type.
    if (!Token().isEmpty()) {
        if (!IsKeyword(Token())) m_localWord = Token();
        ClearToken();
    }
    if (c == u'[') {
        DeclareLocalWord();
        return ReadRange(p);
    }
    if (c == u'#' || c == u'(') {
        const qsizetype q = c == u'#' ? SkipBlanks(p + 1) : p;
        return At(q) == u'(' ? SkipGroup(q, u'(', u')') : q;
    }
    if (c == u'=') {
        DeclareLocalWord();
        EnterRhs(RhsOwner::BodyDeclInit);
    } else if (c == u',') {
        DeclareLocalWord();
    } else if (c == u';') {
        DeclareLocalWord();
        m_state = State::AlwaysBody;
        StatementEnds(p + 1);
    }
    return p + 1;
}

qsizetype SignalUsageCounter::Typedef(qsizetype p) {
    const QChar c = m_s[p];
    if (!Token().isEmpty()) {
        if (!IsKeyword(Token())) m_lastWord = Token();
        ClearToken();
    }
    if (c == u'[') return ReadRange(p);  // the type's ranges and its members' read their bounds
    if (c == u'(' || c == u'{') {
        ++m_depth;
    } else if (c == u')' || c == u'}') {
        --m_depth;
    } else if (c == u';' && m_depth <= 0) {
        if (!m_lastWord.isEmpty()) m_typeNames.insert(m_lastWord.toString());
        m_lastWord = {};
        m_state = State::Normal;
        m_context = Context::None;
    }
    return p + 1;
}

qsizetype SignalUsageCounter::AnonType(qsizetype p) {
    const QChar c = m_s[p];
    ClearToken();
    if (c == u'[') return ReadRange(p);
    if (c == u'{') {
        ++m_depth;
    } else if (c == u'}') {
        if (--m_depth == 0) EnterDecl(m_anonKind);
    } else if (c == u';' && m_depth <= 0) {
        m_state = State::Normal;
        m_context = Context::None;
    }
    return p + 1;
}

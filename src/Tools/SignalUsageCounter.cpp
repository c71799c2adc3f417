#include "Tools/SignalUsageCounter.h"

#include "Editor/CondCompAnalyzer.h"
#include "Tools/SystemVerilogSupport.h"

#include <QStringList>

#include <utility>

namespace {

// The Verilog keywords and the SystemVerilog words.
const AsciiFoldSet& Keywords() {
    static const AsciiFoldSet s = [] {
        const QStringList words = QStringLiteral(
            "always and assign automatic begin buf bufif0 bufif1 case casex casez cell cmos config deassign "
            "default defparam design disable edge else end endcase endconfig endfunction endgenerate endmodule "
            "endprimitive endspecify endtable endtask event for force forever fork function generate genvar "
            "highz0 highz1 if ifnone incdir include initial inout input instance integer join large liblist "
            "library localparam macromodule medium module nand negedge nmos nor noshowcancelled not notif0 "
            "notif1 or output parameter pmos posedge primitive pull0 pull1 pulldown pullup pulsestyle_onevent "
            "pulsestyle_ondetect rcmos real realtime reg release repeat rnmos rpmos rtran rtranif0 rtranif1 "
            "scalared showcancelled signed small specify specparam strong0 strong1 supply0 supply1 table task "
            "time tran tranif0 tranif1 tri tri0 tri1 triand trior trireg unsigned use uwire vectored wait wand "
            "weak0 weak1 while wire wor xnor xor always_comb always_ff always_latch logic bit byte shortint int "
            "longint enum struct typedef package endpackage import interface endinterface modport program "
            "endprogram class endclass virtual extends const static protected local rand randc ref continue "
            "break return do foreach unique priority true false null")
                                      .split(u' ');
        AsciiFoldSet all(words.begin(), words.end());
        all.insert(SystemVerilogSupport::Words().begin(), SystemVerilogSupport::Words().end());
        return all;
    }();
    return s;
}

bool IsAsciiLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }
bool IsWordStart(QChar c) { return IsAsciiLetter(c) || c == u'_'; }
bool IsWordChar(QChar c) { return IsWordStart(c) || IsDigit(c); }
bool IsBaseLetter(QChar c) {
    const char16_t l = c.unicode() | 0x20;
    return l == u'b' || l == u'd' || l == u'h' || l == u'o';
}

bool Is(QStringView word, const char* text) { return word == QLatin1StringView(text); }

}  // namespace

bool SignalUsageCounter::IsKeyword(QStringView word) { return Keywords().contains(word); }

bool SignalUsageCounter::IsNetType(QStringView word) {
    for (const char* t : {"wire", "tri", "wand", "wor", "supply0", "supply1"})
        if (word == QLatin1StringView(t)) return true;
    return false;
}

SignalUsageTable SignalUsageCounter::Analyze(const QString& text) {
    Reset();
    if (text.isEmpty()) return {};

    // Inactive conditional-compilation lines become blanks; line breaks stay.
    QString masked;
    const QStringList lines = text.split(u'\n');
    const CondCompResult cc = CondCompAnalyzer::AnalyzeLines(lines);
    qsizetype start = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i < qsizetype(cc.InactiveLines.size()) && cc.InactiveLines[size_t(i)]) {
            if (masked.isNull()) masked = text;
            for (qsizetype k = start; k < start + lines[i].size(); ++k)
                if (masked[k] != u'\r') masked[k] = u' ';
        }
        start += lines[i].size() + 1;
    }
    const QString& scanned = masked.isNull() ? text : masked;
    m_s = scanned.constData();
    m_n = scanned.size();
    Run();
    m_s = nullptr;
    m_n = 0;
    return std::exchange(m_table, {});
}

void SignalUsageCounter::Reset() {
    m_table = {};
    ClearToken();
    m_state = State::Normal;
    m_rhsReturn = m_condReturn = m_commentReturn = State::Normal;
    m_context = Context::None;
    m_declKind.clear();
    m_portDir.reset();
    m_portType.reset();
    m_declTarget.clear();
    m_target.clear();
    m_alwaysKeyword.clear();
    m_depth = m_beginDepth = m_caseDepth = 0;
    m_singleStatement = false;
    m_instParams = false;
    m_p = m_counted = 0;
    m_newlines = 0;
}

void SignalUsageCounter::Run() {
    qsizetype p = 0;
    while (p < m_n) {
        m_p = p;
        const QChar c = m_s[p];
        if (IsCodeState(m_state)) {
            if (IsDigit(c) && Token().isEmpty()) {
                p = SkipNumber(p);
                continue;
            }
            if (c == u'\'' && (p == 0 || !IsWordChar(m_s[p - 1]))) {
                p = IsBaseLetter(At(p + 1)) ? SkipWord(p + 2) : p + 1;
                continue;
            }
            if (c == u'`') {
                ClearToken();
                p = SkipToLineEnd(p);
                continue;
            }
            // Letters and underscores, and digits after them, build the pending token in every code state.
            if (IsWordChar(c)) {
                m_token.push_back(c.unicode());
                ++p;
                continue;
            }
        }
        switch (m_state) {
        case State::Normal: p = Normal(p); break;
        case State::PortList: p = PortList(p); break;
        case State::Decl: p = Decl(p); break;
        case State::AssignRhs: p = AssignRhs(p); break;
        case State::Sensitivity: p = Sensitivity(p); break;
        case State::AlwaysBody: p = AlwaysBody(p); break;
        case State::Condition: p = Condition(p); break;
        case State::InstPort: p = InstPort(p); break;
        case State::LineComment:
            if (c == u'\n') m_state = m_commentReturn;
            ++p;
            break;
        case State::BlockComment:
            if (c == u'*' && At(p + 1) == u'/') {
                m_state = m_commentReturn;
                p += 2;
            } else {
                ++p;
            }
            break;
        case State::String:
            if (c == u'\\') p += 2;
            else {
                if (c == u'"') m_state = State::Normal;
                ++p;
            }
            break;
        }
    }
    FlushToken();
}

int SignalUsageCounter::LineAt(qsizetype pos) {
    for (; m_counted < pos; ++m_counted)
        if (m_s[m_counted] == u'\n') ++m_newlines;
    return m_newlines + 1;
}

SignalUsage* SignalUsageCounter::Record(QStringView name, Use use) {
    if (name.isEmpty()) return nullptr;
    SignalUsage& u = m_table.FindOrAdd(name, LineAt(m_p));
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
    if (!IsKeyword(Token())) Record(Token(), use);
    ClearToken();
}

void SignalUsageCounter::FlushToken() {
    if (Token().isEmpty()) return;
    ModuleLevelWord(Token());
    ClearToken();
}

void SignalUsageCounter::ModuleLevelWord(QStringView w) {
    if (!IsKeyword(w)) {
        // A name at module level with nothing before it: the module name of an instance.
        if (m_state == State::Normal && m_context == Context::None) m_context = Context::Instantiation;
        return;
    }
    if (Is(w, "module")) {
        m_context = Context::Module;
    } else if (Is(w, "input") || Is(w, "output") || Is(w, "inout")) {
        m_context = Context::Direction;
    } else if (Is(w, "if") || Is(w, "while")) {
        m_context = Context::If;
    } else if (Is(w, "wire") || Is(w, "reg") || Is(w, "logic") || Is(w, "localparam") || Is(w, "parameter")) {
        m_context = Context::Declaration;
        m_declKind = w.toString();
        m_state = State::Decl;
    } else if (Is(w, "assign")) {
        m_context = Context::Assign;
    } else if (Is(w, "always") || Is(w, "initial") || Is(w, "always_ff") || Is(w, "always_comb") ||
               Is(w, "always_latch")) {
        m_context = Context::Always;
        m_alwaysKeyword = SystemVerilogSupport::IsSvAlwaysBlock(w) ? w.toString() : QStringLiteral("always");
    } else if (Is(w, "begin") && m_context == Context::Always) {
        // The body's own begin: as after a sensitivity list, its end closes the block.
        m_context = Context::None;
        m_state = State::AlwaysBody;
        m_beginDepth = 1;
        m_singleStatement = false;
    }
}

qsizetype SignalUsageCounter::Comment(qsizetype p) {
    if (m_s[p] != u'/') return -1;
    if (At(p + 1) == u'/') return SkipToLineEnd(p);
    if (At(p + 1) != u'*') return -1;
    EnterComment(State::BlockComment);
    return p + 2;
}

bool SignalUsageCounter::ListCloses(QChar c) {
    if (c == u'(') ++m_depth;
    else if (c == u')' && m_depth-- == 1) return true;
    return false;
}

void SignalUsageCounter::EnterComment(State comment) {
    m_commentReturn = m_state;
    m_state = comment;
}

void SignalUsageCounter::EnterBody() {
    m_state = State::AlwaysBody;
    m_beginDepth = 0;
    m_singleStatement = true;
}

void SignalUsageCounter::EndBlock() {
    m_state = State::Normal;
    m_alwaysKeyword.clear();
    m_singleStatement = false;
}

void SignalUsageCounter::Assignment(const char* kind, qsizetype p) {
    if (!m_target.isEmpty()) {
        Record(m_target, Use::Lhs);
        m_assignments.append({m_target, QString::fromLatin1(kind), m_alwaysKeyword, LineAt(p)});
        m_target.clear();
    }
    m_rhsReturn = State::AlwaysBody;
    m_state = State::AssignRhs;
}

qsizetype SignalUsageCounter::SkipNumber(qsizetype p) const {
    while (p < m_n && IsDigit(m_s[p])) ++p;
    if (At(p) == u'\'' && IsBaseLetter(At(p + 1))) p = SkipWord(p + 2);
    return p;
}

qsizetype SignalUsageCounter::SkipWord(qsizetype p) const {
    while (p < m_n && IsWordChar(m_s[p])) ++p;
    return p;
}

qsizetype SignalUsageCounter::SkipToLineEnd(qsizetype p) const {
    while (p < m_n && m_s[p] != u'\n') ++p;
    return p;
}

qsizetype SignalUsageCounter::SkipPastCommentEnd(qsizetype p) const {
    for (p += 2; p < m_n; ++p)
        if (m_s[p] == u'*' && At(p + 1) == u'/') return p + 2;
    return m_n;
}

qsizetype SignalUsageCounter::SkipBlanks(qsizetype p) const {
    while (p < m_n && (m_s[p] == u' ' || m_s[p] == u'\t' || m_s[p] == u'\r' || m_s[p] == u'\n')) ++p;
    return p;
}

qsizetype SignalUsageCounter::SkipBalanced(qsizetype p, QChar open, QChar close) const {
    int depth = 0;
    for (; p < m_n; ++p) {
        if (m_s[p] == open) ++depth;
        else if (m_s[p] == close && --depth == 0) return p + 1;
    }
    return m_n;
}

qsizetype SignalUsageCounter::ReadRange(qsizetype p) {
    int depth = 0;
    while (p < m_n) {
        const QChar c = m_s[p];
        if (IsWordChar(c)) {
            const qsizetype start = p;
            while (p < m_n && IsWordChar(m_s[p])) ++p;
            const QStringView name(m_s + start, p - start);
            if (IsWordStart(c) && !IsKeyword(name)) Record(name, Use::Rhs);
            continue;
        }
        if (c == u'[') ++depth;
        else if (c == u']' && --depth == 0) return p + 1;
        ++p;
    }
    return m_n;
}

qsizetype SignalUsageCounter::Normal(qsizetype p) {
    const QChar c = m_s[p];
    const QChar next = At(p + 1);
    if (c == u'/' && (next == u'/' || next == u'*')) {
        FlushToken();
        EnterComment(next == u'/' ? State::LineComment : State::BlockComment);
        return p + 2;
    }
    if (c == u'"') {
        FlushToken();
        m_state = State::String;
        return p + 1;
    }
    if (m_context == Context::Assign) {
        if (c == u'=') {
            RecordToken(Use::Lhs);
            m_context = Context::None;
            m_rhsReturn = State::Normal;
            m_state = State::AssignRhs;
        } else if ((c == u' ' || c == u'\t') && !Token().isEmpty() && !IsKeyword(Token())) {
            // The target stays pending up to its "=".
        } else if (QStringView(u"[]{},:").contains(c)) {
            RecordToken(Use::Lhs);
        } else {
            FlushToken();
        }
        return p + 1;
    }
    if (m_context == Context::Module) {
        if (c == u'#') {
            const qsizetype q = SkipBlanks(p + 1);
            return At(q) == u'(' ? SkipBalanced(q, u'(', u')') : q;
        }
        if (c == u'(') {
            ClearToken();
            m_context = Context::None;
            m_portDir.reset();
            m_portType.reset();
            m_depth = 1;
            m_state = State::PortList;
            return p + 1;
        }
    }
    FlushToken();
    if (c == u'[' && m_state == State::Decl) return p;
    if (c == u'(' && m_context == Context::If) {
        m_context = Context::None;
        m_depth = 1;
        m_condReturn = State::Normal;
        m_state = State::Condition;
    } else if ((c == u'@' || c == u'(') && m_context == Context::Always) {
        m_context = Context::None;
        m_depth = c == u'(' ? 1 : 0;
        m_state = State::Sensitivity;
    } else if (c == u'(' && m_context == Context::Instantiation) {
        m_context = Context::None;
        ClearToken();
        m_depth = 1;
        m_instParams = false;
        m_state = State::InstPort;
    } else if (c == u'#' && m_context == Context::Instantiation) {
        const qsizetype q = SkipBlanks(p + 1);
        if (At(q) != u'(') return q;
        m_context = Context::None;
        ClearToken();
        m_depth = 1;
        m_instParams = true;
        m_state = State::InstPort;
        return q + 1;
    } else if (c == u';') {
        m_context = Context::None;
        m_target.clear();
    }
    return p + 1;
}

qsizetype SignalUsageCounter::PortList(qsizetype p) {
    const QChar c = m_s[p];
    if (c == u'/' && At(p + 1) == u'/') return SkipToLineEnd(p);
    if (c == u'/' && At(p + 1) == u'*') return SkipPastCommentEnd(p);
    if (c == u'=') {  // a default value
        while (p < m_n && m_s[p] != u')' && m_s[p] != u',' && m_s[p] != u'/') ++p;
        return p;
    }
    if (c == u'[') return ReadRange(p);

    if (Is(Token(), "input") || Is(Token(), "output") || Is(Token(), "inout")) {
        m_portDir = Token().toString();
        m_portType.reset();
        ClearToken();
    } else if (Is(Token(), "wire") || Is(Token(), "reg") || Is(Token(), "logic")) {
        m_portType = Token().toString();
        ClearToken();
    } else if (Is(Token(), "signed") || Is(Token(), "unsigned")) {
        ClearToken();
    }
    if ((c == u',' || c == u')') && !Token().isEmpty()) {
        if (!IsKeyword(Token())) {
            SignalUsage* u = Record(Token(), Use::Port);
            u->PortDir = m_portDir;
            u->DeclKind = m_portType;
        }
        ClearToken();
    }
    if (ListCloses(c)) {
        m_state = State::Normal;
        m_portDir.reset();
        m_portType.reset();
    }
    return p + 1;
}

qsizetype SignalUsageCounter::Decl(qsizetype p) {
    const QChar c = m_s[p];
    if (c == u'[') return ReadRange(p);

    if (!Token().isEmpty()) {
        if (!IsKeyword(Token())) {
            Record(Token(), Use::Decl)->DeclKind = m_declKind;
            // Only a net declaration's assignment drives the name.
            if (IsNetType(m_declKind)) {
                if (c == u'=') Record(Token(), Use::Lhs);
                else m_declTarget = Token().toString();
            }
        }
        ClearToken();
    }
    if (c == u'=') {
        if (!m_declTarget.isEmpty()) Record(m_declTarget, Use::Lhs);
        m_declTarget.clear();
        m_context = Context::None;
        m_rhsReturn = State::Normal;
        m_state = State::AssignRhs;
    } else if (c == u';') {
        m_state = State::Normal;
        m_context = Context::None;
        m_declTarget.clear();
    }
    return p + 1;
}

qsizetype SignalUsageCounter::AssignRhs(qsizetype p) {
    const QChar c = m_s[p];
    if (const qsizetype q = Comment(p); q >= 0) return q;
    RecordToken(Use::Rhs);
    if (c == u';') {
        m_target.clear();
        if (m_rhsReturn == State::AlwaysBody && m_beginDepth == 0 && m_caseDepth == 0 && m_singleStatement)
            EndBlock();
        else
            m_state = m_rhsReturn;
    }
    return p + 1;
}

qsizetype SignalUsageCounter::Sensitivity(qsizetype p) {
    const QChar c = m_s[p];
    RecordToken(Use::Cond);
    if (ListCloses(c) || (c == u'*' && m_depth == 0)) EnterBody();  // "@*" is a whole list
    return p + 1;
}

qsizetype SignalUsageCounter::AlwaysBody(qsizetype p) {
    const QChar c = m_s[p];
    if (!Token().isEmpty()) {
        const bool ended = BodyWord(Token());
        ClearToken();
        if (ended) return p + 1;
    }
    const QChar next = At(p + 1);
    if (c == u'/' && (next == u'/' || next == u'*')) {
        EnterComment(next == u'/' ? State::LineComment : State::BlockComment);
        return p + 2;
    }
    if (c == u'<' && next == u'=') {
        Assignment("nonblocking", p);
        return p + 2;
    }
    if (c == u'=') {
        if (next == u'=') return p + 2;  // a comparison
        Assignment("blocking", p);
        return p + 1;
    }
    if (c == u'(' && (m_context == Context::If || m_context == Context::Case)) {
        m_context = Context::None;
        m_depth = 1;
        m_condReturn = State::AlwaysBody;
        m_state = State::Condition;
    } else if (c == u'[') {
        return SkipBalanced(p, u'[', u']');
    } else if (c == u':' && !m_target.isEmpty()) {
        Record(m_target, Use::Rhs);  // a case item label
        m_target.clear();
    } else if (c == u';' && m_beginDepth == 0 && m_caseDepth == 0 && m_singleStatement) {
        EndBlock();
    }
    return p + 1;
}

bool SignalUsageCounter::BodyWord(QStringView w) {
    if (!IsKeyword(w)) {
        m_target = w.toString();
    } else if (Is(w, "if")) {
        m_context = Context::If;
        m_singleStatement = false;
    } else if (Is(w, "case")) {
        m_context = Context::Case;
        ++m_caseDepth;
        m_singleStatement = false;
    } else if (Is(w, "endcase")) {
        if (m_caseDepth > 0) --m_caseDepth;
        if (m_beginDepth == 0 && m_caseDepth == 0) {
            EndBlock();
            return true;
        }
    } else if (Is(w, "begin")) {
        ++m_beginDepth;
        m_singleStatement = false;
    } else if (Is(w, "end") && --m_beginDepth <= 0) {
        EndBlock();
        return true;
    }
    return false;
}

qsizetype SignalUsageCounter::Condition(qsizetype p) {
    const QChar c = m_s[p];
    if (const qsizetype q = Comment(p); q >= 0) return q;
    RecordToken(Use::Cond);
    if (ListCloses(c)) m_state = m_condReturn;
    return p + 1;
}

qsizetype SignalUsageCounter::InstPort(qsizetype p) {
    const QChar c = m_s[p];
    if (const qsizetype q = Comment(p); q >= 0) return q;
    if (c == u'"') {
        for (++p; p < m_n && m_s[p] != u'"'; ++p) {}
        return p + 1;
    }
    if (c == u'.' && IsAsciiLetter(At(p + 1))) return SkipWord(p + 1);  // the formal port name
    RecordToken(m_instParams ? Use::Rhs : Use::Inst);
    if (ListCloses(c)) m_state = State::Normal;
    return p + 1;
}

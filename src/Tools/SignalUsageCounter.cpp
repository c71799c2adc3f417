#include "Tools/SignalUsageCounter.h"

#include "Editor/CondCompAnalyzer.h"
#include "Tools/SystemVerilogSupport.h"

#include <QStringList>

#include <algorithm>
#include <array>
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

AsciiFoldSet WordSet(const char* words) {
    const QStringList list = QString::fromLatin1(words).split(u' ', Qt::SkipEmptyParts);
    return AsciiFoldSet(list.begin(), list.end());
}

bool IsLower(QStringView w) {
    for (QChar c : w)
        if (c >= u'A' && c <= u'Z') return false;
    return true;
}

// Keywords that open a declaration at module level; the keyword is the declaration's kind.
bool IsDeclKeyword(QStringView w) {
    static const AsciiFoldSet s = WordSet(
        "wire reg logic localparam parameter integer genvar real realtime time bit byte int shortint longint "
        "event tri wand wor supply0 supply1 uwire tri0 tri1 triand trior trireg shortreal string");
    return s.contains(w) && IsLower(w);
}

// Compiler directives: the rest of their line (of every line of a `define body) names nothing.
bool IsDirective(QStringView w) {
    static const AsciiFoldSet s = WordSet(
        "define undef undefineall ifdef ifndef elsif else endif include timescale default_nettype resetall "
        "celldefine endcelldefine unconnected_drive nounconnected_drive pragma line begin_keywords end_keywords "
        "default_decay_time default_trireg_strength delay_mode_distributed delay_mode_path delay_mode_unit "
        "delay_mode_zero protect endprotect");
    return s.contains(w);
}

// Gate and switch primitives: like an instance, with or without an instance name.
bool IsPrimitive(QStringView w) {
    static const AsciiFoldSet s = WordSet(
        "and nand or nor xor xnor buf not bufif0 bufif1 notif0 notif1 pullup pulldown tran tranif0 tranif1 "
        "rtran rtranif0 rtranif1 nmos pmos rnmos rpmos cmos rcmos");
    return s.contains(w) && IsLower(w);
}

// System functions that ask about a declaration rather than a value.
bool IsQueryFunction(QStringView w) {
    static const AsciiFoldSet s =
        WordSet("bits size left right high low increment dimensions unpacked_dimensions typename");
    return s.contains(w) && IsLower(w);
}

bool IsAsciiLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }
bool IsWordStart(QChar c) { return IsAsciiLetter(c) || c == u'_'; }
bool IsWordChar(QChar c) { return IsWordStart(c) || IsDigit(c); }
// A name goes on over digits and dollars after its first character.
bool IsNameChar(QChar c) { return IsWordChar(c) || c == u'$'; }
bool IsBlank(QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }
bool IsBaseLetter(QChar c) {
    const char16_t l = c.unicode() | 0x20;
    return l == u'b' || l == u'd' || l == u'h' || l == u'o';
}

const QString& Blocking() {
    static const QString s = QStringLiteral("blocking");
    return s;
}
const QString& Nonblocking() {
    static const QString s = QStringLiteral("nonblocking");
    return s;
}

bool Is(QStringView word, const char* text) { return word == QLatin1StringView(text); }

// Parameter kinds, whose value is no driver.
bool IsParameterKind(QStringView w) { return Is(w, "parameter") || Is(w, "localparam") || Is(w, "genvar"); }

bool IsAlwaysWord(QStringView w) {
    return Is(w, "always") || Is(w, "initial") || Is(w, "final") || Is(w, "always_ff") || Is(w, "always_comb") ||
           Is(w, "always_latch");
}

}  // namespace

bool SignalUsageCounter::IsKeyword(QStringView word) { return Keywords().contains(word); }

bool SignalUsageCounter::IsNetType(QStringView word) {
    for (const char* t : {"wire", "tri", "wand", "wor", "supply0", "supply1"})
        if (word == QLatin1StringView(t)) return true;
    return false;
}

QString SignalUsageCounter::BlankNonCode(const QString& text) {
    QString out = text;
    QChar* s = out.data();
    const qsizetype n = out.size();
    const auto at = [&](qsizetype i) { return i < n ? s[i] : QChar(); };
    const auto blank = [&](qsizetype from, qsizetype to) {
        for (qsizetype k = from; k < to; ++k)
            if (s[k] != u'\n' && s[k] != u'\r') s[k] = u' ';
    };
    const auto lineEnd = [&](qsizetype i) {
        while (i < n && s[i] != u'\n') ++i;
        return i;
    };
    // "(*" opens an attribute unless it is the "@(*)" list.
    const auto afterAt = [&](qsizetype i) {
        while (i > 0 && IsBlank(s[i - 1])) --i;
        return i > 0 && s[i - 1] == u'@';
    };
    // Most characters open nothing: pass over them in a tight loop.
    static const auto opens = [] {
        std::array<bool, 128> t{};
        for (char c : {'/', '"', '(', '`', '$', '\\'}) t[size_t(c)] = true;
        return t;
    }();
    qsizetype i = 0;
    while (i < n) {
        while (i < n && (s[i].unicode() >= 128 || !opens[s[i].unicode()])) ++i;
        if (i >= n) break;
        const QChar c = s[i];
        const QChar next = at(i + 1);
        if (c == u'/' && next == u'/') {
            const qsizetype e = lineEnd(i);
            blank(i, e);
            i = e;
        } else if (c == u'/' && next == u'*') {
            qsizetype e = i + 2;
            while (e < n && !(s[e] == u'*' && at(e + 1) == u'/')) ++e;
            e = std::min(n, e + 2);
            blank(i, e);
            i = e;
        } else if (c == u'"') {
            qsizetype e = i + 1;
            while (e < n && s[e] != u'"' && s[e] != u'\n') e += s[e] == u'\\' ? 2 : 1;
            e = std::min(n, e);
            if (e < n && s[e] == u'"') ++e;
            blank(i, e);
            i = e;
        } else if (c == u'(' && next == u'*' && at(i + 2) != u')' && !afterAt(i)) {
            qsizetype e = i + 2;
            while (e < n && !(s[e] == u'*' && at(e + 1) == u')')) ++e;
            if (e < n) {
                blank(i, e + 2);
                i = e + 2;
            } else {
                ++i;
            }
        } else if (c == u'`') {
            qsizetype e = i + 1;
            while (e < n && IsWordChar(s[e])) ++e;
            const QStringView word(s + i + 1, e - i - 1);
            if (IsDirective(word)) {
                e = lineEnd(i);
                // A `define body goes on after a backslash at the line end.
                if (Is(word, "define"))
                    while (e < n) {
                        qsizetype k = e;
                        while (k > i && (s[k - 1] == u'\r')) --k;
                        if (k == i || s[k - 1] != u'\\') break;
                        e = lineEnd(e + 1);
                    }
            }
            blank(i, e);
            // A macro use keeps a back-quote in place of the last letter of its name, so that the
            // scanner knows its arguments and sees that something stands there.
            if (!IsDirective(word) && e > i + 1) s[e - 1] = u'`';
            i = e;
        } else if (c == u'$' && (i == 0 || !IsWordChar(s[i - 1])) && IsWordStart(next)) {
            qsizetype e = i + 1;
            while (e < n && IsNameChar(s[e])) ++e;
            blank(i, e);
            // A query of a declaration ($bits, $size, ...) keeps a dollar in place of its last
            // letter: the names it asks about are used.
            if (IsQueryFunction(QStringView(text).mid(i + 1, e - i - 1))) s[e - 1] = u'$';
            i = e;
        } else if (c == u'\\' && (i == 0 || !IsWordChar(s[i - 1]))) {
            // An escaped identifier: one name up to the next blank.
            qsizetype e = i;
            for (; e < n && !IsBlank(s[e]); ++e)
                if (!IsWordChar(s[e])) s[e] = u'_';
            i = e;
        } else {
            ++i;
        }
    }
    return out;
}

std::vector<ModuleUsage> SignalUsageCounter::Analyze(const QString& text) {
    std::vector<ModuleUsage> modules;
    Analyze(text, [&modules](const ModuleUsage& m) { modules.push_back(m); });
    return modules;
}

void SignalUsageCounter::Analyze(const QString& text, const ModuleSink& sink) {
    Reset();
    if (text.isEmpty()) return;
    m_sink = &sink;

    // Inactive conditional-compilation lines become blanks; line breaks stay.
    QString masked;
    const std::vector<QStringView> lines = CondCompAnalyzer::LineViews(text);
    const CondCompResult cc = CondCompAnalyzer::AnalyzeViews(lines);
    qsizetype start = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i < cc.InactiveLines.size() && cc.InactiveLines[i]) {
            if (masked.isNull()) masked = text;
            for (qsizetype k = start; k < start + lines[i].size(); ++k)
                if (masked[k] != u'\r') masked[k] = u' ';
        }
        start += lines[i].size() + 1;
    }
    const QString scanned = BlankNonCode(masked.isNull() ? text : masked);
    m_s = scanned.constData();
    m_n = scanned.size();
    RemoteTriggers();
    Run();
    m_s = nullptr;
    m_n = 0;
    m_sink = nullptr;
}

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
    ResetState();
    m_p = m_counted = 0;
    m_newlines = 0;
}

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
    m_headerDefault = m_skipKeepsContext = false;
    m_portWords = 0;
    m_portOwnDir = m_portInterface = m_portInit = false;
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

void SignalUsageCounter::Run() {
    qsizetype p = 0;
    while (p < m_n) {
        m_p = p;
        const QChar c = m_s[p];
        if (IsWordChar(c)) {
            if (IsDigit(c) && Token().isEmpty()) {
                p = SkipNumber(p);
            } else {
                if (m_tokenLength == 0) m_tokenStart = p;
                ++m_tokenLength;
                ++p;
            }
            continue;
        }
        if (c == u'$' && Token().isEmpty() && p > 0 && m_s[p - 1] == u' ' && ReadsNames()) {
            // A declaration query left by BlankNonCode: the names it asks about are used.
            if (const qsizetype q = SkipBlanks(p + 1); At(q) == u'(') {
                if (m_state == State::AlwaysBody) m_target = {};
                p = ReadBracketed(q);
                continue;
            }
        }
        if (c == u'$' && !Token().isEmpty()) {  // a dollar inside a name
            ++m_tokenLength;
            ++p;
            continue;
        }
        if (c == u'\'' && (p == 0 || !IsWordChar(m_s[p - 1]))) {
            p = SkipLiteral(p);
            continue;
        }
        if (!Token().isEmpty() && RegionWord(Token())) ClearToken();
        if (c == u'`' && Token().isEmpty()) {
            // A macro use: the names of its arguments are read where a "(" would be taken for a
            // port list, a declaration or a statement.
            qsizetype q = p + 1;
            while (q < m_n && (m_s[q] == u' ' || m_s[q] == u'\t')) ++q;
            const bool args = At(q) == u'(' &&
                              (m_state == State::Normal || m_state == State::Decl || m_state == State::PortList ||
                               m_state == State::AlwaysBody || m_state == State::BodyDecl ||
                               (m_state == State::ParamList && !m_paramValue));
            if (!args) {
                ++p;
                continue;
            }
            if (m_state == State::AlwaysBody) m_target = {};
            p = ReadBracketed(q);
            continue;
        }
        if (c == u':' && At(p + 1) == u':') {
            // A package or class scope: the name after it is the one used; in a declaration
            // ("parameter pkg::mode_e MODE = ...") that name is the type, no name of the module.
            ClearToken();
            p += 2;
            if (m_state == State::Decl) {
                const qsizetype w = SkipBlanks(p);
                p = SkipWord(w);
                if (m_declKind.isEmpty() && p > w) m_declKind = QStringView(m_s + w, p - w).toString();
            }
            continue;
        }
        if (c == u'.' && p > 0 && (IsWordChar(m_s[p - 1]) || m_s[p - 1] == u']' || m_s[p - 1] == u')') &&
            IsWordStart(At(p + 1))) {
            // A member or a modport: the name before it is the one used. A method called on a
            // name in a statement or an expression reads it.
            const qsizetype end = SkipWord(p + 1);
            if (!Token().isEmpty() && MethodCall(p + 1, end))
                RecordToken(Use::Rhs);
            p = end;
            continue;
        }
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
    m_p = m_n;
    if (!Token().isEmpty() && !RegionWord(Token()) && m_state == State::Normal) FlushToken();
    ClearToken();
    CloseRegion();  // a module left open ends with the text
    if (!m_outside.Signals.isEmpty() || !m_outside.Assignments.isEmpty()) (*m_sink)(m_outside);
}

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
    if (!expression && m_state != State::AlwaysBody) return false;
    return At(SkipBlanks(end)) == u'(' || (expression && bare.contains(QStringView(m_s + member, end - member)));
}

bool SignalUsageCounter::RegionWord(QStringView w) {
    // Cheap test first: every region word has five or more letters and starts with one of these.
    if (w.size() < 5) return false;
    const char16_t first = w[0].unicode();
    if (first != u'm' && first != u'p' && first != u'e' && first != u'i' && first != u'c') return false;

    const auto open = [this](Region region, const char* end) {
        if (m_region != Region::Outside) CloseRegion();
        m_unit = &m_regionUnit;
        m_region = region;
        m_regionEnd = QString::fromLatin1(end);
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
    if (m_region == Region::Outside) {
        for (const char* opener : {"package", "interface", "class", "primitive"})
            if (Is(w, opener)) {
                open(Region::Hidden, (QByteArray("end") + opener).constData());
                return true;
            }
    }
    if (m_region != Region::Outside && w == m_regionEnd) {
        CloseRegion();
        return true;
    }
    return false;
}

void SignalUsageCounter::CloseRegion() {
    if (m_region == Region::Module) {
        ConnectWildcards();
        // An event that a hierarchical name triggers elsewhere in the text is driven.
        if (!m_remoteEvents.empty())
            for (size_t i = 0; i < size_t(m_regionUnit.Signals.size()); ++i) {
                SignalUsage& u = m_regionUnit.Signals.At(i);
                if (u.DeclKind && Is(*u.DeclKind, "event") && m_remoteEvents.contains(u.Name)) ++u.Lhs;
            }
        (*m_sink)(m_regionUnit);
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
            if (u.Inst == 0 && !parameter && (u.Port > 0 || (u.Decl > 0 && u.Total() > u.Decl))) ++u.Inst;
        }
    }
}

void SignalUsageCounter::TakeModuleName() {
    if (m_moduleName.isEmpty() && !Token().isEmpty() && !IsKeyword(Token())) m_moduleName = Token().toString();
    ClearToken();
}

int SignalUsageCounter::LineAt(qsizetype pos) {
    for (; m_counted < pos; ++m_counted)
        if (m_s[m_counted] == u'\n') ++m_newlines;
    for (; m_counted > pos; --m_counted)
        if (m_s[m_counted - 1] == u'\n') --m_newlines;
    return m_newlines + 1;
}


SignalUsage* SignalUsageCounter::RecordAt(QStringView name, Use use, qsizetype pos) {
    if (name.isEmpty() || (!m_locals.empty() && IsLocal(name))) return nullptr;
    SignalUsage* found = nullptr;
    if (const int scope = m_scopedNames.empty() ? 0 : ScopeOf(name); scope != 0) {
        const auto [it, added] = m_scopedEntries.try_emplace(ScopedName{name, scope}, 0);
        if (added) it->second = m_unit->Signals.AddUnindexed(name, LineAt(pos));
        found = &m_unit->Signals.At(it->second);
    } else {
        found = m_unit->Signals.Find(name);
    }
    SignalUsage& u = found ? *found : m_unit->Signals.FindOrAdd(name, LineAt(pos));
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

bool SignalUsageCounter::StatementStartsAt(qsizetype p) const {
    const auto back = [this](qsizetype q) {
        while (q > 0 && IsBlank(m_s[q - 1])) --q;
        return q;
    };
    const auto wordBefore = [this](qsizetype q) {
        qsizetype b = q;
        while (b > 0 && IsWordChar(m_s[b - 1])) --b;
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
    if (q == 0 || m_s[q - 1] != u':') return false;
    w = wordBefore(back(q - 1));
    return Is(w, "begin") || Is(w, "fork");
}

bool SignalUsageCounter::LabelAt(qsizetype p) const { return m_labelNext && SkipBlanks(m_labelAfter) == p; }

void SignalUsageCounter::RecordToken(Use use) {
    if (Token().isEmpty()) return;
    if (!IsKeyword(Token())) RecordAt(Token(), use, m_tokenStart);
    ClearToken();
}

void SignalUsageCounter::FlushToken() {
    if (Token().isEmpty()) return;
    ModuleLevelWord(Token());
    ClearToken();
}

void SignalUsageCounter::ModuleLevelWord(QStringView w) {
    if (m_context == Context::Always && !IsAlwaysWord(w)) {
        // The statement that is the block's body.
        if (Is(w, "begin") || Is(w, "fork")) {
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
        m_alwaysKeyword = SystemVerilogSupport::IsSvAlwaysBlock(w) ? w.toString() : QStringLiteral("always");
        return;
    }
    if (!keyword && Is(w, "restrict")) {
        const qsizetype q = SkipBlanks((w.data() - m_s) + w.size());
        if (QStringView(m_s + q, SkipWord(q) - q) == QLatin1StringView("property")) {
            // An assertion statement: it names nothing for the rules.
            m_state = State::Skip;
            m_skipKeepsContext = false;
            m_depth = 0;
            return;
        }
    }
    if (!keyword) {
        if (m_context == Context::Module && m_moduleName.isEmpty()) m_moduleName = w.toString();
        if (m_context == Context::None) {
            if (!m_typeNames.empty() && m_typeNames.contains(w)) {
                EnterDecl(w.toString());
                return;
            }
            // The module name of an instance, or the type of a declaration.
            m_context = Context::Instantiation;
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
        m_scopes.push_back(++m_scopeCount);
    } else if (Is(w, "end")) {
        if (!m_scopes.empty()) m_scopes.pop_back();
    } else if (Is(w, "input") || Is(w, "output") || Is(w, "inout")) {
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
        m_words = -1;
    } else if (Is(w, "function") || Is(w, "task")) {
        m_state = State::Header;
        m_depth = 0;
        m_localWord = {};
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
        m_skipKeepsContext = true;  // an import may stand in a module header
        m_depth = 0;
    } else if (Is(w, "assert") || Is(w, "assume") || Is(w, "cover") || Is(w, "disable")) {
        // An assertion statement, labelled or not, or "default disable iff": it drives, declares
        // and connects nothing.
        m_state = State::Skip;
        m_skipKeepsContext = false;
        m_depth = 0;
    } else if (Is(w, "specify") || Is(w, "property") || Is(w, "sequence")) {
        m_state = State::SkipBlock;
        m_skipEnd = QStringLiteral("end") + w.toString();
    }
}

bool SignalUsageCounter::ListCloses(QChar c) {
    if (c == u'(') ++m_depth;
    else if (c == u')' && m_depth-- == 1) return true;
    return false;
}

void SignalUsageCounter::EnterBody(int beginDepth) {
    m_state = State::AlwaysBody;
    m_context = Context::None;
    m_beginDepth = beginDepth;
    m_caseDepth = 0;
    m_target = {};
}

void SignalUsageCounter::EndBlock() {
    m_locals.clear();
    m_state = State::Normal;
    m_context = Context::None;
    m_alwaysKeyword.clear();
    m_subroutine = false;
    m_target = {};
    m_beginDepth = m_caseDepth = 0;
}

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
        if (u && !m_subroutine) m_unit->Assignments.append({u->Name, kind, m_alwaysKeyword, LineAt(p)});
        m_target = {};
    }
    EnterRhs(RhsOwner::Body);
}

void SignalUsageCounter::EnterDecl(const QString& kind) {
    m_context = Context::Declaration;
    m_declKind = kind;
    m_declDir.reset();
    m_declTarget = {};
    m_state = State::Decl;
}

void SignalUsageCounter::DeclareName(QStringView name, qsizetype pos) {
    if (m_declDir) {
        // A direction in the body completes a port of a non-ANSI header.
        if (SignalUsage* u = m_unit->Signals.Find(name); u && u->Port > 0) {
            u->PortDir = *m_declDir;
            if (!m_declKind.isEmpty()) u->DeclKind = m_declKind;
            return;
        }
        if (m_declKind.isEmpty()) return;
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

void SignalUsageCounter::EnterRhs(RhsOwner owner) {
    m_rhsOwner = owner;
    m_rhsDepth = 0;
    m_state = State::AssignRhs;
}

qsizetype SignalUsageCounter::SkipNumber(qsizetype p) const {
    while (p < m_n && (IsDigit(m_s[p]) || m_s[p] == u'_')) ++p;
    if (At(p) == u'.' && IsDigit(At(p + 1)))
        for (++p; p < m_n && (IsDigit(m_s[p]) || m_s[p] == u'_');) ++p;
    if ((At(p) == u'e' || At(p) == u'E') &&
        (IsDigit(At(p + 1)) || ((At(p + 1) == u'+' || At(p + 1) == u'-') && IsDigit(At(p + 2)))))
        for (p += 2; p < m_n && IsDigit(m_s[p]);) ++p;
    if (At(p) == u'\'') return SkipLiteral(p);
    return SkipWord(p);  // a time unit
}

qsizetype SignalUsageCounter::SkipLiteral(qsizetype p) const {
    qsizetype q = p + 1;
    if (At(q) == u's' || At(q) == u'S') ++q;
    if (IsBaseLetter(At(q))) return SkipWord(q + 1);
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

qsizetype SignalUsageCounter::SkipGroup(qsizetype p, QChar open, QChar close) const {
    int depth = 0;
    for (; p < m_n; ++p) {
        if (m_s[p] == open) ++depth;
        else if (m_s[p] == close && --depth == 0) break;
    }
    return p + 1;
}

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
                const bool written =
                    part != 1 && depth == 1 &&
                    ((a == u'=' && b != u'=') || (a == u'+' && b == u'+') || (a == u'-' && b == u'-') ||
                     (b == u'=' && QStringView(u"+-*/%&|^").contains(a)));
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

qsizetype SignalUsageCounter::ReadBracketed(qsizetype p) {
    int depth = 0;
    while (p < m_n) {
        QStringView name;
        if (const qsizetype end = SkipOperand(p, name); end != p) {
            if (!name.isEmpty()) RecordAt(name, Use::Rhs, p);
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

qsizetype SignalUsageCounter::Normal(qsizetype p) {
    const QChar c = m_s[p];
    if (m_context == Context::Assign) {
        if (c == u'=') {
            RecordToken(Use::Lhs);
            m_context = Context::None;
            EnterRhs(RhsOwner::ContinuousAssign);
        } else if (IsBlank(c) && !Token().isEmpty() && !IsKeyword(Token())) {
            // The target stays pending up to its "=".
        } else if (c == u'[') {
            RecordToken(Use::Lhs);
            return ReadRange(p);
        } else if (c == u'{' || c == u'}' || c == u',') {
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
            m_depth = 1;
            m_paramKind = QStringLiteral("parameter");
            m_paramValue = false;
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
            m_portOwnDir = m_portInterface = m_portInit = false;
            m_depth = 1;
            m_state = State::PortList;
            return p + 1;
        }
        if (c == u';') {
            TakeModuleName();
            m_context = Context::None;
            return p + 1;
        }
    }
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
        qsizetype q = SkipBlanks(p + 1);
        q = At(q) == u'(' ? SkipGroup(q, u'(', u')') : SkipWord(q);
        EnterBody(0);
        return q;
    } else if (m_context == Context::Always && !IsBlank(c)) {
        EnterBody(0);  // a body without sensitivity list, such as a system task call
        return p;
    } else if (c == u'(' && m_context == Context::Instantiation) {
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
        return SkipWord(SkipBlanks(p + 1));  // a block label
    } else if (m_context == Context::Instantiation && !IsBlank(c)) {
        m_words = -1;
    }
    return p + 1;
}

qsizetype SignalUsageCounter::PortList(qsizetype p) {
    const QChar c = m_s[p];
    if (!Token().isEmpty()) {
        const QStringView w = Token();
        if (Is(w, "input") || Is(w, "output") || Is(w, "inout")) {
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
        const bool typed = m_portWords >= 2 && !(!m_typeNames.empty() && m_typeNames.contains(m_portFirstWord));
        if (!m_portOwnDir && (m_portInterface || typed)) {
            m_portDir.reset();
            m_portType.reset();
        }
        if (!m_lastWord.isEmpty()) {
            SignalUsage* u = RecordAt(m_lastWord, Use::Port, m_lastWordPos);
            u->PortDir = m_portDir;
            u->DeclKind = m_portType;
            if (m_portInit) ++u->Lhs;
        }
        m_lastWord = {};
        m_portWords = 0;
        m_portOwnDir = m_portInterface = m_portInit = false;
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
                m_paramValue = false;
            }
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
        if (IsKeyword(w) || (!m_typeNames.empty() && m_typeNames.contains(w))) {
            // "output reg", "input state_t": the kind follows the direction.
            if (m_declKind.isEmpty() && (IsDeclKeyword(w) || !IsKeyword(w))) m_declKind = w.toString();
        } else {
            DeclareName(w, m_tokenStart);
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

qsizetype SignalUsageCounter::AssignRhs(qsizetype p) {
    const QChar c = m_s[p];
    RecordToken(Use::Rhs);
    if (c == u'(' || c == u'[' || c == u'{') {
        ++m_rhsDepth;
    } else if (c == u')' || c == u']' || c == u'}') {
        if (m_rhsDepth > 0) --m_rhsDepth;
    } else if (c == u',' && m_rhsDepth == 0 && m_rhsOwner != RhsOwner::Body) {
        // The next name of the declaration or of the assignment list.
        if (m_rhsOwner == RhsOwner::DeclInit) {
            m_state = State::Decl;
        } else if (m_rhsOwner == RhsOwner::BodyDeclInit) {
            m_state = State::BodyDecl;
        } else {
            m_state = State::Normal;
            m_context = Context::Assign;
        }
    } else if (c == u';') {
        m_target = {};
        if (m_rhsOwner == RhsOwner::Body || m_rhsOwner == RhsOwner::BodyDeclInit) {
            m_state = State::AlwaysBody;
            StatementEnds(p + 1);
        } else {
            m_state = State::Normal;
            m_context = Context::None;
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
        return p;
    }
    RecordToken(Use::Cond);
    if (ListCloses(c) || (c == u'*' && m_depth == 0)) EnterBody(0);  // "@*" is a whole list
    return p + 1;
}

qsizetype SignalUsageCounter::AlwaysBody(qsizetype p) {
    const QChar c = m_s[p];
    if (!Token().isEmpty()) {
        const bool ended = BodyWord(Token(), p);
        ClearToken();
        // The text after the block, or the declaration the word opened, reads this character.
        if (ended || m_state != State::AlwaysBody) return p;
    }
    const QChar next = At(p + 1);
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
            m_target = {};
        }
        return p + 2;
    }
    if (c == u'(') {
        if (m_context == Context::For) {
            m_context = Context::None;
            return ReadForHeader(p);
        }
        // A condition, or the arguments of a call, a delay or an event control, which are read.
        m_condReads = m_context != Context::If && m_context != Context::Case;
        m_context = Context::None;
        m_target = {};
        m_depth = 1;
        m_condReturn = State::AlwaysBody;
        m_state = State::Condition;
    } else if (c == u'[') {
        return ReadRange(p);  // an index of the target is read
    } else if (c == u'{') {
        if (const qsizetype q = ConcatTarget(p); q >= 0) return q;
    } else if (c == u':' && LabelAt(p) && m_target.isEmpty()) {
        m_labelNext = false;
        return SkipWord(SkipBlanks(p + 1));  // a block label
    } else if (c == u':' && !m_target.isEmpty()) {
        RecordAt(m_target, Use::Rhs, m_targetPos);  // a case item label
        m_target = {};
    } else if (c == u';') {
        m_target = {};
        StatementEnds(p + 1);
    }
    return p + 1;
}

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
        if (!m_target.isEmpty() && SkipBlanks(m_targetPos + m_target.size()) == start &&
            StatementStartsAt(m_targetPos)) {
            // "type name": a variable of a named type, local to the block.
            m_target = {};
            m_localWord = w;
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
        ModuleLevelWord(w);
        return true;
    }
    if (Is(w, "if") || Is(w, "while") || Is(w, "wait")) {
        m_context = Context::If;
    } else if (Is(w, "case") || Is(w, "casez") || Is(w, "casex") || Is(w, "randcase")) {
        m_context = Context::Case;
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
        PopLocals();
        return StatementEnds(p);
    }
    return false;
}

qsizetype SignalUsageCounter::Condition(qsizetype p) {
    const QChar c = m_s[p];
    RecordToken(m_condReads ? Use::Rhs : Use::Cond);
    if (ListCloses(c)) {
        m_state = m_condReturn;
        m_condReads = false;
    }
    return p + 1;
}

qsizetype SignalUsageCounter::InstPort(qsizetype p) {
    const QChar c = m_s[p];
    const Use use = m_instParams ? Use::Rhs : Use::Inst;
    if (c == u'.' && IsWordStart(At(p + 1))) {
        // The formal port name; ".name" alone connects the signal of that name.
        const qsizetype end = SkipWord(p + 1);
        const QStringView formal(m_s + p + 1, end - p - 1);
        if (!m_instParams) m_instNamed.push_back(formal);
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
        m_instNamed.clear();
        m_instWildcard = false;
    }
    return p + 1;
}

qsizetype SignalUsageCounter::Header(qsizetype p) {
    const QChar c = m_s[p];
    // The last name of each port in the parenthesised list is local to the subroutine.
    if (!Token().isEmpty() && m_depth == 1 && !m_headerDefault && !IsKeyword(Token())) m_localWord = Token();
    ClearToken();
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

qsizetype SignalUsageCounter::Skip(qsizetype p) {
    const QChar c = m_s[p];
    ClearToken();
    if (c == u'(' || c == u'{') ++m_depth;
    else if (c == u')' || c == u'}') --m_depth;
    else if (c == u';' && m_depth <= 0) {
        m_state = State::Normal;
        if (!m_skipKeepsContext) {
            m_context = Context::None;
            m_words = 0;
        }
    }
    return p + 1;
}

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

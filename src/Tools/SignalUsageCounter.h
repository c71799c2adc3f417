#pragma once

#include "Tools/SignalUsage.h"
#include "Tools/VerilogPreprocessor.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <functional>
#include <unordered_map>
#include <vector>

// Counts in one pass over a text how each name is used (port, declaration, target, read, instance
// connection, condition) and records the assignments inside always and initial blocks, one table
// per module. A state machine over UTF-16 units with a little context, not a parser; the lint
// rules are written against exactly these counts. One scanner serves one text.
class SignalUsageCounter {
public:
    // One entry per module of `text` (module, macromodule, program), in text order, then one for the
    // text outside every module when that text uses any name; packages, interfaces, classes and
    // primitives give none. The macros the text defines are put in where used (see the overload
    // with a context; no include is read). Inactive conditional-compilation lines, comments,
    // strings, attributes, directives, unknown macros' names and system names are blanked first.
    // Names compare as spelled; a name declared in a procedural block, function or task is that
    // block's own and not counted, one declared in a generate block has an entry of its own.
    std::vector<ModuleUsage> Analyze(const QString& text);
    // The same entries, each handed to `sink` as soon as its module ends and valid only during the
    // call, so that one module's storage serves the next.
    using ModuleSink = std::function<void(const ModuleUsage&)>;
    void Analyze(const QString& text, const ModuleSink& sink);
    // The same over the text as the compiler reads it (VerilogPreprocessor): the macros it and its
    // includes define are put in where used, the includes that `context` finds are read in, and a
    // module with an include that is not found may drive and read any of its names. Lines are the
    // document's: a name of an included file or a macro's body is at the line of its use.
    void Analyze(const QString& text, const CondCompContext& context, const ModuleSink& sink);

    // A Verilog keyword or a SystemVerilog word, ignoring ASCII case.
    static bool IsKeyword(QStringView word);
    // wire, tri, wand, wor, supply0 or supply1, compared exactly.
    static bool IsNetType(QStringView word);

    // `text` with every character that names nothing blanked (see Analyze); escaped identifiers
    // become plain names of the same length, a macro use leaves a back-quote in place of the last
    // character of its name, and a system name whose arguments matter (a declaration query such as
    // $bits, a task that writes an argument such as $fscanf) a dollar.
    static QString BlankNonCode(const QString& text);

private:
    enum class State {
        Normal, PortList, ParamList, Decl, AssignRhs, Sensitivity, AlwaysBody, Condition, InstPort,
        Header,    // a function or task header, up to its ";"
        BodyDecl,  // a declaration inside a procedural block, function or task, up to its ";"
        Typedef,   // a typedef, up to its ";"
        AnonType,  // an enum, struct or union body before the names it declares
        Skip,      // a statement that names nothing for the rules, up to its ";"
        SkipBlock  // a block that names nothing for the rules, up to its end word
    };
    // The last significant keyword at module level.
    enum class Context { None, Module, Declaration, Assign, Always, If, Case, For, Instantiation };
    enum class Use { Port, Decl, Lhs, Rhs, Inst, Cond };
    // Where a right-hand side came from, and so where it returns.
    enum class RhsOwner { ContinuousAssign, DeclInit, Body, BodyDeclInit };
    // The kind of the text being read: a module, a region whose names are not checked, or the text
    // outside both.
    enum class Region { Outside, Module, Hidden };

    void Reset();
    // Scans the preprocessed text (BlankNonCode applied in `scanned`).
    void Scan(const PreprocessedText& source, const QString& scanned, const ModuleSink& sink);
    void ResetState();
    void Run();
    QChar At(qsizetype i) const { return i < m_n ? m_s[i] : QChar(); }
    int LineAt(qsizetype pos);
    // The entry of `name` with the count of `use` increased; none for a name local to the block
    // being read, whose uses are not the module's.
    SignalUsage* RecordAt(QStringView name, Use use, qsizetype pos);
    // Names declared inside the procedural block being read, each with the begin depth it belongs to.
    void AddLocal(QStringView name) { m_locals.emplace_back(name, m_beginDepth); }
    void DeclareLocalWord();
    bool IsLocal(QStringView name) const;
    // The innermost open generate block that declares `name`, or 0 for the module.
    int ScopeOf(QStringView name) const;
    // Drops the locals of the begin ... end blocks closed so far.
    void PopLocals();
    // A word of a procedural block that opens a declaration (a data type, a direction of a
    // subroutine's port, automatic, static, var, const) and is no cast.
    bool OpensBodyDecl(QStringView word, qsizetype end) const;
    // A statement of a procedural block may start at `p`: a ";", begin or a block label is before it.
    bool StatementStartsAt(qsizetype p) const;
    // A block label may follow the begin or end word that ends just before `p`, blanks between.
    bool LabelAt(qsizetype p) const;
    // The state reads the names of an expression (a declaration query's are used there).
    bool ReadsNames() const;
    // The "." at `p` follows a name, a select or a call, blanks between ("b .clk" is "b.clk").
    bool FollowsOperand(qsizetype p) const;
    // The member from `member` to `end` after a name, in a statement or an expression, is a
    // method called on that name.
    bool MethodCall(qsizetype member, qsizetype end) const;
    // Records the pending token as `use` when it is no keyword; clears it either way.
    void RecordToken(Use use);
    // The pending token is a run of the scanned text.
    QStringView Token() const { return QStringView(m_s + m_tokenStart, m_tokenLength); }
    void ClearToken() { m_tokenLength = 0; }
    void FlushToken();
    // module, endmodule, package and the other words that open or close a region; true when handled.
    bool RegionWord(QStringView word);
    void CloseRegion();
    // The ".*" connections of the module: each port of a child defined earlier in the text, or,
    // for any other child, every port and used signal of the module, counts as connected.
    void ConnectWildcards();
    // The pending token names the module; clears it.
    void TakeModuleName();
    // A word ending at module level: keywords steer the context and the state.
    void ModuleLevelWord(QStringView word);
    // A word ending in an always body; true when it ends the block.
    bool BodyWord(QStringView word, qsizetype p);
    // Counts parentheses; true when a ")" closes the list.
    bool ListCloses(QChar c);
    void EnterBody(int beginDepth);
    void EndBlock();
    // A statement of the body ended at `p`: at depth 0 the block ends unless "else" follows.
    bool StatementEnds(qsizetype p);
    void Assignment(const QString& kind, qsizetype p);
    void EnterDecl(const QString& kind);
    void DeclareName(QStringView name, qsizetype pos);
    void EnterRhs(RhsOwner owner);

    qsizetype SkipNumber(qsizetype p) const;
    qsizetype SkipLiteral(qsizetype p) const;
    qsizetype SkipWord(qsizetype p) const;
    qsizetype SkipBlanks(qsizetype p) const;
    // Passes over the number, literal or name at `p`; returns `p` where none starts. `name` is the
    // name when it is no keyword, else empty.
    qsizetype SkipOperand(qsizetype p, QStringView& name) const;
    // The position after the `close` that matches the `open` at `p`.
    qsizetype SkipGroup(qsizetype p, QChar open, QChar close) const;
    // Records every name of the range at `p` ("[") as read; returns the position after its "]".
    qsizetype ReadRange(qsizetype p);
    // "-> e" or "->> e" at `p` (its "-"): the event named is driven. Returns the position after it.
    qsizetype Trigger(qsizetype p);
    // Collects into m_remoteEvents the events that "-> a.b.e" triggers anywhere in the text.
    void RemoteTriggers();
    // A for header at `p` ("("): names before "=", "++" or an operator-assignment in its first and
    // third parts are written, every other name is read. Returns the position after its ")".
    qsizetype ReadForHeader(qsizetype p);
    // A "{...}" target list at `p` followed by "=" or "<=": records its names as written and enters
    // the right-hand side; -1 when `p` starts no such target.
    qsizetype ConcatTarget(qsizetype p);
    // A bracketed group at `p` (the arguments of a macro call, a control's "(...)"): every name in
    // it is read, and with `connects` also taken as connected to something that may drive it (an
    // unknown macro). Returns the position after its closer.
    qsizetype ReadBracketed(qsizetype p, bool connects = false);
    // The system name whose dollar BlankNonCode left at `marker`, without its dollar.
    QStringView SystemName(qsizetype marker) const;
    // The arguments at `p` ("(") of the system task `name`: those it writes are targets, the rest
    // and the indexes of targets are read. Returns the position after ")".
    qsizetype SystemArguments(QStringView name, qsizetype p);
    // "++" or "--" at `p` inside an expression: the name before or after it is written.
    void Increment(qsizetype p);
    // A delay at `p` ("#"): the names of its value are read. Returns the position after it.
    qsizetype Delay(qsizetype p);
    // A module that an unread include may add to: each of its names may be driven and read there.
    void UsedByUnreadInclude();

    qsizetype Normal(qsizetype p);
    qsizetype PortList(qsizetype p);
    qsizetype ParamList(qsizetype p);
    qsizetype Decl(qsizetype p);
    qsizetype AssignRhs(qsizetype p);
    qsizetype Sensitivity(qsizetype p);
    qsizetype AlwaysBody(qsizetype p);
    qsizetype Condition(qsizetype p);
    qsizetype InstPort(qsizetype p);
    qsizetype Header(qsizetype p);
    qsizetype BodyDecl(qsizetype p);
    qsizetype Typedef(qsizetype p);
    qsizetype AnonType(qsizetype p);
    qsizetype Skip(qsizetype p);
    qsizetype SkipBlock(qsizetype p);

    const ModuleSink* m_sink = nullptr;
    ModuleUsage m_regionUnit;  // the region being read
    ModuleUsage m_outside;   // the text outside every region
    ModuleUsage* m_unit = &m_outside;  // where names are recorded
    Region m_region = Region::Outside;
    QString m_regionEnd;    // the word that closes the region
    ExactNameSet m_typeNames;  // names given by typedef anywhere in the text
    ExactNameSet m_typeParams;  // the module's type parameters ("parameter type T")
    // Input ports typed by a name that is no known data type: interfaces, whose members the module
    // may write.
    ExactNameSet m_interfacePorts;
    bool m_paramIsType = false;  // the parameters being declared are types
    // A typedef name or a type parameter of the module.
    bool IsTypeName(QStringView w) const {
        return (!m_typeNames.empty() && m_typeNames.contains(w)) || (!m_typeParams.empty() && m_typeParams.contains(w));
    }
    ExactNameSet m_remoteEvents;  // the last names of the hierarchical names that "->" triggers

    const QChar* m_s = nullptr;
    const QChar* m_src = nullptr;  // the text before BlankNonCode, for the names it blanks
    const std::vector<int>* m_lineMap = nullptr;  // lines of the document, when the text was preprocessed
    const std::vector<qsizetype>* m_unreadIncludes = nullptr;
    bool m_moduleSeen = false;  // a module or program of the text has been opened
    qsizetype m_regionStart = 0;
    // Uses, in modules that do not declare them, of names that the text outside every module declares.
    SignalUsageTable m_unitUses;
    qsizetype m_n = 0;
    qsizetype m_p = 0;        // the main loop's position, for line numbers
    qsizetype m_counted = 0;  // newlines before this position are in m_newlines
    int m_newlines = 0;

    qsizetype m_tokenStart = 0;  // the pending token
    qsizetype m_tokenLength = 0;
    State m_state = State::Normal;
    State m_condReturn = State::Normal;
    RhsOwner m_rhsOwner = RhsOwner::Body;
    Context m_context = Context::None;
    QString m_declKind;                   // the declaration keyword in force in Decl (may be empty)
    std::optional<QString> m_declDir;     // a body declaration's direction keyword
    std::optional<QString> m_portDir;
    std::optional<QString> m_portType;
    QString m_paramKind;                  // "parameter" or "localparam" in a header parameter list
    bool m_paramValue = false;            // reading a header parameter's default value
    // Names below are views of the scanned text.
    QStringView m_lastWord;               // the last name of a port, parameter or statement
    qsizetype m_lastWordPos = 0;
    int m_words = 0;                      // names of a module-level statement so far; -1: not a declaration
    QStringView m_firstWord;              // the first of them
    QStringView m_declTarget;
    QStringView m_target;                 // candidate assignment target in an always block
    qsizetype m_targetPos = 0;
    qsizetype m_declTargetPos = 0;
    QString m_alwaysKeyword;
    bool m_labelNext = false;             // the last word was begin or end: a label may follow
    qsizetype m_labelAfter = 0;           // the position after that word
    std::vector<std::pair<QStringView, int>> m_locals;
    // Generate blocks (begin ... end at module level) open so far, innermost last; the scopes that
    // declare each name; the entry of each name of a scope.
    std::vector<int> m_scopes;
    int m_scopeCount = 0;
    std::unordered_map<QStringView, std::vector<int>, ExactNameHash, ExactNameEqual> m_scopedNames;
    struct ScopedName {
        QStringView name;
        int scope;
        bool operator==(const ScopedName& o) const { return scope == o.scope && name == o.name; }
    };
    struct ScopedNameHash {
        size_t operator()(const ScopedName& k) const noexcept { return ExactNameHash()(k.name) * 31 + size_t(k.scope); }
    };
    std::unordered_map<ScopedName, size_t, ScopedNameHash> m_scopedEntries;
    QStringView m_localWord;              // the last name of a local declaration or subroutine port
    QStringView m_routineName;            // the last name before a subroutine's ports: its own
    bool m_headerDefault = false;         // reading a subroutine port's default value
    bool m_skipKeepsContext = false;      // the skipped statement may stand in a module header
    bool m_skipReadsValues = false;       // the names after each "=" of the skipped statement are read (defparam)
    bool m_skipValue = false;             // the names met now in the skipped statement are read
    int m_skipBegins = 0;                 // begin ... end blocks open in the skipped statement
    ExactNameSet m_plainPorts;            // ports of a non-ANSI header that no declaration has typed yet
    // The port being read in a header: names so far, whether it has a direction of its own, and
    // whether its type is an interface ("bus_if.master m").
    int m_portWords = 0;
    bool m_portOwnDir = false;
    bool m_portInterface = false;
    bool m_portInit = false;  // the output port has an initial value
    bool m_portScoped = false;  // its type is named through a package ("pkg::req_t")
    QStringView m_portFirstWord;
    QString m_skipEnd;                    // the word that ends SkipBlock
    QString m_anonKind;
    int m_depth = 0;                      // parentheses (and braces where lists are read)
    int m_rhsDepth = 0;
    int m_beginDepth = 0;
    int m_caseDepth = 0;
    bool m_subroutine = false;            // the body is a function's or task's
    bool m_instParams = false;            // reading a "#(" parameter override list
    bool m_condReads = false;             // the parenthesised group reads names rather than tests them
    // The module being read, and the port names of the modules read before it in the text.
    QString m_moduleName;
    std::unordered_map<QString, std::vector<QString>, ExactNameHash, ExactNameEqual> m_modulePorts;
    // The instance being read: its module, the formal ports it names, whether it has ".*".
    QStringView m_instType;
    bool m_instTypeKept = false;          // taken before a parameter override list
    bool m_instWildcard = false;
    std::vector<QStringView> m_instNamed;
    struct Wildcard {
        QStringView type;
        std::vector<QStringView> named;
    };
    std::vector<Wildcard> m_wildcards;    // the module's ".*" instances
};

#pragma once

#include "Tools/SignalUsage.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <string>

// Counts in one pass over a module's text how each name is used (port, declaration, target, read,
// instance connection, condition) and records the assignments inside always and initial blocks.
// A state machine over UTF-16 units with a little context, not a parser; the lint rules are
// written against exactly these counts. One scanner serves one text.
class SignalUsageCounter {
public:
    // The usage table of `text`. Inactive conditional-compilation lines are blanked first, keeping
    // positions and line numbers.
    SignalUsageTable Analyze(const QString& text);
    // The always-block assignments in the order met; Analyze adds to them.
    const QList<AlwaysAssignment>& AlwaysAssignments() const { return m_assignments; }

    // A Verilog keyword or a SystemVerilog word, ignoring ASCII case.
    static bool IsKeyword(QStringView word);
    // wire, tri, wand, wor, supply0 or supply1, compared exactly.
    static bool IsNetType(QStringView word);

private:
    enum class State {
        Normal, PortList, Decl, AssignRhs, Sensitivity, AlwaysBody, Condition, InstPort,
        LineComment, BlockComment, String
    };
    // The last significant keyword at module level.
    enum class Context { None, Module, Direction, Declaration, Assign, Always, If, Case, Instantiation };
    enum class Use { Port, Decl, Lhs, Rhs, Inst, Cond };

    static bool IsCodeState(State s) { return s < State::LineComment; }

    void Reset();
    void Run();
    QChar At(qsizetype i) const { return i < m_n ? m_s[i] : QChar(); }
    int LineAt(qsizetype pos);
    SignalUsage* Record(QStringView name, Use use);
    // Records the pending token as `use` when it is no keyword; clears it either way.
    void RecordToken(Use use);
    QStringView Token() const { return QStringView(m_token.data(), qsizetype(m_token.size())); }
    void ClearToken() { m_token.clear(); }  // keeps the buffer
    void FlushToken();
    // A word ending at module level: keywords steer the context and the state.
    void ModuleLevelWord(QStringView word);
    // A word ending in an always body; true when it ends the block.
    bool BodyWord(QStringView word);
    // "//" skips to the line end and "/*" enters BlockComment; -1 when `p` starts no comment.
    qsizetype Comment(qsizetype p);
    // Counts parentheses; true when a ")" closes the list.
    bool ListCloses(QChar c);
    void EnterComment(State comment);
    void EnterBody();
    void EndBlock();
    void Assignment(const char* kind, qsizetype p);

    qsizetype SkipNumber(qsizetype p) const;
    qsizetype SkipWord(qsizetype p) const;
    qsizetype SkipToLineEnd(qsizetype p) const;
    qsizetype SkipPastCommentEnd(qsizetype p) const;
    qsizetype SkipBlanks(qsizetype p) const;
    qsizetype SkipBalanced(qsizetype p, QChar open, QChar close) const;
    // Records every name of the range at `p` ("[") as read; returns the position after its "]".
    qsizetype ReadRange(qsizetype p);

    qsizetype Normal(qsizetype p);
    qsizetype PortList(qsizetype p);
    qsizetype Decl(qsizetype p);
    qsizetype AssignRhs(qsizetype p);
    qsizetype Sensitivity(qsizetype p);
    qsizetype AlwaysBody(qsizetype p);
    qsizetype Condition(qsizetype p);
    qsizetype InstPort(qsizetype p);

    SignalUsageTable m_table;
    QList<AlwaysAssignment> m_assignments;

    const QChar* m_s = nullptr;
    qsizetype m_n = 0;
    qsizetype m_p = 0;        // the main loop's position, for line numbers
    qsizetype m_counted = 0;  // newlines before this position are in m_newlines
    int m_newlines = 0;

    std::u16string m_token;  // the pending token
    State m_state = State::Normal;
    State m_rhsReturn = State::Normal;
    State m_condReturn = State::Normal;
    State m_commentReturn = State::Normal;
    Context m_context = Context::None;
    QString m_declKind;                   // the declaration keyword in force in Decl
    std::optional<QString> m_portDir;
    std::optional<QString> m_portType;
    QString m_declTarget;
    QString m_target;                     // candidate assignment target in an always block
    QString m_alwaysKeyword;
    int m_depth = 0;                      // parentheses
    int m_beginDepth = 0;
    int m_caseDepth = 0;
    bool m_singleStatement = false;       // the always block has no begin
    bool m_instParams = false;            // reading a "#(" parameter override list
};

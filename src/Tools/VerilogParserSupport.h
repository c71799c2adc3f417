// The token reader, the include expansion and the header reader that the parser's files share.
#pragma once

#include "Text/HdlReader.h"
#include "Text/IfdefEvaluator.h"
#include "Tools/VerilogParser.h"

#include <QChar>
#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <utility>

namespace VerilogParserSupport {

using RE = QRegularExpression;

// ---- tokens ----------------------------------------------------------------------------------

struct Token {
    enum Kind : quint8 { Ident, Number, String, Punct };
    int pos;
    int len;
    Kind kind;
    bool spaceBefore;  // blanks or a comment stood before it
};

bool IsIdentStart(QChar c);
bool IsIdentChar(QChar c);

// The active tokens of a Verilog text: comments, attributes and compiler directives skipped,
// `ifdef / `ifndef / `elsif / `else / `endif evaluated with the macros the text itself defines.
// A macro of the text that stands for whole items of a list or statements (its text holds a
// declaration word, "=" or ",") is read as its text where an item starts, its arguments put in;
// every other macro use stays one token, as written.
class Lexer {
public:
    explicit Lexer(const QString& text) : m_s(text), m_end(text.size()) { Run(0, m_end, 0); }
    const QList<Token>& Tokens() const { return m_tokens; }
    // The text the tokens point into: the text, then the macro texts read in.
    const QString& Source() const { return m_s; }
    // The text of each macro without arguments that the text defines (and keeps defined).
    const QHash<QString, QString>& ObjectMacros() const { return m_objectMacros; }

private:
    static constexpr int kMaxMacroDepth = 16;
    QString m_s;
    const qsizetype m_end;  // the end of the text itself
    QList<Token> m_tokens;
    QSet<QString> m_defined;
    struct ItemMacro {
        QString Text;
        bool Function = false;  // takes arguments
        QStringList Formals;
    };
    QHash<QString, ItemMacro> m_itemMacros;  // the macros that stand for items
    QHash<QString, QString> m_objectMacros;
    QStringList m_expanding;
    IfdefEvaluator m_conds;

    bool Active() const { return m_conds.Active(); }
    QChar At(qsizetype i) const { return i < m_s.size() ? m_s.at(i) : QChar(); }

    qsizetype SkipBlanksInLine(qsizetype i) const;
    QString WordAt(qsizetype& i) const;
    // The end of the line, honouring backslash continuations.
    qsizetype LineEnd(qsizetype i) const;

    // A compiler directive at i (the backtick); returns the position after it, or -1 when the
    // backtick starts a macro use.
    qsizetype Directive(qsizetype i);

    // The text of [from, end): continued lines joined, a line comment dropped, trimmed.
    QString MacroText(qsizetype from, qsizetype end) const;

    // Keeps the macro's text when it stands for whole items.
    void RecordItemMacro(const QString& name, qsizetype from, qsizetype end);

    // The arguments of a macro use whose "(" is at `open`, split at the commas outside brackets;
    // `close` is set to the ")" that ends them. None when the text ends first.
    std::optional<QStringList> Arguments(qsizetype open, qsizetype n, qsizetype& close) const;

    // The macro's text with each formal argument, as a whole word, replaced by its argument.
    static QString Substituted(const ItemMacro& macro, const QStringList& args);

    // Whether the next token starts an item: the first one, or one after "(", "," or ";".
    bool AtItemStart() const;

    // Reads the macro's text in place of its use at [pos, end), and its arguments up to `n`, when
    // it stands for items there; `resume` is set past the use.
    bool ExpandItemMacro(qsizetype pos, qsizetype end, qsizetype n, bool& space, int depth, qsizetype& resume);

    void Add(Token::Kind kind, qsizetype pos, qsizetype end, bool& space);

    // Lexes [from, n): the text itself, or a macro text read in at `depth`.
    void Run(qsizetype from, const qsizetype n, int depth);
};

// ---- included files ----------------------------------------------------------------------------

// The end of the comment that starts at i (a line comment ends before its line end), or -1 when
// none starts there.
inline qsizetype CommentEnd(const QString& text, qsizetype i) { return HdlReader::CommentEnd(text, i); }

// Past the string literal that opens at i: its closing quote, or the end of its line.
inline qsizetype StringEnd(const QString& text, qsizetype i) {
    return HdlReader::StringEnd(text, i, HdlReader::StringEnds::AfterLf);
}

// A text with the files its `include directives name read in, and the spans they fill.
struct Expanded {
    QString text;
    QList<std::pair<qsizetype, qsizetype>> included;  // [start, end) of each top-level include
    QSet<QString> read{};                             // each file is read in once, as if guarded
};

// The text with its includes read in; the text itself without a reader or an `include.
Expanded Expand(const QString& text, const VerilogParser::IncludeSource& includes);

// ---- the header -------------------------------------------------------------------------------

// The words of the built-in net and data types, in any letter case.
bool IsBuiltInTypeWord(const QString& word);

using Toks = QList<Token>;

struct Param {
    QString name;
    QString value;
    bool local = false;
    bool type = false;  // a type parameter: the value is a type
    QString dataType;   // a value parameter's declared data type, or empty
};

struct Header {
    bool hasModule = false;
    QString module;
    QList<Param> params;
    QList<Param> bodyLocals;  // module-level localparams, and the body parameters of a module with a #( ) list
    QList<Param> unitParams;  // the parameters of the file and its includes ahead of the module, outside any unit
    QStringList imports;      // the import statements that apply to the module
    QList<VerilogParser::PortInfo> ports;
    bool listClosed = false;  // the port list (when there is one) ends with its ")"
    bool usesLogic = false;
    QSet<QString> interfaces;  // the interfaces the text defines ahead of the module
};

class HeaderReader {
public:
    // The first module's header, or with `interfaceName` that interface's.
    explicit HeaderReader(const QString& text, const VerilogParser::IncludeSource& includes = {},
                          const QString& interfaceName = {})
        : m_source(Expand(text, includes)), m_lexer(m_source.text), m_s(m_lexer.Source()), m_t(m_lexer.Tokens()),
          m_interface(interfaceName) {
        Read();
    }
    const Header& Result() const { return m_h; }
    const QHash<QString, QString>& Macros() const { return m_lexer.ObjectMacros(); }

private:
    const Expanded m_source;
    Lexer m_lexer;
    const QString& m_s;
    const Toks& m_t;
    const QString m_interface;
    Header m_h;

    QStringView Text(const Token& t) const { return QStringView(m_s).mid(t.pos, t.len); }
    bool Is(qsizetype i, QLatin1StringView word) const { return i < m_t.size() && Text(m_t[i]) == word; }
    bool IsPunct(qsizetype i, char c) const;
    static bool Opens(QChar c) { return c == u'(' || c == u'[' || c == u'{'; }
    static bool Closes(QChar c) { return c == u')' || c == u']' || c == u'}'; }
    QChar PunctAt(qsizetype i) const { return m_t[i].kind == Token::Punct ? m_s.at(m_t[i].pos) : QChar(); }
    bool Included(qsizetype pos) const;

    // Tokens [from, to) joined, a blank where the source had blanks or a comment.
    QString Join(qsizetype from, qsizetype to) const;

    // The index of the token that closes the group opened at i, or the end.
    qsizetype GroupEnd(qsizetype i) const;

    // Splits [from, to) at the commas outside any brackets.
    QList<std::pair<qsizetype, qsizetype>> Items(qsizetype from, qsizetype to) const;

    // The first "=" of [from, to) outside brackets, or to.
    qsizetype AssignIn(qsizetype from, qsizetype to) const;

    // Parameter items; kind (local or not, type or value) carries from one item to the next.
    void ReadParamItems(qsizetype from, qsizetype to, bool local, QList<Param>& into);

    static bool IsDirection(QStringView w);
    bool IsDirectionAt(qsizetype i) const;

    // One port item [a, b): [direction] [type words, signed, packed ranges] name [unpacked] [= value].
    // Without its own direction it carries the previous port's; without its own type and range also
    // its type, signedness and range. False when the item names no port.
    bool ReadPortItem(qsizetype a, qsizetype b, VerilogParser::PortInfo& carried, bool& haveCarried);

    // An interface port [a, b): «I.mp name», «interface[.mp] name», or «I name» where I is an
    // interface of the text or no direction is carried (a type name with none is an interface's);
    // a bare name after an interface port is one of the same interface. Unpacked dimensions may follow.
    bool ReadInterfacePort(qsizetype a, qsizetype b, VerilogParser::PortInfo& carried, bool& haveCarried);

    // Block keywords that open and close a nesting level in a module body.
    static int Nesting(QStringView w);

    // Design units and subroutines that a file may hold ahead of its module.
    static int UnitNesting(QStringView w);

    // The index of the ";" ending the statement that starts at i, or the end.
    qsizetype StatementEnd(qsizetype i, qsizetype end) const;

    // Module-level declarations of the body [from, to): parameters (those of a module without a
    // #( ) list; with one they are local), localparams, and port directions (only wanted for a
    // non-ANSI list).
    void ReadBody(qsizetype from, qsizetype to, bool wantParams, const QStringList& portNames);

    void Read();
};

// The header's lists as the parser's tables; HdlError without ports or without a module.
VerilogParser::ParamTable ParamTableOf(const QList<Param>& params);
VerilogParser::PortTable PortTableOf(const Header& h);
QString ModuleOf(const Header& h);

}  // namespace VerilogParserSupport

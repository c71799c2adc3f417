// The header reader: a module's or an interface's name, parameters, ports and imports from its tokens.
#include "Tools/VerilogParserSupport.h"

#include "Text/HdlKeywordCase.h"

#include <algorithm>

namespace VerilogParserSupport {

// Turns the token list of one text into a Header, for either the first module the text itself
// holds or an interface asked for by name. Read drives it: it walks the file ahead of the unit for
// imports, parameters and interface names, then takes the header in source order, and last hands
// the body to ReadBody. Helpers work on half-open token index ranges and cut them at brackets,
// commas and "=". Results gather in m_h, and interface names must be there before the port list is
// read, because ReadInterfacePort looks them up. Ports also depend on order, as each item may
// inherit from the one before.
bool IsBuiltInTypeWord(const QString& word) {
    static const QSet<QString> builtIn = {
        QStringLiteral("wire"),     QStringLiteral("wand"),      QStringLiteral("wor"),     QStringLiteral("tri"),
        QStringLiteral("tri0"),     QStringLiteral("tri1"),      QStringLiteral("triand"),  QStringLiteral("trior"),
        QStringLiteral("trireg"),   QStringLiteral("uwire"),     QStringLiteral("supply0"), QStringLiteral("supply1"),
        QStringLiteral("var"),      QStringLiteral("reg"),       QStringLiteral("logic"),   QStringLiteral("bit"),
        QStringLiteral("byte"),     QStringLiteral("shortint"),  QStringLiteral("int"),     QStringLiteral("longint"),
        QStringLiteral("integer"),  QStringLiteral("time"),      QStringLiteral("real"),    QStringLiteral("shortreal"),
        QStringLiteral("realtime"), QStringLiteral("string"),    QStringLiteral("interconnect"), QStringLiteral("const")};
    // The set holds lower-case words, so the lookup folds the word first and "WIRE" matches too.
    return builtIn.contains(word.toLower());
}

// The index check lets callers probe i + 1 near the end of the tokens; PunctAt has no such check
// and needs a valid index.
bool HeaderReader::IsPunct(qsizetype i, char c) const {
    return i < m_t.size() && m_t[i].kind == Token::Punct && m_s.at(m_t[i].pos) == QLatin1Char(c);
}

// The position is an offset into the expanded text, the same measure the spans use, not a token
// index.
bool HeaderReader::Included(qsizetype pos) const {
    return std::any_of(m_source.included.cbegin(), m_source.included.cend(),
                       [pos](const auto& span) { return pos >= span.first && pos < span.second; });
}

// A run of blanks or a comment becomes one blank, and the blank before the first token is dropped.
// An empty range gives an empty string, which callers use for "not written".
QString HeaderReader::Join(qsizetype from, qsizetype to) const {
    QString out;
    for (qsizetype i = from; i < to; ++i) {
        if (i > from && m_t[i].spaceBefore) out += QLatin1Char(' ');
        out += Text(m_t[i]);
    }
    return out;
}

// Expects i at an opening bracket. The three bracket kinds share one depth count, and an unclosed
// group yields m_t.size(), which callers compare with or clamp.
qsizetype HeaderReader::GroupEnd(qsizetype i) const {
    int depth = 0;
    for (; i < m_t.size(); ++i) {
        const QChar c = PunctAt(i);
        if (Opens(c)) ++depth;
        if (Closes(c) && --depth == 0) return i;
    }
    return m_t.size();
}

// Yields at least one item, even for an empty range, so callers must cope with a == b. For "A =
// {x, y}, B" the comma inside the braces is at depth 1, which leaves two items.
QList<std::pair<qsizetype, qsizetype>> HeaderReader::Items(qsizetype from, qsizetype to) const {
    QList<std::pair<qsizetype, qsizetype>> items;
    int depth = 0;
    qsizetype start = from;
    for (qsizetype i = from; i < to; ++i) {
        const QChar c = PunctAt(i);
        if (Opens(c)) ++depth;
        if (Closes(c) && depth > 0) --depth;
        if (c == u',' && depth == 0) {
            items.append({start, i});
            start = i + 1;
        }
    }
    items.append({start, to});
    return items;
}

// Returning `to` when there is no "=" makes the range after it empty, so a missing default reads
// as an empty value without a special case.
qsizetype HeaderReader::AssignIn(qsizetype from, qsizetype to) const {
    int depth = 0;
    for (qsizetype i = from; i < to; ++i) {
        const QChar c = PunctAt(i);
        if (Opens(c)) ++depth;
        if (Closes(c) && depth > 0) --depth;
        if (c == u'=' && depth == 0) return i;
    }
    return to;
}

// Kind and data type live outside the loop so that bare names inherit them. "parameter int A = 1,
// B = 2, type T = logic" gives A and B the data type "int", then T as a type parameter with the
// value "logic". An item that repeats only "parameter" resets the data type to empty.
void HeaderReader::ReadParamItems(qsizetype from, qsizetype to, bool local, QList<Param>& into) {
    bool type = false;
    QString dataType;
    for (const auto& [a, b] : Items(from, to)) {
        for (qsizetype i = a; i < b; ++i) {
            if (Is(i, QLatin1StringView("localparam"))) local = true;
            if (Is(i, QLatin1StringView("parameter"))) local = false;
        }
        // A parameter without a default (SystemVerilog) has an empty value: the instance gives it.
        const qsizetype eq = AssignIn(a, b);
        // The name is the last identifier before "=", so the search runs backwards; for "int A
        // [0:3] = v" it steps over "[0:3]" and lands on A.
        qsizetype n = eq - 1;
        while (n >= a && PunctAt(n) == u']') {  // unpacked dimensions after the name
            int depth = 0;
            for (; n >= a; --n) {
                if (Closes(PunctAt(n))) ++depth;
                if (Opens(PunctAt(n)) && --depth == 0) break;
            }
            --n;
        }
        // Drops items without a name, such as the empty one after a trailing comma; an unmatched
        // "]" also ends here because n has run below a.
        if (n < a || m_t[n].kind != Token::Ident) continue;
        // "type" before the name makes a type parameter, a data type a value one; a bare name keeps the kind
        qsizetype k = a;
        while (k < n && (Is(k, QLatin1StringView("parameter")) || Is(k, QLatin1StringView("localparam")))) ++k;
        if (n > a) type = k < n && Is(k, QLatin1StringView("type"));
        if (n > a) dataType = type ? QString() : Join(k, n);
        into.append({Text(m_t[n]).toString(), Join(eq + 1, b), local, type, dataType});
    }
}

// Compares with lower-case words only, so callers fold the letter case first.
bool HeaderReader::IsDirection(QStringView w) {
    return w == QLatin1StringView("input") || w == QLatin1StringView("output") ||
           w == QLatin1StringView("inout") || w == QLatin1StringView("ref");
}

bool HeaderReader::IsDirectionAt(qsizetype i) const {
    return i < m_t.size() && m_t[i].kind == Token::Ident && IsDirection(Text(m_t[i]).toString().toLower());
}

// Appends the port to m_h.ports on success. The interface reading is tried first when there is no
// direction, since "bus_if b" would otherwise look like a typed port. A false result with nothing
// carried tells Read that the item may be a name of a non-ANSI list.
bool HeaderReader::ReadPortItem(qsizetype a, qsizetype b, VerilogParser::PortInfo& carried, bool& haveCarried) {
    if (!IsDirectionAt(a) && ReadInterfacePort(a, b, carried, haveCarried)) return true;
    VerilogParser::PortInfo p;
    qsizetype i = a;
    const bool ownDirection = IsDirectionAt(i);
    if (ownDirection) {
        p.Direction = Text(m_t[i]).toString();
        ++i;
    } else if (!haveCarried) {
        return false;
    }
    // Cuts off a default value, so that the backward search for the name starts at the
    // declaration's own end.
    b = AssignIn(i, b);
    qsizetype n = b - 1;
    qsizetype unpackedStart = b;
    // Each pass steps over one dimension from the right, so for "mem [0:3][0:1]" unpackedStart
    // ends at the first "[" and both dimensions are kept.
    while (n >= i && PunctAt(n) == u']') {
        int depth = 0;
        for (; n >= i; --n) {
            if (Closes(PunctAt(n))) ++depth;
            if (Opens(PunctAt(n)) && --depth == 0) break;
        }
        unpackedStart = n;
        --n;
    }
    if (n < i || m_t[n].kind != Token::Ident) return false;
    p.Name = Text(m_t[n]).toString();
    if (unpackedStart < b) p.Unpacked = Join(unpackedStart, b);
    QStringList type;
    QString packed;
    // Sorts the tokens between direction and name: for "input logic signed [7:0] a" the type
    // becomes "logic", Signed is set and the width is "[7:0]". "unsigned" is passed over, leaving
    // Signed false.
    for (qsizetype k = i; k < n; ++k) {
        if (PunctAt(k) == u'[') {
            // The clamp to n - 1 stops an unclosed bracket from swallowing the port's name.
            const qsizetype e = std::min(GroupEnd(k), n - 1);
            if (!packed.isEmpty() && m_t[k].spaceBefore) packed += QLatin1Char(' ');
            packed += Join(k, e + 1);
            k = e;
        } else if (Text(m_t[k]) == QLatin1StringView("signed")) {
            p.Signed = true;
        } else if (Text(m_t[k]) != QLatin1StringView("unsigned")) {
            const qsizetype start = k;
            // Tokens written without a blank between them form one type word, so "pkg::cfg_t"
            // stays whole while "var logic" gives two.
            while (k + 1 < n && PunctAt(k + 1) != u'[' && Text(m_t[k + 1]) != QLatin1StringView("signed") &&
                   Text(m_t[k + 1]) != QLatin1StringView("unsigned") && !m_t[k + 1].spaceBefore)
                ++k;
            type << Join(start, k + 1);
        }
    }
    p.Type = type.join(QLatin1Char(' '));
    p.Width = packed;
    if (!ownDirection) {
        p.Direction = carried.Direction;
        // Inheritance is all or nothing. In "input logic [7:0] a, b, [3:0] c", b takes both
        // "logic" and "[7:0]", but c has its own range and so gets no type. Unpacked dimensions
        // are not inherited.
        if (p.Type.isEmpty() && p.Width.isEmpty() && !p.Signed) {
            p.Type = carried.Type;
            p.Width = carried.Width;
            p.Signed = carried.Signed;
        }
    }
    // The resolved port is carried, not the bare item, so a run of plain names keeps passing on
    // the same type and range.
    carried = p;
    haveCarried = true;
    m_h.ports.append(p);
    return true;
}

bool HeaderReader::ReadInterfacePort(qsizetype a, qsizetype b, VerilogParser::PortInfo& carried, bool& haveCarried) {
    qsizetype end = b;
    while (end > a && PunctAt(end - 1) == u']') {
        int depth = 0;
        qsizetype k = end - 1;
        for (; k >= a; --k) {
            if (Closes(PunctAt(k))) ++depth;
            if (Opens(PunctAt(k)) && --depth == 0) break;
        }
        if (k < a) return false;
        end = k;
    }
    const auto ident = [&](qsizetype k) { return k < end && m_t[k].kind == Token::Ident; };
    VerilogParser::PortInfo p;
    // The copy brings the interface and modport along; name and dimensions are overwritten below.
    if (end == a + 1 && ident(a)) {
        if (!haveCarried || carried.Interface.isEmpty()) return false;
        p = carried;
    } else if (end == a + 4 && ident(a) && IsPunct(a + 1, '.') && ident(a + 2) && ident(a + 3)) {
        p.Interface = Text(m_t[a]).toString();
        p.Modport = Text(m_t[a + 2]).toString();
    } else if (end == a + 2 && ident(a) && ident(a + 1)) {
        const QString type = Text(m_t[a]).toString();
        // These words start an ordinary port that has left out its direction, such as "logic d"
        // after "input clk", so the item goes back to ReadPortItem.
        if (IsBuiltInTypeWord(type) || type == QLatin1StringView("signed") ||
            type == QLatin1StringView("unsigned") || type == QLatin1StringView("event") || type.startsWith(u'`'))
            return false;
        const bool known = type == QLatin1StringView("interface") || m_h.interfaces.contains(type);
        // After "input clk", an unknown "my_t b" is a typed port that carries the direction. The
        // same words at the start of the list, or after an interface port, are read as an
        // interface port.
        if (!known && haveCarried && carried.Interface.isEmpty()) return false;
        p.Interface = type;
    } else {
        return false;
    }
    p.Name = Text(m_t[end - 1]).toString();
    p.Unpacked = end < b ? Join(end, b) : QString();
    carried = p;
    haveCarried = true;
    m_h.ports.append(p);
    return true;
}

// Gives the change in depth, or 0 for other words; the three join forms all close a fork. Matching
// is by exact letter case.
int HeaderReader::Nesting(QStringView w) {
    static const QHash<QString, int> words = {
        {QStringLiteral("begin"), 1},        {QStringLiteral("end"), -1},
        {QStringLiteral("fork"), 1},         {QStringLiteral("join"), -1},
        {QStringLiteral("join_any"), -1},    {QStringLiteral("join_none"), -1},
        {QStringLiteral("function"), 1},     {QStringLiteral("endfunction"), -1},
        {QStringLiteral("task"), 1},         {QStringLiteral("endtask"), -1},
        {QStringLiteral("generate"), 1},     {QStringLiteral("endgenerate"), -1},
        {QStringLiteral("specify"), 1},      {QStringLiteral("endspecify"), -1},
        {QStringLiteral("class"), 1},        {QStringLiteral("endclass"), -1},
        {QStringLiteral("covergroup"), 1},   {QStringLiteral("endgroup"), -1},
        {QStringLiteral("property"), 1},     {QStringLiteral("endproperty"), -1},
        {QStringLiteral("sequence"), 1},     {QStringLiteral("endsequence"), -1},
        {QStringLiteral("clocking"), 1},     {QStringLiteral("endclocking"), -1},
    };
    return words.value(w.toString(), 0);
}

// "module" is absent because Read handles modules itself, by stopping at one or skipping it.
int HeaderReader::UnitNesting(QStringView w) {
    static const QHash<QString, int> words = {
        {QStringLiteral("package"), 1},   {QStringLiteral("endpackage"), -1},
        {QStringLiteral("interface"), 1}, {QStringLiteral("endinterface"), -1},
        {QStringLiteral("class"), 1},     {QStringLiteral("endclass"), -1},
        {QStringLiteral("program"), 1},   {QStringLiteral("endprogram"), -1},
        {QStringLiteral("function"), 1},  {QStringLiteral("endfunction"), -1},
        {QStringLiteral("task"), 1},      {QStringLiteral("endtask"), -1},
    };
    return words.value(w.toString(), 0);
}

// A ";" inside brackets does not end the statement. Callers set their index to the result and let
// the loop's own step pass the ";".
qsizetype HeaderReader::StatementEnd(qsizetype i, qsizetype end) const {
    int depth = 0;
    for (; i < end; ++i) {
        const QChar c = PunctAt(i);
        if (Opens(c)) ++depth;
        if (Closes(c) && depth > 0) --depth;
        if (c == u';' && depth == 0) return i;
    }
    return end;
}

// For an ANSI header portNames is empty and directions in the body are ignored. Otherwise the
// ports follow the list, not the declarations: "module m(a, b); output b; input a;" gives a, then
// b. A listed name without a direction declaration yields no port.
void HeaderReader::ReadBody(qsizetype from, qsizetype to, bool wantParams, const QStringList& portNames) {
    QHash<QString, VerilogParser::PortInfo> declared;
    int depth = 0;
    for (qsizetype i = from; i < to; ++i) {
        if (m_t[i].kind != Token::Ident) continue;
        const QStringView w = Text(m_t[i]);
        if (const int d = Nesting(w)) {
            // "wait fork", "disable fork" and "extern function" open nothing
            if (w == QLatin1StringView("fork") && i > 0 &&
                (Is(i - 1, QLatin1StringView("wait")) || Is(i - 1, QLatin1StringView("disable"))))
                continue;
            // Clamped because a negative depth would fail the test below and hide the remaining
            // declarations.
            depth = std::max(0, depth + d);
            continue;
        }
        // Keeps the inputs, outputs and parameters of tasks, functions and blocks out of the
        // module's own.
        if (depth != 0) continue;
        if (wantParams && w == QLatin1StringView("parameter")) {
            const qsizetype e = StatementEnd(i, to);
            ReadParamItems(i, e, false, m_h.params);
            i = e;
        } else if (w == QLatin1StringView("localparam") || w == QLatin1StringView("parameter")) {
            // the parameters and ports may name it
            const qsizetype e = StatementEnd(i, to);
            const qsizetype before = m_h.bodyLocals.size();
            ReadParamItems(i, e, true, m_h.bodyLocals);
            // ReadParamItems clears the local flag when it meets the word "parameter", so the flag
            // passed in is not enough and is set again here.
            for (qsizetype k = before; k < m_h.bodyLocals.size(); ++k) m_h.bodyLocals[k].local = true;
            i = e;
        } else if (!portNames.isEmpty() && IsDirection(w.toString().toLower())) {
            const qsizetype e = StatementEnd(i, to);
            // ReadPortItem appends to m_h.ports, so that list serves as scratch space: the new
            // entries move into `declared`, where the first declaration of a name wins, and the
            // list is cut back to its former size.
            const qsizetype before = m_h.ports.size();
            VerilogParser::PortInfo carried;
            bool have = false;
            for (const auto& [a, b] : Items(i, e)) ReadPortItem(a, b, carried, have);
            for (qsizetype k = before; k < m_h.ports.size(); ++k)
                if (!declared.contains(m_h.ports[k].Name)) declared.insert(m_h.ports[k].Name, m_h.ports[k]);
            m_h.ports.resize(before);
            i = e;
        }
    }
    for (const QString& n : portNames)
        if (const auto it = declared.constFind(n); it != declared.constEnd()) m_h.ports.append(*it);
}

// Leaves hasModule false when the wanted unit or its name is not found. The steps follow the
// header's grammar, with one index i moving forward: lifetime word, name, imports, #( ) list, port
// list, body.
void HeaderReader::Read() {
    const qsizetype n = m_t.size();
    for (const Token& t : m_t)
        if (t.len == 5 && t.kind == Token::Ident && Text(t) == QLatin1StringView("logic")) {
            m_h.usesLogic = true;
            break;
        }
    qsizetype i = 0;
    int unitDepth = 0;  // inside a package, interface, class or subroutine of the file
    const auto moduleWord = [&](qsizetype k) {
        return m_t[k].kind == Token::Ident &&
               (HdlKeywordCase::Is(Text(m_t[k]), "module") || HdlKeywordCase::Is(Text(m_t[k]), "macromodule"));
    };
    // The next token must be an identifier other than "class", so that an "interface class" is not
    // taken for an interface.
    const auto interfaceAt = [&](qsizetype k) {
        return Is(k, QLatin1StringView("interface")) && k + 1 < n && m_t[k + 1].kind == Token::Ident &&
               !Is(k + 1, QLatin1StringView("class"));
    };
    const auto wanted = [&](qsizetype k) {
        if (m_interface.isEmpty()) return moduleWord(k);
        if (!interfaceAt(k)) return false;
        // Steps over a lifetime word, so that "interface automatic bus_if" is compared by
        // "bus_if".
        const qsizetype name = Is(k + 1, QLatin1StringView("static")) || Is(k + 1, QLatin1StringView("automatic")) ? k + 2 : k + 1;
        return name < n && Text(m_t[name]) == m_interface;
    };
    while (i < n) {
        if (m_interface.isEmpty() && unitDepth == 0 && interfaceAt(i)) m_h.interfaces.insert(Text(m_t[i + 1]).toString());
        if (wanted(i)) {
            // A named interface may come from an included file, but a module found there is
            // skipped up to its "endmodule".
            if (!m_interface.isEmpty() || !Included(m_t[i].pos)) break;
            // a module that an included file holds is not this file's
            while (i < n && !Is(i, QLatin1StringView("endmodule"))) ++i;
        } else if (m_t[i].kind == Token::Ident) {
            const int d = UnitNesting(Text(m_t[i]));
            if (d != 0) {
                // While the depth is above 0, parameters and imports belong to a package, class or
                // the like and are not collected for the file.
                unitDepth = std::max(0, unitDepth + d);
            } else if (unitDepth == 0 &&
                       (Is(i, QLatin1StringView("localparam")) || Is(i, QLatin1StringView("parameter")))) {
                const qsizetype e = StatementEnd(i, n);
                ReadParamItems(i, e, true, m_h.unitParams);
                for (Param& p : m_h.unitParams) p.local = true;
                i = e;
            } else if (unitDepth == 0 && Is(i, QLatin1StringView("import"))) {
                // a package import; a DPI import ("import \"DPI-C\" ...") is none
                const qsizetype e = StatementEnd(i, n);
                // The range takes in the closing ";" where there is one, so each entry is a whole
                // statement.
                if (i + 1 < n && m_t[i + 1].kind == Token::Ident) m_h.imports << Join(i, std::min(e + 1, n));
                i = e;
            }
        }
        ++i;
    }
    // Nothing was found, or the keyword is the last token; imports gathered on the way have no
    // unit to apply to and are dropped.
    if (i + 1 >= n) {
        m_h.imports.clear();
        return;
    }
    ++i;
    if (Is(i, QLatin1StringView("static")) || Is(i, QLatin1StringView("automatic"))) ++i;
    if (i >= n || m_t[i].kind != Token::Ident) return;
    m_h.hasModule = true;
    m_h.module = Text(m_t[i]).toString();
    ++i;
    while (Is(i, QLatin1StringView("import"))) {
        const qsizetype e = StatementEnd(i, n);
        m_h.imports << Join(i, std::min(e + 1, n));
        i = e + 1;
    }
    bool hasParamList = false;
    if (IsPunct(i, '#') && IsPunct(i + 1, '(')) {
        hasParamList = true;
        const qsizetype e = GroupEnd(i + 1);
        ReadParamItems(i + 2, e, false, m_h.params);
        // After an unclosed list i lies beyond the last token. The steps below stay in range
        // because Is, IsPunct and the loops check the index.
        i = e + 1;
    }
    QStringList listNames;  // the names of a non-ANSI list
    // Stays true for a header without a port list; only a list that runs to the end of the tokens
    // clears it.
    m_h.listClosed = true;
    if (IsPunct(i, '(')) {
        const qsizetype e = GroupEnd(i);
        m_h.listClosed = e < n;
        VerilogParser::PortInfo carried;
        bool have = false;
        for (const auto& [a, b] : Items(i + 1, e)) {
            // "()" arrives as one empty item, which is no port.
            if (a >= b) continue;
            if (ReadPortItem(a, b, carried, have)) continue;
            // Once a port has been read the list is ANSI, so an item that cannot be read is
            // dropped rather than taken for a non-ANSI name.
            if (have) continue;
            // non-ANSI: a name, or .name(expression)
            if (IsPunct(a, '.') && a + 1 < b && m_t[a + 1].kind == Token::Ident)
                listNames << Text(m_t[a + 1]).toString();
            else if (b == a + 1 && m_t[a].kind == Token::Ident)
                listNames << Text(m_t[a]).toString();
        }
        i = e + 1;
    }
    const QLatin1StringView endWord(m_interface.isEmpty() ? "endmodule" : "endinterface");
    qsizetype end = i;
    while (end < n && !(m_t[end].kind == Token::Ident && Text(m_t[end]) == endWord)) ++end;
    // Without a #( ) list the body's "parameter" declarations are the module's overridable ones;
    // with one they go to bodyLocals. If the end word is missing, the body runs to the last token.
    ReadBody(i, end, !hasParamList, listNames);
}

}  // namespace VerilogParserSupport

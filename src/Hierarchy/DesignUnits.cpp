/*
 * Finds which files a part of a design must be compiled with. Scan reduces a text to its
 * identifiers, the packages and interfaces it defines at the top level, and the macros it defines
 * or uses. ForPart indexes those definitions by name, the first one winning, then follows the
 * names used from the part's files to their providers until no new file turns up. Providers come
 * out in set order, since a package has to be compiled before its users.
 */
#include "Hierarchy/DesignUnits.h"

#include "Text/CondCompAnalyzer.h"
#include "Text/IfdefEvaluator.h"
#include "Hierarchy/HdlTextCleaner.h"

#include <QHash>

namespace {

bool IsWordStart(QChar c) { return c.isLetter() || c == u'_'; }
bool IsWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; }

// The identifiers of a cleaned text in order; macro uses, system names, numbers and escaped
// names are none.
QStringList WordsOf(const QString& text) {
    QStringList words;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = text[i];
        // An escaped name runs to the next white space and is skipped whole, so «\module » does
        // not read as a keyword.
        if (c == u'\\') {
            while (i < n && !text[i].isSpace()) ++i;
            continue;
        }
        if (!IsWordStart(c) && c != u'`' && c != u'$' && !c.isDigit()) {
            ++i;
            continue;
        }
        // The run is consumed whole even when it is no identifier, so «`FOO», «$clog2» and «12ns»
        // leave no stray FOO, clog2 or ns behind.
        const qsizetype start = i++;
        while (i < n && IsWordChar(text[i])) ++i;
        if (IsWordStart(c)) words.append(text.mid(start, i - start));
    }
    return words;
}

// The word that closes a design unit opened by `word` at the top level; empty for none.
QString EndOf(const QString& word) {
    static const QHash<QString, QString> ends{
        {QStringLiteral("module"), QStringLiteral("endmodule")},
        {QStringLiteral("macromodule"), QStringLiteral("endmodule")},
        {QStringLiteral("program"), QStringLiteral("endprogram")},
        {QStringLiteral("interface"), QStringLiteral("endinterface")},
        {QStringLiteral("package"), QStringLiteral("endpackage")},
        {QStringLiteral("class"), QStringLiteral("endclass")},
        {QStringLiteral("checker"), QStringLiteral("endchecker")},
        {QStringLiteral("primitive"), QStringLiteral("endprimitive")},
        {QStringLiteral("config"), QStringLiteral("endconfig")},
    };
    return ends.value(word);
}

// The macros a cleaned text defines and those it uses or tests without defining them.
void ReadMacros(const QString& text, QSet<QString>& defined, QSet<QString>& used) {
    const qsizetype n = text.size();
    const auto wordAt = [&](qsizetype i) {
        qsizetype e = i;
        if (e < n && IsWordStart(text[e]))
            while (e < n && IsWordChar(text[e])) ++e;
        return text.mid(i, e - i);
    };
    const auto nameAfter = [&](qsizetype i) {
        while (i < n && (text[i] == u' ' || text[i] == u'\t')) ++i;
        return wordAt(i);
    };
    // The search resumes right behind the backtick, so the body of a `define is read too: «`define
    // A `B» defines A and uses B.
    for (qsizetype p = text.indexOf(u'`'); p >= 0; p = text.indexOf(u'`', p + 1)) {
        const QString w = wordAt(p + 1);
        if (w.isEmpty()) continue;
        const qsizetype after = p + 1 + w.size();
        if (w == u"define") {
            const QString name = nameAfter(after);
            if (!name.isEmpty()) defined.insert(name);
        } else if (const IfdefEvaluator::Kind kind = IfdefEvaluator::KindOf(w);
                   kind == IfdefEvaluator::Kind::Ifdef || kind == IfdefEvaluator::Kind::Ifndef ||
                   kind == IfdefEvaluator::Kind::Elsif) {
            const QString name = nameAfter(after);
            if (!name.isEmpty()) used.insert(name);
        } else if (!CondCompAnalyzer::IsDirectiveWord(w)) {
            used.insert(w);
        }
    }
    // Removed after the whole text is read, so a macro used above its own `define still counts as
    // the file's own.
    for (const QString& d : defined) used.remove(d);
}

}  // namespace

DesignUnits::FileUnits DesignUnits::Scan(const QString& text, const std::optional<QString>& source) {
    FileUnits units;
    const QString cleaned = HdlTextCleaner::Clean(text);
    ReadMacros(source ? HdlTextCleaner::Clean(*source) : cleaned, units.Macros, units.MacroUses);
    const QStringList words = WordsOf(cleaned);
    QString end;  // the end word of the unit being read; empty at the top level
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString& w = words[i];
        units.Words.insert(w);
        // Inside a unit other keywords open nothing. Its words are still collected, since uses of
        // packages and interfaces stand there.
        if (!end.isEmpty()) {
            if (w == end) end.clear();
            continue;
        }
        // «extern module m(...);» and «typedef class c;» declare without a body.
        const QString before = i > 0 ? words[i - 1] : QString();
        // Taking such a declaration for a unit would wait for an end word that belongs to a later
        // unit and swallow what lies between.
        if (before == u"extern" || before == u"typedef") continue;
        end = EndOf(w);
        if (end.isEmpty()) continue;
        const bool unit = w == u"package" || w == u"interface";
        if (!unit) units.Modules = true;
        qsizetype name = i + 1;
        // An interface class ends with endclass; waiting for endinterface would hide the units
        // after it. It adds no name to Defined.
        if (name < words.size() && w == u"interface" && words[name] == u"class") {
            end = QStringLiteral("endclass");
            ++i;
            continue;
        }
        while (name < words.size() && (words[name] == u"automatic" || words[name] == u"static")) ++name;
        // The index is past any lifetime word here, so «package automatic p;» adds p.
        if (unit && name < words.size()) units.Defined.append(words[name]);
    }
    return units;
}

QStringList DesignUnits::ForPart(const QStringList& set, const QStringList& part, const TextOf& text,
                                 const TextOf& source) {
    return ForPart(set, part, [&](const QString& path) -> std::shared_ptr<const FileUnits> {
        const std::optional<QString> t = text(path);
        if (!t) return nullptr;
        return std::make_shared<const FileUnits>(Scan(*t, source ? source(path) : std::nullopt));
    });
}

QStringList DesignUnits::ForPart(const QStringList& set, const QStringList& part, const UnitsOf& units) {
    static const FileUnits none;
    QHash<QString, std::shared_ptr<const FileUnits>> scanned;
    // A null answer is cached too, so an unreadable file is asked for once and reads as none. The
    // reference is to the shared object, not to a slot of the hash, so later inserts leave it
    // valid.
    const auto unitsOf = [&](const QString& path) -> const FileUnits& {
        auto it = scanned.constFind(path);
        if (it == scanned.cend()) it = scanned.insert(path, units(path));
        return *it ? **it : none;
    };
    // Each name's first definition, set order before the part's own files.
    QHash<QString, QString> provider;
    QStringList order = set;
    for (const QString& f : part)
        if (!set.contains(f)) order.append(f);
    for (const QString& f : order)
        for (const QString& name : unitsOf(f).Defined)
            if (!provider.contains(name)) provider.insert(name, f);
    // Each macro's first definition in a file of the set that holds no module: such a file is
    // compiled for its macros alone.
    QHash<QString, QString> macroProvider;
    for (const QString& f : set) {
        const FileUnits& u = unitsOf(f);
        if (u.Modules) continue;
        for (const QString& name : u.Macros)
            if (!macroProvider.contains(name)) macroProvider.insert(name, f);
    }

    QSet<QString> needed(part.cbegin(), part.cend());
    QStringList pending = part;
    // A provider enters needed together with pending, so two packages that use each other do not
    // loop. If top.sv names a_pkg and that package's file names b_pkg, pending goes from top.sv to
    // the file of a_pkg to that of b_pkg, then runs empty.
    while (!pending.isEmpty()) {
        const QString file = pending.takeLast();
        const FileUnits& units = unitsOf(file);
        const auto need = [&](const QHash<QString, QString>& providers, const QSet<QString>& names) {
            for (const QString& name : names) {
                const auto p = providers.constFind(name);
                if (p == providers.cend() || needed.contains(*p)) continue;
                needed.insert(*p);
                pending.append(*p);
            }
        };
        // Words match by spelling alone: a signal named like a package brings that package's file
        // in.
        need(provider, units.Words);
        need(macroProvider, units.MacroUses);
    }
    const auto provides = [&](const QString& f) {
        const FileUnits& u = unitsOf(f);
        return !u.Defined.isEmpty() || (!u.Modules && !u.Macros.isEmpty());
    };

    QStringList files;
    QSet<QString> listed;
    // With set {a, p, b} and part {b, top}, where top uses a package of p and no other file
    // provides anything, this pass lists p and the next adds b and top.
    for (const QString& f : order)
        if (needed.contains(f) && provides(f) && !listed.contains(f)) {
            files.append(f);
            listed.insert(f);
        }
    for (const QString& f : part)
        if (!listed.contains(f)) {
            files.append(f);
            listed.insert(f);
        }
    return files;
}

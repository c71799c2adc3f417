#include "Hierarchy/DesignUnits.h"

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
        if (c == u'\\') {
            while (i < n && !text[i].isSpace()) ++i;
            continue;
        }
        if (!IsWordStart(c) && c != u'`' && c != u'$' && !c.isDigit()) {
            ++i;
            continue;
        }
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

}  // namespace

DesignUnits::FileUnits DesignUnits::Scan(const QString& text) {
    FileUnits units;
    const QStringList words = WordsOf(HdlTextCleaner::Clean(text));
    QString end;  // the end word of the unit being read; empty at the top level
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString& w = words[i];
        units.Words.insert(w);
        if (!end.isEmpty()) {
            if (w == end) end.clear();
            continue;
        }
        // «extern module m(...);» and «typedef class c;» declare without a body.
        const QString before = i > 0 ? words[i - 1] : QString();
        if (before == u"extern" || before == u"typedef") continue;
        end = EndOf(w);
        if (end.isEmpty()) continue;
        const bool unit = w == u"package" || w == u"interface";
        qsizetype name = i + 1;
        if (name < words.size() && w == u"interface" && words[name] == u"class") {
            end = QStringLiteral("endclass");
            ++i;
            continue;
        }
        while (name < words.size() && (words[name] == u"automatic" || words[name] == u"static")) ++name;
        if (unit && name < words.size()) units.Defined.append(words[name]);
    }
    return units;
}

QStringList DesignUnits::ForPart(const QStringList& set, const QStringList& part, const TextOf& text) {
    QHash<QString, FileUnits> scanned;
    const auto unitsOf = [&](const QString& path) -> const FileUnits& {
        auto it = scanned.constFind(path);
        if (it == scanned.cend()) {
            const std::optional<QString> t = text(path);
            it = scanned.insert(path, t ? Scan(*t) : FileUnits{});
        }
        return *it;
    };
    // Each name's first definition, set order before the part's own files.
    QHash<QString, QString> provider;
    QStringList order = set;
    for (const QString& f : part)
        if (!set.contains(f)) order.append(f);
    for (const QString& f : order)
        for (const QString& name : unitsOf(f).Defined)
            if (!provider.contains(name)) provider.insert(name, f);

    QSet<QString> needed(part.cbegin(), part.cend());
    QStringList pending = part;
    while (!pending.isEmpty()) {
        const QString file = pending.takeLast();
        for (const QString& word : unitsOf(file).Words) {
            const auto p = provider.constFind(word);
            if (p == provider.cend() || needed.contains(*p)) continue;
            needed.insert(*p);
            pending.append(*p);
        }
    }

    QStringList files;
    QSet<QString> listed;
    for (const QString& f : order)
        if (needed.contains(f) && !unitsOf(f).Defined.isEmpty() && !listed.contains(f)) {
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

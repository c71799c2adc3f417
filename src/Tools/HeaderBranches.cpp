/*
 * Produces copies of a Verilog text in which the conditionals around port declarations are forced
 * one way or the other, so that a reader of the copies meets the ports of each branch. TestedNames
 * finds the macro names that matter, Variants chooses the on/off settings, and WithSetting writes
 * one copy per setting. All of them look no further than the first "endmodule"; the rest of the
 * text is copied unchanged.
 */
#include "Tools/HeaderBranches.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <functional>

namespace {

const QRegularExpression& Condition() {
    static const QRegularExpression re(QStringLiteral("`(ifdef|ifndef|elsif)([ \\t]+)([A-Za-z_][\\w$]*)"));
    return re;
}

// A name that no text defines, and one that the variant defines on its first line.
const QString kUnset = QStringLiteral("__tarvik_branch_unset");
const QString kSet = QStringLiteral("__tarvik_branch_set");

qsizetype HeaderEnd(const QString& text) {
    static const QRegularExpression end(QStringLiteral("\\bendmodule\\b"));
    const QRegularExpressionMatch m = end.match(text);
    return m.hasMatch() ? m.capturedStart() : text.size();
}

// The text with each tested name replaced by one whose state is the setting's.
QString WithSetting(const QString& text, const QHash<QString, bool>& on) {
    // The added first line moves the text down, so line numbers in such a variant are one higher
    // than in the original.
    QString out = QStringLiteral("`define ") + kSet + QLatin1Char('\n');
    const qsizetype end = HeaderEnd(text);
    qsizetype last = 0;
    for (auto it = Condition().globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.capturedStart() >= end) break;
        const auto state = on.constFind(m.captured(3));
        if (state == on.cend()) continue;  // a condition the ports do not depend on stays as written
        out += QStringView(text).mid(last, m.capturedStart(3) - last);
        // Only the name changes and the directive keeps its sense: with A on, "`ifndef A" tests
        // the defined name and its branch is skipped.
        out += *state ? kSet : kUnset;
        last = m.capturedEnd(3);
    }
    out += QStringView(text).mid(last);
    return out;
}

}  // namespace

QStringList HeaderBranches::TestedNames(const QString& text) {
    // Only a conditional that holds a port declaration somewhere inside (nested ones included)
    // can change the ports; the names of the others are left as the text sets them.
    static const QRegularExpression directive(QStringLiteral("`(ifdef|ifndef|elsif|endif)\\b(?:[ \\t]+([A-Za-z_][\\w$]*))?"));
    static const QRegularExpression port(QStringLiteral("\\b(?:input|output|inout)\\b"));
    const qsizetype end = HeaderEnd(text);
    struct Group {
        qsizetype Start;
        QList<std::pair<qsizetype, QString>> Names;  // position, name
    };
    QList<Group> open;
    QList<std::pair<qsizetype, QString>> tested;
    const auto close = [&](const Group& g, qsizetype to) {
        // The span runs from the opening directive to its end, so a port in a nested conditional
        // counts for the outer one too.
        if (port.match(QStringView(text).mid(g.Start, to - g.Start)).hasMatch()) tested += g.Names;
    };
    for (auto it = directive.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.capturedStart() >= end) break;
        const QStringView word = m.capturedView(1);
        if (word == u"endif") {
            if (!open.isEmpty()) close(open.takeLast(), m.capturedStart());
        } else if (!m.captured(2).isEmpty()) {
            // An `elsif adds its name to the innermost open conditional, and one with nothing open
            // is ignored. `else needs no entry, as it tests no name.
            if (word == u"elsif" && !open.isEmpty())
                open.last().Names.append({m.capturedStart(), m.captured(2)});
            else if (word != u"elsif")
                open.append({m.capturedStart(), {{m.capturedStart(), m.captured(2)}}});
        }
    }
    while (!open.isEmpty()) close(open.takeLast(), end);
    // Inner conditionals close first, so names arrive out of order: an outer A at 10 and an inner
    // B at 40 come as B, A. Sorting by position restores A, B.
    std::sort(tested.begin(), tested.end());
    QStringList names;
    QSet<QString> seen;
    for (const auto& [at, name] : tested)
        if (!seen.contains(name)) {
            seen.insert(name);
            names << name;
        }
    return names;
}

QStringList HeaderBranches::Variants(const QString& text) {
    QStringList variants{text};
    const QStringList names = TestedNames(text);
    if (names.isEmpty()) return variants;
    const auto setting = [&names](const std::function<bool(int)>& isOn) {
        QHash<QString, bool> on;
        for (int i = 0; i < names.size(); ++i) on.insert(names[i], isOn(i));
        return on;
    };
    if (names.size() <= kCombinedNames) {
        // Bit i of the mask is the state of name i: for A and B, mask 2 means A off and B on. Six
        // names give 64 settings, 65 texts with the original.
        for (int mask = 0; mask < (1 << names.size()); ++mask)
            variants << WithSetting(text, setting([mask](int i) { return (mask >> i & 1) != 0; }));
        return variants;
    }
    variants << WithSetting(text, setting([](int) { return false; }));
    variants << WithSetting(text, setting([](int) { return true; }));
    // Growth is linear here: seven names give the original, all off, all on and 14 more, 17 texts
    // instead of 129.
    for (int k = 0; k < names.size(); ++k) {
        variants << WithSetting(text, setting([k](int i) { return i == k; }));
        variants << WithSetting(text, setting([k](int i) { return i != k; }));
    }
    return variants;
}

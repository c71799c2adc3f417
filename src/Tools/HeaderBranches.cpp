#include "Tools/HeaderBranches.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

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
    QString out = QStringLiteral("`define ") + kSet + QLatin1Char('\n');
    const qsizetype end = HeaderEnd(text);
    qsizetype last = 0;
    for (auto it = Condition().globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.capturedStart() >= end) break;
        out += QStringView(text).mid(last, m.capturedStart(3) - last);
        out += on.value(m.captured(3)) ? kSet : kUnset;
        last = m.capturedEnd(3);
    }
    out += QStringView(text).mid(last);
    return out;
}

}  // namespace

QStringList HeaderBranches::TestedNames(const QString& text) {
    const qsizetype end = HeaderEnd(text);
    QStringList names;
    QSet<QString> seen;
    for (auto it = Condition().globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.capturedStart() >= end) break;
        if (!seen.contains(m.captured(3))) {
            seen.insert(m.captured(3));
            names << m.captured(3);
        }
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
        for (int mask = 0; mask < (1 << names.size()); ++mask)
            variants << WithSetting(text, setting([mask](int i) { return (mask >> i & 1) != 0; }));
        return variants;
    }
    variants << WithSetting(text, setting([](int) { return false; }));
    variants << WithSetting(text, setting([](int) { return true; }));
    for (int k = 0; k < names.size(); ++k) {
        variants << WithSetting(text, setting([k](int i) { return i == k; }));
        variants << WithSetting(text, setting([k](int i) { return i != k; }));
    }
    return variants;
}

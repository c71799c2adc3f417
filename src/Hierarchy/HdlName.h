#pragma once

#include <QSet>
#include <QString>
#include <QStringView>

// The one comparison of design names (modules, instances, signals, ports): ordinal,
// after each character is upper-cased on its own, without culture rules. Paths are not names:
// they compare exactly.
class HdlName {
public:
    // <0, 0 or >0 as a sorts before, with or after b.
    static int Compare(QStringView a, QStringView b);
    static bool Equal(QStringView a, QStringView b);
    // The upper-cased form, of the same length: two names are equal exactly when their keys are,
    // so a key serves as the hash key of a name.
    static QString Key(QStringView name);

    struct Less {
        bool operator()(QStringView a, QStringView b) const { return Compare(a, b) < 0; }
    };
};

// A set of names compared by HdlName.
class HdlNameSet {
public:
    // False when the name was already there.
    bool Insert(QStringView name) {
        const qsizetype before = m_keys.size();
        m_keys.insert(HdlName::Key(name));
        return m_keys.size() != before;
    }
    void Insert(const HdlNameSet& other) { m_keys.unite(other.m_keys); }
    void Remove(QStringView name) { m_keys.remove(HdlName::Key(name)); }
    bool Contains(QStringView name) const { return m_keys.contains(HdlName::Key(name)); }
    qsizetype size() const { return m_keys.size(); }
    bool isEmpty() const { return m_keys.isEmpty(); }

private:
    QSet<QString> m_keys;
};

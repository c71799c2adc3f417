#pragma once

#include <QString>
#include <QList>
#include <QStringView>

#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// How one name is used in a module, as counted by the signal usage scanner.
struct SignalUsage {
    QString Name;                      // the name as first met
    std::optional<QString> DeclKind;   // "wire", "reg", "logic", "localparam", "parameter"; the last wins
    std::optional<QString> PortDir;    // "input", "output", "inout", set at each listing in the port list
    int Port = 0;  // listed in the module's port list
    int Decl = 0;  // declared in the body
    int Lhs = 0;   // target of an assignment
    int Rhs = 0;   // read
    int Inst = 0;  // in the port connections of an instance
    int Cond = 0;  // in a condition or a sensitivity list
    int Line = 0;  // 1-based line of the first occurrence

    int Total() const { return Port + Decl + Lhs + Rhs + Inst + Cond; }
};

// One assignment inside an always or initial block.
struct AlwaysAssignment {
    QString Name;   // the target
    QString Kind;   // "blocking" or "nonblocking"
    QString Block;  // "always", "always_ff", "always_comb" or "always_latch" (initial counts as "always")
    int Line = 0;   // 1-based line of the operator
};

// Hash and equality of names ignoring ASCII case, usable with QString and QStringView keys alike.
struct AsciiFoldHash {
    using is_transparent = void;
    size_t operator()(QStringView s) const noexcept {
        size_t h = 0;
        for (QChar c : s) h = h * 131 + Fold(c.unicode());
        return h;
    }
    static char16_t Fold(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; }
};
struct AsciiFoldEqual {
    using is_transparent = void;
    bool operator()(QStringView a, QStringView b) const noexcept {
        if (a.size() != b.size()) return false;
        for (qsizetype i = 0; i < a.size(); ++i)
            if (AsciiFoldHash::Fold(a[i].unicode()) != AsciiFoldHash::Fold(b[i].unicode())) return false;
        return true;
    }
};
using AsciiFoldSet = std::unordered_set<QString, AsciiFoldHash, AsciiFoldEqual>;

// Hash and equality of names as spelled (Verilog names are case-sensitive), for QString and
// QStringView keys alike.
struct ExactNameHash {
    using is_transparent = void;
    size_t operator()(QStringView s) const noexcept {
        size_t h = 0;
        for (QChar c : s) h = h * 131 + c.unicode();
        return h;
    }
};
struct ExactNameEqual {
    using is_transparent = void;
    bool operator()(QStringView a, QStringView b) const noexcept { return a == b; }
};
using ExactNameSet = std::unordered_set<QString, ExactNameHash, ExactNameEqual>;

// Names to usages, compared exactly, enumerated in the order first added.
class SignalUsageTable {
public:
    using const_iterator = std::vector<SignalUsage>::const_iterator;

    const std::vector<SignalUsage>& Entries() const { return m_entries; }
    qsizetype size() const { return qsizetype(m_entries.size()); }
    bool isEmpty() const { return m_entries.empty(); }
    const_iterator begin() const { return m_entries.begin(); }
    const_iterator end() const { return m_entries.end(); }

    const SignalUsage* Find(QStringView name) const {
        const auto it = m_index.find(name);
        return it == m_index.end() ? nullptr : &m_entries[it->second];
    }

    // Empties the table, keeping its storage for the next use.
    void Clear() {
        m_entries.clear();
        m_index.clear();
    }

    SignalUsage* Find(QStringView name) {
        const auto it = m_index.find(name);
        return it == m_index.end() ? nullptr : &m_entries[it->second];
    }

    // A new entry of `name` that Find does not return (a name of an inner scope); its index.
    size_t AddUnindexed(QStringView name, int line) {
        SignalUsage& u = m_entries.emplace_back();
        u.Name = name.toString();
        u.Line = line;
        return m_entries.size() - 1;
    }
    SignalUsage& At(size_t i) { return m_entries[i]; }

    // The entry of `name`, added with all counts 0 at `line` when new.
    SignalUsage& FindOrAdd(QStringView name, int line) {
        const auto it = m_index.find(name);
        if (it != m_index.end()) return m_entries[it->second];
        SignalUsage& u = m_entries.emplace_back();
        u.Name = name.toString();
        u.Line = line;
        m_index.emplace(u.Name, m_entries.size() - 1);
        return u;
    }

private:
    std::vector<SignalUsage> m_entries;
    std::unordered_map<QString, size_t, ExactNameHash, ExactNameEqual> m_index;
};

// The usage of the names of one module (or of the text outside any module), with the assignments of
// its always and initial blocks in the order met.
struct ModuleUsage {
    SignalUsageTable Signals;
    QList<AlwaysAssignment> Assignments;
    // The text outside every module of a text that holds none: a header, whose declarations are
    // there for the module that includes it.
    bool Header = false;
};

#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

// Port name to connected signal. Keys compare exactly, as Verilog names do (`.CLK` and `.clk` are two
// ports); a later value for a key replaces the earlier one. Entries stay in first-written order.
class PortMap {
public:
    using Entry = std::pair<QString, QString>;

    void Set(const QString& key, const QString& value);
    // The signal of the port, or none.
    std::optional<QString> Value(QStringView key) const;
    bool Contains(QStringView key) const { return Value(key).has_value(); }
    qsizetype size() const { return static_cast<qsizetype>(m_entries.size()); }
    bool isEmpty() const { return m_entries.empty(); }
    const std::vector<Entry>& Entries() const { return m_entries; }
    // «.*»: every port of the child not listed connects to the parent's signal of its name.
    bool Wildcard() const { return m_wildcard; }
    void SetWildcard(bool on) { m_wildcard = on; }
    std::vector<Entry>::const_iterator begin() const { return m_entries.begin(); }
    std::vector<Entry>::const_iterator end() const { return m_entries.end(); }

private:
    std::vector<Entry> m_entries;
    QHash<QString, qsizetype> m_index;  // key -> entry
    bool m_wildcard = false;
};

// Reads the connection list of one instantiation (from the module type to the closing
// parenthesis of its connections) into a port map: named connections by port name («.clk» alone
// connects clk to clk, «.*» marks the map), or, when there are none, positional ones as "__pos_<n>".
class InstancePortParser {
public:
    static PortMap Parse(const QString& text);
    // The signals of the first parenthesised list of the text, in order.
    static QStringList ExtractPositionalSignals(QStringView text);
    // Parts between commas outside (), [] and {}.
    static QStringList SplitByCommaIgnoreBraces(QStringView text);
    // The identifier of a plain, optionally bit- or part-selected name; none for anything else.
    static std::optional<QString> ExtractSignalName(QStringView text);
};

/*
 * Feeds the lint rules hand-written usage counts and checks the findings they return, then does
 * the same for the engine that runs them in a fixed order, and last for Verilog text that
 * SignalUsageCounter scans first. A per-signal rule answers through Check from one signal's
 * counts, while the assignment rules answer through CheckGlobal from a list of assignment records.
 * Render turns findings into one line of text each and checks on the way what they must have in
 * common.
 */
#include "Tools/LintRuleEngine.h"
#include "Tools/LintRules.h"
#include "Tools/SignalUsageCounter.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A usage written as counts "P D L R I C", with kind and direction.
SignalUsage Usage(const char* name, std::array<int, 6> c, std::optional<QString> kind = {},
                  std::optional<QString> dir = {}, int line = 7) {
    SignalUsage u;
    u.Name = name;
    u.Port = c[0];
    u.Decl = c[1];
    u.Lhs = c[2];
    u.Rhs = c[3];
    u.Inst = c[4];
    u.Cond = c[5];
    u.DeclKind = std::move(kind);
    u.PortDir = std::move(dir);
    u.Line = line;
    return u;
}

SignalUsageTable Table(const QList<SignalUsage>& entries) {
    SignalUsageTable t;
    for (const SignalUsage& e : entries) t.FindOrAdd(e.Name, e.Line) = e;
    return t;
}

QStringList Render(const QList<LintResultItem>& items) {
    QStringList out;
    for (const LintResultItem& i : items) {
        // EXPECT checks go on after a failure, so value_or keeps a finding without a rule from
        // being dereferenced.
        EXPECT_EQ(i.Source, "programmatic");
        EXPECT_TRUE(i.Rule.has_value());
        EXPECT_TRUE(i.Message.startsWith("[" + i.Rule.value_or("") + "] "));
        out << i.Severity + " " + QString::number(i.Line) + " " + i.Message;
    }
    return out;
}

const QString kInput = "input", kOutput = "output";

}  // namespace

// The rows form small groups around one rule: one that must fire, then variants that differ in a
// count, kind or direction. A port entry counts as a declaration, so one port entry and one
// declaration of kind logic are "declared 2 times", while the same counts with reg are accepted as
// a redeclared port. The parameter exemption compares case, so "Parameter" with 3 declarations is
// reported.
TEST(LintRules, EachRuleFiresAndItsNeighbourDoesNot) {
    struct Row {
        const char* name;
        // Held by the base type, so that one table can carry different rule classes.
        std::shared_ptr<LintRuleBase> rule;
        // A use in a condition (C) is enough to make an input used and to make an undriven wire
        // count as read. An instance connection (I) may be the driver or the reader, so it
        // silences write-only, undriven and undriv-output. A second instance connection silences
        // single-signal, since one instance can then drive what the other reads.
        SignalUsage usage;
        QString expected;  // empty: no finding
    } rows[] = {
        {"duplicate", std::make_shared<CheckDuplicateDefinition>(), Usage("s", {0, 2, 0, 0, 0, 0}, "reg"),
         "warning 7 [dupli-define] signal 's' is duplicated (declared 2 times)"},
        {"port declared again as reg", std::make_shared<CheckDuplicateDefinition>(),
         Usage("s", {1, 1, 0, 0, 0, 0}, "reg", kInput), ""},
        {"port declared again as logic", std::make_shared<CheckDuplicateDefinition>(),
         Usage("s", {1, 1, 0, 0, 0, 0}, "logic", kInput),
         "warning 7 [dupli-define] signal 's' is duplicated (declared 2 times)"},
        {"parameter twice", std::make_shared<CheckDuplicateDefinition>(),
         Usage("s", {0, 2, 0, 0, 0, 0}, "parameter"), ""},
        {"'Parameter' is not parameter-like", std::make_shared<CheckDuplicateDefinition>(),
         Usage("s", {0, 3, 0, 0, 0, 0}, "Parameter"),
         "warning 7 [dupli-define] signal 's' is duplicated (declared 3 times)"},

        {"unused", std::make_shared<CheckUnusedSignal>(), Usage("s", {0, 1, 0, 0, 0, 0}, "wire"),
         "warning 7 [unused-signal] signal 's' is declared but never used"},
        {"declared and read", std::make_shared<CheckUnusedSignal>(), Usage("s", {0, 1, 0, 1, 0, 0}, "wire"), ""},
        {"unused port is no unused signal", std::make_shared<CheckUnusedSignal>(),
         Usage("s", {1, 0, 0, 0, 0, 0}, {}, kInput), ""},

        {"unused input", std::make_shared<CheckUnusedInputPort>(), Usage("s", {1, 0, 0, 0, 0, 0}, {}, kInput),
         "warning 7 [unused-port] input port 's' is unused"},
        {"input in a condition", std::make_shared<CheckUnusedInputPort>(),
         Usage("s", {1, 0, 0, 0, 0, 1}, {}, kInput), ""},
        {"input listed twice", std::make_shared<CheckUnusedInputPort>(), Usage("s", {2, 0, 0, 0, 0, 0}, {}, kInput),
         ""},
        {"unused output", std::make_shared<CheckUnusedInputPort>(), Usage("s", {1, 0, 0, 0, 0, 0}, {}, kOutput), ""},

        {"orphan", std::make_shared<CheckOrphanSignal>(), Usage("s", {0, 1, 0, 0, 0, 2}, "reg"),
         "error 7 [orphan-signal] signal 's' is orphan (only used in condition, never driven or read)"},
        {"condition input", std::make_shared<CheckOrphanSignal>(), Usage("s", {1, 0, 0, 0, 0, 1}, {}, kInput), ""},
        {"condition interface port", std::make_shared<CheckOrphanSignal>(), Usage("s", {1, 0, 0, 0, 0, 2}), ""},
        {"condition output", std::make_shared<CheckOrphanSignal>(), Usage("s", {1, 0, 0, 0, 0, 1}, {}, kOutput),
         "error 7 [orphan-signal] signal 's' is orphan (only used in condition, never driven or read)"},
        {"condition and read", std::make_shared<CheckOrphanSignal>(), Usage("s", {0, 1, 0, 1, 0, 1}, "reg"), ""},
        {"condition parameter", std::make_shared<CheckOrphanSignal>(),
         Usage("s", {0, 1, 0, 0, 0, 1}, "localparam"), ""},

        {"write-only", std::make_shared<CheckWriteOnly>(), Usage("s", {0, 1, 2, 0, 0, 0}, "reg"),
         "warning 7 [write-only] signal 's' is write-only (written but never read)"},
        {"written and connected", std::make_shared<CheckWriteOnly>(), Usage("s", {0, 1, 2, 0, 1, 0}, "reg"), ""},
        {"written output port", std::make_shared<CheckWriteOnly>(), Usage("s", {1, 0, 1, 0, 0, 0}, {}, kOutput), ""},

        {"undriven", std::make_shared<CheckUndriven>(), Usage("s", {0, 1, 0, 0, 0, 1}, "wire"),
         "warning 7 [undriven] signal 's' is undriven (read but never written)"},
        {"read but driven by an instance", std::make_shared<CheckUndriven>(), Usage("s", {0, 1, 0, 1, 1, 0}, "wire"),
         ""},
        {"read, never declared", std::make_shared<CheckUndriven>(), Usage("s", {0, 0, 0, 1, 0, 0}), ""},

        {"only in an instance", std::make_shared<CheckInstSignalOnlyOnce>(), Usage("s", {0, 1, 0, 0, 1, 0}, "wire"),
         "warning 7 [single-signal] signal 's' is unconnected (only appears in instantiation)"},
        {"in two instances", std::make_shared<CheckInstSignalOnlyOnce>(), Usage("s", {0, 1, 0, 0, 2, 0}, "wire"),
         ""},

        {"undriven output", std::make_shared<CheckOutputUndriven>(), Usage("s", {1, 0, 0, 1, 0, 0}, {}, kOutput),
         "warning 7 [undriv-output] output port 's' is undriven (never assigned)"},
        {"output driven by an instance", std::make_shared<CheckOutputUndriven>(),
         Usage("s", {1, 0, 0, 0, 1, 0}, {}, kOutput), ""},

        {"driven input", std::make_shared<CheckInputDriven>(), Usage("s", {1, 0, 1, 0, 0, 0}, {}, kInput),
         "error 7 [input-driven] input port 's' is driven (assigned)"},
        {"driven inout", std::make_shared<CheckInputDriven>(), Usage("s", {1, 0, 1, 0, 0, 0}, {}, QString("inout")),
         ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QStringList found = Render(row.rule->Check(row.usage.Name, row.usage));
        // Comparing the full list means that a firing rule gives exactly one finding, not at least
        // one.
        EXPECT_EQ(found, row.expected.isEmpty() ? QStringList{} : QStringList{row.expected});
        // This record would trigger the blocking-assignment rule, so an empty answer shows that a
        // per-signal rule leaves the records alone.
        EXPECT_TRUE(row.rule->CheckGlobal({{"s", "blocking", "always_ff", 3}}).isEmpty());
    }
}

TEST(LintRules, AssignmentRules) {
    // The fields are signal, kind of assignment, block and line. Blocking is reported in always_ff
    // (a) and always_latch (b), non-blocking in always_comb (e); c and d use the fitting form, and
    // a plain always block (f) is left alone.
    const QList<AlwaysAssignment> records = {
        {"a", "blocking", "always_ff", 3},      {"b", "blocking", "always_latch", 4},
        {"c", "blocking", "always_comb", 5},    {"d", "nonblocking", "always_ff", 6},
        {"e", "nonblocking", "always_comb", 7}, {"f", "blocking", "always", 8},
    };
    const CheckSvBlockingAssign blocking;
    const CheckSvNonblockingAssign nonblocking;
    EXPECT_EQ(Render(blocking.CheckGlobal(records)),
              (QStringList{"warning 3 [sv-blocking-assign] signal 'a' uses blocking assignment '=' in always_ff, "
                           "should use non-blocking '<='",
                           "warning 4 [sv-blocking-assign] signal 'b' uses blocking assignment '=' in always_latch, "
                           "should use non-blocking '<='"}));
    EXPECT_EQ(Render(nonblocking.CheckGlobal(records)),
              QStringList{"warning 7 [sv-nonblocking-assign] signal 'e' uses non-blocking assignment '<=' in "
                          "always_comb, should use blocking '='"});
    // Counts give this rule nothing to say, even for a signal that the records above make it
    // report: it works from CheckGlobal.
    const SignalUsage u = Usage("a", {0, 1, 1, 0, 0, 0}, "reg");
    EXPECT_TRUE(blocking.Check("a", u).isEmpty());
}

TEST(LintRuleEngine, OrderAndPortOnlyModules) {
    const LintRuleEngine engine;
    // Three unread inputs and nothing else: a bare header.
    const SignalUsageTable header = Table({Usage("a", {1, 0, 0, 0, 0, 0}, {}, kInput, 1),
                                           Usage("b", {1, 0, 0, 0, 0, 0}, {}, kInput, 1),
                                           Usage("y", {1, 0, 0, 0, 0, 0}, {}, kOutput, 1)});
    // A port-only table is skipped as a whole. Without that, a and b would be reported as unused
    // inputs and y as an undriven output, as the second table shows.
    EXPECT_TRUE(LintRuleEngine::PortOnly(header));
    EXPECT_TRUE(engine.CheckAll(header, nullptr).isEmpty());
    // An empty table counts as port-only too.
    EXPECT_TRUE(LintRuleEngine::PortOnly(SignalUsageTable{}));
    EXPECT_TRUE(engine.CheckAll(SignalUsageTable{}, nullptr).isEmpty());

    // The same ports with one assigned signal, two non-blocking records in always_comb.
    const SignalUsageTable body = Table({Usage("a", {1, 0, 0, 0, 0, 0}, {}, kInput, 1),
                                         Usage("b", {1, 0, 0, 0, 0, 0}, {}, kInput, 1),
                                         Usage("y", {1, 0, 0, 0, 0, 0}, {}, kOutput, 1),
                                         Usage("r", {0, 1, 2, 0, 0, 0}, "reg", {}, 2)});
    // The one entry that is no port, r, is enough to make the rules run.
    EXPECT_FALSE(LintRuleEngine::PortOnly(body));
    // Two records of one signal on different lines give two findings; the engine does not merge
    // them by name.
    const QList<AlwaysAssignment> records = {{"r", "nonblocking", "always_comb", 4},
                                             {"r", "nonblocking", "always_comb", 5}};
    const QStringList expected = {
        "warning 1 [unused-port] input port 'a' is unused",
        "warning 1 [unused-port] input port 'b' is unused",
        "warning 2 [write-only] signal 'r' is write-only (written but never read)",
        "warning 1 [undriv-output] output port 'y' is undriven (never assigned)",
        "warning 4 [sv-nonblocking-assign] signal 'r' uses non-blocking assignment '<=' in always_comb, should use "
        "blocking '='",
        "warning 5 [sv-nonblocking-assign] signal 'r' uses non-blocking assignment '<=' in always_comb, should use "
        "blocking '='",
    };
    EXPECT_EQ(Render(engine.CheckAll(body, &records)), expected);
    // Without records the assignment rules are silent.
    EXPECT_EQ(Render(engine.CheckAll(body, nullptr)), expected.mid(0, 4));
}

TEST(LintRuleEngine, ScannedModule) {
    const QString text =
        "module m(input a, input b, output y, output z);\n"
        "wire w;\n"
        "reg r;\n"
        "always_comb begin\n"
        "if (a) begin r = 1; end\n"
        "z = r;\n"
        "end\n"
        "assign y = w;\n"
        "endmodule\n";
    SignalUsageCounter scanner;
    EXPECT_EQ(Render(LintRuleEngine().CheckModules(scanner.Analyze(text))),
              (QStringList{"warning 1 [unused-port] input port 'b' is unused",
                           "warning 2 [undriven] signal 'w' is undriven (read but never written)"}));

    // An always_comb that writes with "<=" and a clocked block with "=".
    SignalUsageCounter second;
    const std::vector<ModuleUsage> t2 = second.Analyze(
        "module n(input clk, input d, output reg q, output reg c);\n"
        "always_comb begin\n"
        "  c <= d;\n"
        "end\n"
        "always_ff @(posedge clk) begin\n"
        "  q = d;\n"
        "end\n"
        "endmodule\n");
    EXPECT_EQ(Render(LintRuleEngine().CheckModules(t2)),
              (QStringList{"warning 6 [sv-blocking-assign] signal 'q' uses blocking assignment '=' in always_ff, "
                           "should use non-blocking '<='",
                           "warning 3 [sv-nonblocking-assign] signal 'c' uses non-blocking assignment '<=' in "
                           "always_comb, should use blocking '='"}));
}

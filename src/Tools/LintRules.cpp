/*
 * Turns usage counts and always-block assignment records into lint items. A per-signal rule gets
 * one name with its SignalUsage, a per-assignment rule gets the whole record list; both bases ask
 * the rule's Finding for an optional message and wrap it through CreateItem with the rule's id,
 * severity and line. The rules keep no state but that id and severity, so they can run in any
 * order, and one signal may break several of them. Each message puts the name in single quotes
 * first, which LintService reads back to drop repeated findings.
 */
#include "Tools/LintRules.h"

#include <QStringBuilder>

namespace {

// A missing word matches no list, so a caller that accepts an absent kind or direction has to test
// for it separately, as redeclaredPort and drivenOutside do. The comparison is exact and
// case-sensitive.
bool IsOneOf(const std::optional<QString>& word, std::initializer_list<const char*> words) {
    if (!word) return false;
    for (const char* w : words)
        if (*word == QLatin1StringView(w)) return true;
    return false;
}

bool ParameterLike(const SignalUsage& u) { return IsOneOf(u.DeclKind, {"parameter", "localparam"}); }
bool InputPort(const SignalUsage& u) { return IsOneOf(u.PortDir, {"input"}); }
// A port or a net or variable declared in the module; any other name (a package's enum literal or
// function, a macro, a name the module never declares) is not one of its signals.
bool Declared(const SignalUsage& u) { return u.Port > 0 || u.Decl > 0; }

QString Quoted(const char* before, const QString& name, const char* after) {
    return QLatin1StringView(before) % u'\'' % name % u'\'' % QLatin1StringView(after);
}

}  // namespace

QList<LintResultItem> LintRuleBase::CheckGlobal(const QList<AlwaysAssignment>&) const { return {}; }

LintResultItem LintRuleBase::CreateItem(int line, const QString& message) const {
    LintResultItem item;
    item.Rule = RuleName();
    item.Severity = Severity();
    // Reads the id back out of item.Rule, so Rule has to be set before this line.
    item.Message = u'[' % *item.Rule % QLatin1StringView("] ") % message;
    item.Source = QStringLiteral("programmatic");
    item.Line = line;
    return item;
}

QList<LintResultItem> SignalLintRule::Check(const QString& name, const SignalUsage& usage) const {
    if (const std::optional<QString> message = Finding(name, usage)) return {CreateItem(usage.Line, *message)};
    return {};
}

QList<LintResultItem> AssignmentLintRule::CheckGlobal(const QList<AlwaysAssignment>& records) const {
    QList<LintResultItem> items;
    for (const AlwaysAssignment& r : records)
        if (const std::optional<QString> message = Finding(r)) items << CreateItem(r.Line, *message);
    return items;
}

std::optional<QString> CheckDuplicateDefinition::Finding(const QString& name, const SignalUsage& u) const {
    // A header port declared again as wire or reg is the usual non-ANSI style.
    const bool redeclaredPort = u.Port > 0 && (!u.DeclKind || IsOneOf(u.DeclKind, {"wire", "reg"}));
    // A header port plus one body declaration as logic sums to 2 and is reported as declared 2
    // times; the same pair with wire or reg is not.
    if (ParameterLike(u) || u.Port + u.Decl < 2 || redeclaredPort) return std::nullopt;
    return Quoted("signal ", name, " is duplicated (declared ") + QString::number(u.Port + u.Decl) +
           QStringLiteral(" times)");
}

std::optional<QString> CheckUnusedSignal::Finding(const QString& name, const SignalUsage& u) const {
    // Parameters are not exempt here. A name declared twice fails the Decl test and is left to the
    // duplicate rule.
    if (u.Port != 0 || u.Decl != 1 || u.Total() != 1) return std::nullopt;
    return Quoted("signal ", name, " is declared but never used");
}

std::optional<QString> CheckUnusedInputPort::Finding(const QString& name, const SignalUsage& u) const {
    // Lhs stays out of the sum, so an input that is only assigned is reported both here and by
    // CheckInputDriven.
    if (u.Port != 1 || !InputPort(u) || u.Rhs + u.Inst + u.Cond != 0) return std::nullopt;
    return Quoted("input port ", name, " is unused");
}

std::optional<QString> CheckOrphanSignal::Finding(const QString& name, const SignalUsage& u) const {
    // An input, inout or ref is driven from outside the module, and so is a port without a
    // direction: an interface port (its members are driven through the interface) or an inout by
    // default.
    const bool drivenOutside = u.Port > 0 && (!u.PortDir || IsOneOf(u.PortDir, {"input", "inout", "ref"}));
    // An internal signal with Cond 2 and no other use also satisfies CheckUndriven and gets both
    // messages.
    if (!Declared(u) || u.Cond == 0 || u.Lhs != 0 || u.Rhs != 0 || u.Inst != 0 || drivenOutside || ParameterLike(u))
        return std::nullopt;
    return Quoted("signal ", name, " is orphan (only used in condition, never driven or read)");
}

std::optional<QString> CheckWriteOnly::Finding(const QString& name, const SignalUsage& u) const {
    // One instance connection is enough to stay silent, as the instance may be reading the signal.
    if (u.Port != 0 || u.Lhs == 0 || u.Rhs + u.Inst + u.Cond != 0) return std::nullopt;
    return Quoted("signal ", name, " is write-only (written but never read)");
}

std::optional<QString> CheckUndriven::Finding(const QString& name, const SignalUsage& u) const {
    // Here an instance connection counts as a possible driver, and a use in a condition counts as
    // a read.
    if (u.Port != 0 || u.Decl == 0 || ParameterLike(u) || u.Lhs != 0 || u.Inst != 0 || u.Rhs + u.Cond == 0)
        return std::nullopt;
    return Quoted("signal ", name, " is undriven (read but never written)");
}

std::optional<QString> CheckInstSignalOnlyOnce::Finding(const QString& name, const SignalUsage& u) const {
    if (u.Port != 0 || !Declared(u) || ParameterLike(u) || u.Lhs != 0 || u.Inst != 1 || u.Rhs + u.Cond != 0)
        return std::nullopt;
    return Quoted("signal ", name, " is unconnected (only appears in instantiation)");
}

std::optional<QString> CheckOutputUndriven::Finding(const QString& name, const SignalUsage& u) const {
    if (u.Port == 0 || !IsOneOf(u.PortDir, {"output"}) || u.Lhs != 0 || u.Inst != 0) return std::nullopt;
    return Quoted("output port ", name, " is undriven (never assigned)");
}

std::optional<QString> CheckInputDriven::Finding(const QString& name, const SignalUsage& u) const {
    if (u.Port == 0 || !InputPort(u) || u.Lhs == 0) return std::nullopt;
    return Quoted("input port ", name, " is driven (assigned)");
}

std::optional<QString> CheckSvBlockingAssign::Finding(const AlwaysAssignment& r) const {
    // A plain always block is passed over, since it may hold clocked or combinational logic.
    if (r.Kind != QLatin1StringView("blocking") ||
        (r.Block != QLatin1StringView("always_ff") && r.Block != QLatin1StringView("always_latch")))
        return std::nullopt;
    return Quoted("signal ", r.Name, " uses blocking assignment '=' in ") + r.Block +
           QStringLiteral(", should use non-blocking '<='");
}

std::optional<QString> CheckSvNonblockingAssign::Finding(const AlwaysAssignment& r) const {
    if (r.Kind != QLatin1StringView("nonblocking") || r.Block != QLatin1StringView("always_comb")) return std::nullopt;
    return Quoted("signal ", r.Name, " uses non-blocking assignment '<=' in always_comb, should use blocking '='");
}

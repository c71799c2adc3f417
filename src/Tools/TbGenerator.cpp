/*
 * Writes the source of a testbench around the module read from a Verilog text. Generate narrows
 * the module's parameters to those the testbench can declare, sorts the inputs into clocks, one
 * reset, scalar stimulus and arrays, then appends the output section by section to one string. The
 * order of the sections matters: imports and parameters come before the signals whose types and
 * widths use them, and signals before the interface instances and the module instance that connect
 * to them. The helpers ahead of it choose the parameters, the clock period, free names and the
 * interface instances.
 */
#include "Tools/TbGenerator.h"

#include "Tools/VerilogParser.h"

#include <QRegularExpression>

#include <algorithm>
#include <limits>
#include <optional>

namespace {

const QString kEol = QStringLiteral("\r\n");

// An empty list gives least, which callers use as the smallest column width.
qsizetype Longest(const QStringList& texts, qsizetype least = 0) {
    qsizetype n = least;
    for (const QString& t : texts) n = std::max(n, t.size());
    return n;
}

// Leading blanks stay, since they are the indentation; trailing line breaks go along with the
// spaces.
QString RightTrimmed(QString s) {
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1).isSpace()) --n;
    s.truncate(n);
    return s;
}

// Matches the word anywhere in the name, so both CLK and sys_clk_i contain "clk".
bool Contains(const QString& name, const char* word) { return name.contains(QLatin1StringView(word), Qt::CaseInsensitive); }

// A positive decimal integer, or 0.
long long PositiveDecimal(const QString& text) {
    // Only bare digits pass: 8'd20, 10.0 and 2*5 all give 0.
    static const QRegularExpression digits(QStringLiteral("^\\d+$"));
    const QString t = text.trimmed();
    if (!digits.match(t).hasMatch()) return 0;
    bool ok = false;
    // A run of digits too long for long long fails the conversion and also gives 0.
    const long long v = t.toLongLong(&ok);
    return ok && v > 0 ? v : 0;
}

// The first parameter naming a usable clock period decides. A period below 2 would make the
// half period zero and the clock loop spin at time 0, so such a parameter does not decide.
int ClockPeriod(const VerilogParser::ParamTable& params, int fallback) {
    // Parameters are tried in declaration order. With time in ns a frequency counts as MHz:
    // CLK_FREQ = 50 gives 1000 / 50 = 20, while 50000000 gives 0 and the search goes on to the
    // next parameter.
    for (qsizetype i = 0; i < params.Names.size(); ++i) {
        const long long v = PositiveDecimal(params.Values[i]);
        // Besides skipping values that are not plain numbers, this keeps the division below from
        // dividing by zero.
        if (v == 0) continue;
        long long period = 0;
        if (Contains(params.Names[i], "CLK_PERIOD"))
            period = v;
        else if (Contains(params.Names[i], "CLK_FREQ"))
            period = 1000 / v;
        else
            continue;
        // The upper bound makes the narrowing to int lossless.
        if (period >= 2 && period <= std::numeric_limits<int>::max()) return int(period);
    }
    return fallback;
}

// The testbench's own name, with a suffix where the module already uses it for a port or parameter.
QString FreeName(const QString& base, const QStringList& taken) {
    // Compares with case, as Verilog does: if CYCLE is taken the result is CYCLE_1, and if that is
    // taken too, CYCLE_2.
    QString name = base;
    for (int i = 1; taken.contains(name); ++i) name = base + u'_' + QString::number(i);
    return name;
}

// The parameters whose values name only what the testbench declares or sees: the parameters kept
// before them, system functions, the macros the module's own text defines (read ahead of the
// testbench), and, where it imports a package, the names the package may hold. The others (a value
// naming a macro or a name of the module's `include) keep the module's default.
VerilogParser::ParamTable Declarable(const VerilogParser::ParamTable& params, const QStringList& imports,
                                     const QString& text) {
    QStringList macros;
    static const QRegularExpression define(QStringLiteral("^[ \\t]*`define[ \\t]+(\\w+)"),
                                           QRegularExpression::MultilineOption);
    // Comments are stripped first so that a commented-out `define does not count. Names are stored
    // with their back-quote, the form in which the check below meets a macro.
    for (auto it = define.globalMatch(VerilogParser::StripCommentsInternal(text)); it.hasNext();)
        macros << u'`' + it.next().captured(1);
    bool wildcard = false;
    QStringList imported;
    // One statement may import several items: p::* sets the wildcard flag, p::WIDTH adds WIDTH to
    // the imported names.
    static const QRegularExpression importItem(QStringLiteral("(\\w+)\\s*::\\s*(\\*|\\w+)"));
    for (const QString& statement : imports)
        for (auto it = importItem.globalMatch(statement); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            if (m.captured(2) == QLatin1String("*")) wildcard = true;
            else imported << m.captured(2);
        }
    VerilogParser::ParamTable kept;
    // One pass in order, so a dropped parameter takes its dependents with it: if A = `X is dropped
    // because the text does not define X, then B = A + 1 finds no A among the kept ones and is
    // dropped too. A value that names nothing, such as 8, is kept.
    for (qsizetype i = 0; i < params.Names.size(); ++i) {
        const QStringList names = params.NamesUsedBy(i);
        const bool visible = std::all_of(names.cbegin(), names.cend(), [&](const QString& n) {
            if (n.startsWith(u'$') || kept.Names.contains(n) || imported.contains(n) || macros.contains(n)) return true;
            // A wildcard import could supply any plain name, but not a macro, and not a parameter
            // of the module itself that was dropped or comes later.
            return wildcard && !n.startsWith(u'`') && !params.Names.contains(n);
        });
        if (visible) kept.Append(params, i);
    }
    return kept;
}

// The kept parameters, and those the signal declarations name that were not kept (with those their
// values name), marked local: the instance leaves them at the module's defaults.
VerilogParser::ParamTable WithThoseDeclarationsName(VerilogParser::ParamTable kept,
                                                    const VerilogParser::ModuleReading& module) {
    // Collects the names in the types, widths and array dimensions that are not kept parameters.
    // Interface ports are skipped because they become instances, not signal declarations.
    QStringList missing;
    for (const VerilogParser::PortInfo& p : module.Ports.Ports) {
        if (!p.Interface.isEmpty()) continue;
        for (const QString& n : VerilogParser::IdentifiersOf(p.Type + u' ' + p.Width + p.Unpacked))
            if (!kept.Names.contains(n)) missing << n;
    }
    if (missing.isEmpty()) return kept;
    const VerilogParser::ParamTable needed = VerilogParser::ParamsNamedBy(module, missing);
    // For example, with W = `X dropped and a port [W-1:0], the signal declaration still needs W,
    // so it comes back here as a local one.
    for (qsizetype i = 0; i < needed.Names.size(); ++i) {
        if (kept.Names.contains(needed.Names[i])) continue;
        kept.Append(needed, i);
        kept.Local.last() = true;
    }
    // The additions were appended at the end whatever their values name, and the testbench
    // declares the list from first to last, so it is sorted again.
    return VerilogParser::InDependencyOrder(kept);
}

// The testbench's instance of the interface an interface port names: given the parameters of the
// testbench that the interface takes, its ports connected to the testbench's signals of their
// names. Where it cannot be made whole, a comment says which port and why.
QStringList InterfaceLines(const VerilogParser::PortInfo& port, const VerilogParser::PortTable& ports,
                           const VerilogParser::ParamTable& params, const QString& text,
                           const VerilogParser::IncludeSource& includes) {
    const QString instance = VerilogParser::InterfaceInstance(port);
    if (instance.isEmpty())
        return {QStringLiteral("// ") + port.Name +
                QStringLiteral(": 通用 interface 端口未指明接口类型，无法声明与之连接的接口实例")};
    // the interface of the module's own text or its includes, else the file beside it named after it
    std::optional<VerilogParser::InterfaceHeader> header =
        VerilogParser::FindInterfaceInternal(text, port.Interface, includes);
    // Tries the extensions in this order until one file yields the interface; a file that can be
    // read but does not define it does not stop the search. Without a reader there is nothing to
    // try.
    for (const char* ext : {".sv", ".svh", ".v"}) {
        if (header || !includes.Read) break;
        // The search in that file gets the file's own path, so its includes are resolved from
        // there and not from the module's file.
        if (const auto file = includes.Read(port.Interface + QLatin1StringView(ext), includes.File))
            header = VerilogParser::FindInterfaceInternal(file->Text, port.Interface, {file->Path, includes.Read});
    }
    if (!header)
        return {QStringLiteral("// ") + port.Name + QStringLiteral(": 未找到接口 ") + port.Interface +
                    QStringLiteral(" 的定义，按无参数、无端口例化"),
                instance + u';'};
    QStringList lines;
    QStringList overrides;
    // An override is written only where both sides have the name and the interface's parameter is
    // not local, since a localparam cannot be overridden.
    for (qsizetype i = 0; i < header->Params.Names.size(); ++i) {
        const QString& n = header->Params.Names[i];
        if (!header->Params.Local.value(i) && params.Names.contains(n)) overrides << u'.' + n + u'(' + n + u')';
    }
    QStringList connections;
    // A port of the interface is connected only to a signal the testbench declares; a port of the
    // module that is itself an interface does not qualify. The others are left open, each with a
    // comment line ahead of the instance.
    for (const VerilogParser::PortInfo& p : header->Ports) {
        const qsizetype k = ports.Names.indexOf(p.Name);
        if (k >= 0 && ports.Ports[k].Interface.isEmpty()) {
            connections << u'.' + p.Name + u'(' + p.Name + u')';
        } else {
            connections << u'.' + p.Name + QStringLiteral("()");
            lines << QStringLiteral("// ") + port.Name + QStringLiteral(": 接口 ") + port.Interface +
                         QStringLiteral(" 的端口 ") + p.Name + QStringLiteral(" 在 testbench 中无同名信号，未连接");
        }
    }
    // The instance text starts with the interface name and ends in an empty pair of parentheses.
    // The overrides go in after the name and the connections replace the last two characters:
    // bus_if u() becomes bus_if #(.W(W)) u(.clk(clk));
    lines << port.Interface + (overrides.isEmpty() ? QString() : QStringLiteral(" #(") + overrides.join(QStringLiteral(", ")) + u')') +
                 instance.mid(port.Interface.size()).chopped(2) + u'(' + connections.join(QStringLiteral(", ")) +
                 QStringLiteral(");");
    return lines;
}

}  // namespace

QString TbGenerator::BuildTbSigDecl(const QStringList& names, const QStringList& widths, const QStringList& directions,
                                    bool useLogic, const QStringList& namedTypes) {
    // The lists run in parallel by index. A named type wins over logic, and logic over the net
    // type for the direction, with wire for a direction the table does not hold.
    QStringList types;
    for (qsizetype i = 0; i < directions.size(); ++i) {
        const QString& d = directions[i];
        // An inout port needs a net: a logic variable cannot be connected to it.
        const bool inout = d.compare(QLatin1String("inout"), Qt::CaseInsensitive) == 0;
        // value() gives an empty string past the end, so callers may leave namedTypes out.
        const QString named = namedTypes.value(i);
        types << (!named.isEmpty()        ? named
                  : useLogic && !inout ? QStringLiteral("logic")
                                       : VerilogParser::TbNetTypes().value(d, QStringLiteral("wire")));
    }
    const qsizetype typeWidth = Longest(types);
    const qsizetype widthWidth = Longest(widths, 1);
    const qsizetype nameWidth = Longest(names);
    QStringList lines;
    // types is indexed directly, so directions must be at least as long as names; widths may be
    // shorter.
    for (qsizetype i = 0; i < names.size(); ++i)
        lines << types[i].leftJustified(typeWidth) + QStringLiteral("   ") + widths.value(i).leftJustified(widthWidth) +
                     QStringLiteral("  ") + names[i].leftJustified(nameWidth) + QStringLiteral("  ;");
    return lines.join(u'\n');
}

QString TbGenerator::Generate(const QString& text, const TbGeneratorOptions& options,
                              const VerilogParser::IncludeSource& includes) {
    const VerilogParser::ModuleReading module =
        VerilogParser::ReadModuleInternal(text, includes, !options.ModuleName.has_value());
    // A name from the options replaces the one read wherever the module is named: the testbench
    // module, the instance and the dump file.
    const QString m = options.ModuleName ? *options.ModuleName : module.Name;
    const VerilogParser::PortTable& ports = module.Ports;
    const QStringList& imports = module.Imports;
    // The later steps use this list and not the module's own: the period, the taken names, the
    // localparams, the interface overrides and the instance's parameter block must agree on what
    // the testbench declares.
    const VerilogParser::ParamTable params =
        WithThoseDeclarationsName(Declarable(module.RangeParams, imports, text), module).WithVisibleTypes(imports);

    QStringList clocks;
    QString reset;
    QStringList stimulus;
    QStringList arrays;  // array inputs: no scalar stimulus
    // Every scalar input named like a clock becomes a clock, but only the first one named like a
    // reset becomes the reset; later ones are treated as stimulus.
    for (qsizetype i = 0; i < ports.Names.size(); ++i) {
        if (ports.Directions[i] != QLatin1StringView("input") || !ports.Ports[i].Unpacked.isEmpty()) continue;
        const QString& n = ports.Names[i];
        if (Contains(n, "clk") || Contains(n, "clock")) clocks << n;
        if (reset.isEmpty() && (Contains(n, "rst") || Contains(n, "reset"))) reset = n;
    }
    // A second pass, because the reset and all clocks must be known before the remaining inputs
    // can be sorted.
    for (qsizetype i = 0; i < ports.Names.size(); ++i) {
        const QString& n = ports.Names[i];
        if (ports.Directions[i] != QLatin1StringView("input") || clocks.contains(n) || n == reset) continue;
        (ports.Ports[i].Unpacked.isEmpty() ? stimulus : arrays) << n;
    }
    // The next four lists grow together, one entry per port that is not an interface, so their
    // indexes match each other but not those of ports.Names.
    QStringList declared;
    QStringList namedTypes;
    QStringList widths;
    QStringList directions;
    QStringList interfaceLines;  // the interfaces the ports name, each an instance
    for (const VerilogParser::PortInfo& p : ports.Ports) {
        if (!p.Interface.isEmpty()) {
            interfaceLines << InterfaceLines(p, ports, params, text, includes);
            continue;
        }
        // Verilog puts array dimensions after the name, so they travel with it into the name
        // column: mem [0:3].
        declared << (p.Unpacked.isEmpty() ? p.Name : p.Name + u' ' + p.Unpacked);
        namedTypes << VerilogParser::SignalTypeOf(p);
        widths << VerilogParser::SignalWidthOf(p);
        directions << p.Direction;
    }
    const int period = ClockPeriod(params, options.ClockPeriod);
    const QStringList taken = ports.Names + params.Names;
    const QString cycle = FreeName(QStringLiteral("CYCLE"), taken);
    const QString uut = FreeName(QStringLiteral("uut"), taken);
    // rst_n and any name holding "neg" are active low, other resets active high. With no reset the
    // result is not used.
    static const QRegularExpression activeLowEnd(QStringLiteral("_[nN]$"));
    const bool activeLow = activeLowEnd.match(reset).hasMatch() || Contains(reset, "neg");

    QString r;
    const auto line = [&r](const QString& s) { r += s + kEol; };
    line(QStringLiteral("`timescale 1 ns/1 ns"));
    line(QStringLiteral("module ") + m + QStringLiteral("_tb();"));
    line({});
    if (!imports.isEmpty() || !params.Names.isEmpty()) {
        // the parameters' values and the ports' types may come from the module's packages
        for (const QString& statement : imports) line(QStringLiteral("    ") + statement);
        for (qsizetype i = 0; i < params.Names.size(); ++i)
            line(QStringLiteral("    ") + VerilogParser::LocalparamDeclaration(params, i));
        line({});
    }
    if (!declared.isEmpty()) {
        // The declarations come joined by newlines; splitting them again gives each line its
        // indentation and CR LF.
        for (const QString& decl : BuildTbSigDecl(declared, widths, directions, ports.UsesLogic, namedTypes).split(u'\n'))
            line(RightTrimmed(QStringLiteral("    ") + decl));
        line({});
    }
    if (!interfaceLines.isEmpty()) {
        for (const QString& l : interfaceLines) line(QStringLiteral("    ") + l);
        line({});
    }
    line(QStringLiteral("    parameter ") + cycle + QStringLiteral(" = ") + QString::number(period) + u';');
    line({});
    // All clocks start at 1 and toggle every half cycle, so they run in phase. With CYCLE = 10
    // that is every 5 ns; the division is an integer one.
    for (const QString& c : clocks) {
        line(QStringLiteral("    initial begin"));
        line(QStringLiteral("        ") + c + QStringLiteral(" = 1;"));
        line(QStringLiteral("        forever"));
        line(QStringLiteral("        #(") + cycle + QStringLiteral("/2)"));
        line(QStringLiteral("        ") + c + QStringLiteral(" = ~") + c + u';');
        line(QStringLiteral("    end"));
        line({});
    }
    if (!reset.isEmpty()) {
        line(QStringLiteral("    initial begin"));
        // The reset is active from time 0, held for ten rising edges of the first clock, then set
        // to the opposite level for the rest of the run.
        line(QStringLiteral("        ") + reset + (activeLow ? QStringLiteral(" = 0;") : QStringLiteral(" = 1;")));
        // Without a clock there is no edge to count: a plain delay of ten cycles.
        line(clocks.isEmpty() ? QStringLiteral("        #(10*") + cycle + QStringLiteral(");")
                              : QStringLiteral("        repeat(10) @(posedge ") + clocks.first() + QStringLiteral(");"));
        line(QStringLiteral("        ") + reset + (activeLow ? QStringLiteral(" = 1;") : QStringLiteral(" = 0;")));
        line(QStringLiteral("    end"));
        line({});
    }
    r += QStringLiteral("    ") + m + VerilogParser::InstParamBlock(params) + u' ' + uut + QStringLiteral(" (\n");
    // Trimming the end of the port map first keeps a final line break from producing an empty line
    // before the closing parenthesis.
    for (const QString& map : RightTrimmed(VerilogParser::InstPortMap(ports)).split(u'\n'))
        line(RightTrimmed(QStringLiteral("    ") + map));
    line(QStringLiteral("    );"));
    line({});
    // This block holds the only $finish. Without it the clocks' forever loops keep the simulation
    // running until it is stopped from outside.
    if (options.IncludeStimulus) {
        line(QStringLiteral("    initial begin"));
        const qsizetype width = Longest(stimulus);
        for (const QString& s : stimulus) line(QStringLiteral("        ") + s.leftJustified(width) + QStringLiteral(" = 0;"));
        // An unpacked array cannot be assigned a plain 0, so it gets a reminder instead of a
        // statement.
        for (const QString& a : arrays) line(QStringLiteral("        // ") + a + QStringLiteral(": 数组端口，请按元素赋值"));
        line(QStringLiteral("        // TODO: 填写激励"));
        line(QStringLiteral("        #1000;"));
        line(QStringLiteral("        $finish;"));
        line(QStringLiteral("    end"));
        line({});
    }
    if (options.IncludeDump) {
        line(QStringLiteral("    // ModelSim 用户可删除以下两行"));
        line(QStringLiteral("    initial begin"));
        line(QStringLiteral("        $dumpfile(\"") + m + QStringLiteral("_tb.vcd\");"));
        // The scope must be the name of the testbench module written at the top; level 0 dumps
        // everything below it, the instance included.
        line(QStringLiteral("        $dumpvars(0, ") + m + QStringLiteral("_tb);"));
        line(QStringLiteral("    end"));
        line({});
    }
    line(QStringLiteral("endmodule"));
    return r;
}
